// Markdown documents as one help source: every heading a topic, a generated Contents
// topic, text laid out for the help window's width in code page 437, written as UTF-8 for
// the compiler's /UTF8.
#pragma once

#include <string>
#include <vector>

namespace orvex::md {

inline constexpr int kDefaultWidth = 72;
inline constexpr int kMaxWidth = 132;
// Narrower than this, tables and nested lists have no room left.
inline constexpr int kMinWidth = 20;
// Topics a help file holds besides the compiler's Index.
inline constexpr int kMostTopics = 32766;

struct MarkdownFile {
  std::string path;   // as named on the command line: shown in notes, links resolved from it
  std::string bytes;  // UTF-8
};

struct Conversion {
  std::string source;              // the help source, UTF-8 with CR LF line ends
  std::vector<std::string> notes;  // "file:line: what was changed", in the order found
  int topics = 0;                  // Contents included
};

// Converts the files in order; width is the widest line the help window may need.
Conversion ConvertMarkdown(const std::vector<MarkdownFile>& files, int width);

}  // namespace orvex::md
