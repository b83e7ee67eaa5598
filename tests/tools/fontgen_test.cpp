/*
 * Checks the generated font, ROM and pointer data files and the generator that makes them. Small
 * helpers read a data file whole, cut one glyph out of a 256-glyph table and work out which dots
 * the adapter shows in an 8- or 9-dot cell; the data tests build their checks on these. The
 * generator test rebuilds every file from the system console fonts and compares bytes, but only
 * when the expected console-setup-linux package is installed. The PSF tests feed the parser a
 * small font built in memory, and the tool test runs the command-line program and reads its merged
 * output.
 */
#include "tools/fontgen/fontgen.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/fontgen/psf.h"

namespace {

using orvex::fontgen::Bytes;

// Every data file is read relative to this folder, so the tests need no working directory.
const std::string kData = std::string(ORVEX_SOURCE_DIR) + "/data/";
// Source folder for the generator; only the generator test reads it.
constexpr const char* kConsoleFonts = "/usr/share/consolefonts";
constexpr int kHeights[] = {8, 14, 16};

// A file that cannot be opened yields an empty byte vector rather than an error, so the size
// checks report it as a wrong size.
Bytes ReadData(const std::string& relative) {
  std::ifstream in(kData + relative, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// For example, FontName(9, 16, ".grk") gives "fonts/qx9x16.grk"; an empty ext is passed only to
// label failure messages.
std::string FontName(int width, int height, const char* ext) {
  return "fonts/qx" + std::to_string(width) + "x" + std::to_string(height) + ext;
}

// Glyphs are stored one after another, height bytes each; for height 16, code 41h covers bytes
// 1040 to 1055.
Bytes Glyph(const Bytes& font, int height, int code) {
  return Bytes(font.begin() + code * height, font.begin() + (code + 1) * height);
}

// The dots the adapter shows for one scan line, bit 8 leftmost: a ninth column repeats the
// eighth for C0h-DFh only.
unsigned Shown(const Bytes& font, int height, int width, int code, int row) {
  // Bit 7 of each byte is the leftmost of the eight stored dots.
  const unsigned line = font[static_cast<std::size_t>(code * height + row)];
  if (width == 8) return line;
  // For example, in a 9-dot cell code C4h with line FFh shows 1FFh, while code 41h with the same
  // line shows 1FEh, its ninth dot blank.
  const bool repeat = code >= 0xC0 && code <= 0xDF && (line & 1);
  return line << 1 | (repeat ? 1u : 0u);
}

bool LeftDot(const Bytes& font, int h, int w, int code, int row) {
  // In an 8-dot cell the left dot is bit 7; in a 9-dot cell it is bit 8.
  return Shown(font, h, w, code, row) & (1u << (w - 1));
}
bool RightDot(const Bytes& font, int h, int w, int code, int row) {
  return Shown(font, h, w, code, row) & 1u;
}

TEST(GeneratedData, FilesHaveTheirSizes) {
  for (int h : kHeights) {
    for (int w : {8, 9}) {
      for (const char* ext : {".fnt", ".grk"}) {
        // Each font file holds 256 glyphs of h bytes, so 4096 bytes for height 16.
        EXPECT_EQ(ReadData(FontName(w, h, ext)).size(), 256u * h) << FontName(w, h, ext);
      }
    }
    EXPECT_EQ(ReadData("rom/rom8x" + std::to_string(h) + ".bin").size(), 256u * h);
    // A pointer file holds two shapes of 2 + 2h bytes each; the layout is checked in
    // PointerFilesHoldArrowAndHourglass.
    EXPECT_EQ(ReadData("pointers/qx8x" + std::to_string(h) + ".ptr").size(), 4u * h + 4) << h;
  }
}

TEST(GeneratedData, PointerCodesAreBlankInFontsButNotInRom) {
  for (int h : kHeights) {
    const Bytes rom = ReadData("rom/rom8x" + std::to_string(h) + ".bin");
    // Codes D0h to D3h must be all zero in every generated font, yet drawn in the ROM sets.
    for (int code = 0xD0; code <= 0xD3; ++code) {
      EXPECT_NE(Glyph(rom, h, code), Bytes(h, 0)) << "rom " << h << " code " << code;
      for (int w : {8, 9}) {
        for (const char* ext : {".fnt", ".grk"}) {
          const Bytes font = ReadData(FontName(w, h, ext));
          EXPECT_EQ(Glyph(font, h, code), Bytes(h, 0)) << FontName(w, h, ext) << " " << code;
        }
      }
    }
  }
}

TEST(GeneratedData, GreekFilesDifferOnlyByTheCapitalsInCodePage737Order) {
  // Capitals drawn like Latin letters show that the 24 letters sit in the right order.
  const std::pair<int, char> kLookAlikes[] = {
      {0x80, 'A'}, {0x81, 'B'}, {0x84, 'E'}, {0x85, 'Z'}, {0x86, 'H'}, {0x88, 'I'}, {0x89, 'K'},
      {0x8B, 'M'}, {0x8C, 'N'}, {0x8E, 'O'}, {0x90, 'P'}, {0x92, 'T'}, {0x95, 'X'}};
  for (int h : kHeights) {
    for (int w : {8, 9}) {
      const Bytes fnt = ReadData(FontName(w, h, ".fnt"));
      const Bytes grk = ReadData(FontName(w, h, ".grk"));
      ASSERT_EQ(fnt.size(), grk.size());
      for (int code = 0; code < 256; ++code) {
        // The 24 codes 80h to 97h are the only ones allowed to differ between the two files.
        const bool greek = code >= 0x80 && code <= 0x97;
        EXPECT_EQ(Glyph(fnt, h, code) == Glyph(grk, h, code), !greek)
            << FontName(w, h, "") << " code " << code;
      }
      for (auto [code, latin] : kLookAlikes) {
        // Each Greek capital must be the very glyph of its Latin look-alike in the .fnt file of
        // the same size.
        EXPECT_EQ(Glyph(grk, h, code), Glyph(fnt, h, latin)) << h << " code " << code;
      }
    }
  }
}

TEST(GeneratedData, NineDotFilesMoveOnlyTheListedGlyphs) {
  for (int h : kHeights) {
    for (const char* ext : {".fnt", ".grk"}) {
      const Bytes eight = ReadData(FontName(8, h, ext));
      const Bytes nine = ReadData(FontName(9, h, ext));
      ASSERT_EQ(eight.size(), nine.size());
      for (int code = 0; code < 256; ++code) {
        for (int r = 0; r < h; ++r) {
          const auto at = static_cast<std::size_t>(code * h + r);
          // Codes outside IsNineDotCode are copied byte for byte; the others go through NineDotRow
          // one row at a time.
          const std::uint8_t expected = orvex::fontgen::IsNineDotCode(code)
                                            ? orvex::fontgen::NineDotRow(eight[at], code)
                                            : eight[at];
          ASSERT_EQ(nine[at], expected) << FontName(9, h, ext) << " code " << code << " row " << r;
        }
      }
    }
  }
  // The move keeps line strokes joined on the left in the line-drawing range only.
  EXPECT_EQ(orvex::fontgen::NineDotRow(0xFF, 0xC1), 0xFF);
  // The examples show the row moving one dot right: 03h becomes 01h for C2h, and FFh becomes 7Fh
  // for 11h, while FFh stays FFh for C1h.
  EXPECT_EQ(orvex::fontgen::NineDotRow(0x03, 0xC2), 0x01);
  EXPECT_EQ(orvex::fontgen::NineDotRow(0xFF, 0x11), 0x7F);
}

// The frame pieces meet their neighbours in every size and dot width, as the window, text
// zone and scroll bar layouts put them side by side.
TEST(GeneratedData, FramePiecesJoinTheirNeighbours) {
  // kTop checks only row 0, kBottom only row h - 1, and kRails both rows.
  enum Rows { kTop, kBottom, kRails };
  struct Horizontal {
    int left, right;
    Rows rows;
  };
  // Each run names two codes drawn side by side, the left one first.
  const Horizontal kRuns[] = {
      {0xD8, 0xC3, kTop},    {0xC3, 0xC3, kTop},    {0xC3, 0xC1, kTop},     // window top
      {0xC0, 0xC5, kBottom}, {0xC5, 0xC5, kBottom}, {0xC5, 0xD4, kBottom},  // window bottom
      {0xCE, 0xCF, kRails},  {0xCF, 0xD7, kRails},  {0xD7, 0xD7, kRails},   // horizontal bar
      {0xD7, 0xCC, kRails},  {0xCC, 0xCD, kRails},  {0xCD, 0xC5, kBottom},
      {0xC5, 0xD4, kBottom}};  // corner piece
  // Each pair names the piece drawn above, then the piece drawn below it.
  const std::pair<int, int> kColumns[] = {
      {0xD8, 0xB4}, {0xB4, 0xB4}, {0xB4, 0xC0},                // window left side
      {0xC1, 0xC2}, {0xC2, 0xC2}, {0xC2, 0xD4},                // window right side
      {0xC5, 0xB4}, {0xC5, 0xC2}, {0xB4, 0xC3}, {0xC2, 0xC3},  // zone borders above, below
      {0xC8, 0xB4}, {0xC9, 0xC2}, {0xB4, 0xCA}, {0xC2, 0xCB},  // vertical bar
      {0xCB, 0xD4}, {0xB4, 0xCE}, {0xC2, 0xCD}};               // bottom row of a zone
  for (int h : kHeights) {
    for (int w : {8, 9}) {
      const Bytes font = ReadData(FontName(w, h, ".fnt"));
      ASSERT_EQ(font.size(), 256u * h);
      for (const auto& run : kRuns) {
        std::vector<int> rows;
        if (run.rows != kBottom) rows.push_back(0);
        if (run.rows != kTop) rows.push_back(h - 1);
        // The rightmost shown dot of the left piece and the leftmost of the right piece must both
        // be set, so the line runs on without a gap.
        for (int r : rows) {
          EXPECT_TRUE(RightDot(font, h, w, run.left, r) && LeftDot(font, h, w, run.right, r))
              << w << "x" << h << ": " << run.left << " then " << run.right << " row " << r;
        }
      }
      for (auto [upper, lower] : kColumns) {
        // The bottom row of the upper piece and the top row of the lower one must share at least
        // one dot column.
        EXPECT_NE(Shown(font, h, w, upper, h - 1) & Shown(font, h, w, lower, 0), 0u)
            << w << "x" << h << ": " << upper << " above " << lower;
      }
      // Sides reach the edges of the cell: the right ones the ninth dot in 9-dot cells.
      for (int r = 1; r < h - 1; ++r) {
        for (int code : {0xB4, 0xD8, 0xC0}) EXPECT_TRUE(LeftDot(font, h, w, code, r)) << code;
        for (int code : {0xC2, 0xC1, 0xD4}) EXPECT_TRUE(RightDot(font, h, w, code, r)) << code;
      }
    }
  }
}

TEST(GeneratedData, RomSetsShareTheArtworkWithCodePage437LineDrawing) {
  for (int h : kHeights) {
    const Bytes rom = ReadData("rom/rom8x" + std::to_string(h) + ".bin");
    const Bytes fnt = ReadData(FontName(8, h, ".fnt"));
    ASSERT_EQ(rom.size(), 256u * h);
    for (int code = 0; code < 256; ++code) {
      // The ROM sets must match the 8-dot font everywhere except the codes the program draws
      // itself.
      if (!orvex::fontgen::IsOwnGlyphCode(code)) {
        EXPECT_EQ(Glyph(rom, h, code), Glyph(fnt, h, code)) << h << " code " << code;
      }
    }
    // Counts the rows of a ROM glyph equal to value.
    auto rowsOf = [&](int code, std::uint8_t value) {
      int n = 0;
      for (std::uint8_t row : Glyph(rom, h, code)) n += row == value;
      return n;
    };
    EXPECT_EQ(rowsOf(0x00, 0), h);
    EXPECT_EQ(rowsOf(0x20, 0), h);
    EXPECT_EQ(rowsOf(0xDB, 0xFF), h);           // full block
    // Every row of the vertical line equals its first row, and 1076 requires that row to be
    // nonzero.
    EXPECT_EQ(rowsOf(0xB3, rom[0xB3 * h]), h);  // vertical line
    EXPECT_NE(rom[0xB3 * h], 0);
    EXPECT_EQ(rowsOf(0xC4, 0xFF), 1);  // single horizontal line
    EXPECT_EQ(rowsOf(0xC4, 0), h - 1);
    EXPECT_EQ(rowsOf(0xCD, 0xFF), 2);  // double horizontal line
    const Bytes lower = Glyph(rom, h, 0xDC), upper = Glyph(rom, h, 0xDF);
    EXPECT_EQ(lower.front(), 0);
    EXPECT_EQ(lower.back(), 0xFF);
    EXPECT_EQ(upper.front(), 0xFF);
    EXPECT_EQ(upper.back(), 0);
    EXPECT_EQ(Glyph(rom, h, 0x41), Glyph(fnt, h, 0x41));
    // Without this, two blank glyphs would satisfy the equality above.
    EXPECT_NE(Glyph(rom, h, 0x41), Glyph(rom, h, 0x42));
  }
}

TEST(GeneratedData, PointerFilesHoldArrowAndHourglass) {
  const std::pair<int, int> kHourglassRow[] = {{8, 3}, {14, 6}, {16, 7}};
  for (auto [h, glassRow] : kHourglassRow) {
    const Bytes file = ReadData("pointers/qx8x" + std::to_string(h) + ".ptr");
    ASSERT_EQ(file.size(), 4u * h + 4);
    // Each shape is laid out as hot spot x, hot spot y, then h set rows and h clear rows; for h =
    // 16 that is 34 bytes.
    const int shape = 2 + 2 * h;
    const std::pair<int, int> hot[] = {{1, 1}, {3, glassRow}};
    for (int s = 0; s < 2; ++s) {
      const std::uint8_t* base = file.data() + s * shape;
      // The hot spot bytes are read as signed values.
      EXPECT_EQ(static_cast<std::int8_t>(base[0]), hot[s].first) << h << " shape " << s;
      EXPECT_EQ(static_cast<std::int8_t>(base[1]), hot[s].second) << h << " shape " << s;
      const std::uint8_t* set = base + 2;
      const std::uint8_t* clear = base + 2 + h;
      // The hot spot is a drawn dot, and every drawn dot has the outline around it.
      EXPECT_TRUE(set[hot[s].second] & (0x80 >> hot[s].first)) << h << " shape " << s;
      for (int r = 0; r < h; ++r) {
        // A dot set in the drawn mask must also be set in the outline mask.
        EXPECT_EQ(set[r] & ~clear[r], 0) << h << " shape " << s << " row " << r;
      }
    }
  }
}

// The version of an installed Debian package, or an empty text.
std::string InstalledVersion(const std::string& package) {
  std::ifstream status("/var/lib/dpkg/status");
  std::string line;
  bool inPackage = false;
  while (std::getline(status, line)) {
    // Each Package line starts a new record, so only the Version line inside the requested
    // package's record is returned.
    if (line.rfind("Package: ", 0) == 0) inPackage = line.substr(9) == package;
    if (inPackage && line.rfind("Version: ", 0) == 0) return line.substr(9);
  }
  // Also returned when the status file cannot be read.
  return "";
}

TEST(Generator, ReproducesTheCommittedFiles) {
  // The committed files were drawn from this version; another one may change glyphs.
  const std::string version = InstalledVersion("console-setup-linux");
  if (version != "1.221" || !std::filesystem::exists(std::string(kConsoleFonts) + "/" +
                                                     orvex::fontgen::kSourceFiles[0])) {
    GTEST_SKIP() << "console-setup-linux 1.221 is not installed (found \"" << version << "\")";
  }
  std::string error;
  auto files = orvex::fontgen::GenerateAll(kConsoleFonts, error);
  ASSERT_TRUE(files) << error;
  // Three heights times six files: 8- and 9-dot .fnt and .grk, one ROM set and one pointer file.
  EXPECT_EQ(files->size(), 18u);
  for (const auto& file : *files) {
    EXPECT_TRUE(file.bytes == ReadData(file.path)) << file.path << " differs from the generator";
  }
}

Bytes MinimalPsf(bool withTable) {
  // A PSF1 header: magic 36h 04h, mode 02h when a Unicode table follows, and a glyph height of 2
  // bytes.
  Bytes bytes = {0x36, 0x04, static_cast<std::uint8_t>(withTable ? 0x02 : 0x00), 2};
  for (int g = 0; g < 256; ++g) {
    // Glyph g is {g, FFh}, so a glyph read back tells which code it came from.
    bytes.push_back(static_cast<std::uint8_t>(g));
    bytes.push_back(0xFF);
  }
  if (withTable) {
    for (int g = 0; g < 256; ++g) {
      // Table entries are little-endian 16-bit values ending in FFFFh; here glyph 41h maps U+0041
      // and U+0391.
      if (g == 0x41) bytes.insert(bytes.end(), {0x41, 0x00, 0x91, 0x03});  // A and Alpha
      // FFFEh opens a sequence, so U+0043 belongs only to a sequence and must not be mapped on its
      // own.
      if (g == 0x42) bytes.insert(bytes.end(), {0xFE, 0xFF, 0x43, 0x00});  // a sequence only
      bytes.insert(bytes.end(), {0xFF, 0xFF});
    }
  }
  return bytes;
}

TEST(Psf, ReadsGlyphsAndSingleCharacterMappings) {
  std::string error;
  auto font = orvex::fontgen::ParsePsf(MinimalPsf(true), error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->height, 2);
  ASSERT_EQ(font->glyphs.size(), 256u);
  EXPECT_EQ(font->glyphs[0x41], (Bytes{0x41, 0xFF}));
  EXPECT_EQ(font->unicode.at(U'A'), 0x41);
  EXPECT_EQ(font->unicode.at(U'\u0391'), 0x41);
  EXPECT_EQ(font->unicode.count(U'C'), 0u);  // part of a sequence, not a character of its own
}

TEST(Psf, RejectsDamagedFiles) {
  const Bytes good = MinimalPsf(true);
  Bytes badMagic = good;
  badMagic[1] = 0x05;
  Bytes zeroHeight = good;
  zeroHeight[3] = 0;
  // 300 bytes is less than the 4-byte header plus 512 glyph bytes.
  const Bytes cutGlyphs(good.begin(), good.begin() + 300);
  // Dropping three bytes loses the last terminator and part of the one before it; dropping one in
  // 1176 leaves a half entry.
  const Bytes cutTable(good.begin(), good.end() - 3);
  const Bytes oddTable(good.begin(), good.end() - 1);
  const struct {
    const char* what;
    Bytes bytes;
  } kCases[] = {{"empty", {}},         {"magic", badMagic}, {"height", zeroHeight},
                {"glyphs", cutGlyphs}, {"table", cutTable}, {"odd table", oddTable}};
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_FALSE(orvex::fontgen::ParsePsf(c.bytes, error)) << c.what;
    // Each failure must also explain itself in error.
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::string error;
  EXPECT_TRUE(orvex::fontgen::ParsePsf(MinimalPsf(false), error)) << error;
  // A missing file must fail with its path in the message.
  EXPECT_FALSE(orvex::fontgen::LoadPsf("/nonexistent/font.psf.gz", error));
  EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos);
}

// The picture commands on files that are no fonts: a message and exit code 1, no crash.
TEST(Tool, PicturesOfUnreadableOrWrongFilesFail) {
  const std::string out = (std::filesystem::temp_directory_path() / "orvex-r3-pic.png").string();
  const std::string cases[] = {
      std::string("grid ") + ORVEX_SOURCE_DIR + "/data 8 " + out,  // a folder
      "grid /nonexistent/qx8x16.fnt 8 " + out,
      std::string("scene ") + ORVEX_SOURCE_DIR + "/data/pointers/qx8x8.ptr 8 " + out,
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    // "2>&1" merges stderr into the pipe, so the message can be checked.
    FILE* pipe = popen((std::string(ORVEX_FONTGEN_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_EQ(output.rfind("orvex-fontgen: ", 0), 0u) << output;
    // A failed command must not leave a picture file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
