/*
 * Tests the keyboard, handler, clock and tune layer. The plain tests call MakeKeyEvent, the key
 * predicates and the handler slots directly, with no headless machine. The handler tests share the
 * global `calls` log, so each one clears it first. The PlatformTest tests first queue keystrokes,
 * mouse input or time on the headless machine. Then they read back what the platform layer makes
 * of it, in the order it was queued.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tune.h"
#include "platform_fixture.h"

namespace orvex {
namespace {

// Bits of the shift byte a keystroke carries; the cases below combine them with |.
constexpr std::uint8_t kRightShift = 1, kLeftShift = 2, kCtrl = 4, kAlt = 8;

// One keystroke as character, scan and shift bits, with the code and character MakeKeyEvent must
// give for it; name labels a failing row.
struct KeyCase {
  const char* name;
  std::uint8_t character, scan, shift;
  std::int32_t code;
  std::uint8_t expected;
};

TEST(MakeKeyEventTest, CodesAndCharacters) {
  // Read from the rows: 'a' keeps code 61h but its event character is upper case, and a keystroke
  // with no character gives scan-based codes with character FFh. Left or right Shift both give 13h
  // in the high byte (0x0F → 0x130F), Alt gives 18h and drops Shift (Alt+Shift+F4 → 0x186B), and
  // Ctrl+Alt gives 1Ch. Alt on a letter or digit scan also yields that letter, e.g. 0x2D → 'X',
  // but 0x1A does not.
  const KeyCase cases[] = {
      {"a", 'a', 0x1E, 0, 0x61, 'A'},
      {"Enter", 13, 0x1C, 0, 13, 13},
      {"e acute", 0x82, 0, 0, 0x82, 0x82},
      {"Ctrl+A", 1, 0x1E, kCtrl, 1, 1},
      {"Shift+Tab", 0, 0x0F, kLeftShift, 0x130F, 0xFF},
      {"right Shift alone sets both bits", 0, 0x0F, kRightShift, 0x130F, 0xFF},
      {"Alt+Shift+F4 is Alt+F4", 0, 0x6B, kAlt | kLeftShift, 0x186B, 0xFF},
      {"Alt+F4", 0, 0x6B, kAlt, 0x186B, 0xFF},
      {"Alt+X", 0, 0x2D, kAlt, 0x182D, 'X'},
      {"Ctrl+Alt+X has no character", 0, 0x2D, kCtrl | kAlt, 0x1C2D, 0xFF},
      {"Alt+Backspace", 0, 0x0E, kAlt, 0x180E, 8},
      {"Alt+Q", 0, 0x10, kAlt, 0x1810, 'Q'},
      {"Alt+P", 0, 0x19, kAlt, 0x1819, 'P'},
      {"Alt+A", 0, 0x1E, kAlt, 0x181E, 'A'},
      {"Alt+L", 0, 0x26, kAlt, 0x1826, 'L'},
      {"Alt+Z", 0, 0x2C, kAlt, 0x182C, 'Z'},
      {"Alt+M", 0, 0x32, kAlt, 0x1832, 'M'},
      {"Alt+1", 0, 0x78, kAlt, 0x1878, '1'},
      {"Alt+0", 0, 0x81, kAlt, 0x1881, '0'},
      {"Alt between rows", 0, 0x1A, kAlt, 0x181A, 0xFF},
      {"Ctrl+Left", 0, 0x73, kCtrl, kKeyCtrlLeft, 0xFF},
      {"Ctrl+Shift+Page Up", 0, 0x84, kCtrl | kRightShift, kKeyCtrlShiftPageUp, 0xFF},
      {"Left", 0, 0x4B, 0, kKeyLeft, 0xFF},
      {"Shift+Delete", 0, 0x53, kLeftShift | kRightShift, kKeyShiftDelete, 0xFF},
  };
  // Streaming the name makes a failing row identifiable, since every row runs in one test.
  for (const KeyCase& c : cases) {
    KeyEvent event = MakeKeyEvent(c.character, c.scan, c.shift);
    EXPECT_EQ(event.code, c.code) << c.name;
    EXPECT_EQ(event.character, c.expected) << c.name;
  }
}

// Printable means 32 to 255 and extended means 256 and up. IsAltKey accepts Ctrl+Alt codes such as
// 0x1C2D. Only an event with code and character both 0 is empty; character FFh alone is not.
TEST(KeyPredicatesTest, Ranges) {
  EXPECT_TRUE(IsPrintableKey(32));
  EXPECT_TRUE(IsPrintableKey(255));
  EXPECT_FALSE(IsPrintableKey(31));
  EXPECT_FALSE(IsPrintableKey(256));
  EXPECT_FALSE(IsPrintableKey(kKeyUp));
  EXPECT_TRUE(IsExtendedKey(256));
  EXPECT_FALSE(IsExtendedKey(255));
  EXPECT_TRUE(IsAltKey(kKeyAltF4));
  EXPECT_TRUE(IsAltKey(0x1C2D));
  EXPECT_FALSE(IsAltKey(kKeyCtrlShiftPageUp));
  EXPECT_TRUE(IsEmptyKey(KeyEvent{0, 0}));
  EXPECT_FALSE(IsEmptyKey(KeyEvent{0, 0xFF}));
}

// Every Record* routine appends here, so the handler tests can check which routine ran, with which
// object and text, and in what order.
std::vector<std::string> calls;

// Records only whether the object is null, not the object itself, so any non-null pointer can
// stand in.
bool Record(TObject* object, const char* text) {
  calls.push_back(std::string(object ? "object:" : "null:") + text);
  return true;
}
bool RecordApp(const char* text) {
  calls.push_back(std::string("app:") + text);
  return true;
}
bool RecordPoint(int a, int b, const char* text) {
  calls.push_back(std::to_string(a) + "," + std::to_string(b) + ":" + text);
  return true;
}

// A disabled call returns false and logs nothing, which is why `calls` ends with exactly three
// entries.
TEST(HandlerTest, CallsOnlyWhileEnabled) {
  calls.clear();
  Handler slot;
  EXPECT_FALSE(CallHandler(nullptr, slot)) << "empty slot";
  SetHandler(slot, &Record, "first");
  SetHandler(slot, &Record, "second");  // the first copy is freed (checked by the sanitizer)
  EXPECT_EQ(*slot.text, "second");

  SetHandlersEnabled(false);
  // The slot's own address serves only as a non-null object; Record never dereferences it.
  EXPECT_FALSE(CallHandler(reinterpret_cast<TObject*>(&slot), slot));
  SetHandlersEnabled(true);
  EXPECT_TRUE(CallHandler(reinterpret_cast<TObject*>(&slot), slot));

  AppHandler app;
  SetHandler(app, &RecordApp, "");
  EXPECT_TRUE(CallHandler(app));
  PointHandler point;
  SetHandler(point, &RecordPoint, "p");
  EXPECT_TRUE(CallHandler(3, 4, point));
  // The disabled call is absent; the app routine logs its empty text, and the point routine its
  // two numbers.
  EXPECT_EQ(calls, (std::vector<std::string>{"object:second", "app:", "3,4:p"}));

  ClearHandler(slot);
  EXPECT_EQ(slot.routine, nullptr);
  EXPECT_FALSE(slot.text.has_value());
  EXPECT_FALSE(CallHandler(nullptr, slot));
  // The call on the cleared slot at the line above added nothing to the log.
  EXPECT_EQ(calls.size(), 3u);
}

// A function in a slot reaches the program's state without a global; it takes the place of a
// routine and its text, and the other way round.
TEST(HandlerTest, FunctionsInPlaceOfRoutines) {
  calls.clear();
  struct Counter {
    int presses = 0;
    TObject* last = nullptr;
  } counter;
  // The counter's address is only an identity to compare against in the function; it is never used
  // as a TObject.
  auto* object = reinterpret_cast<TObject*>(&counter);
  Handler slot;
  SetHandler(slot, &Record, "text");
  // Setting a function drops the routine and the text set just before, as the checks below show.
  SetHandler(slot, [&counter](TObject* o) {
    ++counter.presses;
    counter.last = o;
    // The first call sees presses 1 and returns true; the second sees 2 and returns false.
    return counter.presses < 2;
  });
  EXPECT_TRUE(slot.IsSet());
  EXPECT_EQ(slot.routine, nullptr);
  EXPECT_FALSE(slot.text.has_value());
  EXPECT_TRUE(CallHandler(object, slot));
  EXPECT_FALSE(CallHandler(object, slot)) << "the function's own answer";
  EXPECT_EQ(counter.presses, 2);
  EXPECT_EQ(counter.last, object);
  SetHandlersEnabled(false);
  EXPECT_FALSE(CallHandler(object, slot));
  SetHandlersEnabled(true);
  // Still 2, so the call made while handlers were disabled never reached the function.
  EXPECT_EQ(counter.presses, 2);

  // Back to a routine: the function is gone.
  SetHandler(slot, &Record, "again");
  EXPECT_TRUE(CallHandler(object, slot));
  // Setting a routine replaced the function, so the counter did not move.
  EXPECT_EQ(counter.presses, 2);
  EXPECT_EQ(calls, std::vector<std::string>{"object:again"});

  // An empty function, or ClearHandler, empties the slot.
  SetHandler(slot, ObjectHandlerFunction{});
  EXPECT_FALSE(slot.IsSet());
  EXPECT_FALSE(CallHandler(object, slot));
  SetHandler(slot, [](TObject*) { return true; });
  ClearHandler(slot);
  EXPECT_FALSE(slot.IsSet());

  // A function that sets its own slot anew while it runs finishes with what it captured.
  std::vector<std::string> seen;
  Handler self;
  std::string name = "first";
  // `name` is captured by value, so after the inner SetHandler replaces this function the running
  // call still pushes "first".
  SetHandler(self, [&self, &seen, name](TObject*) {
    SetHandler(self, [&seen](TObject*) {
      seen.push_back("second");
      return true;
    });
    seen.push_back(name);
    return true;
  });
  // The first call runs the old function, which installs the new one; the second call runs the new
  // one.
  EXPECT_TRUE(CallHandler(nullptr, self));
  EXPECT_TRUE(CallHandler(nullptr, self));
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));

  int steps = 0;
  AppHandler app;
  SetHandler(app, [&steps] { return ++steps > 0; });
  EXPECT_TRUE(CallHandler(app));
  PointHandler point;
  SetHandler(point, [&steps](int first, int second) { return (steps += first * second) > 0; });
  EXPECT_TRUE(CallHandler(3, 4, point));
  // The app function makes steps 1, then the point function adds 3 * 4 = 12.
  EXPECT_EQ(steps, 13);
}

using testing::PlatformTest;

// Every keystroke is queued before any is read, so this also checks that events come out in typing
// order. E0h with a non-zero scan is read as a grey key, but E0h with scan 0 stays a character.
TEST_F(PlatformTest, ReadKeyTurnsKeystrokesIntoEvents) {
  struct {
    host::Keystroke key;
    std::int32_t code;
    std::uint8_t character;
  } cases[] = {
      {{0, 0x0F, kLeftShift}, kKeyShiftTab, 0xFF},
      {{0, 0x6B, kAlt | kRightShift}, kKeyAltF4, 0xFF},
      {{0, 0x2D, kAlt}, 0x182D, 'X'},
      {{0, 0x2D, kAlt | kCtrl}, 0x1C2D, 0xFF},
      {{0x82, 0, 0}, 0x82, 0x82},
      {{'a', 0x1E, 0}, 0x61, 'A'},
      {{0xE0, 0x73, kCtrl}, kKeyCtrlLeft, 0xFF},  // grey keys come as E0h with the scan
      {{0xE0, 0x84, kCtrl | kLeftShift}, kKeyCtrlShiftPageUp, 0xFF},
      {{0xE0, 0, 0}, 0xE0, 0xE0},  // the letter alpha of code page 437
  };
  for (const auto& c : cases) headless_->TypeKey(c.key);
  for (const auto& c : cases) {
    ASSERT_TRUE(KeyWaiting());
    KeyEvent event;
    ReadKey(event);
    EXPECT_EQ(event.code, c.code) << std::hex << c.code;
    EXPECT_EQ(event.character, c.character) << std::hex << c.code;
  }
  // Each queued keystroke produced exactly one event.
  EXPECT_FALSE(KeyWaiting());
}

// Of "ccxcy", only the two c's before x count as repeats and are dropped; the c after x survives,
// giving "xcy".
TEST_F(PlatformTest, FlushAndWaitForReleaseDropWaitingKeys) {
  headless_->TypeText("abc");
  FlushKeys();
  EXPECT_FALSE(KeyWaiting());

  // While the key read last is held, its repeats are dropped; other keys typed meanwhile
  // stay waiting, in order.
  headless_->TypeText("c");
  KeyEvent event;
  ReadKey(event);
  headless_->TypeText("ccxcy");
  host::TheMachine().keyboard().HoldKeys(3);
  WaitKeysReleased();
  std::string left;
  while (KeyWaiting()) {
    ReadKey(event);
    // Only plain letters are typed here, so each code is the letter itself.
    left += static_cast<char>(event.code);
  }
  EXPECT_EQ(left, "xcy");
}

// The event starts as {5, 5} so that a call leaving it untouched would fail the checks.
TEST_F(PlatformTest, WaitKeyOrClickTakesAKeyOrAWholeClick) {
  ScreenStart();
  KeyEvent event{5, 5};
  headless_->TypeText("q");
  WaitKeyOrClick(event);
  EXPECT_EQ(event.code, 'q');

  // A press and its release: an empty event.
  headless_->MouseInput(0, 0, 1);
  headless_->MouseInput(0, 0, 0);
  event = {5, 5};
  WaitKeyOrClick(event);
  // A whole click, press then release, gives the empty event {0, 0}.
  EXPECT_TRUE(IsEmptyKey(event));

  // A key read in the same pass replaces the click.
  headless_->MouseInput(0, 0, 1);
  headless_->MouseInput(0, 0, 0);
  headless_->TypeText("k");
  WaitKeyOrClick(event);
  EXPECT_EQ(event.code, 'k');
}

// Delay moves the headless clock by exactly its argument; zero and negative delays add no sleep.
// ReadClock splits the same millisecond count into seconds and milliseconds.
TEST_F(PlatformTest, ClockAndDelay) {
  std::int64_t start = ClockMilliseconds();
  Delay(9500);
  EXPECT_EQ(ClockMilliseconds() - start, 9500);
  EXPECT_EQ(headless_->slept_ms(), 9500);
  Delay(0);
  Delay(-5);
  EXPECT_EQ(headless_->slept_ms(), 9500);
  headless_->Advance(1234);
  long seconds;
  int milliseconds;
  ReadClock(seconds, milliseconds);
  EXPECT_EQ(seconds * 1000 + milliseconds, ClockMilliseconds());
}

// Out-of-range tunes play nothing and sleep nothing. Tune 1 is one note whose divisor matches
// ToneDivisor(400). Each note is {divisor, 100, 3}, so tunes 1, 0 and 2 sleep 100 + 200 + 400 ms.
// The gate reads 0 after each tune.
TEST_F(PlatformTest, TunesProgramTheDivisorAndLeaveTheSpeakerSilent) {
  host::Speaker& speaker = host::TheMachine().speaker();
  EXPECT_EQ(ToneDivisor(400), 2982);
  PlayTune(-1);
  PlayTune(3);
  EXPECT_TRUE(speaker.notes().empty());
  EXPECT_EQ(speaker.divisor(), 0);
  EXPECT_EQ(headless_->slept_ms(), 0);

  PlayTune(1);
  EXPECT_EQ(speaker.notes(), (std::vector<host::Note>{{2982, 100, 3}}));
  EXPECT_EQ(speaker.gate(), 0);

  speaker.ClearNotes();
  PlayTune(0);
  EXPECT_EQ(speaker.notes(), (std::vector<host::Note>{{596, 100, 3}, {1193, 100, 3}}));
  speaker.ClearNotes();
  PlayTune(2);
  EXPECT_EQ(speaker.notes(), (std::vector<host::Note>{
                                 {5965, 100, 3}, {2982, 100, 3}, {1491, 100, 3}, {745, 100, 3}}));
  EXPECT_EQ(speaker.gate(), 0);
  EXPECT_EQ(headless_->slept_ms(), 100 + 200 + 400);
}

}  // namespace
}  // namespace orvex
