// Terminal input parser: any bytes, split anywhere and with any timing, give keystrokes
// and mouse reports without crashing, and nothing stays pending once time has passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/terminal_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvex::host::TerminalEvent;
  using orvex::host::TerminalInputParser;
  TerminalInputParser parser;
  std::int64_t now = 0;
  std::size_t at = 0;
  if (size > 0) parser.set_greek(data[0] & 0x80);
  // The first bytes choose how the rest is cut into reads and how much time passes.
  while (at < size) {
    std::uint8_t control = data[at++];
    std::size_t piece = std::min<std::size_t>((control & 0x0F) + 1, size - at);
    parser.Feed(std::string_view(reinterpret_cast<const char*>(data + at), piece), now);
    at += piece;
    now += (control >> 4) * 10;
    parser.Expire(now);
    TerminalEvent event;
    while (parser.Next(event)) {
      if (event.kind == TerminalEvent::Kind::kMouse &&
          (event.mouse.column < 0 || event.mouse.row < 0 || event.mouse.buttons < 0 ||
           event.mouse.buttons > 7)) {
        std::abort();
      }
      if (event.kind == TerminalEvent::Kind::kKey && event.key.shift > 0x0F) std::abort();
    }
  }
  parser.Expire(now + 1000);
  TerminalEvent event;
  while (parser.Next(event)) {
  }
  if (parser.PendingWait(now + 1000) != -1) std::abort();
  return 0;
}
