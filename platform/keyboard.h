// Keystrokes as key events, the clock and delays, and the handler slots through which objects
// call back into the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvex {

class TObject;

// One keystroke. Plain keys: code = character (1-255), character = its ASCII upper case.
// Extended keys: code = (shift nibble | 10h) * 256 + scan code, character FFh unless the Alt
// table gives one.
struct KeyEvent {
  std::int32_t code = 0;
  std::uint8_t character = 0;
};

// Key codes the library compares against.
inline constexpr std::int32_t kKeyHome = 0x1047;
inline constexpr std::int32_t kKeyUp = 0x1048;
inline constexpr std::int32_t kKeyPageUp = 0x1049;
inline constexpr std::int32_t kKeyLeft = 0x104B;
inline constexpr std::int32_t kKeyRight = 0x104D;
inline constexpr std::int32_t kKeyEnd = 0x104F;
inline constexpr std::int32_t kKeyDown = 0x1050;
inline constexpr std::int32_t kKeyPageDown = 0x1051;
inline constexpr std::int32_t kKeyInsert = 0x1052;
inline constexpr std::int32_t kKeyDelete = 0x1053;
inline constexpr std::int32_t kKeyShiftHome = 0x1347;
inline constexpr std::int32_t kKeyShiftUp = 0x1348;
inline constexpr std::int32_t kKeyShiftPageUp = 0x1349;
inline constexpr std::int32_t kKeyShiftLeft = 0x134B;
inline constexpr std::int32_t kKeyShiftRight = 0x134D;
inline constexpr std::int32_t kKeyShiftEnd = 0x134F;
inline constexpr std::int32_t kKeyShiftDown = 0x1350;
inline constexpr std::int32_t kKeyShiftPageDown = 0x1351;
inline constexpr std::int32_t kKeyShiftInsert = 0x1352;
inline constexpr std::int32_t kKeyShiftDelete = 0x1353;
inline constexpr std::int32_t kKeyShiftTab = 0x130F;
inline constexpr std::int32_t kKeyCtrlLeft = 0x1473;
inline constexpr std::int32_t kKeyCtrlRight = 0x1474;
inline constexpr std::int32_t kKeyCtrlEnd = 0x1475;
inline constexpr std::int32_t kKeyCtrlPageDown = 0x1476;
inline constexpr std::int32_t kKeyCtrlHome = 0x1477;
inline constexpr std::int32_t kKeyCtrlPageUp = 0x1484;
inline constexpr std::int32_t kKeyCtrlInsert = 0x1492;
inline constexpr std::int32_t kKeyCtrlShiftLeft = 0x1773;
inline constexpr std::int32_t kKeyCtrlShiftRight = 0x1774;
inline constexpr std::int32_t kKeyCtrlShiftPageDown = 0x1776;
inline constexpr std::int32_t kKeyCtrlShiftHome = 0x1777;
inline constexpr std::int32_t kKeyCtrlShiftPageUp = 0x1784;
inline constexpr std::int32_t kKeyAltF4 = 0x186B;
inline constexpr std::int32_t kKeyAltF6 = 0x186D;

// The key event of a keystroke as DOS delivers it: a character, or 0 and the scan code, read
// with the given BIOS shift flags (bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt).
KeyEvent MakeKeyEvent(std::uint8_t character, std::uint8_t scan, std::uint8_t shiftFlags);

// True when a keystroke is waiting.
bool KeyWaiting();
// Waits at most this long (negative: with no limit) for a keystroke or mouse input, a signal
// or a new version of a watched file, and never past the earliest timer; returns at once when
// something is waiting or arrives. An idle event loop sleeps here instead of spinning.
void WaitForInput(int milliseconds);
// Timers: deadlines on the clock (ClockMilliseconds) that WaitForInput does not sleep past,
// for whatever must happen at a time while nothing else comes. Ids from 1.
int StartTimer(std::int64_t dueMilliseconds);
void StopTimer(int id);
// Watching a file for a new version: written again (once the writer closed it) or replaced
// by a rename, also after it was removed for a while; WaitForInput ends when one comes. Ids
// from 1, 0 when the file cannot be watched.
int WatchFile(const std::string& path);
void StopWatchingFile(int id);
// The next watched file with a new version since it was last reported; false when none.
bool TakeFileChange(int& id);
// Looks at the keys typed so far without waiting (and without letting a resize in: it is
// taken at the next poll): takes the first one whose key code is code and answers true;
// every other key stays waiting, in order. For long work that Escape may stop.
bool TakeWaitingKey(std::int32_t code);
// Waits for a keystroke.
void ReadKey(KeyEvent& event);
void FlushKeys();
// Waits until the key read last is released, dropping its repeats; other keys stay waiting.
void WaitKeysReleased();
// Waits for a key, or a complete left click (an empty event).
void WaitKeyOrClick(KeyEvent& event);

inline bool IsExtendedKey(std::int32_t code) {
  return code > 255;
}
inline bool IsAltKey(std::int32_t code) {
  return (code & 0x800) != 0;
}
inline bool IsPrintableKey(std::int32_t code) {
  return code >= 32 && code <= 255;
}
inline bool IsEmptyKey(const KeyEvent& event) {
  return event.code == 0 && event.character == 0;
}

// The clock in milliseconds (monotonic) and a blocking delay.
std::int64_t ClockMilliseconds();
// Seconds and milliseconds of the clock, as the double-click test reads them.
void ReadClock(long& seconds, int& milliseconds);
void Delay(long milliseconds);

// Handler slots: a routine and an owned copy of a text. Three kinds by the routine's arguments.
using ObjectHandlerRoutine = bool (*)(TObject* object, const char* text);
using AppHandlerRoutine = bool (*)(const char* text);
using PointHandlerRoutine = bool (*)(int first, int second, const char* text);

template <class Routine>
struct HandlerSlot {
  Routine routine = nullptr;
  std::optional<std::string> text;  // none while the slot is empty
};

using Handler = HandlerSlot<ObjectHandlerRoutine>;
using AppHandler = HandlerSlot<AppHandlerRoutine>;
using PointHandler = HandlerSlot<PointHandlerRoutine>;

template <class Routine>
void SetHandler(HandlerSlot<Routine>& slot, Routine routine, std::string_view text) {
  slot.routine = routine;
  slot.text.emplace(text);  // the old copy is freed here
}

// The library's setters take a C text; a null text is the empty text.
template <class Routine>
void SetHandler(HandlerSlot<Routine>& slot, Routine routine, const char* text) {
  SetHandler(slot, routine, std::string_view(text != nullptr ? text : ""));
}

template <class Routine>
void ClearHandler(HandlerSlot<Routine>& slot) {
  slot.routine = nullptr;
  slot.text.reset();
}

// The application's handlers-enabled flag: handlers run only while it is set (default set).
void SetHandlersEnabled(bool enabled);
bool HandlersEnabled();

// Calls the slot's routine when handlers are enabled and a routine is set; its result, else
// false.
bool CallHandler(TObject* object, const Handler& slot);
bool CallHandler(const AppHandler& slot);
bool CallHandler(int first, int second, const PointHandler& slot);

}  // namespace orvex
