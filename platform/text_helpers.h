// Small text helpers shared by the library: captions with hot keys, hex digits, numbers.
#pragma once

#include <string_view>

namespace orvex {

// Cells a caption occupies: "~x" marks x as the hot key and is one cell, "~~" is a tilde,
// a "~" at the very end counts as one.
int LabelLength(std::string_view text);

// Upper case (a-z only) of the character after the first "~", or 0 without one.
char LabelHotKey(std::string_view text);

// Value of a hexadecimal digit, without a range check.
int HexDigitValue(char c);

// Last character, 0 for an empty text.
char LastChar(std::string_view text);

// A signed decimal number read like strtol (leading blanks allowed). False when no digit was
// read or when anything but blanks follows; value is stored in either case.
bool ParseLong(std::string_view text, long& value);

}  // namespace orvex
