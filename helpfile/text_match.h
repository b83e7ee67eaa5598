// Matching words in help texts the way key words are ordered: letter case and the accents of
// code page 437 ignored. The compiler orders its key words with the same fold, so a search
// and the Index agree on what "the same letters" means.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::helpfile {

// One byte folded: A-Z to a-z, the accented letters of code page 437 to their plain lower
// case letter (Ç to c, É to e, ñ to n, ...), every other byte itself.
unsigned char FoldKeyChar(unsigned char c);

// The fold of every byte at once, for loops over long texts.
const std::array<unsigned char, 256>& FoldTable();

std::string FoldText(std::string_view text);

// A match in a line: columns counted from 1, both inclusive.
struct TextMatch {
  int firstColumn = 0;
  int lastColumn = 0;
};

inline bool operator==(const TextMatch& a, const TextMatch& b) {
  return a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn;
}

// The words a user searches for, matched as one text (blanks inside it included) anywhere
// in a line. Blanks at both ends of what was typed are dropped.
class WordMatcher {
 public:
  WordMatcher() = default;
  explicit WordMatcher(std::string_view words);

  bool empty() const { return folded_.empty(); }
  // The words as typed, blanks at both ends dropped.
  const std::string& words() const { return words_; }

  // Every match in line, left to right; a match starts behind the one before it.
  std::vector<TextMatch> FindAll(std::string_view line) const;
  // How many FindAll would give, without building them.
  int Count(std::string_view line) const;

 private:
  // The next match at or after from, or npos.
  std::size_t Find(std::string_view line, std::size_t from) const;

  std::string words_;
  std::string folded_;
};

// Lines of a text by number, 1 to a count.
using LineSource = std::function<std::string_view(int line)>;

// A match found from a cursor.
struct FoundMatch {
  bool found = false;
  int line = 0;
  TextMatch match;
  bool wrapped = false;  // the search went on past the last line (or the first, backwards)
};

// The next match from the cursor (column, line) of a text of lineCount lines: forward, the
// first match that starts right of the cursor column on its line, else on the lines below,
// then from line 1 on (wrapped), and last the matches of the cursor's line up to the
// cursor, so a single match is found again. Backward the mirror image: the last match that
// starts left of the cursor column, the lines above, then from the last line up. Column 0
// stands before the first column.
FoundMatch FindFromCursor(const WordMatcher& words, int lineCount, const LineSource& lines,
                          int column, int line, bool forward);

// The letters typed to jump to a key word: each printable key typed within kPause of the one
// before adds to them, a longer pause starts again.
class TypeAhead {
 public:
  static constexpr std::uint64_t kPause = 1000;  // milliseconds

  // The letters with c added, typed at now (milliseconds).
  const std::string& Type(char c, std::uint64_t now);
  // Takes back the last letter typed (it led nowhere); the time of typing stays.
  void Drop();
  void Reset();
  const std::string& letters() const { return letters_; }

 private:
  std::string letters_;
  std::uint64_t last_ = 0;
};

// The first line, counted from 1, whose key word begins with the letters, case and accents
// ignored; keyWords gives a line's key word, empty for a line without one. 0 when none does
// (or the letters are empty).
int FirstKeyWordLine(int lineCount, const LineSource& keyWords, std::string_view letters);

}  // namespace orvex::helpfile
