#include "host/dos/codepage.h"

#include <gtest/gtest.h>

namespace orvex::dos {
namespace {

TEST(CodePage, ConsoleTextShowsEveryByteAsItsGlyph) {
  struct Case {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"A\tb\n", "A\tb\n"},         // tab and line feed pass
      {std::string(1, '\0'), " "},  // NUL is a blank
      {"\x10", "\u25BA"},           // the step label's triangle
      {"\x1F", "\u25BC"},
      {"\x7F", "\u2302"},
      {"\xFE\xDA\xC4", "\u25A0\u250C\u2500"},  // square, corner, line
      {"\x82\xFF", "\u00E9\u00A0"},
      {"\r", "\u266A"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConsoleToUtf8(c.bytes), c.utf8);
}

TEST(CodePage, GreekUsesCodePage737) {
  EXPECT_EQ(ConsoleToUtf8("\x80\x97\xC4"), "\u00C7\u00F9\u2500");
  EXPECT_EQ(ConsoleToUtf8("\x80\x97\xC4", true), "\u0391\u03A9\u2500");
}

TEST(CodePage, NamesKeepTheirBytesButNotControls) {
  EXPECT_EQ(NameToUtf8("h\xC3\xA9lp.txt"), "h\xC3\xA9lp.txt");
  EXPECT_EQ(NameToUtf8("a\x1b[2Jb"), "a\u2190[2Jb");
  EXPECT_EQ(NameToUtf8("a\x7F"), "a\u2302");
}

// A file name on the screen is shown as the system names it: UTF-8 decoded into the screen's
// code page, one byte per character, '?' for what the screen cannot show.
TEST(CodePage, NamesOnTheScreenAreDecodedFromUtf8) {
  struct Case {
    std::string name;
    bool greek;
    std::string screen;
  } cases[] = {
      {"/tmp/\xC3\xBCmlaut dir/nothere.HLP", false, "/tmp/\x81mlaut dir/nothere.HLP"},
      {"caf\xC3\xA9 \xE2\x94\x80 \xE2\x98\xBA", false, "caf\x82 \xC4 \x01"},
      {"\xE2\x82\xAC \xE4\xB8\x80 \xF0\x9F\x98\x80", false, "? ? ?"},  // euro, CJK, emoji
      {"latin1 \xE9t\xE9", false, "latin1 ?t?"},                       // not UTF-8
      {"cut \xC3", false, "cut ?"},
      {"cut \xE2\x82x", false, "cut ?x"},
      {"overlong \xC0\xAF \xE0\x80\xAF", false, "overlong ?? ?"},
      {"surrogate \xED\xA0\x80", false, "surrogate ?"},
      {"\xCE\x91\xCE\xA9 \xC3\xBC", true, "\x80\x97 ?"},   // the Greek font's capitals
      {"\xCE\x91\xCE\xA9 \xC3\xBC", false, "?\xEA \x81"},  // code page 437 has an omega
      {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NameToScreen(c.name, c.greek), c.screen) << c.name;
}

TEST(CodePage, UnicodeMapsBack) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437Glyph(static_cast<std::uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), -1);
}

}  // namespace
}  // namespace orvex::dos
