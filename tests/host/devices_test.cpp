/*
 * Drives the machine's emulated video adapter, mouse driver, keyboard, clock and speaker, and
 * checks file watches on help files. DevicesTest attaches the headless front end through
 * TheMachine in SetUp and keeps a pointer to it. Through that pointer the tests feed keys, mouse
 * moves, wheel turns and pastes, which the devices take when polled or when the machine pumps.
 * Some tests build a Keyboard or MouseDriver on its own with a FrontEnd of their own. WaitRecorder
 * logs how long each poll may wait, and HoldingFrontEnd hands in scripted keys on a virtual clock.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/headless.h"
#include "host/machine.h"

namespace orvex::host {
namespace {

class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override { headless_ = &TheMachine().UseHeadless(); }
  Machine& machine() { return TheMachine(); }
  Headless* headless_ = nullptr;
};

TEST_F(DevicesTest, Mode3AndRomFontsSetTheGeometry) {
  VideoAdapter& video = machine().video();
  video.SetMode3();
  EXPECT_EQ(video.columns(), 80);
  EXPECT_EQ(video.rows(), 25);
  EXPECT_EQ(video.char_height(), 16);
  EXPECT_EQ(video.dot_width(), 9);
  EXPECT_TRUE(video.blink());
  EXPECT_EQ(video.Cell(79, 24), 0x0720);
  struct {
    int height, rows;
  } cases[] = {{8, 50}, {14, 28}, {16, 25}, {12, 25}};
  // Heights 8, 14 and 16 give 50, 28 and 25 rows. A height of 12 leaves the 16-line font and 25
  // rows from the case before it in place.
  for (auto c : cases) {
    video.LoadRomFont(c.height);
    EXPECT_EQ(video.rows(), c.rows) << c.height;
    EXPECT_EQ(video.char_height(), c.height == 12 ? 16 : c.height);
  }
}

TEST_F(DevicesTest, WithoutVgaModeThreeTakesTheDisplaySize) {
  // Without VGA, mode 3 takes the display's 132 by 43 cells, and an 8-line font does not change
  // the row count.
  Headless& h = machine().UseHeadless(HeadlessOptions{.vga = false, .columns = 132, .rows = 43});
  (void)h;
  VideoAdapter& video = machine().video();
  video.SetMode3();
  video.LoadRomFont(8);
  EXPECT_FALSE(video.vga_present());
  EXPECT_EQ(video.columns(), 132);
  EXPECT_EQ(video.rows(), 43);
  video.SetCell(131, 42, 0x1E41);
  // Cells are stored row by row, so column 131 of row 42 is at index 42 * 132 + 131, that is 5675.
  EXPECT_EQ(video.cells()[42 * 132 + 131], 0x1E41);
}

TEST_F(DevicesTest, GlyphTransfersStayInsideTheSlots) {
  VideoAdapter& video = machine().video();
  std::vector<std::uint8_t> in(3 * 16);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i + 1);
  // Only glyphs 254 and 255 are written, 32 bytes of input. Since in[i] is i + 1, the last written
  // byte, glyph 255 row 15, is 32.
  video.WriteGlyphs(254, 3, 16, in.data());  // the third glyph would be code 256
  EXPECT_EQ(video.Glyph(254)[0], 1);
  EXPECT_EQ(video.Glyph(255)[15], 32);
  EXPECT_EQ(video.Glyph(255)[16], 0);  // only height bytes of the 32-byte slot
  std::vector<std::uint8_t> out(3 * 16, 0xAA);
  video.ReadGlyphs(254, 3, 16, out.data());
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 32, in.begin()));
  // Reading back fills only those 32 bytes, and out[32] keeps its 0xAA.
  EXPECT_EQ(out[32], 0xAA);
}

TEST_F(DevicesTest, CursorShapeHidesWithBitFive) {
  VideoAdapter& video = machine().video();
  video.SetCursorShape(0x2000);
  EXPECT_TRUE(video.cursor_hidden());
  video.SetCursorShape(0x0607);
  EXPECT_FALSE(video.cursor_hidden());
  EXPECT_EQ(video.cursor_start_line(), 6);
  EXPECT_EQ(video.cursor_end_line(), 7);
}

TEST_F(DevicesTest, MouseResetRangesAndPointerCounter) {
  MouseDriver& mouse = machine().mouse();
  machine().video().SetMode3();
  EXPECT_TRUE(mouse.Reset());
  EXPECT_FALSE(mouse.pointer_shown());
  mouse.ShowPointer();
  EXPECT_TRUE(mouse.pointer_shown());
  // The second Show leaves the counter at 0, so a single Hide is enough to hide the pointer again.
  mouse.ShowPointer();  // the counter never goes above 0
  mouse.HidePointer();
  EXPECT_FALSE(mouse.pointer_shown());
  EXPECT_EQ(mouse.x_max(), 639);
  EXPECT_EQ(mouse.y_max(), 199);
  // After mode 3 and Reset, the ranges run to 639 and 199. SetPosition then clamps 500 to the new
  // maximum of 100 and -4 to 0.
  mouse.SetHorizontalRange(100, 10);  // backwards: swapped
  EXPECT_EQ(mouse.x_min(), 10);
  EXPECT_EQ(mouse.x_max(), 100);
  mouse.SetPosition(500, -4);
  MouseState s = mouse.State();
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.y, 0);
}

TEST_F(DevicesTest, MouseGivesOneButtonChangePerPoll) {
  MouseDriver& mouse = machine().mouse();
  mouse.Reset();
  headless_->MouseInput(80, 16, kLeftButton);
  headless_->MouseInput(80, 16, 0);
  headless_->MouseInput(88, 16, 0);
  // Press, release and move are queued together. The first poll reports only the press, and the
  // second reports the release along with the later move to 88.
  MouseState first = mouse.State();
  EXPECT_EQ(first.buttons, kLeftButton);
  MouseState second = mouse.State();
  EXPECT_EQ(second.buttons, 0);
  EXPECT_EQ(second.x, 88);  // moves after the release come along
}

// Records how long each input poll lets it wait.
class WaitRecorder : public FrontEnd {
 public:
  void Pump(int wait_ms) override { waits.push_back(wait_ms); }
  std::int64_t Now() override { return 0; }
  void Sleep(int) override {}
  std::vector<int> waits;
};

// An empty queue lets a poll wait kIdleWaitMs. Queued input makes it pump with 0.
TEST(InputPollTest, PollsWaitOnlyWhenNothingIsWaiting) {
  // A program polling while a button is held must not spin on the terminal.
  WaitRecorder front_end;
  MouseDriver mouse;
  mouse.set_front_end(&front_end);
  mouse.State();
  EXPECT_EQ(front_end.waits, (std::vector<int>{kIdleWaitMs}));
  front_end.waits.clear();
  mouse.Queue(MouseInput{false, 8, 8, kLeftButton});
  mouse.State();
  EXPECT_EQ(front_end.waits, (std::vector<int>{0}));

  front_end.waits.clear();
  Keyboard keyboard;
  keyboard.set_front_end(&front_end);
  keyboard.Push(Keystroke{'a', 0x1E, 0});
  EXPECT_TRUE(keyboard.Waiting());
  EXPECT_EQ(front_end.waits, (std::vector<int>{0}));
  keyboard.Read();
  front_end.waits.clear();
  EXPECT_FALSE(keyboard.Waiting());
  // After the read, Waiting pumps once with 0 and, finding nothing, once more with kIdleWaitMs.
  EXPECT_EQ(front_end.waits, (std::vector<int>{0, kIdleWaitMs}));
}

// A wheel turn or a paste is taken at the program's next step, without the polls before it
// waiting; one the program never reads stops counting a moment later, so it still idles.
TEST_F(DevicesTest, FreshWheelTurnsAndPastesCountAsInputWaiting) {
  // Keys and mouse moves still count as waiting 5000 ms later. Wheel turns and pastes count only
  // for kFreshInputMs - 1 ms after they come in.
  struct Case {
    const char* name;
    std::function<void(Headless&)> input;
    std::int64_t later_ms;
    bool waiting;
  } cases[] = {
      {"nothing", [](Headless&) {}, 0, false},
      {"a key, long after", [](Headless& h) { h.TypeKey('a', 0x1E); }, 5000, true},
      {"a mouse move, long after", [](Headless& h) { h.MoveMouseBy(8, 0); }, 5000, true},
      {"a wheel turn", [](Headless& h) { h.TurnWheel(3, 4, 1); }, 0, true},
      {"a wheel turn, a moment after", [](Headless& h) { h.TurnWheel(3, 4, 1); }, kFreshInputMs - 1,
       true},
      {"a wheel turn nobody took", [](Headless& h) { h.TurnWheel(3, 4, 1); }, kFreshInputMs, false},
      {"a paste", [](Headless& h) { h.Paste("text"); }, kFreshInputMs - 1, true},
      {"a paste nobody took", [](Headless& h) { h.Paste("text"); }, kFreshInputMs, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless& h = machine().UseHeadless();
    c.input(h);
    h.Advance(c.later_ms);
    EXPECT_EQ(machine().InputWaiting(h.Now()), c.waiting);
  }
  // Taken, a turn no longer counts however young it is.
  Headless& h = machine().UseHeadless();
  h.TurnWheel(3, 4, -1);
  WheelTurn turn;
  ASSERT_TRUE(machine().mouse().TakeWheel(turn));
  EXPECT_FALSE(machine().InputWaiting(h.Now()));
}

TEST_F(DevicesTest, MickeysMoveByTheRatioAndCallTheHandler) {
  MouseDriver& mouse = machine().mouse();
  mouse.Reset();
  mouse.SetPosition(0, 0);
  std::vector<std::vector<int>> calls;
  mouse.SetHandler(kMouseMoved, [&](int cond, int buttons, int x, int y) {
    calls.push_back({cond, buttons, x, y});
  });
  // At 1:1 each mickey moves 8 units, so a move of 3 by 2 lands on 24 by 16 from the origin.
  mouse.SetMickeyRatio(1, 1);  // one mickey = 8 units
  headless_->MoveMouseBy(3, 2);
  machine().Pump();  // moves reach the handler from the pump, without a poll
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<int>{kMouseMoved, 0, 24, 16}));
  // Each of the two moves leaves half a unit. Together they add one unit, taking x from 24 to 25,
  // and the handler gets that as its second call.
  mouse.SetMickeyRatio(16, 16);  // two mickeys for one unit: remainders carry over
  headless_->MoveMouseBy(1, 0);
  headless_->MoveMouseBy(1, 0);
  mouse.State();
  EXPECT_EQ(mouse.x(), 25);
  headless_->SetButtons(kLeftButton);  // a press alone is not a move
  mouse.State();
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(mouse.buttons(), kLeftButton);
}

TEST_F(DevicesTest, ResetDropsTheHandler) {
  MouseDriver& mouse = machine().mouse();
  int called = 0;
  mouse.SetHandler(kMouseMoved, [&](int, int, int, int) { ++called; });
  mouse.Reset();
  headless_->MoveMouse(8, 8);
  mouse.State();
  EXPECT_EQ(called, 0);
}

TEST_F(DevicesTest, ConsoleReadGivesZeroThenScanForExtendedKeys) {
  Keyboard& keyboard = machine().keyboard();
  headless_->TypeKey(0xE0, 0x4B, kCtrl);  // grey Left
  headless_->TypeKey(0x00, 0x6B, kAlt);   // Alt+F4
  // With char 0 or 0xE0 and a scan code, a key reads as 0 and then the scan. 0xE0 with scan 0 is
  // an ordinary character.
  headless_->TypeKey(0xE0, 0x00, 0);      // the letter alpha typed as a character
  headless_->TypeText("a");
  std::vector<int> got;
  while (keyboard.ConsoleCharWaiting()) got.push_back(keyboard.ReadConsoleChar());
  EXPECT_EQ(got, (std::vector<int>{0, 0x4B, 0, 0x6B, 0xE0, 'a'}));
  EXPECT_EQ(keyboard.ShiftFlags(), 0);
}

TEST_F(DevicesTest, ShiftFlagsAreThoseOfTheKeystrokeRead) {
  Keyboard& keyboard = machine().keyboard();
  headless_->TypeKey(0, 0x0F, kLeftShift);
  headless_->TypeKey(0, 0x2D, kAlt);
  // ShiftFlags follows the keystroke being read: its 0 gives kLeftShift. After Read takes the next
  // keystroke, the flags become kAlt.
  EXPECT_EQ(keyboard.ReadConsoleChar(), 0);
  EXPECT_EQ(keyboard.ShiftFlags(), kLeftShift);
  EXPECT_EQ(keyboard.ReadConsoleChar(), 0x0F);
  keyboard.Read();
  EXPECT_EQ(keyboard.ShiftFlags(), kAlt);
}

TEST_F(DevicesTest, ReadWithNothingTypedEndsHeadless) {
  // A script that forgot a key must not hang the test.
  Keystroke k = machine().keyboard().Read();
  EXPECT_EQ(k, Keystroke{});
}

TEST_F(DevicesTest, KeysHeldUntilReleased) {
  Keyboard& keyboard = machine().keyboard();
  EXPECT_TRUE(keyboard.LastScanWasRelease());
  // HoldKeys(2) makes exactly the next two checks say the key is still down.
  keyboard.HoldKeys(2);
  EXPECT_FALSE(keyboard.LastScanWasRelease());
  EXPECT_FALSE(keyboard.LastScanWasRelease());
  EXPECT_TRUE(keyboard.LastScanWasRelease());
}

// A front end that reports no key releases, as a terminal: keys come in at set times.
class HoldingFrontEnd : public FrontEnd {
 public:
  // Moves the clock to now + wait_ms and pushes each scripted key due by then. std::max keeps the
  // clock from going back for a key scheduled earlier than now.
  void Pump(int wait_ms) override {
    const std::int64_t until = now + wait_ms;
    while (!script.empty() && script.front().first <= until) {
      now = std::max(now, script.front().first);
      keyboard->Push(script.front().second);
      script.erase(script.begin());
    }
    now = until;
  }
  std::int64_t Now() override { return now; }
  void Sleep(int ms) override { Pump(ms); }
  int KeyHoldMs() const override { return 60; }
  // (time, keystroke) in the order they come.
  std::vector<std::pair<std::int64_t, Keystroke>> script;
  Keyboard* keyboard = nullptr;
  std::int64_t now = 0;
};

TEST(KeyReleaseTest, OnlyRepeatsOfTheKeyReadCountAsHeld) {
  const Keystroke altS{0, 0x1F, kAlt}, x{'x', 0x2D, 0}, y{'y', 0x15, 0};
  struct Case {
    const char* name;
    // Keys that come in after Alt+S, read at time 0, and the time the check starts.
    std::vector<std::pair<std::int64_t, Keystroke>> after;
    std::int64_t check_at;
    std::vector<Keystroke> left;  // what waits once the key counts as released
  };
  // The gaps between the dropped repeats here are 30 to 50 ms, below the 60 ms KeyHoldMs. The case
  // with Alt+S at 200, 170 ms after the last repeat, keeps it as a new press.
  const Case cases[] = {
      {"keys typed right behind it stay, in order", {{0, x}, {0, y}}, 75, {x, y}},
      {"keys typed before the check", {{10, x}, {20, y}}, 20, {x, y}},
      {"repeats are dropped, keys after them stay", {{30, altS}, {60, altS}, {70, x}}, 75, {x}},
      {"repeats during the wait are dropped", {{40, altS}, {90, altS}, {130, altS}}, 75, {}},
      {"a key comes after the last repeat", {{50, altS}, {90, y}}, 75, {y}},
      {"the same key long after is a new press", {{30, altS}, {200, altS}}, 75, {altS}},
      {"nothing comes", {}, 75, {}},
  };
  for (const Case& c : cases) {
    HoldingFrontEnd front_end;
    Keyboard keyboard;
    keyboard.set_front_end(&front_end);
    front_end.keyboard = &keyboard;
    keyboard.Push(altS);
    keyboard.Read();
    front_end.script = c.after;
    // Keys due by check_at arrive before the first release check. Later ones come while
    // DropHeldRepeats waits.
    front_end.Pump(static_cast<int>(c.check_at));
    int checks = 0;
    while (!keyboard.LastScanWasRelease()) {
      keyboard.DropHeldRepeats();
      // A cap of 1000 checks turns an endless hold into a failure instead of a hang.
      ASSERT_LT(++checks, 1000) << c.name;
    }
    // The second Alt+S of "the same key long after" comes only later: let it in.
    front_end.Pump(300);
    std::vector<Keystroke> left;
    while (keyboard.waiting_count() > 0) left.push_back(keyboard.Read());
    EXPECT_EQ(left, c.left) << c.name;
  }
}

TEST(KeyReleaseTest, TakingAKeyFromTheMiddleKeepsPastesInPlace) {
  Keyboard keyboard;
  const Keystroke a{'a', 0x1E, 0}, escape{0x1B, 0x01, 0}, b{'b', 0x30, 0};
  keyboard.Push(a);
  keyboard.Push(escape);
  keyboard.PushPaste("pasted");
  keyboard.Push(b);
  Keystroke taken;
  EXPECT_FALSE(keyboard.TakeFirst([](const Keystroke& k) { return k.character == 'z'; }, taken));
  // Escape is taken from between a and the paste. The paste keeps its place after a, so TakePaste
  // fails until a is read.
  ASSERT_TRUE(keyboard.TakeFirst([](const Keystroke& k) { return k.character == 0x1B; }, taken));
  EXPECT_EQ(taken, escape);
  std::string text;
  EXPECT_FALSE(keyboard.TakePaste(text)) << "the paste still waits for a";
  EXPECT_EQ(keyboard.Read(), a);
  ASSERT_TRUE(keyboard.TakePaste(text));
  EXPECT_EQ(text, "pasted");
  EXPECT_EQ(keyboard.Read(), b);
}

TEST(FileWatchTest, NewVersionsOnceWholeAndNothingElse) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the six X's, giving each run its own folder.
  char pattern[] = "/tmp/orvex-watch-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  auto write = [](const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  write(dir / "help.hlp", "one");
  fs::create_symlink(dir / "help.hlp", dir / "link.hlp");
  FileWatches watches;
  const int plain = watches.Add((dir / "help.hlp").string());
  const int link = watches.Add((dir / "link.hlp").string());
  ASSERT_GT(plain, 0);
  ASSERT_GT(link, 0);
  // Drains the queued inotify events, then collects the id of every watch whose file changed.
  auto changes = [&] {
    watches.TakeEvents();  // inotify queues its events as the file system changes
    std::vector<int> ids;
    for (int id = 0; watches.TakeChange(id);) ids.push_back(id);
    return ids;
  };
  struct Step {
    const char* name;
    std::function<void()> action;
    std::vector<int> changed;
  };
  // Writing, replacing by rename, and recreating report both the file and the symlink to it.
  // Removal, reads and other files of the folder report nothing.
  const std::vector<Step> steps = {
      {"written again", [&] { write(dir / "help.hlp", "two"); }, {plain, link}},
      {"another file of the folder", [&] { write(dir / "other.hlp", "x"); }, {}},
      {"written under another name, renamed into place",
       [&] {
         write(dir / ".help.hlp.tmp", "three");
         fs::rename(dir / ".help.hlp.tmp", dir / "help.hlp");
       },
       {plain, link}},
      {"removed", [&] { fs::remove(dir / "help.hlp"); }, {}},
      {"created again", [&] { write(dir / "help.hlp", "four"); }, {plain, link}},
      {"read only", [&] { std::ifstream(dir / "help.hlp").get(); }, {}},
  };
  for (const Step& step : steps) {
    step.action();
    EXPECT_EQ(changes(), step.changed) << step.name;
  }
  watches.Remove(plain);
  write(dir / "help.hlp", "five");
  // After removing the plain watch, the folder is still watched for the link, so a write reports
  // only the link.
  EXPECT_EQ(changes(), std::vector<int>{link}) << "the other watch of the folder stays";
  fs::remove_all(dir);
}

TEST_F(DevicesTest, DelayRunsOnTheVirtualClock) {
  Clock& clock = machine().clock();
  std::int64_t start = clock.Milliseconds();
  clock.Delay(4000);
  EXPECT_EQ(clock.Milliseconds() - start, 4000);
  // Delay advances the machine's clock by 4000 ms and hands the same time to the headless front
  // end's sleep.
  EXPECT_EQ(headless_->slept_ms(), 4000);
}

TEST_F(DevicesTest, SpeakerRecordsNotesWithTheirDurations) {
  Speaker& speaker = machine().speaker();
  Clock& clock = machine().clock();
  speaker.SetDivisor(596);
  speaker.SetGate(3);
  clock.Delay(100);
  speaker.SetDivisor(1193);
  // Setting the gate again after a new divisor closes the 596 note after 100 ms and starts one for
  // 1193. The second SetGate(0) adds no note.
  speaker.SetGate(3);  // already sounding: same note goes on
  clock.Delay(100);
  speaker.SetGate(0);
  speaker.SetGate(0);
  EXPECT_EQ(speaker.notes(), (std::vector<Note>{{596, 100, 3}, {1193, 100, 3}}));
  EXPECT_FALSE(speaker.sounding());
}

}  // namespace
}  // namespace orvex::host
