// Code page 437 (and 737 for Greek) bytes shown as Unicode: the console of the compiler,
// the terminal front end and the fatal reports all go through these tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::dos {

// The Unicode character of the code page 437 glyph of a byte. 00h is a blank, 01h-1Fh and
// 7Fh are their pictures, FFh a no-break space.
char32_t Cp437Glyph(std::uint8_t byte);

// Code page 737 (Greek): 80h-FFh differ from code page 437, the rest is the same.
char32_t Cp737Glyph(std::uint8_t byte);

// The code page 437 byte that shows this character, or -1 when none does. Line-drawing
// and letters map back exactly; used to turn typed UTF-8 into keystrokes.
int UnicodeToCp437(char32_t ch);

void AppendUtf8(std::string& out, char32_t ch);

// Console text: every byte as its glyph, except that the line feed ends the line and the
// tab stays a tab. With greek set, 80h-FFh use code page 737.
std::string ConsoleToUtf8(std::string_view bytes, bool greek = false);

// Text that is already in the terminal's encoding (names from the command line or the
// file system): kept as it is, only control characters (below 20h other than tab and line
// feed, and 7Fh) shown as their pictures.
std::string NameToUtf8(std::string_view name);

// A name from the file system as text for the screen: UTF-8, as the system names files, turned
// into code page 437 bytes (while greek, the Greek capitals into the code page 737 bytes the
// Greek font shows at 80h-97h, and what code page 437 puts there becomes '?'). A character
// the screen cannot show and bytes that are not UTF-8 become '?'. Control characters stay
// bytes, which the screen shows as their pictures.
std::string NameToScreen(std::string_view name, bool greek = false);

}  // namespace orvex::dos
