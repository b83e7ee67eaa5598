/*
 * Builds the program's font, ROM and pointer files from PSF source fonts, and renders fonts into
 * preview images. LoadSources reads the 14- and 16-line source fonts. Cp437Set and GreekCapitals
 * then look up each character as 256-code and Greek glyph tables; 8-line tables are shrunk from
 * the 14-line ones by DeriveEightLines. OwnFont starts from a copy of the code page table,
 * overlays the Greek capitals, draws the program's own frame, arrow and close-box glyphs, and for
 * 9-dot width rewrites the listed nine-dot codes. GenerateAll chains these for every height and
 * width. RenderGrid and RenderScene rasterize a font, and EncodePnm and EncodePng serialize the
 * image, PNG with uncompressed deflate blocks.
 */
#include "tools/fontgen/fontgen.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "host/dos/codepage.h"

namespace orvex::fontgen {

namespace {

constexpr std::uint8_t kFull = 0xFF;
constexpr std::uint8_t kLeftLine = 0xC0;   // two dots: vertical dots are narrower than lines
constexpr std::uint8_t kRightLine = 0x03;  // two dots, so one survives the 9-dot move
// Two-cell counterparts of the line constants. Bits 15-14 are the two leftmost dots of the left
// cell and bits 1-0 the two rightmost of the right cell, so after PutWide splits a row they equal
// kLeftLine in the left byte and kRightLine in the right byte.
constexpr std::uint16_t kLeftLine2 = 0xC000;
constexpr std::uint16_t kRightLine2 = 0x0003;

// Characters the source draws under another name.
constexpr std::pair<char32_t, char32_t> kAliases[] = {
    {U'\u25BA', U'\u25B6'},  // black right-pointing pointer -> triangle
    {U'\u25C4', U'\u25C0'},  // black left-pointing pointer -> triangle
    {U'\u00A0', U' '},       // no-break space
};

// Order matters: GreekCapitals emits glyphs in this order, and OwnFont copies them to consecutive
// codes from kFirstGreek.
constexpr char32_t kGreekCapitals[kGreekCount] = {U'Α', U'Β', U'Γ', U'Δ', U'Ε', U'Ζ', U'Η', U'Θ',
                                                  U'Ι', U'Κ', U'Λ', U'Μ', U'Ν', U'Ξ', U'Ο', U'Π',
                                                  U'Ρ', U'Σ', U'Τ', U'Υ', U'Φ', U'Χ', U'Ψ', U'Ω'};

// Only 14 and 16 have source fonts; 8-line tables are derived from the 14-line fonts by the
// callers, so any other height gives null and the caller reports it as an error.
const std::vector<PsfFont>* SourcesFor(const SourceFonts& sources, int height) {
  if (height == 14) return &sources.tall14;
  if (height == 16) return &sources.tall16;
  return nullptr;
}

// Fonts are searched in load order, which is kSourceFiles order, so an earlier font wins when
// several map the same character. The pointer is into the font's glyph vector and lives as long as
// the sources.
const std::vector<std::uint8_t>* FindGlyph(const std::vector<PsfFont>& fonts, char32_t ch) {
  for (const PsfFont& font : fonts) {
    auto it = font.unicode.find(ch);
    if (it != font.unicode.end()) return &font.glyphs[static_cast<std::size_t>(it->second)];
  }
  return nullptr;
}

// Aliases are tried only when the character itself is missing, and only one hop: the alias target
// is looked up without aliases.
const std::vector<std::uint8_t>* FindWithAliases(const std::vector<PsfFont>& fonts, char32_t ch) {
  if (auto* glyph = FindGlyph(fonts, ch)) return glyph;
  for (auto [from, to] : kAliases) {
    if (from == ch) return FindGlyph(fonts, to);
  }
  return nullptr;
}

// For example, 0x3A9 gives "U+03A9": at least four hex digits, more when the value needs them.
std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", value);
  return text;
}

// Two-cell pictures: bit 15 is the leftmost dot of the left cell.
using Wide = std::vector<std::uint16_t>;

// Dots outside the canvas rows or the 16 columns are dropped silently, so shapes can be computed
// near the edges. Dot 0 is bit 15 and dot 15 is bit 0.
void SetDot(Wide& canvas, int row, int dot) {
  if (row >= 0 && row < static_cast<int>(canvas.size()) && dot >= 0 && dot < 16) {
    canvas[static_cast<std::size_t>(row)] |= static_cast<std::uint16_t>(0x8000u >> dot);
  }
}

// The font holds height bytes per code, so row r of code c is at c*height+r. The high byte goes to
// leftCode and the low byte to leftCode+1. The canvas needs at least height rows.
void PutWide(Bytes& font, int height, int leftCode, const Wide& canvas) {
  for (int r = 0; r < height; ++r) {
    font[static_cast<std::size_t>(leftCode * height + r)] =
        static_cast<std::uint8_t>(canvas[static_cast<std::size_t>(r)] >> 8);
    font[static_cast<std::size_t>((leftCode + 1) * height + r)] =
        static_cast<std::uint8_t>(canvas[static_cast<std::size_t>(r)] & 0xFF);
  }
}

// Vertical arrow centred on the border between the two cells; rows grow by one dot a side
// (two on 8-line cells, which have fewer rows to spend).
Wide VerticalArrow(int height, bool up) {
  // Every row starts with both outer side lines of the track, and the arrow rows are ORed over
  // them.
  Wide canvas(static_cast<std::size_t>(height), kLeftLine2 | kRightLine2);
  const int rows = height == 8 ? 3 : 5;
  const int step = height == 8 ? 2 : 1;
  const int start = height == 8 ? 2 : (height == 14 ? 4 : 5);
  for (int k = 0; k < rows; ++k) {
    // Up puts the narrowest row (k = 0) at the top so the tip points up; down reverses the order.
    // On 16 lines: rows 5-9 with half widths 1 to 5, from dots 7-8 out to dots 3-12. On 8 lines:
    // rows 2-4 with half widths 1, 3 and 5.
    const int row = up ? start + k : start + rows - 1 - k;
    const int half = 1 + k * step;
    for (int d = 8 - half; d < 8 + half; ++d) SetDot(canvas, row, d);
  }
  return canvas;
}

// Horizontal arrow inside the track's rails; the outer end closes the zone's side line.
Wide HorizontalArrow(int height, bool left) {
  // The first and last rows are full across both cells (the rails), and every row gets the side
  // line of the arrow's outer end.
  Wide canvas(static_cast<std::size_t>(height), 0);
  canvas[0] = 0xFFFF;
  canvas[static_cast<std::size_t>(height - 1)] = 0xFFFF;
  for (auto& row : canvas) row |= left ? kLeftLine2 : kRightLine2;
  const int length = height == 8 ? 6 : 8;
  const int tip = height == 8 ? 5 : 4;
  const int spread = height == 8 ? 3 : 2;
  const int upper = height / 2 - 1;
  // Each column j widens by one row on each side every spread columns. On 16 lines (upper 7,
  // spread 2), a left arrow has dot 4 at rows 7-8, dot 6 at rows 6-9 and dot 11 at rows 4-11. A
  // right arrow mirrors the columns, so its tip is at dot 11.
  for (int j = 0; j < length; ++j) {
    const int dot = left ? tip + j : 15 - (tip + j);
    for (int r = upper - j / spread; r <= upper + 1 + j / spread; ++r) SetDot(canvas, r, dot);
  }
  return canvas;
}

// A small box with a cross, spread over the two cells.
Wide CloseBox(int height) {
  Wide canvas(static_cast<std::size_t>(height), 0);
  // The box spans dots 4-11 on both cells, with top and bottom rows chosen per height to keep it
  // vertically centred.
  const int top = height == 8 ? 1 : (height == 14 ? 3 : 4);
  const int bottom = height == 8 ? 6 : (height == 14 ? 10 : 11);
  for (int d = 4; d <= 11; ++d) {
    SetDot(canvas, top, d);
    SetDot(canvas, bottom, d);
  }
  const int inner = bottom - top - 1;
  for (int r = top + 1; r < bottom; ++r) {
    SetDot(canvas, r, 4);
    SetDot(canvas, r, 11);
    const int i = r - top - 1;
    // The diagonal steps from dot 5 to dot 10 over the inner rows, and 15 - pos mirrors it into an
    // X. On 16 lines (inner 6), i = 0..5 gives pos 5, 6, 7, 8, 9, 10. On 8 lines (inner 4) it
    // gives 5, 7, 8, 10. The max keeps the divisor at least one.
    const int pos = 5 + (i * 5 + (inner - 1) / 2) / std::max(1, inner - 1);
    SetDot(canvas, r, pos);
    SetDot(canvas, r, 15 - pos);
  }
  return canvas;
}

// The first row takes first, the last row takes last and the others take body; on a one-row cell
// last wins.
void PutRows(Bytes& font, int height, int code, std::uint8_t body, std::uint8_t first,
             std::uint8_t last) {
  for (int r = 0; r < height; ++r) {
    std::uint8_t row = body;
    if (r == 0) row = first;
    if (r == height - 1) row = last;
    font[static_cast<std::size_t>(code * height + r)] = row;
  }
}

// Frames are thin lines on the outer edges of their cells: a window's frame runs round its
// outside, and a text zone's borders (drawn in the rows next to it) hug the zone.
void DrawOwnGlyphs(Bytes& font, int height) {
  // The previews' DotOn copies bit 0 into the ninth dot only for codes 0xC0-0xDF. So right-edge
  // glyphs there with bit 0 set (0xC2, 0xC1, 0xD4) reach the ninth column, while 0xB4 lies outside
  // that range.
  PutRows(font, height, 0xB4, kLeftLine, kLeftLine, kLeftLine);     // left side
  PutRows(font, height, 0xC2, kRightLine, kRightLine, kRightLine);  // right side
  PutRows(font, height, 0xC3, 0, kFull, 0);                         // top line
  PutRows(font, height, 0xC5, 0, 0, kFull);                         // bottom line
  PutRows(font, height, 0xD8, kLeftLine, kFull, kLeftLine);         // top-left corner
  PutRows(font, height, 0xC1, kRightLine, kFull, kRightLine);       // top-right corner
  PutRows(font, height, 0xC0, kLeftLine, kLeftLine, kFull);         // bottom-left corner
  PutRows(font, height, 0xD4, kRightLine, kRightLine, kFull);       // bottom-right corner
  PutRows(font, height, 0xD7, 0, kFull, kFull);                     // horizontal track rails
  // Each wide glyph takes two consecutive codes: close box 0xC6-0xC7, up arrow 0xC8-0xC9, down
  // arrow 0xCA-0xCB, right-pointing arrow 0xCC-0xCD, left-pointing arrow 0xCE-0xCF.
  PutWide(font, height, 0xC6, CloseBox(height));
  PutWide(font, height, 0xC8, VerticalArrow(height, true));
  PutWide(font, height, 0xCA, VerticalArrow(height, false));
  PutWide(font, height, 0xCC, HorizontalArrow(height, false));
  PutWide(font, height, 0xCE, HorizontalArrow(height, true));
  // The glyph pointer redefines these at run time.
  for (int code = 0xD0; code <= 0xD3; ++code) {
    std::fill_n(font.begin() + code * height, height, 0);
  }
}

// Only '#' sets a dot. Only the first eight characters of a row count, rows beyond height are
// dropped, and missing rows stay blank.
Bytes ShapeFromRows(const std::vector<std::string_view>& rows, int height) {
  Bytes mask(static_cast<std::size_t>(height), 0);
  for (std::size_t r = 0; r < rows.size() && r < mask.size(); ++r) {
    for (std::size_t d = 0; d < 8 && d < rows[r].size(); ++d) {
      if (rows[r][d] == '#') mask[r] |= static_cast<std::uint8_t>(0x80u >> d);
    }
  }
  return mask;
}

// Every dot and its eight neighbours, kept inside the 8-dot image.
Bytes Grow(const Bytes& mask) {
  Bytes out(mask.size(), 0);
  for (std::size_t r = 0; r < mask.size(); ++r) {
    for (int dr = -1; dr <= 1; ++dr) {
      const long src = static_cast<long>(r) + dr;
      if (src < 0 || src >= static_cast<long>(mask.size())) continue;
      const std::uint8_t row = mask[static_cast<std::size_t>(src)];
      // The uint8 cast drops a dot shifted past either edge. For example, a lone dot 1 (0x40)
      // spreads to 0xE0 on its own row and on the rows above and below.
      out[r] |= static_cast<std::uint8_t>(row | (row << 1) | (row >> 1));
    }
  }
  return out;
}

// A row with every dot between its outermost set dots set.
Bytes Silhouette(const Bytes& mask) {
  Bytes out(mask.size(), 0);
  for (std::size_t r = 0; r < mask.size(); ++r) {
    // A row with no dots keeps first at -1, so the fill loop does not run and the row stays empty.
    // For example, ".#...#.." (0x44) becomes dots 1-5 (0x7C).
    int first = -1, last = -1;
    for (int d = 0; d < 8; ++d) {
      if (mask[r] & (0x80u >> d)) {
        if (first < 0) first = d;
        last = d;
      }
    }
    for (int d = first; first >= 0 && d <= last; ++d)
      out[r] |= static_cast<std::uint8_t>(0x80u >> d);
  }
  return out;
}

// Record layout: hot-spot column byte, hot-spot row byte, then height bytes of the set mask and
// height bytes of the clear mask.
void AppendShape(Bytes& file, int hotColumn, int hotRow, const Bytes& set, const Bytes& clear) {
  file.push_back(static_cast<std::uint8_t>(hotColumn));
  file.push_back(static_cast<std::uint8_t>(hotRow));
  file.insert(file.end(), set.begin(), set.end());
  file.insert(file.end(), clear.begin(), clear.end());
}

// Twelve and seven rows; ShapeFromRows pads them with blank rows to the cell height.
const std::vector<std::string_view> kArrowTall = {"........", ".#......", ".##.....", ".###....",
                                                  ".####...", ".#####..", ".######.", ".####...",
                                                  ".#.##...", "....##..", "....##..", ".....##."};
const std::vector<std::string_view> kArrowShort = {"........", ".#......", ".##.....", ".###....",
                                                   ".####...", ".#####..", ".##....."};

// Each hourglass is one row shorter than its cell (15, 13, 7), leaving the bottom row blank.
const std::vector<std::string_view> kHourglass16 = {
    "#######.", ".#...#..", ".#...#..", ".#...#..", "..#.#...", "..#.#...", "...#....", "...#....",
    "...#....", "..#.#...", "..###...", ".#####..", ".#####..", ".#####..", "#######."};
const std::vector<std::string_view> kHourglass14 = {
    "#######.", ".#...#..", ".#...#..", "..#.#...", "..#.#...", "...#....", "...#....",
    "...#....", "..#.#...", "..###...", ".#####..", ".#####..", "#######."};
const std::vector<std::string_view> kHourglass8 = {"#######.", ".#...#..", "..#.#...", "...#....",
                                                   "..###...", ".#####..", "#######."};

// The standard 16-colour text palette.
constexpr std::uint8_t kPalette[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// Whether dot d (0-8) of a scan line shows, with the adapter's ninth-column rule.
bool DotOn(std::uint8_t row, int code, int dot) {
  // Dot 8 exists only at width 9; it repeats dot 7 (bit 0) for codes 0xC0-0xDF and stays blank
  // otherwise.
  if (dot < 8) return (row & (0x80u >> dot)) != 0;
  return code >= 0xC0 && code <= 0xDF && (row & 0x01) != 0;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // CRC-32 with the reflected polynomial 0xEDB88320, as PNG chunks use it. The term 0u - (crc &
    // 1) is all ones when the low bit is set and zero otherwise, which selects the XOR without a
    // branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length field counts only the data, and the CRC covers the type and data but not the length;
// that is why start is taken after the length is written.
void PngChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

bool IsNineDotCode(int code) {
  return std::find(kNineDotCodes.begin(), kNineDotCodes.end(), code) != kNineDotCodes.end();
}

bool IsOwnGlyphCode(int code) {
  return std::find(kOwnGlyphCodes.begin(), kOwnGlyphCodes.end(), code) != kOwnGlyphCodes.end();
}

// The first failing file stops the load, with error set by LoadPsf or by the height check. The
// expected height comes from the file name: "14" in it means 14, otherwise 16. Fonts are appended
// in kSourceFiles order, which sets FindGlyph's priority.
std::optional<SourceFonts> LoadSources(const std::string& folder, std::string& error) {
  SourceFonts sources;
  for (const char* name : kSourceFiles) {
    auto font = LoadPsf(folder + "/" + name, error);
    if (!font) return std::nullopt;
    const int expected = std::string_view(name).find("14") != std::string_view::npos ? 14 : 16;
    if (font->height != expected) {
      error = folder + "/" + name + ": glyphs are " + std::to_string(font->height) +
              " lines high, expected " + std::to_string(expected);
      return std::nullopt;
    }
    (expected == 14 ? sources.tall14 : sources.tall16).push_back(std::move(*font));
  }
  return sources;
}

Bytes DeriveEightLines(const Bytes& glyph14, int code) {
  Bytes out(8, 0);
  // A glyph shorter than 14 rows yields eight blank rows.
  if (glyph14.size() < 14) return out;
  // The half blocks are tested before the wider 0xB3-0xDF range; the order of these branches
  // decides which rule a code takes.
  if (code >= 0xB0 && code <= 0xB2) {
    // Shades repeat every two lines: the top eight keep the pattern.
    std::copy_n(glyph14.begin(), 8, out.begin());
  } else if (code == 0xDC || code == 0xDF) {
    // 0xDC fills rows 4-7 (the lower half) and 0xDF fills rows 0-3.
    const int first = code == 0xDC ? 4 : 0;
    std::fill_n(out.begin() + first, 4, kFull);
  } else if (code >= 0xB3 && code <= 0xDF) {
    // Line drawing: single lines on source row 6, double ones on rows 5 and 7.
    static constexpr int kPick[8] = {0, 2, 4, 5, 6, 7, 9, 11};
    // Source rows 5, 6 and 7 land on output rows 3, 4 and 5, so double lines stay double. Each
    // output row is a single source row, so vertical strokes stay continuous.
    for (int r = 0; r < 8; ++r) out[static_cast<std::size_t>(r)] = glyph14[kPick[r]];
  } else {
    // Text: accents and cap tops (rows 0-2), ascenders (3-4), x-height band (5-11),
    // descenders (12-13), merged so that no stroke disappears. The x-height band keeps its
    // top, its second row and its base, where letters differ most.
    static constexpr int kGroups[8][3] = {{0, 1, 2},  {3, 4, -1},  {5, -1, -1},  {6, -1, -1},
                                          {7, 8, -1}, {9, 10, -1}, {11, -1, -1}, {12, 13, -1}};
    for (int r = 0; r < 8; ++r) {
      for (int src : kGroups[r]) {
        if (src >= 0) out[static_cast<std::size_t>(r)] |= glyph14[static_cast<std::size_t>(src)];
      }
    }
    // A small letter with an accent or dot above it (ink above row 4, none on it) keeps
    // a blank line between the two, as on the taller cells.
    const bool above = (glyph14[0] | glyph14[1] | glyph14[2] | glyph14[3]) != 0;
    const bool body = (glyph14[5] | glyph14[6] | glyph14[7]) != 0;
    // For example, an accent on source rows 1-2 with row 4 blank would otherwise merge with row 3
    // into output row 1, next to the body. Moving rows 0-3 into row 0 and clearing row 1 keeps a
    // blank line between accent and body.
    if (above && glyph14[4] == 0 && body) {
      out[0] = static_cast<std::uint8_t>(glyph14[0] | glyph14[1] | glyph14[2] | glyph14[3]);
      out[1] = 0;
    }
  }
  return out;
}

std::optional<Bytes> Cp437Set(const SourceFonts& sources, int height, std::string& error) {
  if (height == 8) {
    // Eight lines are made by building the 14-line table and shrinking each glyph; offsets code*14
    // stay in range because that table holds 256 * 14 bytes.
    auto tall = Cp437Set(sources, 14, error);
    if (!tall) return std::nullopt;
    Bytes out;
    out.reserve(256 * 8);
    for (int code = 0; code < 256; ++code) {
      Bytes glyph(tall->begin() + code * 14, tall->begin() + (code + 1) * 14);
      Bytes small = DeriveEightLines(glyph, code);
      out.insert(out.end(), small.begin(), small.end());
    }
    return out;
  }
  const auto* fonts = SourcesFor(sources, height);
  if (!fonts) {
    error = "no source font for height " + std::to_string(height);
    return std::nullopt;
  }
  Bytes out;
  out.reserve(static_cast<std::size_t>(256 * height));
  for (int code = 0; code < 256; ++code) {
    // Each code maps to a Unicode character, whose glyph is copied whole. LoadSources has already
    // checked that the font's height matches height. Any missing character aborts with its code
    // point.
    const char32_t ch = dos::Cp437Glyph(static_cast<std::uint8_t>(code));
    const auto* glyph = FindWithAliases(*fonts, ch);
    if (!glyph) {
      error = "the source fonts have no glyph for " + Hex(static_cast<int>(ch));
      return std::nullopt;
    }
    out.insert(out.end(), glyph->begin(), glyph->end());
  }
  return out;
}

std::optional<Bytes> GreekCapitals(const SourceFonts& sources, int height, std::string& error) {
  const int sourceHeight = height == 8 ? 14 : height;
  const auto* fonts = SourcesFor(sources, sourceHeight);
  if (!fonts) {
    error = "no source font for height " + std::to_string(height);
    return std::nullopt;
  }
  Bytes out;
  for (char32_t ch : kGreekCapitals) {
    const auto* glyph = FindGlyph(*fonts, ch);
    if (!glyph) {
      error = "the source fonts have no glyph for " + Hex(static_cast<int>(ch));
      return std::nullopt;
    }
    // 'A' (0x41) lies outside the shade, half-block and line ranges, so the Greek glyphs get the
    // text shrinking rules.
    Bytes rows = height == 8 ? DeriveEightLines(*glyph, 'A') : *glyph;
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return out;
}

Bytes OwnFont(const Bytes& cp437, const Bytes* greek, int height, int width) {
  Bytes font = cp437;
  if (greek) {
    // The greek table must hold at least kGreekCount * height bytes. Its glyphs overwrite the
    // codes from kFirstGreek onward.
    std::copy_n(greek->begin(), kGreekCount * height, font.begin() + kFirstGreek * height);
  }
  // Own glyphs are drawn after the Greek overlay, so they win wherever the two share a code. The
  // nine-dot rewrite below runs last and also applies to own glyphs in kNineDotCodes.
  DrawOwnGlyphs(font, height);
  if (width == 9) {
    for (std::uint8_t code : kNineDotCodes) {
      for (int r = 0; r < height; ++r) {
        auto& row = font[static_cast<std::size_t>(code * height + r)];
        row = NineDotRow(row, code);
      }
    }
  }
  return font;
}

Bytes PointerFile(int height) {
  Bytes file;
  const auto& arrowRows = height == 8 ? kArrowShort : kArrowTall;
  const Bytes arrow = ShapeFromRows(arrowRows, height);
  // Hot spot (1, 1) is the arrow's tip dot. Its second mask is the arrow grown by one dot all
  // round.
  AppendShape(file, 1, 1, arrow, Grow(arrow));

  const auto& glassRows = height == 8 ? kHourglass8 : (height == 14 ? kHourglass14 : kHourglass16);
  // Column 3 and these rows fall on the hourglass's waist ("...#...."). Filling the silhouette
  // before growing it makes the second mask cover the hourglass's inside as well as its outline.
  const int hotRow = height == 8 ? 3 : (height == 14 ? 6 : 7);
  const Bytes glass = ShapeFromRows(glassRows, height);
  AppendShape(file, 3, hotRow, glass, Grow(Silhouette(glass)));
  return file;
}

std::optional<std::vector<GeneratedFile>> GenerateAll(const std::string& sourceFolder,
                                                      std::string& error) {
  auto sources = LoadSources(sourceFolder, error);
  if (!sources) return std::nullopt;
  std::vector<GeneratedFile> files;
  // Each height gives six files: .fnt and .grk at widths 8 and 9, the raw code page table as a ROM
  // file, and a pointer file. For example, 9-dot 14-line Greek is "fonts/qx9x14.grk". Any failing
  // step returns nullopt with its error.
  for (int height : {8, 14, 16}) {
    auto cp437 = Cp437Set(*sources, height, error);
    if (!cp437) return std::nullopt;
    auto greek = GreekCapitals(*sources, height, error);
    if (!greek) return std::nullopt;
    const std::string size = std::to_string(height);
    for (int width : {8, 9}) {
      const std::string stem = "fonts/qx" + std::to_string(width) + "x" + size;
      files.push_back({stem + ".fnt", OwnFont(*cp437, nullptr, height, width)});
      files.push_back({stem + ".grk", OwnFont(*cp437, &*greek, height, width)});
    }
    files.push_back({"rom/rom8x" + size + ".bin", *cp437});
    files.push_back({"pointers/qx8x" + size + ".ptr", PointerFile(height)});
  }
  return files;
}

Image RenderGrid(const Bytes& font, int height, int width, int scale) {
  const int gap = scale;
  const int cellW = width * scale, cellH = height * scale;
  // A gap of scale pixels surrounds every cell. For example, height 16, width 9 and scale 2 give
  // 18 x 32 cells and a 322 x 546 picture. The background is grey 96, and codes beyond the font's
  // size keep it.
  const int pictureW = 16 * (cellW + gap) + gap, pictureH = 16 * (cellH + gap) + gap;
  Bytes pixels(static_cast<std::size_t>(pictureW * pictureH), 96);
  for (int code = 0; code < 256 && (code + 1) * height <= static_cast<int>(font.size()); ++code) {
    const int x0 = gap + (code % 16) * (cellW + gap), y0 = gap + (code / 16) * (cellH + gap);
    for (int r = 0; r < height; ++r) {
      const std::uint8_t row = font[static_cast<std::size_t>(code * height + r)];
      for (int d = 0; d < width; ++d) {
        const std::uint8_t value = DotOn(row, code, d) ? 255 : 0;
        for (int sy = 0; sy < scale; ++sy) {
          for (int sx = 0; sx < scale; ++sx) {
            pixels[static_cast<std::size_t>((y0 + r * scale + sy) * pictureW + x0 + d * scale +
                                            sx)] = value;
          }
        }
      }
    }
  }
  return Image{pictureW, pictureH, 1, std::move(pixels)};
}

Image RenderScene(const Bytes& font, int height, int width, int scale) {
  constexpr int kCols = 44, kRows = 22;
  // Each cell packs the attribute in the high byte (background in the high nibble, foreground in
  // the low nibble) and the code in the low byte; put ignores cells outside the 44 x 22 grid.
  std::vector<std::uint16_t> cells(kCols * kRows, 0x1020);  // desktop: blue
  auto put = [&](int col, int row, std::uint8_t code, std::uint8_t attr) {
    if (col >= 0 && col < kCols && row >= 0 && row < kRows) {
      cells[static_cast<std::size_t>(row * kCols + col)] =
          static_cast<std::uint16_t>(attr << 8 | code);
    }
  };
  auto text = [&](int col, int row, std::string_view s, std::uint8_t attr) {
    for (char c : s) put(col++, row, static_cast<std::uint8_t>(c), attr);
  };
  // A window of colour 3 at (1, 1), 40 x 20, with a title and a close box.
  const int wx = 1, wy = 1, ww = 40, wh = 20;
  const std::uint8_t frame = 0x3F, inside = 0x30;
  for (int r = 0; r < wh; ++r) {
    for (int c = 0; c < ww; ++c) put(wx + c, wy + r, ' ', inside);
  }
  for (int c = 0; c < ww; ++c) put(wx + c, wy, ' ', 0xF1);
  text(wx + 16, wy, "Help", 0xF1);
  put(wx, wy, 0xC6, 0x0F);
  put(wx + 1, wy, 0xC7, 0x0F);
  for (int r = 1; r < wh - 1; ++r) {
    put(wx, wy + r, 0xB4, frame);
    put(wx + ww - 1, wy + r, 0xC2, frame);
  }
  put(wx, wy + wh - 1, 0xC0, frame);
  for (int c = 1; c < ww - 1; ++c) put(wx + c, wy + wh - 1, 0xC5, frame);
  put(wx + ww - 1, wy + wh - 1, 0xD4, frame);
  // Zone 1: no caption, both scroll bars, at (2, 2) of the window, 34 x 9.
  const int zx = wx + 2, zy = wy + 2, zw = 34, zh = 9;
  const std::uint8_t zone = 0xF0, border = 0x30;
  for (int c = 0; c < zw; ++c) put(zx + c, zy - 1, 0xC5, border);
  for (int r = 0; r < zh - 1; ++r) {
    put(zx, zy + r, 0xB4, zone);
    for (int c = 1; c < zw - 2; ++c) put(zx + c, zy + r, ' ', zone);
  }
  text(zx + 1, zy, "The quick brown fox jumps over", zone);
  text(zx + 1, zy + 1, "the lazy dog. 0123456789 {}[]", zone);
  text(zx + 1, zy + 2, "\x84\x94\x81\x8E\x99\x9A \xE1 \x10 OK \x11 \xDB\xDC\xDF\xB0\xB1\xB2", zone);
  put(zx + zw - 2, zy, 0xC8, 0xF0);
  put(zx + zw - 1, zy, 0xC9, 0xF0);
  for (int r = 1; r < zh - 2; ++r) {
    // Row 3 of the vertical bar and columns 9-10 of the horizontal bar take the zone's colour
    // 0xF0, while the rest of each track is 0x70, so one stretch of each track stands out.
    const std::uint8_t attr = r == 3 ? 0xF0 : 0x70;
    put(zx + zw - 2, zy + r, 0xB4, attr);
    put(zx + zw - 1, zy + r, 0xC2, attr);
  }
  put(zx + zw - 2, zy + zh - 2, 0xCA, 0xF0);
  put(zx + zw - 1, zy + zh - 2, 0xCB, 0xF0);
  put(zx, zy + zh - 1, 0xCE, 0xF0);
  put(zx + 1, zy + zh - 1, 0xCF, 0xF0);
  for (int c = 2; c < zw - 4; ++c) {
    put(zx + c, zy + zh - 1, 0xD7, (c == 9 || c == 10) ? 0xF0 : 0x70);
  }
  put(zx + zw - 4, zy + zh - 1, 0xCC, 0xF0);
  put(zx + zw - 3, zy + zh - 1, 0xCD, 0xF0);
  put(zx + zw - 2, zy + zh - 1, 0xC5, 0x70);
  put(zx + zw - 1, zy + zh - 1, 0xD4, 0x70);
  // Zone 2: no caption, no bars, at (2, 13), 34 x 4: borders above and below.
  const int qx = wx + 2, qy = wy + 13, qw = 34, qh = 4;
  for (int c = 0; c < qw; ++c) {
    put(qx + c, qy - 1, 0xC5, border);
    put(qx + c, qy + qh, 0xC3, border);
  }
  for (int r = 0; r < qh; ++r) {
    put(qx, qy + r, 0xB4, zone);
    for (int c = 1; c < qw - 1; ++c) put(qx + c, qy + r, ' ', zone);
    put(qx + qw - 1, qy + r, 0xC2, zone);
  }
  text(qx + 1, qy, "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F", zone);
  text(qx + 1, qy + 1, "\x90\x91\x92\x93\x94\x95\x96\x97 Greek file only", zone);
  // A window without title below the shadow line: corners and top line.
  put(wx + 41, wy + 1, 0xD8, 0x4F);
  put(wx + 42, wy + 1, 0xC1, 0x4F);
  put(wx + 41, wy + 2, 0xC0, 0x4F);
  put(wx + 42, wy + 2, 0xD4, 0x4F);

  // For example, width 9, height 16 and scale 2 give 792 x 704 pixels at three bytes each.
  const int pw = kCols * width * scale, ph = kRows * height * scale;
  Bytes pixels(static_cast<std::size_t>(pw * ph * 3), 0);
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const std::uint16_t cell = cells[static_cast<std::size_t>(row * kCols + col)];
      const int code = cell & 0xFF, fg = (cell >> 8) & 0x0F, bg = (cell >> 12) & 0x0F;
      for (int r = 0; r < height; ++r) {
        const std::uint8_t line = font[static_cast<std::size_t>(code * height + r)];
        for (int d = 0; d < width; ++d) {
          const auto* rgb = kPalette[DotOn(line, code, d) ? fg : bg];
          for (int sy = 0; sy < scale; ++sy) {
            for (int sx = 0; sx < scale; ++sx) {
              const std::size_t at = static_cast<std::size_t>(
                  ((row * height + r) * scale + sy) * pw + (col * width + d) * scale + sx);
              std::copy_n(rgb, 3, pixels.begin() + static_cast<std::ptrdiff_t>(at * 3));
            }
          }
        }
      }
    }
  }
  return Image{pw, ph, 3, std::move(pixels)};
}

Bytes EncodePnm(const Image& image) {
  // P6 for three channels and P5 otherwise, with maxval 255; the pixels follow raw in row order.
  const std::string header = std::string(image.channels == 3 ? "P6" : "P5") + "\n" +
                             std::to_string(image.width) + " " + std::to_string(image.height) +
                             "\n255\n";
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), image.pixels.begin(), image.pixels.end());
  return out;
}

