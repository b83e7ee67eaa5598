/*
 * Checks the caption helpers around the ~ marker and the small number and character parsers.
 */
#include "platform/text_helpers.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(TextHelpers, Captions) {
  EXPECT_EQ(LabelLength("~Open"), 4);
  // "~~" counts as one shown character, and a trailing ~ counts as itself.
  EXPECT_EQ(LabelLength("a~~b"), 3);
  EXPECT_EQ(LabelLength("end~"), 4);
  EXPECT_EQ(LabelLength(""), 0);
  // The hot key is the character after the ~, in upper case; no ~, or a ~ at the end, gives 0.
  EXPECT_EQ(LabelHotKey("E~xit"), 'X');
  EXPECT_EQ(LabelHotKey("Exit"), 0);
  EXPECT_EQ(LabelHotKey("~1st"), '1');
  EXPECT_EQ(LabelHotKey("a~"), 0);
}

TEST(TextHelpers, Numbers) {
  long v = -1;
  EXPECT_TRUE(ParseLong("12  ", v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(ParseLong("   -80", v));
  EXPECT_EQ(v, -80);
  EXPECT_FALSE(ParseLong("12a", v));
  // A failed parse leaves v at its previous value.
  EXPECT_EQ(v, 12);
  EXPECT_FALSE(ParseLong("", v));
  EXPECT_FALSE(ParseLong("  ", v));
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('C'), 12);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(LastChar("abc"), 'c');
  EXPECT_EQ(LastChar(""), 0);
}

}  // namespace
}  // namespace orvex
