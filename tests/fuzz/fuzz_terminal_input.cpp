// Terminal input parser: any bytes, split anywhere and with any timing, give keystrokes,
// mouse reports, wheel turns and pastes without crashing; pastes hold only text bytes and
// stay within their limit; nothing stays pending once time has passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TerminalInputParser parser;
  std::int64_t now = 0;
  std::size_t at = 0;
  bool greek = size > 0 && (data[0] & 0x80);
  parser.set_greek(greek);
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
    TerminalEvent event;
    while (parser.Next(event)) Check(event);
  }
  now += TerminalInputParser::kPasteWaitMs;
  parser.Expire(now);
  TerminalEvent event;
  while (parser.Next(event)) Check(event);
  if (parser.PendingWait(now) != -1) std::abort();
  return 0;
}
