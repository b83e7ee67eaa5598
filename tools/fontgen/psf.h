// Reader for the Linux console's bitmap font files (version 1, with a Unicode table).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvex::fontgen {

struct PsfFont {
  int height = 0;                                 // scan lines per glyph, 8 dots wide
  std::vector<std::vector<std::uint8_t>> glyphs;  // one byte per scan line, MSB leftmost
  std::map<char32_t, int> unicode;                // character -> glyph (first mapping wins)
};

// Parses the bytes of an uncompressed font file. Damaged or unsupported input gives
// nullopt and a message in error; nothing is read past the end of the bytes.
std::optional<PsfFont> ParsePsf(const std::vector<std::uint8_t>& bytes, std::string& error);

// Reads a font file; names ending in ".gz" are unpacked with the system's gzip.
std::optional<PsfFont> LoadPsf(const std::string& path, std::string& error);

}  // namespace orvex::fontgen
