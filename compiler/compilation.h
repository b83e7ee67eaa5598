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

// A line of a source where the run failed, for the line on the standard error stream that
// tells an author where to look: "help.txt:12: what: \"the line\"".
struct SourcePlace {
  std::string file;  // as written: on the command line when is_name, else in the macro
  bool is_name = false;
  std::int64_t line = 0;  // from 1; 0 when it is about the file as a whole
  std::string what;       // what is wrong there
  std::string found;      // the line as read, without its line end
};

// Line numbers of the pieces a DosLineReader gives: a line longer than a piece comes in
// several pieces of one line.
class LineNumbers {
 public:
  // The number of the line the piece belongs to.
  std::int64_t Next(std::string_view piece) {
    if (ended_) ++number_;
    ended_ = !piece.empty() && piece.back() == '\n';
    return number_;
  }
  std::int64_t number() const { return number_; }

 private:
  std::int64_t number_ = 0;
  bool ended_ = true;
};

class DosLineReader;

struct Compilation {
  explicit Compilation(Console& c) : console(c) {}

  Console& console;
  std::vector<Topic> topics;      // in source order
  std::vector<int> order;         // source indices in name order, once numbered
  std::vector<KeyWord> keywords;  // in list order, once sorted
  std::size_t longest_keyword = 0;
  std::vector<SuspiciousLine> suspicious;
  // Sources and includes are UTF-8, read as code page 437.
  bool utf8 = false;

  // The first topic of that name in name order (the one added last), or nullptr.
  Topic* Find(std::string_view name);
  Topic& ByNumber(int number) { return topics[order[number]]; }

  // "Building index": topic collection, numbering and chain resolution. The source name is
  // the one on the command line, for messages.
  bool CollectTopics(std::FILE* source, const std::string& source_name);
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
  // name is the file's name as written: on the command line when is_name, else in the
  // include macro.
  bool CollectFile(std::FILE* file, const std::string& name, bool is_name, bool& in_header,
                   int& current, int depth);
  bool ExpandFile(std::FILE* file, const std::string& name, bool is_name, std::string& out,
                  int depth);
  // Says why a file stopped being read; false after a read error or a UTF-8 fault. line is
  // the last line read.
  bool ReadToEnd(const DosLineReader& reader, const std::string& name, bool is_name,
                 std::int64_t line);
  void Say(std::string_view cp437) { console.Write(cp437); }
  // The line on the standard error stream naming where the run failed.
  void ReportPlace(const SourcePlace& place);
  // Expansion notes the first line that link resolution will refuse: a text line before the
  // first topic header, or a header naming no topic of the table.
  void NoteUnresolvable(std::string_view text, const std::string& name, bool is_name,
                        std::int64_t line, std::string_view found);
  std::optional<SourcePlace> unresolvable_;
  bool expanded_header_ = false;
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

// What stops a UTF-8 source: bytes that are not UTF-8, or a character without a code page
// 437 byte; line counted from 1 by line feeds.
struct Utf8Fault {
  std::int64_t line = 0;
  std::string bytes;       // not UTF-8: the bytes of the broken sequence
  char32_t character = 0;  // else the character
};

// The code page 437 byte a character of a UTF-8 source stands for, or -1. Controls are
// themselves; the pictures of 01h-1Fh and 7Fh are their bytes, except those of the tab,
// line feed, carriage return and Ctrl+Z.
int SourceCp437(char32_t ch);
// A code page 437 name (from a source) as a UTF-8 file name.
std::string Cp437NameToUtf8(std::string_view name);

// Turns a UTF-8 file into code page 437 as it is read. A BOM at the start is dropped;
// reading stops at a Ctrl+Z (after passing it on), at the end, or at the first fault.
class Utf8Reader {
 public:
  explicit Utf8Reader(std::FILE* file);
  // Up to size bytes of code page 437; 0 once reading stopped.
  std::size_t Read(char* out, std::size_t size);
  bool error() const { return error_; }
  const std::optional<Utf8Fault>& fault() const { return fault_; }

 private:
  void Refill();
  void Fail(std::size_t length, char32_t character);
  static constexpr std::size_t kRawSize = 1 << 16;
  std::FILE* file_;
  std::unique_ptr<char[]> raw_{new char[kRawSize]};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::int64_t lines_ = 0;
  bool started_ = false;
  bool eof_ = false;
  bool stopped_ = false;
  bool error_ = false;
  std::optional<Utf8Fault> fault_;
};

// Reads a DOS text file: CR LF and LF end a line, Ctrl+Z ends the file; lines come in
// pieces of at most 2001 characters, as a 2002-byte line buffer takes them. A UTF-8 file
// is read as its code page 437 text; a fault ends it without the piece it was found in.
class DosLineReader {
 public:
  explicit DosLineReader(std::FILE* file, bool utf8 = false)
      : file_(file), utf8_(utf8 ? std::make_unique<Utf8Reader>(file) : nullptr) {}
  // The next piece, line end included when it fits; false at the end, on a read error or
  // at a fault.
  bool Next(std::string& piece);
  bool error() const { return error_; }
  const Utf8Fault* fault() const { return utf8_ && utf8_->fault() ? &*utf8_->fault() : nullptr; }

 private:
  int Get();
  bool Fill();
  std::FILE* file_;
  std::unique_ptr<Utf8Reader> utf8_;
  // On the heap: one reader per open include, and includes nest deeply.
  std::unique_ptr<char[]> buffer_{new char[kBufferSize]};
  static constexpr std::size_t kBufferSize = 1 << 16;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool end_ = false;
  bool error_ = false;
};

}  // namespace orvex::compiler
