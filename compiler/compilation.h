// What the phases of one compiler run share: the topic table, the key word list and the
// suspicious lines, plus the phase operations themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/console.h"
#include "helpfile/helpfile.h"

namespace orvex::compiler {

// Topic numbers are 16-bit signed, so at most this many topics, Index included.
inline constexpr int kMaxTopics = 32767;
// Source lines are read in pieces of at most this many characters, line end included.
inline constexpr std::size_t kLinePiece = 2001;
// Include names are cut to this length.
inline constexpr std::size_t kMaxIncludeName = 259;
// How deep includes may nest: the number of files the compiler keeps open at once.
inline constexpr int kMaxOpenIncludes = 200;
inline constexpr std::size_t kMaxTopicName = 80;
inline constexpr int kDefaultWidth = 72;
inline constexpr int kMaxWidth = 132;

// Chain numbers: none declared, declared but not resolvable, else a topic number.
inline constexpr int kNoChain = -1;
inline constexpr int kBadChain = -2;

struct Topic {
  std::string name;   // as written between '<' and '>'
  std::string title;  // rest of the header line, as written
  std::optional<std::string> previous_name;
  std::optional<std::string> next_name;
  int number = -1;
  int source_index = 0;
  int previous = kNoChain;
  int next = kNoChain;
  std::int32_t offset = 0;
  std::int16_t bit_count = 0;
  std::int64_t width = 0;
  std::int64_t line_count = 0;
};

struct KeyWord {
  std::string text;
  std::string folded;
  int topic = 0;  // source index
  std::size_t added = 0;
};

struct SuspiciousLine {
  std::string file;      // upper case
  bool is_name = false;  // the main source's name from the command line
  std::int64_t line = 0;
};

struct Compilation {
  explicit Compilation(Console& c) : console(c) {}

  Console& console;
  std::vector<Topic> topics;      // in source order
  std::vector<int> order;         // source indices in name order, once numbered
  std::vector<KeyWord> keywords;  // in list order, once sorted
  std::size_t longest_keyword = 0;
  std::vector<SuspiciousLine> suspicious;

  // The first topic of that name in name order (the one added last), or nullptr.
  Topic* Find(std::string_view name);
  Topic& ByNumber(int number) { return topics[order[number]]; }

  // "Building index": topic collection, numbering and chain resolution.
  bool CollectTopics(std::FILE* source);
  // "Expanding macros": the preprocessed text.
  bool Expand(std::FILE* source, const std::string& source_name, std::string& preprocessed);
  // "Adding <Index> topic".
  void AddIndexTopic(std::string& preprocessed);
  // "Resolving links": the text that is compressed.
  bool ResolveLinks(std::string_view preprocessed, std::string& resolved);
  // "Creating text help file": the text help file, line ends as line feeds. The caller says
  // "Done" once the file is written.
  void WriteTextHelp(std::string_view preprocessed, int width, std::string& text);

  // The checks, each after its label.
  void CheckSuspiciousLines();
  void CheckNameLength();
  void CheckSpecialTopics();
  void CheckDuplicates();
  void CheckChains();
  bool CheckLinks(const helpfile::DecodeTree& tree, std::string_view help_file);
  void CheckWindowSize(int width);

 private:
  // Names ignoring case -> the topic added last: open addressing over source indices.
  void IndexName(int source_index);
  // Names are compared in a compact copy, in lower case, rather than in the topics.
  struct NameSlot {
    std::uint32_t tag = 0;  // high half of the name's hash
    int index = -1;
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  std::string_view ArenaName(const NameSlot& slot) const {
    return std::string_view(name_arena_).substr(slot.offset, slot.length);
  }
  std::vector<NameSlot> name_slots_;
  std::string name_arena_;
  std::size_t names_indexed_ = 0;

  using IncludeFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  // Opens an included file, or says that it cannot; null then.
  IncludeFile OpenInclude(const std::string& name, int depth);
  bool AddTopic(std::string name, std::string title);
  void AddKeyWord(std::string_view text, int topic);
  bool Number();
  bool CollectFile(std::FILE* file, bool& in_header, int& current, int depth);
  bool ExpandFile(std::FILE* file, const std::string& record_name, bool is_name, std::string& out,
                  int depth);
  void Say(std::string_view cp437) { console.Write(cp437); }
};

// The line of text that begins at start, line end included; start moves behind it.
inline std::string_view TakeLine(std::string_view text, std::size_t& start) {
  std::size_t end = text.find('\n', start);
  end = end == std::string_view::npos ? text.size() : end + 1;
  const std::string_view line = text.substr(start, end - start);
  start = end;
  return line;
}

// Helpers of the source language.
std::string LowerAscii(std::string_view s);
char UpperAscii(char c);
// Whether line begins with word, a lower-case text, ignoring the case of ASCII letters.
bool StartsIgnoreCase(std::string_view line, std::string_view word);
// The file named by an include macro line ("[@include", any case, then '(' and a later ')'):
// the text between them, cut to 259 characters; none when it is no such line.
std::optional<std::string> IncludeName(std::string_view line);
// Blanks (and tabs, when asked) removed at both ends.
std::string_view TrimBlanks(std::string_view s, bool tabs);

// A reference "[..key]...<name>" found in a line: offsets of the '[', ']', '<' and '>'.
struct Reference {
  std::size_t open, close, lt, gt;
};
// The next "[.." at or after from; npos when none. complete tells whether ']', '<', '>'
// follow in that order.
std::size_t FindReference(std::string_view line, std::size_t from, Reference& ref, bool& complete);
// Each "[.." of line in turn: visit(ref, complete) returns where the scan goes on.
template <typename Visit>
void ScanReferences(std::string_view line, Visit&& visit) {
  Reference ref;
  bool complete;
  for (std::size_t from = 0; FindReference(line, from, ref, complete) != std::string_view::npos;) {
    from = visit(ref, complete);
  }
}

// Reads a DOS text file: CR LF and LF end a line, Ctrl+Z ends the file; lines come in
// pieces of at most 2001 characters, as a 2002-byte line buffer takes them.
class DosLineReader {
 public:
  explicit DosLineReader(std::FILE* file) : file_(file) {}
  // The next piece, line end included when it fits; false at the end or on a read error.
  bool Next(std::string& piece);
  bool error() const { return error_; }

 private:
  int Get();
  bool Fill();
  std::FILE* file_;
  // On the heap: one reader per open include, and includes nest deeply.
  std::unique_ptr<char[]> buffer_{new char[kBufferSize]};
  static constexpr std::size_t kBufferSize = 1 << 16;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool end_ = false;
  bool error_ = false;
};

}  // namespace orvex::compiler
