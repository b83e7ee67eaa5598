// Terminal input parser: any bytes, split anywhere and with any timing, with or without a
// terminal's own key strings, give keystrokes, mouse reports, wheel turns, pastes and answers
// about modes without crashing; pastes hold only text bytes and
// stay within their limit; nothing stays pending once time has passed. The keystrokes go
// into the keyboard buffer as the terminal puts them there, where keys are read, Escape is
// taken from the middle and a key counts as held: no key is lost or reordered but the ones
// taken, and every paste comes out once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "host/front_end.h"
#include "host/keyboard.h"
#include "host/terminal_input.h"

namespace {

using orvex::host::TerminalEvent;
using orvex::host::TerminalInputParser;

// Only line feeds, tabs and printable code page 437 bytes.
bool IsText(const std::string& text) {
  for (char ch : text) {
    auto b = static_cast<std::uint8_t>(ch);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

void Check(const TerminalEvent& event) {
  switch (event.kind) {
    case TerminalEvent::Kind::kKey:
      if (event.key.shift > 0x0F) std::abort();
      break;
    case TerminalEvent::Kind::kMouse:
      if (event.mouse.column < 0 || event.mouse.row < 0 || event.mouse.buttons < 0 ||
          event.mouse.buttons > 7) {
        std::abort();
      }
      break;
    case TerminalEvent::Kind::kWheel:
      if (event.wheel.column < 0 || event.wheel.row < 0 ||
          (event.wheel.direction != 1 && event.wheel.direction != -1) || event.wheel.shift < 0 ||
          event.wheel.shift > 0x0F) {
        std::abort();
      }
      break;
    case TerminalEvent::Kind::kPaste:
      if (event.text.empty() || event.text.size() > TerminalInputParser::kMaxPasteBytes ||
          !IsText(event.text)) {
        std::abort();
      }
      break;
  }
}

// A terminal's clock and key hold, with nothing of its own to pump.
class Clocked : public orvex::host::FrontEnd {
 public:
  void Pump(int wait_ms) override { now += wait_ms > 0 ? wait_ms : 0; }
  std::int64_t Now() override { return now; }
  void Sleep(int ms) override { now += ms; }
  int KeyHoldMs() const override { return 60; }
  std::int64_t now = 0;
};

// The keyboard buffer beside a plain list of what it must hold.
struct Buffer {
  Clocked clock;
  orvex::host::Keyboard keyboard;
  std::deque<orvex::host::Keystroke> expected;
  int pastes_in = 0;
  int pastes_out = 0;
  Buffer() { keyboard.set_front_end(&clock); }

  void Take(const TerminalEvent& event) {
    if (event.kind == TerminalEvent::Kind::kKey) {
      if (keyboard.waiting_count() < orvex::host::Keyboard::kCapacity) {
        expected.push_back(event.key);
      }
      keyboard.Push(event.key);
    } else if (event.kind == TerminalEvent::Kind::kPaste) {
      if (pastes_in - pastes_out < static_cast<int>(orvex::host::Keyboard::kPasteCapacity)) {
        ++pastes_in;
      }
      keyboard.PushPaste(event.text);
    }
  }
  // One of the program's moves, chosen by a byte.
  void Act(std::uint8_t choice) {
    std::string text;
    while (keyboard.TakePaste(text)) ++pastes_out;
    switch (choice & 3) {
      case 0:
        if (!expected.empty()) {
          if (!(keyboard.Read() == expected.front())) std::abort();
          expected.pop_front();
        }
        break;
      case 1: {
        orvex::host::Keystroke taken;
        auto escape = [](const orvex::host::Keystroke& k) { return k.character == 0x1B; };
        const bool found = keyboard.TakeFirst(escape, taken);
        auto it = std::find_if(expected.begin(), expected.end(), escape);
        if (found != (it != expected.end())) std::abort();
        if (found) expected.erase(it);
        break;
      }
      case 2: {
        // As a button pressed by a key waits for its release: only repeats go.
        int checks = 0;
        while (!keyboard.LastScanWasRelease()) {
          keyboard.DropHeldRepeats();
          if (++checks > 1000) std::abort();
        }
        while (keyboard.waiting_count() < expected.size()) expected.pop_front();
        break;
      }
      default:
        break;
    }
    if (keyboard.waiting_count() != expected.size()) std::abort();
  }
  void Finish() {
    while (!expected.empty()) Act(0);
    std::string text;
    while (keyboard.TakePaste(text)) ++pastes_out;
    if (pastes_out != pastes_in) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TerminalInputParser parser;
  Buffer buffer;
  std::int64_t now = 0;
  std::size_t at = 0;
  bool greek = size > 0 && (data[0] & 0x80);
  parser.set_greek(greek);
  if (size > 0 && (data[0] & 0x40)) {
    // Strings of the kinds terminfo entries hold, some the prefix of another.
    using orvex::host::NamedKey;
    parser.SetKeyStrings({{"\x1b[a", NamedKey::kUp, orvex::host::kLeftShift},
                          {"\x1bOa", NamedKey::kUp, orvex::host::kCtrl},
                          {"\x1b[7^", NamedKey::kHome, orvex::host::kCtrl},
                          {"\x1b[8$", NamedKey::kEnd, orvex::host::kLeftShift},
                          {"\x1b[25~", NamedKey::kF3, orvex::host::kLeftShift},
                          {"\x1b[2", NamedKey::kInsert, 0},
                          {"\x1b\t", NamedKey::kTab, orvex::host::kLeftShift},
                          {"\x1b[[A", NamedKey::kF1, 0},
                          {"\x1bO1;2P", NamedKey::kF1, orvex::host::kLeftShift}});
  }
  // The whole input as a paste: never longer than what came, only text.
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string pasted = orvex::host::PastedText(all, greek);
  if (pasted.size() > size || !IsText(pasted)) std::abort();
  // The first bytes choose how the rest is cut into reads and how much time passes (the
  // longest step outlasts a paste's wait for its end).
  while (at < size) {
    std::uint8_t control = data[at++];
    std::size_t piece = std::min<std::size_t>((control & 0x0F) + 1, size - at);
    parser.Feed(all.substr(at, piece), now);
    at += piece;
    now += (control >> 4) == 15 ? TerminalInputParser::kPasteWaitMs : (control >> 4) * 10;
    parser.Expire(now);
    buffer.clock.now = now;
    TerminalEvent event;
    while (parser.Next(event)) {
      Check(event);
      buffer.Take(event);
    }
    for (orvex::host::ModeReport report; parser.NextModeReport(report);) {
      if (report.mode < 0 || report.state < 0) std::abort();
    }
    buffer.Act(control);
  }
  now += TerminalInputParser::kPasteWaitMs;
  parser.Expire(now);
  buffer.clock.now = now;
  TerminalEvent event;
  while (parser.Next(event)) {
    Check(event);
    buffer.Take(event);
  }
  buffer.Finish();
  if (parser.PendingWait(now) != -1) std::abort();
  return 0;
}
