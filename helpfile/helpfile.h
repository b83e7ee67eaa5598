// The hypertext help file: magic, code tree, coded topic text and the topic index at its
// end. Reading is bounds-checked throughout, so a damaged file gives an error, never a
// crash or a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::helpfile {

inline constexpr std::string_view kMagic = "QXHLP39";
// Magic, text length, node count and root.
inline constexpr std::size_t kHeaderSize = 13;

enum class Error {
  kNone,
  kCannotOpen,  // the file cannot be opened or read
  kBadMagic,    // fewer than 7 bytes, or not the magic
  kBadTree,     // truncated tree, node out of range, or not a tree
  kBadIndex,    // topic index truncated or out of range
};

// The decoding tree as stored in the file.
struct DecodeTree {
  int node_count = 256;
  int root = -1;
  std::vector<std::uint16_t> child0;  // per internal node (index - 256)
  std::vector<std::uint16_t> child1;
  // Byte offset of the first coded bit, right behind the internal nodes.
  std::size_t text_start = kHeaderSize;
  // What the next kFastBits bits lead to from the root: a byte and its code length, or the
  // node reached. Filled by LoadTree.
  static constexpr int kFastBits = 10;
  std::vector<std::uint32_t> fast;
};

// Reads the tree from a whole file image (magic included). The magic itself is checked by
// the caller that wants it checked (the compiler reads over it).
Error LoadTree(std::string_view file, DecodeTree& tree);

// A bit position as stored in the topic index.
struct Position {
  std::int32_t offset = 0;
  std::int16_t bit_count = 0;
};

struct TopicEntry {
  std::string name;
  std::int32_t offset = 0;
  std::int16_t bit_count = 0;
  std::int16_t next = -1;
  std::int16_t previous = -1;
};

// Decodes lines from a file image, or from a piece of it that starts at byte base of the
// file (positions stay those of the whole file). The bytes must outlive the reader.
class BitReader {
 public:
  BitReader(const DecodeTree& tree, std::string_view file, std::uint64_t base = 0);

  // Makes (offset, bit count) the next bit; false when it lies outside the bytes or the bit
  // count is not 0 to 8.
  bool Seek(std::int64_t offset, int bit_count);
  // Decodes one byte; false at the end of the file inside a code.
  bool DecodeByte(std::uint8_t& byte);
  // Decodes up to and including the byte 10 into line (replacing its contents), keeping
  // its first keep bytes; false at the end of the bytes inside the line (line then holds
  // what was decoded). With a leaf as root no line can be told from the next, so there is
  // none.
  bool DecodeLine(std::string& line, std::size_t keep = SIZE_MAX);
  // The position of the next bit, as the topic index stores it.
  Position GetPosition() const;

 private:
  bool NextBit(int& bit);
  const DecodeTree& tree_;
  std::string_view file_;
  std::uint64_t base_ = 0;  // file offset of file_[0]
  std::uint64_t bit_ = 0;   // the next bit, counted from the start of file_
  bool loaded_ = false;     // a seek read the byte of bit_ before any bit was taken
};

// Serialises the topic index (count, entries, offset X) to be appended at offset x.
std::string IndexBytes(const std::vector<TopicEntry>& topics, std::int32_t x);

// Reads the topic index from the bytes of a file from offset x on (its last four bytes hold
// x). Every entry must fit, the entries must end where x is stored, names end with a zero
// byte, positions lie in the coded text (text_start up to x) and previous/next numbers are
// -1 or a topic of the index.
Error ParseIndex(std::string_view tail, std::int64_t x, std::size_t text_start,
                 std::vector<TopicEntry>& topics);

// Reads the topic index from the end of a file image whose coded text starts at text_start.
Error ReadIndex(std::string_view file, std::vector<TopicEntry>& topics,
                std::size_t text_start = kHeaderSize);

// A help file held in memory: header checked, tree loaded, index read.
class HelpFile {
 public:
  // Opens and reads the file at path; kCannotOpen when it cannot be read.
  static Error Open(const std::string& path, HelpFile& out);
  // Takes a whole file image.
  static Error FromBytes(std::string bytes, HelpFile& out);

  const DecodeTree& tree() const { return tree_; }
  const std::vector<TopicEntry>& topics() const { return topics_; }
  std::string_view bytes() const { return bytes_; }
  // First entry whose name equals name ignoring the case of ASCII letters, or -1.
  int FindTopic(std::string_view name) const;
  // A reader over this file; the HelpFile must outlive it and stay unmoved.
  BitReader Reader() const { return BitReader(tree_, bytes_); }

  // A topic as lines: the title and then the text lines up to the next marker line, line
  // ends removed. False when the position is out of range or the text ends inside the
  // title (then no title and no lines); the end of the file inside a text line drops that
  // line and the rest.
  bool ReadTopic(const TopicEntry& topic, std::string& title,
                 std::vector<std::string>& lines) const;

 private:
  std::string bytes_;
  DecodeTree tree_;
  std::vector<TopicEntry> topics_;
};

// A marker line: begins with '<' and holds a '>'.
bool IsMarkerLine(std::string_view line);

}  // namespace orvex::helpfile
