/*
 * Small stateless helpers over string views: caption length and hot key from the "~" marks,
 * hexadecimal digit values, the last character, and a decimal number read through strtol with only
 * blanks allowed after it.
 */
#include "text_helpers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace orvex {

int LabelLength(std::string_view text) {
  int cells = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // For "A~bc" the loop counts 'A', skips to 'b' for "~b", then counts 'c': 3 cells.
    if (text[i] == '~' && i + 1 < text.size()) ++i;  // "~x" and "~~" are one cell each
    ++cells;
  }
  return cells;
}

char LabelHotKey(std::string_view text) {
  const auto tilde = text.find('~');
  if (tilde == std::string_view::npos || tilde + 1 >= text.size()) return 0;
  const char c = text[tilde + 1];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int HexDigitValue(char c) {
  if (c <= '9') return c - '0';
  if (c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

char LastChar(std::string_view text) {
  return text.empty() ? 0 : text.back();
}

bool ParseLong(std::string_view text, long& value) {
  const std::string copy(text);  // strtol needs a terminated text
  const char* begin = copy.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtol(begin, &end, 10);
  // When no digit is read, strtol leaves end at begin.
  if (end == begin) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

}  // namespace orvex
