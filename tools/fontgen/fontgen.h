// The program's fonts, pointer shapes and the emulated adapter's ROM character sets, all
// drawn from one bitmap source font so that they look alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/fontgen/psf.h"

namespace orvex::fontgen {

using Bytes = std::vector<std::uint8_t>;

// The source files, looked up in one folder (normally /usr/share/consolefonts). The first
// of each height holds the whole code page 437 repertoire but four letters, which the
// second supplies.
inline constexpr const char* kSourceFiles[] = {
    "FullGreek-Terminus14.psf.gz", "Uni2-Terminus14.psf.gz", "FullGreek-Terminus16.psf.gz",
    "Uni2-Terminus16.psf.gz"};

// Glyphs that must meet the right edge of a 9-dot cell: moved one dot right there.
inline constexpr std::array<std::uint8_t, 10> kNineDotCodes = {0x11, 0xC1, 0xC2, 0xC7, 0xC9,
                                                               0xCB, 0xCD, 0xCF, 0xD4, 0xD9};

// The codes where the program's own font has its own glyphs instead of code page 437.
inline constexpr std::array<std::uint8_t, 23> kOwnGlyphCodes = {
    0xB4, 0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB,
    0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD7, 0xD8};

inline constexpr int kFirstGreek = 0x80;
inline constexpr int kGreekCount = 24;

// One scan line of a listed glyph in the 9-dot files: one dot to the right. In the line
// drawing range C0h-DFh a stroke that enters at the left edge keeps touching it, so lines
// stay joined to the piece on their left (the adapter already joins them on the right).
constexpr std::uint8_t NineDotRow(std::uint8_t row, int code) {
  const bool keepLeft = code >= 0xC0 && code <= 0xDF;
  return static_cast<std::uint8_t>((row >> 1) | (keepLeft ? (row & 0x80) : 0));
}

bool IsNineDotCode(int code);
bool IsOwnGlyphCode(int code);

struct SourceFonts {
  std::vector<PsfFont> tall14;  // in order of preference
  std::vector<PsfFont> tall16;
};

std::optional<SourceFonts> LoadSources(const std::string& folder, std::string& error);

// 256 glyphs of code page 437 for height 8, 14 or 16, mapped by Unicode. The 8-line set is
// derived from the 14-line one (see DeriveEightLines).
std::optional<Bytes> Cp437Set(const SourceFonts& sources, int height, std::string& error);

// The Greek capitals Alpha to Omega in code page 737 order, 24 glyphs.
std::optional<Bytes> GreekCapitals(const SourceFonts& sources, int height, std::string& error);

// An 8-line glyph from a 14-line one. Text keeps its cap height, x-height and descender
// bands by merging rows; line drawing picks rows so single and double lines stay apart.
Bytes DeriveEightLines(const Bytes& glyph14, int code);

// The program's font of one size: code page 437 with its own glyphs, D0h-D3h blank, the
// Greek capitals at 80h-97h when given, the listed glyphs moved right for 9-dot cells.
Bytes OwnFont(const Bytes& cp437, const Bytes* greek, int height, int width);

// The pointer shape file for one character height: arrow, then hourglass.
Bytes PointerFile(int height);

struct GeneratedFile {
  std::string path;  // relative to the data folder
  Bytes bytes;
};

// Every generated data file: fonts/, pointers/ and rom/.
std::optional<std::vector<GeneratedFile>> GenerateAll(const std::string& sourceFolder,
                                                      std::string& error);

struct Image {
  int width = 0;
  int height = 0;
  int channels = 1;  // 1 grey, 3 RGB
  Bytes pixels;      // rows from the top, channels bytes per pixel
};

// A grey picture of a font's 256 glyphs in a 16 x 16 grid. With width 9 the ninth column
// repeats the eighth for C0h-DFh and is blank elsewhere, as the adapter does.
Image RenderGrid(const Bytes& font, int height, int width, int scale);

// A colour picture of a window with framed text zones and scroll bars drawn with the own
// glyphs, to judge how the pieces join.
Image RenderScene(const Bytes& font, int height, int width, int scale);

// Binary PGM/PPM, or PNG (uncompressed deflate blocks, so no library is needed).
Bytes EncodePnm(const Image& image);
Bytes EncodePng(const Image& image);

}  // namespace orvex::fontgen
