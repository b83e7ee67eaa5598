// Reading a help file the way the viewer shows it: the index once per loaded file, then one
// topic at a time from its recorded bit position, references turned into link spans. The
// file is open only while something is read from it. Everything read is checked against
// the file, so a damaged or replaced file gives message 121, never a crash or a hang.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/helpfile.h"

namespace orvex::helpfile {

// Vocabulary numbers of the messages a help text zone shows.
inline constexpr int kMessageNotFound = 120;  // "Help file not found."
inline constexpr int kMessageInvalid = 121;   // "Invalid help file."
inline constexpr int kMessageNoHelp = 122;    // "No help available on this topic."

// A decoded line keeps at most this many characters, its line end included when it fits.
inline constexpr std::size_t kLineBufferSize = 301;
// A help text zone keeps at most this many characters of a line.
inline constexpr int kZoneLineColumns = 132;

// A reference of a display line: columns counted from 1, both inclusive; topic -1 for none.
struct HelpLink {
  int firstColumn = 0;
  int lastColumn = 0;
  std::int16_t topic = -1;
};

inline bool operator==(const HelpLink& a, const HelpLink& b) {
  return a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn && a.topic == b.topic;
}

struct HelpLine {
  std::string text;  // references replaced by their key words, no line end
  std::vector<HelpLink> links;
};

struct HelpTopicText {
  bool hasTitle = false;  // false when the text ended inside the title line
  std::string title;
  std::vector<HelpLine> lines;
};

// Turns the references [..key word]<hhhh> of a decoded line (line end removed) into their
// key words and link spans. A reference is taken only when its '>' is the fifth character
// after its '<'; an empty key word leaves no span; a number outside 0 to topicCount - 1
// becomes -1.
HelpLine ConvertReferences(std::string_view line, int topicCount);

// Cuts a line to its first columns characters: links that start beyond are dropped, the
// others end at the last column at most.
void CutLine(HelpLine& line, int columns);

// The text a help text zone holds for a display line: up to a zero byte, tabs expanded to
// the next multiple of kZoneTabWidth, at most kZoneLineColumns characters. What a search
// looks at, so that it finds what the zone shows.
inline constexpr int kZoneTabWidth = 8;
std::string ZoneLineText(std::string_view text);

// Where the file of a help file name is: a name that holds a '/' as it is, a bare name
// beside the program at programPath. Nothing when the result is too long for a path.
std::optional<std::string> ResolveHelpFileName(const std::string& name,
                                               const std::string& programPath);

// The help file state of one help text zone.
class HelpAccess {
 public:
  // What the zone shows after a failure: the caption and the vocabulary number.
  struct Message {
    std::string caption;
    int number = 0;
  };

  HelpAccess();
  ~HelpAccess();
  HelpAccess(const HelpAccess&) = delete;
  HelpAccess& operator=(const HelpAccess&) = delete;

  // Loads the header, the tree and the whole topic index of a file, dropping any file
  // loaded before; false with message 120 or 121 when it cannot. The file is closed again.
  bool ReadHelpIndex(const std::string& name);
  // Opens the file and checks its magic; the first time for a loaded file also loads the
  // tree. False with message 120 or 121 (the file is then closed).
  bool OpenHelpFile(const std::string& name);
  void CloseHelpFile();
  // The first topic of that name, letter case ignored, or -1.
  int FindTopic(std::string_view name) const;
  // Makes (offset, bit count) the next bit of the open file. False when no file is open
  // or the position lies outside the coded text: a broken rule of the caller.
  bool SeekTopicText(std::int32_t offset, std::int16_t bitCount);
  // Decodes one line into buffer: at most kLineBufferSize characters, the line end
  // included when it fits. False at the end of the coded text inside the line.
  bool ReadTextLine(std::string& buffer);
  // Reads a topic of the open file: its title and its display lines up to the next marker
  // line. False when the seek fails or the text ends inside the title.
  bool ReadTopic(const TopicEntry& topic, HelpTopicText& text);
  // Opens the file, reads topic number, closes the file: what showing a topic does. False
  // with message 120 or 121 when the file cannot be opened; a topic without title is an
  // empty text (true).
  bool LoadTopic(int number, HelpTopicText& text);
  // Reads many topics with the file opened once and its coded text held in memory: visit
  // (number, text) for each number in the order given, each text as LoadTopic reads it,
  // except that a topic also ends where another topic of the file begins (in a sound file
  // its marker line comes first), so even a damaged file costs one pass over its text per
  // distinct start. visit answers false to stop. False with message 120 or 121 when the
  // file cannot be read.
  bool ReadTopics(const std::vector<int>& numbers,
                  const std::function<bool(int, const HelpTopicText&)>& visit);
  // Drops the loaded file: tree, index and name.
  void ReleaseHelpFile();

  bool loaded() const { return name_.has_value(); }
  bool isOpen() const { return fd_ >= 0; }
  const std::string& helpFileName() const;
  const std::vector<TopicEntry>& topics() const { return topics_; }
  int topicCount() const { return static_cast<int>(topics_.size()); }
  // The message of the last failure.
  const Message& message() const { return message_; }

  // Where bare names are looked for; the running program by default.
  void SetProgramPath(std::string path) { programPath_ = std::move(path); }

 private:
  bool Fail(const std::string& caption, int number);
  bool ReadAt(std::uint64_t offset, std::size_t size, std::string& out) const;
  bool ExtendWindow();

  std::optional<std::string> name_;
  std::string programPath_;
  int fd_ = -1;
  std::uint64_t fileSize_ = 0;
  std::optional<DecodeTree> tree_;
  std::vector<TopicEntry> topics_;
  std::vector<std::uint64_t> starts_;  // topic byte offsets, sorted, each once
  std::uint64_t textEnd_ = 0;          // the index offset: the coded text ends there
  // The bytes of the coded text read so far for the current topic.
  std::string window_;
  std::uint64_t windowBase_ = 0;
  std::optional<BitReader> reader_;
  Message message_;
};

}  // namespace orvex::helpfile
