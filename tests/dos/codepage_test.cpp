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

TEST(CodePage, UnicodeMapsBack) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437Glyph(static_cast<std::uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), -1);
}

}  // namespace
}  // namespace orvex::dos
