/*
 * Matches text with case and accents ignored, through a per-byte fold. FoldKeyChar defines the
 * fold, FoldTable caches it for all bytes, and WordMatcher keeps its words pre-folded so only line
 * bytes are folded while scanning. FindFromCursor runs a WordMatcher over numbered lines around a
 * cursor. TypeAhead collects typed letters, and FirstKeyWordLine matches them as a key word
 * prefix.
 */
#include "helpfile/text_match.h"

#include <algorithm>

namespace orvex::helpfile {

unsigned char FoldKeyChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  switch (c) {
    case 0x80:
    case 0x87:
      return 'c';
    case 0x81:
    case 0x96:
    case 0x97:
    case 0x9A:
    case 0xA3:
      return 'u';
    case 0x82:
    case 0x88:
    case 0x89:
    case 0x8A:
    case 0x90:
      return 'e';
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x8E:
    case 0x8F:
    case 0x91:
    case 0x92:
    case 0xA0:
      return 'a';
    case 0x8B:
    case 0x8C:
    case 0x8D:
    case 0xA1:
      return 'i';
    case 0x93:
    case 0x94:
    case 0x95:
    case 0x99:
    case 0xA2:
      return 'o';
    case 0x98:
      return 'y';
    case 0xA4:
    case 0xA5:
      return 'n';
    default:
      return c;
  }
}

const std::array<unsigned char, 256>& FoldTable() {
  // Built once on the first call and shared after that.
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = FoldKeyChar(static_cast<unsigned char>(c));
    return t;
  }();
  return table;
}

std::string FoldText(std::string_view text) {
  const auto& fold = FoldTable();
  std::string out(text);
  for (char& c : out) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  return out;
}

WordMatcher::WordMatcher(std::string_view words) {
  while (!words.empty() && words.front() == ' ') words.remove_prefix(1);
  while (!words.empty() && words.back() == ' ') words.remove_suffix(1);
  words_ = std::string(words);
  folded_ = FoldText(words);
}

std::size_t WordMatcher::Find(std::string_view line, std::size_t from) const {
  const std::size_t n = folded_.size();
  // Empty words never match, which also keeps word[0] below in range.
  if (n == 0 || line.size() < n) return std::string_view::npos;
  const auto& fold = FoldTable();
  const auto* text = reinterpret_cast<const unsigned char*>(line.data());
  const auto* word = reinterpret_cast<const unsigned char*>(folded_.data());
  const unsigned char first = word[0];
  for (std::size_t i = from; i + n <= line.size(); ++i) {
    // Only the line is folded here, and the fold maps each of its results to itself, so this
    // compares the fold of both sides. E.g. word "ab" in "xABab" is found at index 1, then,
    // searching from 3, at 3.
    if (fold[text[i]] != first) continue;
    std::size_t k = 1;
    while (k < n && fold[text[i + k]] == word[k]) ++k;
    if (k == n) return i;
  }
  return std::string_view::npos;
}

std::vector<TextMatch> WordMatcher::FindAll(std::string_view line) const {
  std::vector<TextMatch> out;
  for (std::size_t at = Find(line, 0); at != std::string_view::npos;
       at = Find(line, at + folded_.size())) {
    const int first = static_cast<int>(at) + 1;
    out.push_back({first, first + static_cast<int>(folded_.size()) - 1});
  }
  return out;
}

int WordMatcher::Count(std::string_view line) const {
  int count = 0;
  for (std::size_t at = Find(line, 0); at != std::string_view::npos;
       at = Find(line, at + folded_.size())) {
    ++count;
  }
  return count;
}

FoundMatch FindFromCursor(const WordMatcher& words, int lineCount, const LineSource& lines,
                          int column, int line, bool forward) {
  FoundMatch out;
  if (words.empty() || lineCount < 1) return out;
  line = std::clamp(line, 1, lineCount);
  auto take = [&](int number, const TextMatch& m, bool wrapped) {
    out.found = true;
    out.line = number;
    out.match = m;
    out.wrapped = wrapped;
    return out;
  };
  if (forward) {
    // The cursor's line right of the cursor, the lines below, then from the top.
    for (const TextMatch& m : words.FindAll(lines(line))) {
      // Column 0 lets every match of the line pass. The wrapped pass below runs through the cursor
      // line again, so it returns that line's first match even when it lies at or left of the
      // cursor.
      if (m.firstColumn > column) return take(line, m, false);
    }
    for (int n = line + 1; n <= lineCount; ++n) {
      if (auto all = words.FindAll(lines(n)); !all.empty()) return take(n, all.front(), false);
    }
    for (int n = 1; n <= line; ++n) {
      if (auto all = words.FindAll(lines(n)); !all.empty()) return take(n, all.front(), true);
    }
    return out;
  }
  {
    const auto all = words.FindAll(lines(line));
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      // Backward, column 0 passes nothing here, so the search goes straight to the lines above.
      if (it->firstColumn < column) return take(line, *it, false);
    }
  }
  for (int n = line - 1; n >= 1; --n) {
    if (auto all = words.FindAll(lines(n)); !all.empty()) return take(n, all.back(), false);
  }
  for (int n = lineCount; n >= line; --n) {
    if (auto all = words.FindAll(lines(n)); !all.empty()) return take(n, all.back(), true);
  }
  return out;
}

const std::string& TypeAhead::Type(char c, std::uint64_t now) {
  // E.g. 'a' at 100 and 'b' at 900 give "ab", while 'c' at 1900 comes 1000 ms later and gives "c".
  // A now earlier than last_ wraps the unsigned difference and also starts over.
  if (!letters_.empty() && now - last_ >= kPause) letters_.clear();
  letters_.push_back(c);
  last_ = now;
  return letters_;
}

void TypeAhead::Drop() {
  if (!letters_.empty()) letters_.pop_back();
}

void TypeAhead::Reset() {
  letters_.clear();
}

int FirstKeyWordLine(int lineCount, const LineSource& keyWords, std::string_view letters) {
  if (letters.empty()) return 0;
  // The letters are folded once, and each key word is folded byte by byte as its prefix is
  // compared.
  const std::string folded = FoldText(letters);
  const auto& fold = FoldTable();
  for (int n = 1; n <= lineCount; ++n) {
    const std::string_view word = keyWords(n);
    if (word.size() < folded.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < folded.size() && same; ++i) {
      same = fold[static_cast<unsigned char>(word[i])] == static_cast<unsigned char>(folded[i]);
    }
    if (same) return n;
  }
  return 0;
}

}  // namespace orvex::helpfile
