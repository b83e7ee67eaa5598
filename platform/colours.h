// The 16 colours of the text screen and the attributes made of them. A cell is 16 bits: the
// character in the low byte, the attribute in the high byte; an attribute holds the
// foreground colour in bits 0-3 and the background colour in bits 4-7 (all 16 colours can be
// backgrounds: the screen never blinks). A window's colour (TWindow's first argument) is the
// background of its frame and its text.
#pragma once

#include <cstdint>

namespace orvex {

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

// The attribute of a foreground colour on a background colour.
constexpr std::uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((background & 0x0F) << 4 | (foreground & 0x0F));
}
constexpr int ForegroundOf(std::uint8_t attribute) {
  return attribute & 0x0F;
}
constexpr int BackgroundOf(std::uint8_t attribute) {
  return attribute >> 4;
}

// A cell of the screen or of a window's buffer.
constexpr std::uint16_t MakeCell(std::uint8_t character, std::uint8_t attribute) {
  return static_cast<std::uint16_t>(attribute << 8 | character);
}

}  // namespace orvex