Bytes EncodePng(const Image& image) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(image.width));
  PutBig32(header, static_cast<std::uint32_t>(image.height));
  // Bit depth 8 and colour type 2 (RGB) or 0 (grey), then compression, filter and interlace all 0.
  header.insert(header.end(), {8, static_cast<std::uint8_t>(image.channels == 3 ? 2 : 0), 0, 0, 0});
  PngChunk(out, "IHDR", header);

  // Each row: filter type 0, then the pixels; stored in deflate blocks of at most 65,535 bytes.
  const std::size_t stride = static_cast<std::size_t>(image.width * image.channels);
  Bytes raw;
  raw.reserve((stride + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y * stride);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
  }
  // 0x78 0x01 is a valid zlib header for deflate: 0x7801 is a multiple of 31, as the header check
  // requires.
  Bytes zlib = {0x78, 0x01};
  std::size_t pos = 0;
  // The do-while gives even empty data one final block. Each block is BFINAL (set only on the
  // last), then LEN little-endian and NLEN as its complement. For example, a 322 x 546 grey grid
  // gives 323 * 546 = 176,358 bytes in blocks of 65,535, 65,535 and 45,288.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    zlib.push_back(pos + n == raw.size() ? 1 : 0);
    zlib.push_back(static_cast<std::uint8_t>(n & 0xFF));
    zlib.push_back(static_cast<std::uint8_t>(n >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~n & 0xFF));
    zlib.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // The Adler-32 of the uncompressed data ends the zlib stream, stored big-endian as b << 16 | a.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(zlib, b << 16 | a);
  PngChunk(out, "IDAT", zlib);
  // IEND carries no data, so its chunk is a zero length, the type and the CRC.
  PngChunk(out, "IEND", {});
  return out;
}

}  // namespace orvex::fontgen
