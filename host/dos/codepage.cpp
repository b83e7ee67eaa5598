/*
 * Converts console bytes between code pages 437 and 737 and Unicode. Cp437Glyph and Cp737Glyph map
 * a byte to the character it shows. ConsoleToUtf8 and NameToUtf8 build UTF-8 from them through
 * AppendUtf8. NameToScreen goes the other way, decoding UTF-8 and looking each character up with
 * UnicodeToCp437 or the 737 bytes, and writes '?' where no byte fits.
 */
#include "codepage.h"

#include <array>

namespace orvex::dos {
namespace {

// Indexed by byte, for bytes 00h-1Fh.
constexpr std::array<char32_t, 32> kControlPictures = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Indexed by byte - 80h, for bytes 80h-FFh.
constexpr std::array<char32_t, 128> kHigh437 = {
    // 80h
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 90h
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // A0h
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // B0h
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // C0h
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // D0h
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // E0h
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // F0h
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

// Code page 737 at 80h-AFh and E0h-FFh; B0h-DFh are the line-drawing characters of 437.
constexpr std::array<char32_t, 48> kGreekLow = {
    U'\u0391', U'\u0392', U'\u0393', U'\u0394', U'\u0395', U'\u0396', U'\u0397', U'\u0398',
    U'\u0399', U'\u039A', U'\u039B', U'\u039C', U'\u039D', U'\u039E', U'\u039F', U'\u03A0',
    U'\u03A1', U'\u03A3', U'\u03A4', U'\u03A5', U'\u03A6', U'\u03A7', U'\u03A8', U'\u03A9',
    U'\u03B1', U'\u03B2', U'\u03B3', U'\u03B4', U'\u03B5', U'\u03B6', U'\u03B7', U'\u03B8',
    U'\u03B9', U'\u03BA', U'\u03BB', U'\u03BC', U'\u03BD', U'\u03BE', U'\u03BF', U'\u03C0',
    U'\u03C1', U'\u03C3', U'\u03C2', U'\u03C4', U'\u03C5', U'\u03C6', U'\u03C7', U'\u03C8'};
// Indexed by byte - E0h, while kGreekLow is indexed by byte - 80h.
constexpr std::array<char32_t, 32> kGreekHigh = {
    U'\u03C9', U'\u03AC', U'\u03AD', U'\u03AE', U'\u03CA', U'\u03AF', U'\u03CC', U'\u03CD',
    U'\u03CB', U'\u03CE', U'\u0386', U'\u0388', U'\u0389', U'\u038A', U'\u038C', U'\u038E',
    U'\u038F', U'\u00B1', U'\u2265', U'\u2264', U'\u03AA', U'\u03AB', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) {
  if (byte < 0x20) return kControlPictures[byte];
  if (byte == 0x7F) return U'\u2302';
  if (byte < 0x80) return byte;
  return kHigh437[byte - 0x80];
}

char32_t Cp737Glyph(std::uint8_t byte) {
  // Only 80h-AFh and E0h-FFh differ; every other byte, B0h-DFh included, shows as in 437.
  if (byte >= 0x80 && byte < 0xB0) return kGreekLow[byte - 0x80];
  if (byte >= 0xE0) return kGreekHigh[byte - 0xE0];
  return Cp437Glyph(byte);
}

int UnicodeToCp437(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  // A linear search, so the lowest byte showing ch wins. Bytes 20h-7Eh are skipped because the
  // check above already answers for them.
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x20 && b < 0x7F) continue;
    if (Cp437Glyph(static_cast<std::uint8_t>(b)) == ch) return b;
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string ConsoleToUtf8(std::string_view bytes, bool greek) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    // Newline and tab stay as they are, while the other control bytes show as their pictures.
    if (b == '\n' || b == '\t') {
      out += c;
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      AppendUtf8(out, greek ? Cp737Glyph(b) : Cp437Glyph(b));
    }
  }
  return out;
}

std::string NameToUtf8(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto b = static_cast<std::uint8_t>(c);
    // Bytes from 80h up are copied unchanged, so UTF-8 already in the name passes through.
    if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) {
      AppendUtf8(out, Cp437Glyph(b));
    } else {
      out += c;
    }
  }
  return out;
}

std::string NameToScreen(std::string_view name, bool greek) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<std::uint8_t>(name[i]);
    if (lead < 0x80) {
      out += name[i++];
      continue;
    }
    // The sequence: its length by the lead byte, continuation bytes, no overlong form, no
    // surrogate, nothing beyond U+10FFFF.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // The lead's payload bits are 1Fh for two bytes, 0Fh for three and 07h for four. Leads 80h-C1h
    // and F5h-FFh get length 0, take one byte and give '?'. E.g. C3h A9h: ch = 3, then (3 << 6) |
    // 29h = E9h.
    char32_t ch = lead & (0xFF >> (length + 1));
    std::size_t taken = 1;
    // A missing or non-continuation byte ends the sequence early; the bytes taken are skipped and
    // one '?' is written.
    while (length != 0 && taken < length && i + taken < name.size() &&
           (static_cast<std::uint8_t>(name[i + taken]) & 0xC0) == 0x80) {
      ch = (ch << 6) | (static_cast<std::uint8_t>(name[i + taken]) & 0x3F);
      ++taken;
    }
    i += taken;
    // Two-byte overlong forms are already excluded by leads starting at C2h.
    const bool sound = length != 0 && taken == length && !(length == 3 && ch < 0x800) &&
                       !(length == 4 && ch < 0x10000) && ch <= 0x10FFFF &&
                       !(ch >= 0xD800 && ch <= 0xDFFF);
    int code = -1;
    // Code points 391h-3A9h are looked up only among the 737 bytes 80h-97h.
    if (sound && greek && ch >= 0x391 && ch <= 0x3A9) {
      for (int b = 0x80; b <= 0x97 && code < 0; ++b) {
        if (Cp737Glyph(static_cast<std::uint8_t>(b)) == ch) code = b;
      }
    } else if (sound) {
      code = UnicodeToCp437(ch);
      // With greek on, bytes 80h-97h show other characters than in 437, so a 437 match there is
      // dropped.
      if (greek && code >= 0x80 && code <= 0x97) code = -1;
    }
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}

}  // namespace orvex::dos
