// /UTF8: sources and includes written in UTF-8 compile to exactly what their code page 437
// twins give; faults name the file, the line and the character and leave nothing behind.
#include <cstdio>
#include <memory>

#include "compiler/compilation.h"
#include "fixture.h"
#include "host/dos/codepage.h"

namespace orvex::compiler {
namespace {

using namespace std::string_literals;

// Every glyph of the table maps back to its byte, except the pictures of the bytes that
// would be read as a tab, a line end or the end of the file.
TEST(Utf8Test, GlyphsMapBackToTheirBytes) {
  for (int b = 1; b < 256; ++b) {
    const char32_t glyph = orvex::dos::Cp437Glyph(static_cast<std::uint8_t>(b));
    const bool refused = b == 0x09 || b == 0x0A || b == 0x0D || b == 0x1A;
    EXPECT_EQ(SourceCp437(glyph), refused ? -1 : b) << std::hex << b;
  }
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(SourceCp437(c), static_cast<int>(c));
  for (char32_t c : {U'\u20AC', U'\uFEFF', U'\u0153', U'\u2014', U'\u0080', U'\U0001F600'}) {
    EXPECT_EQ(SourceCp437(c), -1) << std::hex << static_cast<unsigned>(c);
  }
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct ReadBack {
  std::vector<std::string> pieces;
  std::optional<Utf8Fault> fault;
};

ReadBack ReadUtf8(const std::string& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
      ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"), std::fclose);
  DosLineReader reader(f.get(), true);
  ReadBack r;
  for (std::string piece; reader.Next(piece);) r.pieces.push_back(piece);
  if (reader.fault()) r.fault = *reader.fault();
  return r;
}

TEST(Utf8Test, ReaderTurnsUtf8IntoCodePage437) {
  using V = std::vector<std::string>;
  struct Case {
    std::string utf8;
    V pieces;
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9\r\n\xE2\x94\x8C\xE2\x94\x80\n",
       V{"caf\x82\n", "\xDA\xC4\n"}},
      {"\xE2\x98\xBA\x01\xE2\x8C\x82\x7F\xC2\xA0", V{"\x01\x01\x7F\x7F\xFF"}},
      // A Ctrl+Z ends the file: nothing after it is read, however broken.
      {"a\r\n\xC3\xA9\x1A\xFF\xFE", V{"a\n", "\x82"}},
      {"", V{}},
      {"\xEF\xBB\xBF", V{}},
      // Pieces count code page 437 characters, not UTF-8 bytes.
      {Repeat("\xC3\xA9", 3000) + "\r\n",
       V{std::string(2001, '\x82'), std::string(999, '\x82') + "\n"}},
      // A sequence split across the 64 KB read buffer.
      {std::string(65535, 'y') + "\xE2\x95\x90\n", V{}},
  };
  for (const Case& c : cases) {
    const ReadBack r = ReadUtf8(c.utf8);
    EXPECT_FALSE(r.fault) << c.utf8.substr(0, 20);
    if (c.utf8.size() > 65535) {
      std::string all;
      for (const auto& p : r.pieces) all += p;
      EXPECT_EQ(all, std::string(65535, 'y') + "\xCD\n");
    } else {
      EXPECT_EQ(r.pieces, c.pieces) << c.utf8.substr(0, 20);
    }
  }
}

TEST(Utf8Test, ReaderStopsAtTheFirstFaultWithoutItsPiece) {
  struct Case {
    std::string utf8;
    std::vector<std::string> pieces;  // read before the fault
    std::int64_t line;
    std::string bytes;
    char32_t character;
  };
  const std::vector<Case> cases = {
      {"ab\ncd\xFF"
       "ef\n",
       {"ab\n"},
       2,
       "\xFF",
       0},
      {"ab\n\xE2\x82\xAC\n", {"ab\n"}, 2, "", U'\u20AC'},
      // Broken sequences: as many bytes as belong to them.
      {"\xE2\x82\n", {}, 1, "\xE2\x82", 0},
      {"x\n\n\xF0\x9F\x98", {"x\n", "\n"}, 3, "\xF0\x9F\x98", 0},
      {"\xC0\xAF", {}, 1, "\xC0", 0},          // overlong
      {"\xED\xA0\x80", {}, 1, "\xED", 0},      // surrogate
      {"\xF4\x90\x80\x80", {}, 1, "\xF4", 0},  // past U+10FFFF
      {"\x82", {}, 1, "\x82", 0},              // code page 437 read as UTF-8
      // A BOM inside the file is a character like any other.
      {"a\xEF\xBB\xBF", {}, 1, "", U'\uFEFF'},
      {"a \xE2\x86\x92 b\r\n", {}, 1, "", U'\u2192'},  // picture of Ctrl+Z
      {"\xE2\x97\x99", {}, 1, "", U'\u25D9'},          // picture of the line feed
  };
  for (const Case& c : cases) {
    const ReadBack r = ReadUtf8(c.utf8);
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(r.pieces, c.pieces);
    ASSERT_TRUE(r.fault);
    EXPECT_EQ(r.fault->line, c.line);
    EXPECT_EQ(r.fault->bytes, c.bytes);
    EXPECT_EQ(r.fault->character, c.character);
  }
}

class Utf8CompileTest : public CompilerTest {};

// The same help in UTF-8 (with a BOM, an include named in UTF-8, pictures, line drawing,
// accents in names, titles and key words, a long line) and in code page 437.
const std::string kUtf8Main =
    "\xEF\xBB\xBF; Résumé\r\n"
    "<Contents>Café ☺\r\n"
    "[kw]élan\r\n"
    "[kw]Eclair\r\n"
    "[kw]zèbre\r\n"
    "Voir [..]<Über> ← ½ ≥ ¼ ⌂ ▓░ ß\tα, [..Ça]<Nulle part>.\r\n"
    "┌──┐ ♥•►▼\n"
    "[kwé] reste du texte\r\n"
    "[@include(clé.txt)]\r\n" +
    Repeat("é", 2500) + "\r\n\x1A\xFF après la fin";
const std::string kUtf8Include =
    "<Über>  Über alles \r\n[<<]<>\r\n[kw]über\r\nÑ [..]<Contents>\r\n";
const std::string k437Main =
    "; R\x82sum\x82\r\n"
    "<Contents>Caf\x82 \x01\r\n"
    "[kw]\x82lan\r\n"
    "[kw]Eclair\r\n"
    "[kw]z\x8A"
    "bre\r\n"
    "Voir [..]<\x9A"
    "ber> \x1B \xAB \xF2 \xAC \x7F \xB2\xB0 \xE1\t\xE0, "
    "[..\x80"
    "a]<Nulle part>.\r\n"
    "\xDA\xC4\xC4\xBF \x03\x07\x10\x1F\n"
    "[kw\x82] reste du texte\r\n"
    "[@include(cl\x82.txt)]\r\n" +
    std::string(2500, '\x82') + "\r\n\x1A\xFF apr\xC3\xA8s la fin";
const std::string k437Include =
    "<\x9A"
    "ber>  \x9A"
    "ber alles \r\n[<<]<>\r\n[kw]\x81"
    "ber\r\n\xA5 [..]<Contents>\r\n";

TEST_F(Utf8CompileTest, SameBytesAsTheCodePage437Twin) {
  std::filesystem::create_directory("utf8");
  std::filesystem::create_directory("cp437");
  Write("utf8/help.txt", kUtf8Main);
  Write("utf8/clé.txt", kUtf8Include);
  Write("cp437/help.txt", k437Main);
  Write("cp437/cl\x82.txt", k437Include);

  std::filesystem::current_path("cp437");
  const Result twin = Run({"help.txt", "help.hlp", "/TEXT=help.prn", "/WIDTH=60"});
  std::filesystem::current_path("../utf8");
  const Result utf8 = Run({"help.txt", "help.hlp", "/TEXT=help.prn", "/WIDTH=60", "/UTF8"});
  std::filesystem::current_path("..");

  ASSERT_EQ(twin.code, 0) << twin.out;
  EXPECT_EQ(utf8.code, 0);
  EXPECT_EQ(utf8.out, twin.out);
  // The twin is a real one: the suspicious lines of both files are found.
  EXPECT_NE(twin.out.find("    . In 'HELP.TXT' :\n       - Line 8\n"), std::string::npos);
  EXPECT_NE(twin.out.find("Not Ok\n    . Too large (max : 60 characters)"), std::string::npos);
  EXPECT_EQ(Read("utf8/help.hlp"), Read("cp437/help.hlp"));
  EXPECT_EQ(Read("utf8/help.prn"), Read("cp437/help.prn"));
  EXPECT_NE(Read("utf8/help.prn").find("Caf\x82 \x01\r\n"), std::string::npos);
  EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(Utf8CompileTest, OptionCombinesWithTheOthersInAnyOrder) {
  Write("src.txt", "<Contents>Début\r\n[kw]clé\r\nTexte très long pour la largeur.\r\n");
  const std::vector<std::vector<std::string>> orders = {
      {"/UTF8", "src.txt", "out.hlp", "/TEXT=out.prn", "/WIDTH=20"},
      {"src.txt", "/utf8", "out.hlp", "/WIDTH=20", "/TEXT=out.prn"},
      {"/WIDTH=20", "/TEXT=out.prn", "src.txt", "out.hlp", "/Utf8"},
      {"src.txt", "/TEXT=out.prn", "/UTF8", "/WIDTH=20", "out.hlp", "/UTF8"},
  };
  std::string first_hlp, first_prn, first_out;
  for (const auto& args : orders) {
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
    const Result r = Run(args);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("    . Too large (max : 20 characters)\n"), std::string::npos);
    if (first_hlp.empty()) {
      first_hlp = Read("out.hlp");
      first_prn = Read("out.prn");
      first_out = r.out;
      EXPECT_NE(first_prn.find(" D\x82"
                               "but\r\n"),
                std::string::npos);
    } else {
      EXPECT_EQ(Read("out.hlp"), first_hlp);
      EXPECT_EQ(Read("out.prn"), first_prn);
      EXPECT_EQ(r.out, first_out);
    }
  }
  // Without the option the UTF-8 bytes are code page 437 characters, as they always were.
  const Result plain = Run({"src.txt", "raw.hlp", "/TEXT=raw.prn"});
  EXPECT_EQ(plain.code, 0);
  EXPECT_NE(Read("raw.prn").find(" D\xC3\xA9"
                                 "but\r\n"),
            std::string::npos);
  // With /DEBUG the intermediate files hold the code page 437 text.
  const Result debug = Run({"/DEBUG", "src.txt", "/UTF8", "out.hlp"});
  EXPECT_EQ(debug.code, 0);
  EXPECT_EQ(TempFiles(), 2u);
  // Only the whole word is the option; the usage pages show it nowhere, and a misspelt
  // option fails the run.
  for (const std::string bad : {"/UTF8X", "/UTF-8", "/UTF"}) {
    const Result r = Run({"src.txt", bad});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Usage : ORVCOMP <Source File> [Help File] [/TEXT=File] [/WIDTH=nn] "
                         "[/DEBUG] [/?]\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("UTF8"), std::string::npos);
  }
}

TEST_F(Utf8CompileTest, FaultsNameFileLineAndCharacterAndLeaveNothingBehind) {
  struct Case {
    std::string source;
    std::string include;  // inc.txt
    std::string message;
  };
  const std::vector<Case> cases = {
      {"<Contents>\r\nPrix : 5 €\r\n", "",
       "    . Character U+20AC cannot be written in code page 437 ('src.txt', line 2)\n"},
      {"<Contents>\r\n\r\nCaf\x82\r\n", "", "    . Invalid UTF-8 byte 82h ('src.txt', line 3)\n"},
      {"<Contents>\r\nx \xE2\x82\r\n", "",
       "    . Invalid UTF-8 bytes E2h 82h ('src.txt', line 2)\n"},
      {"<Contents>\r\nSuite → fin\r\n", "",
       "    . Character U+2192 cannot be written in code page 437 ('src.txt', line 2)\n"},
      {"<Contents>\r\n[@include(inc.txt)]\r\n", "<Autre>\n\nLigne \xF0\x9F\x98\x80\n",
       "    . Character U+1F600 cannot be written in code page 437 ('inc.txt', line 3)\n"},
      {"<Contents>\r\n[@include(inc.txt)]\r\n", "\xEF\xBB\xBF<Autre>\n\xC3(\n",
       "    . Invalid UTF-8 byte C3h ('inc.txt', line 2)\n"},
      // A file that cannot be read is that, not a broken sequence.
      {"<Contents>\r\n[@include(folder)]\r\n", "", "    . Error while reading file\n"},
      // Lines before the fault are read as usual, so an earlier failure comes first.
      {"<Index>\r\n\xFF\r\n", "", "    . Topic name <Index> is reserved\n"},
  };
  std::filesystem::create_directory("folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Write("src.txt", c.source);
    Write("inc.txt", c.include);
    Write("out.hlp", "an old help file");
    const Result r = Run({"src.txt", "out.hlp", "/UTF8", "/TEXT=out.prn"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, kBanner +
                         "■ Preprocessing source file ............. In progress\n"
                         "  ► Building index ...................... Failed\n" +
                         c.message +
                         "\nHypertext help file 'out.hlp' NOT generated...\n"
                         "     Text help file 'out.prn' NOT generated...\n");
    EXPECT_FALSE(Exists("out.hlp"));
    EXPECT_FALSE(Exists("out.prn"));
    EXPECT_EQ(TempFiles(), 0u);
  }
}

}  // namespace
}  // namespace orvex::compiler
