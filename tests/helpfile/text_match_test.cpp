// The fold of key word ordering and the word matcher built on it.
#include "helpfile/text_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpfile/help_access.h"

namespace orvex::helpfile {
namespace {

TEST(FoldTest, EveryByteFoldsAsKeyWordsAreOrdered) {
  std::array<unsigned char, 256> expected{};
  for (int c = 0; c < 256; ++c) expected[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) expected[c] = static_cast<unsigned char>(c - 'A' + 'a');
  const struct {
    const char* bytes;
    char letter;
  } groups[] = {
      {"\x80\x87", 'c'},
      {"\x81\x96\x97\x9A\xA3", 'u'},
      {"\x82\x88\x89\x8A\x90", 'e'},
      {"\x83\x84\x85\x86\x8E\x8F\x91\x92\xA0", 'a'},
      {"\x8B\x8C\x8D\xA1", 'i'},
      {"\x93\x94\x95\x99\xA2", 'o'},
      {"\x98", 'y'},
      {"\xA4\xA5", 'n'},
  };
  for (const auto& g : groups) {
    for (const char* p = g.bytes; *p; ++p) {
      expected[static_cast<unsigned char>(*p)] = static_cast<unsigned char>(g.letter);
    }
  }
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(FoldKeyChar(static_cast<unsigned char>(c)), expected[c]) << c;
    EXPECT_EQ(FoldTable()[c], expected[c]) << c;
  }
  EXPECT_EQ(FoldText("\x90"
                     "cole Ni\xA4o"),
            "ecole nino");
}

TEST(WordMatcherTest, MatchesIgnoringCaseAndAccents) {
  struct Case {
    const char* words;
    const char* line;
    std::vector<TextMatch> matches;
  };
  const Case cases[] = {
      {"print", "Printing and PRINT", {{1, 5}, {14, 18}}},
      // Accents of code page 437 either way round: \x90 is E acute, \x82 e acute.
      {"ecole",
       "\x90"
       "cole, \x82"
       "cole, Ecole",
       {{1, 5}, {8, 12}, {15, 19}}},
      {"\x90"
       "COLE",
       "une ecole",
       {{5, 9}}},
      {"ni\xA5o", "NINO nino", {{1, 4}, {6, 9}}},
      // Blanks inside the words count, blanks around them do not.
      {"  two words ", "two words, twowords", {{1, 9}}},
      {"a b", "a  b", {}},
      // Matches do not overlap: the next one starts behind the last.
      {"aa", "aaaaa", {{1, 2}, {3, 4}}},
      // Other bytes match only themselves.
      {"\xE1", "\xE1 ss \xE1", {{1, 1}, {6, 6}}},
      {"\xC4", "\xC4\xCD", {{1, 1}}},
      {"x", "", {}},
      {"longer than", "longer", {}},
      {"", "anything", {}},
      {"   ", "   ", {}},
  };
  for (const Case& c : cases) {
    const WordMatcher matcher(c.words);
    EXPECT_EQ(matcher.FindAll(c.line), c.matches) << c.words << " in " << c.line;
    EXPECT_EQ(matcher.Count(c.line), static_cast<int>(c.matches.size())) << c.words;
  }
  EXPECT_TRUE(WordMatcher("  ").empty());
  EXPECT_EQ(WordMatcher("  Two words ").words(), "Two words");
}

// The zone holds a line as it shows it: a reference is its key word in the running text,
// so words match across the key word and the text around it.
TEST(WordMatcherTest, MatchesRunAcrossAKeyWord) {
  const HelpLine line = ConvertReferences("See [..Printing]<0001> files, [..more]<0000>.", 2);
  ASSERT_EQ(line.text, "See Printing files, more.");
  EXPECT_EQ(WordMatcher("see print").FindAll(line.text), (std::vector<TextMatch>{{1, 9}}));
  EXPECT_EQ(WordMatcher("TING FILES").FindAll(line.text), (std::vector<TextMatch>{{9, 18}}));
  EXPECT_EQ(WordMatcher(", more.").FindAll(line.text), (std::vector<TextMatch>{{19, 25}}));
  // What the reference was written as is not in the line.
  EXPECT_TRUE(WordMatcher("0001").FindAll(line.text).empty());
  EXPECT_TRUE(WordMatcher("[..").FindAll(line.text).empty());
}

// F3 and Shift+F3 from the cursor: the next match right (left) of it, wrapping around.
TEST(FindFromCursorTest, NextAndPreviousMatchWrapAround) {
  const std::vector<std::string> text = {"an Apple", "", "no", "APPLE apple", "end"};
  const LineSource lines = [&](int n) { return std::string_view(text[n - 1]); };
  struct Case {
    int column, line;
    bool forward;
    int foundLine, first;
    bool wrapped;
  };
  const Case cases[] = {
      {0, 1, true, 1, 4, false},  // from before the first column: the match at column 4
      {4, 1, true, 4, 1, false},  // right of the cursor only, then the lines below
      {1, 4, true, 4, 7, false},
      {7, 4, true, 1, 4, true},  // past the last line: from the top
      {9, 5, true, 1, 4, true},
      {7, 4, false, 4, 1, false},  // left of the cursor
      {1, 4, false, 1, 4, false},  // the lines above
      {4, 1, false, 4, 7, true},   // before the first line: from the last up
      {2, 3, false, 1, 4, false},
      {99, 9, true, 1, 4, true},  // a line beyond the text counts as the last
  };
  const WordMatcher apple("apple");
  for (const Case& c : cases) {
    const FoundMatch f = FindFromCursor(apple, 5, lines, c.column, c.line, c.forward);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.line, c.foundLine) << c.column << "," << c.line << " " << c.forward;
    EXPECT_EQ(f.match.firstColumn, c.first) << c.column << "," << c.line << " " << c.forward;
    EXPECT_EQ(f.match.lastColumn, c.first + 4);
    EXPECT_EQ(f.wrapped, c.wrapped) << c.column << "," << c.line << " " << c.forward;
  }
  // The only match, with the cursor on it, is found again after going round.
  const std::vector<std::string> one = {"x", "the end"};
  const LineSource oneLines = [&](int n) { return std::string_view(one[n - 1]); };
  for (const bool forward : {true, false}) {
    const FoundMatch f = FindFromCursor(WordMatcher("end"), 2, oneLines, 5, 2, forward);
    EXPECT_TRUE(f.found && f.wrapped && f.line == 2 && f.match.firstColumn == 5) << forward;
  }
  EXPECT_FALSE(FindFromCursor(WordMatcher("pear"), 5, lines, 1, 1, true).found);
  EXPECT_FALSE(FindFromCursor(WordMatcher(""), 5, lines, 1, 1, true).found);
  EXPECT_FALSE(FindFromCursor(apple, 0, lines, 1, 1, false).found);
}

