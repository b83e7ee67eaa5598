// Keystrokes as key events, the clock and delays, and the handler slots through which objects
// call back into the program.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/keys.h"

namespace orvex {

class TObject;

// One keystroke. Plain keys: code = character (1-255), character = its ASCII upper case.
// Extended keys: code = (shift nibble | 10h) * 256 + scan code, character FFh unless the Alt
// table gives one.
struct KeyEvent {
  std::int32_t code = 0;
  std::uint8_t character = 0;
};

// The key codes by name are in keys.h.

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

// A slot may hold a function instead, such as a lambda that captures the program's own state:
// it gets the same arguments but the text.
using ObjectHandlerFunction = std::function<bool(TObject* object)>;
using AppHandlerFunction = std::function<bool()>;
using PointHandlerFunction = std::function<bool(int first, int second)>;

template <class Routine, class Function>
struct HandlerSlot {
  Routine routine = nullptr;
  std::optional<std::string> text;  // none while the slot is empty or holds a function
  Function function;                // set instead of routine and text
  bool IsSet() const { return routine != nullptr || function != nullptr; }
};

using Handler = HandlerSlot<ObjectHandlerRoutine, ObjectHandlerFunction>;
using AppHandler = HandlerSlot<AppHandlerRoutine, AppHandlerFunction>;
using PointHandler = HandlerSlot<PointHandlerRoutine, PointHandlerFunction>;

template <class Routine, class Function>
void SetHandler(HandlerSlot<Routine, Function>& slot, Routine routine, std::string_view text) {
  slot.routine = routine;
  slot.function = nullptr;
  slot.text.emplace(text);  // the old copy is freed here
}

// The library's setters take a C text; a null text is the empty text.
template <class Routine, class Function>
void SetHandler(HandlerSlot<Routine, Function>& slot, Routine routine, const char* text) {
  SetHandler(slot, routine, std::string_view(text != nullptr ? text : ""));
}

// A function in place of a routine and a text; an empty function empties the slot.
template <class Routine, class Function>
void SetHandler(HandlerSlot<Routine, Function>& slot, std::type_identity_t<Function> function) {
  slot.routine = nullptr;
  slot.text.reset();
  slot.function = std::move(function);
}

template <class Routine, class Function>
void ClearHandler(HandlerSlot<Routine, Function>& slot) {
  slot.routine = nullptr;
  slot.text.reset();
  slot.function = nullptr;
}

// The application's handlers-enabled flag: handlers run only while it is set (default set).
void SetHandlersEnabled(bool enabled);
bool HandlersEnabled();

// Calls the slot's routine (or function) when handlers are enabled and one is set; its result,
// else false. A function may set its own slot anew while it runs.
bool CallHandler(TObject* object, const Handler& slot);
bool CallHandler(const AppHandler& slot);
bool CallHandler(int first, int second, const PointHandler& slot);

}  // namespace orvex
