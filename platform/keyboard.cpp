#include "keyboard.h"

#include <algorithm>

#include "host/machine.h"
#include "platform/pointer.h"

namespace orvex {

namespace {

bool handlersEnabled = true;

// Characters of the Alt combinations that carry one (high byte exactly 18h).
std::uint8_t AltCharacter(std::uint8_t scan) {
  static constexpr char kTopRow[] = "QWERTYUIOP";  // scans 10h-19h
  static constexpr char kHomeRow[] = "ASDFGHJKL";  // scans 1Eh-26h
  static constexpr char kBottomRow[] = "ZXCVBNM";  // scans 2Ch-32h
  static constexpr char kDigits[] = "1234567890";  // scans 78h-81h
  if (scan == 0x0E) return 8;
  if (scan >= 0x10 && scan <= 0x19) return kTopRow[scan - 0x10];
  if (scan >= 0x1E && scan <= 0x26) return kHomeRow[scan - 0x1E];
  if (scan >= 0x2C && scan <= 0x32) return kBottomRow[scan - 0x2C];
  if (scan >= 0x78 && scan <= 0x81) return kDigits[scan - 0x78];
  return 0xFF;
}

}  // namespace

KeyEvent MakeKeyEvent(std::uint8_t character, std::uint8_t scan, std::uint8_t shiftFlags) {
  KeyEvent event;
  if (character != 0) {
    event.code = character;
    event.character = (character >= 'a' && character <= 'z') ? character - 'a' + 'A' : character;
    return event;
  }
  int nibble = shiftFlags & 0x0F;
  if (nibble & 0x08) {
    nibble &= ~0x03;  // Alt hides Shift
  } else if (nibble & 0x03) {
    nibble |= 0x03;  // either Shift counts as both
  }
  event.code = ((nibble | 0x10) << 8) + scan;
  event.character = 0xFF;
  if (nibble == 0x08) event.character = AltCharacter(scan);
  return event;
}

bool KeyWaiting() {
  return host::TheMachine().keyboard().Waiting();
}

void WaitForInput(int milliseconds) {
  host::TheMachine().Pump(milliseconds < 0 ? -1 : milliseconds);
}

int StartTimer(std::int64_t dueMilliseconds) {
  return host::TheMachine().timers().Add(dueMilliseconds);
}

void StopTimer(int id) {
  host::TheMachine().timers().Remove(id);
}

int WatchFile(const std::string& path) {
  return host::TheMachine().watches().Add(path);
}

void StopWatchingFile(int id) {
  host::TheMachine().watches().Remove(id);
}

bool TakeFileChange(int& id) {
  return host::TheMachine().watches().TakeChange(id);
}

bool TakeWaitingKey(std::int32_t code) {
  host::Machine& machine = host::TheMachine();
  machine.front_end().PollInput();
  host::Keystroke taken;
  return machine.keyboard().TakeFirst(
      [code](const host::Keystroke& key) {
        // Read as ReadKey would: a key without a character (0, or E0h with a scan code) is
        // extended, with the shift flags it was typed with.
        const bool extended = key.character == 0 || (key.character == 0xE0 && key.scan != 0);
        return MakeKeyEvent(extended ? 0 : key.character, key.scan, key.shift).code == code;
      },
      taken);
}

void ReadKey(KeyEvent& event) {
  host::Keyboard& keyboard = host::TheMachine().keyboard();
  int character = keyboard.ReadConsoleChar();
  if (character != 0) {
    event = MakeKeyEvent(static_cast<std::uint8_t>(character), 0, 0);
    return;
  }
  int scan = keyboard.ReadConsoleChar();
  // The shift state of the moment of reading, not of the key press.
  event = MakeKeyEvent(0, static_cast<std::uint8_t>(scan),
                       static_cast<std::uint8_t>(keyboard.ShiftFlags()));
}

void FlushKeys() {
  KeyEvent event;
  while (KeyWaiting()) ReadKey(event);
}

void WaitKeysReleased() {
  host::Keyboard& keyboard = host::TheMachine().keyboard();
  // Only what the held key types is dropped; keys typed after it stay waiting, in order.
  while (!keyboard.LastScanWasRelease()) keyboard.DropHeldRepeats();
}

void WaitKeyOrClick(KeyEvent& event) {
  for (;;) {
    bool got = false;
    int column, row, button;
    ReadMouse(column, row, button);
    if (button == 1) {
      WaitMouseRelease();
      event = KeyEvent{0, 0};
      got = true;
    }
    if (KeyWaiting()) {
      ReadKey(event);  // a key of the same pass replaces the click
      got = true;
    }
    if (got) return;
    WaitForInput(-1);
  }
}

std::int64_t ClockMilliseconds() {
  return host::TheMachine().clock().Milliseconds();
}

void ReadClock(long& seconds, int& milliseconds) {
  std::int64_t now = ClockMilliseconds();
  seconds = static_cast<long>(now / 1000);
  milliseconds = static_cast<int>(now % 1000);
}

void Delay(long milliseconds) {
  // The BIOS wait takes at most 4,000 ms at a time.
  while (milliseconds > 0) {
    long step = std::min(milliseconds, 4000L);
    host::TheMachine().clock().Delay(static_cast<int>(step));
    milliseconds -= step;
  }
}

void SetHandlersEnabled(bool enabled) {
  handlersEnabled = enabled;
}
bool HandlersEnabled() {
  return handlersEnabled;
}

// A function runs from a copy: it may replace or clear the slot that holds it.
bool CallHandler(TObject* object, const Handler& slot) {
  if (!handlersEnabled) return false;
  if (slot.function) return ObjectHandlerFunction(slot.function)(object);
  if (slot.routine == nullptr) return false;
  return slot.routine(object, slot.text ? slot.text->c_str() : "");
}

bool CallHandler(const AppHandler& slot) {
  if (!handlersEnabled) return false;
  if (slot.function) return AppHandlerFunction(slot.function)();
  if (slot.routine == nullptr) return false;
  return slot.routine(slot.text ? slot.text->c_str() : "");
}

bool CallHandler(int first, int second, const PointHandler& slot) {
  if (!handlersEnabled) return false;
  if (slot.function) return PointHandlerFunction(slot.function)(first, second);
  if (slot.routine == nullptr) return false;
  return slot.routine(first, second, slot.text ? slot.text->c_str() : "");
}

}  // namespace orvex
