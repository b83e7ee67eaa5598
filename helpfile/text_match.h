// Matching words in help texts the way key words are ordered: letter case and the accents of
// code page 437 ignored. The compiler orders its key words with the same fold, so a search
// and the Index agree on what "the same letters" means.
#pragma once

#include <array>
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

}  // namespace orvex::helpfile
