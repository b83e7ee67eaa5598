// The mouse reports a terminal's bytes parse into, for the input tests.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "host/terminal_input.h"

namespace orvex::host {

inline std::vector<TerminalMouse> MouseEventsOf(std::string_view bytes) {
  TerminalInputParser parser;
  parser.Feed(bytes, 0);
  std::vector<TerminalMouse> got;
  TerminalEvent event;
  while (parser.Next(event)) {
    EXPECT_EQ(event.kind, TerminalEvent::Kind::kMouse);
    if (event.kind == TerminalEvent::Kind::kMouse) got.push_back(event.mouse);
  }
  return got;
}

}  // namespace orvex::host
