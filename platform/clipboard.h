// The system's clipboard and the texts pasted into the terminal, beside the application's own
// clipboard.
#pragma once

#include <string>
#include <string_view>

namespace orvex {

// The next text pasted into the terminal (code page 437, lines ended by a line feed, tabs
// kept); false when none is waiting. A paste is waiting only once every key typed before it
// has been read, so a program that takes pastes before keys keeps the order of input. It
// comes in with the polls of ReadMouse and KeyWaiting; this call does not wait.
bool ReadPaste(std::string& text);

// Offers a code page 437 text (lines ended by a line feed) to the system's clipboard; it
// goes out with the next output to the terminal.
void OfferSystemClipboard(std::string_view text);

}  // namespace orvex