TEST(TypeAheadTest, LettersTypedInARowJumpToTheFirstKeyWord) {
  // Key words of an Index topic: separator lines and blank lines have none.
  const std::vector<std::string> words = {"",
                                          "",
                                          "apple",
                                          "Apricot",
                                          "",
                                          "",
                                          "\x82"
                                          "cole",
                                          "Ecran",
                                          "ecrire",
                                          "zebra"};
  const LineSource keyWords = [&](int n) { return std::string_view(words[n - 1]); };
  TypeAhead typed;
  struct Step {
    char key;
    std::uint64_t at;
    const char* letters;
    int line;
  };
  const Step steps[] = {
      {'a', 0, "a", 3},       {'P', 300, "aP", 3},
      {'r', 600, "aPr", 4},   {'e', 1700, "e", 7},  // a pause of a second starts again
      {'C', 1800, "eC", 7},   {'r', 1900, "eCr", 8},
      {'i', 2000, "eCri", 9}, {'z', 2500, "eCriz", 0},  // nothing begins so
  };
  for (const Step& s : steps) {
    EXPECT_EQ(typed.Type(s.key, s.at), s.letters);
    EXPECT_EQ(FirstKeyWordLine(10, keyWords, typed.letters()), s.line) << s.letters;
  }
  typed.Drop();
  EXPECT_EQ(typed.letters(), "eCri");
  typed.Reset();
  EXPECT_EQ(typed.Type('Z', 4000), "Z");
  EXPECT_EQ(FirstKeyWordLine(10, keyWords, typed.letters()), 10);
  EXPECT_EQ(FirstKeyWordLine(10, keyWords, ""), 0);
  EXPECT_EQ(FirstKeyWordLine(10, keyWords, "zebras"), 0);
}

}  // namespace
}  // namespace orvex::helpfile
