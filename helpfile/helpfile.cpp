/*
 * Reads a help file image held in memory. FromBytes checks the magic, then LoadTree checks the
 * code tree and builds its lookup table, then ReadIndex checks the topic index at the end of the
 * file. The tree must come first because the index check needs its text_start. BitReader decodes
 * coded text line by line from a stored bit position, and ReadTopic uses a fresh reader for each
 * topic. IndexBytes writes the index in the layout ParseIndex reads back.
 */
#include "helpfile/helpfile.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "helpfile/byte_order.h"
#include "host/dos/dosname.h"

namespace orvex::helpfile {
namespace {

// Low byte first, then high byte; Put32 writes its low half first in the same way.
void Put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

// The '>' may stand anywhere after the leading '<'; it need not end the line.
bool IsMarkerLine(std::string_view line) {
  return !line.empty() && line[0] == '<' && line.find('>') != std::string_view::npos;
}

// Nodes below 256 are leaves standing for that byte value, and nodes 256 to n-1 are internal. Each
// internal node takes four bytes right after the header, child1 first. With n == 256 there are no
// internal nodes and the root is a leaf, which DecodeLine refuses.
Error LoadTree(std::string_view file, DecodeTree& tree) {
  if (file.size() < kHeaderSize) return Error::kBadTree;
  const int n = static_cast<int>(Get16(file, 9));
  const int root = static_cast<std::int16_t>(Get16(file, 11));
  if (n < 256 || n > 511) return Error::kBadTree;
  const std::size_t internal = static_cast<std::size_t>(n - 256);
  if (file.size() < kHeaderSize + 4 * internal) return Error::kBadTree;
  if (root < 0 || root >= n) return Error::kBadTree;
  DecodeTree t;
  t.node_count = n;
  t.root = root;
  t.child0.resize(internal);
  t.child1.resize(internal);
  for (std::size_t i = 0; i < internal; ++i) {
    t.child1[i] = static_cast<std::uint16_t>(Get16(file, kHeaderSize + 4 * i));
    t.child0[i] = static_cast<std::uint16_t>(Get16(file, kHeaderSize + 4 * i + 2));
    // Checking every child here keeps the seen and child indexing of the walk below in range.
    if (t.child0[i] >= n || t.child1[i] >= n) return Error::kBadTree;
  }
  // Every internal node must be reached once at most from the root: no cycles, no sharing.
  std::vector<char> seen(internal, 0);
  std::vector<int> stack{root};
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    // Leaves are skipped, so several parents may share one leaf. Because there are no cycles,
    // every code is at most as long as the count of internal nodes, so DecodeByte always ends.
    if (node < 256) continue;
    if (seen[node - 256]) return Error::kBadTree;
    seen[node - 256] = 1;
    stack.push_back(t.child0[node - 256]);
    stack.push_back(t.child1[node - 256]);
  }
  // For example, n = 300 gives 44 internal nodes, so the coded text starts at 13 + 176 = 189.
  t.text_start = kHeaderSize + 4 * internal;
  constexpr int k = DecodeTree::kFastBits;
  t.fast.resize(1u << k);
  // Each entry walks from the root taking the pattern's bits from the top and stops at a leaf or
  // after kFastBits bits. It stores the node in the low 16 bits and the bits used from bit 16 up.
  // If a leaf is reached after 3 bits, all 128 patterns sharing those 3 bits get that leaf and
  // length 3.
  for (std::uint32_t pattern = 0; pattern < (1u << k); ++pattern) {
    int node = root;
    int length = 0;
    while (node >= 256 && length < k) {
      const bool one = (pattern >> (k - 1 - length)) & 1;
      node = one ? t.child1[node - 256] : t.child0[node - 256];
      ++length;
    }
    t.fast[pattern] = static_cast<std::uint32_t>(node) | (static_cast<std::uint32_t>(length) << 16);
  }
  tree = std::move(t);
  return Error::kNone;
}

// A piece that starts before the coded text begins reading at text_start; otherwise reading begins
// at the piece's first byte.
BitReader::BitReader(const DecodeTree& tree, std::string_view file, std::uint64_t base)
    : tree_(tree),
      file_(file),
      base_(base),
      bit_(tree.text_start > base ? (tree.text_start - base) * 8 : 0) {}

bool BitReader::Seek(std::int64_t offset, int bit_count) {
  if (offset < 0 || static_cast<std::uint64_t>(offset) < base_ || bit_count < 0 || bit_count > 8) {
    return false;
  }
  const auto at = static_cast<std::uint64_t>(offset) - base_;
  // With 0 to 7 bits used the byte is read at once, so it must exist.
  if (bit_count == 8 ? at > file_.size() : at >= file_.size()) return false;
  // Bit counts 0 and 8 both give the first bit of the byte at offset. Only loaded_ tells them
  // apart, so that GetPosition returns the same pair that was sought.
  bit_ = at * 8 + (bit_count == 8 ? 0 : static_cast<std::uint64_t>(bit_count));
  loaded_ = bit_count == 0;
  return true;
}

bool BitReader::NextBit(int& bit) {
  if (bit_ >= static_cast<std::uint64_t>(file_.size()) * 8) return false;
  // Bits are taken most significant first.
  bit = (static_cast<unsigned char>(file_[bit_ >> 3]) >> (7 - (bit_ & 7))) & 1;
  ++bit_;
  loaded_ = false;
  return true;
}

bool BitReader::DecodeByte(std::uint8_t& byte) {
  int node = tree_.root;
  while (node >= 256) {
    int bit;
    if (!NextBit(bit)) return false;
    node = bit ? tree_.child1[node - 256] : tree_.child0[node - 256];
  }
  byte = static_cast<std::uint8_t>(node);
  return true;
}

// Decoding works on a local copy of the position, and finish writes it back. loaded_ is cleared
// only when at least one bit was taken.
bool BitReader::DecodeLine(std::string& line, std::size_t keep) {
  line.clear();
  const int root = tree_.root;
  if (root < 256) return false;
  const std::uint16_t* child0 = tree_.child0.data();
  const std::uint16_t* child1 = tree_.child1.data();
  const unsigned char* data = reinterpret_cast<const unsigned char*>(file_.data());
  const std::uint64_t size = file_.size();
  const std::uint64_t total_bits = size * 8;
  const std::uint32_t* fast = tree_.fast.empty() ? nullptr : tree_.fast.data();
  constexpr int k = DecodeTree::kFastBits;
  std::uint64_t bit = bit_;
  const std::uint64_t start = bit;
  auto finish = [&](bool complete) {
    if (bit != start) loaded_ = false;
    bit_ = bit;
    return complete;
  };
  // node is the root exactly at the start of a code: the root is no node's child.
  int node = root;
  for (;;) {
    // The fast path runs only at the start of a code and only when eight bytes from the current
    // byte exist, so the memcpy stays inside the bytes. Otherwise decoding goes bit by bit.
    if (fast && node == root && (bit >> 3) + 8 <= size) {
      // Eight bytes ahead are there: codes are taken from one 64-bit word, the first
      // kFastBits bits of each through the table.
      std::uint64_t word = 0;
      std::memcpy(&word, data + (bit >> 3), 8);
      // After the swap and shift, the next bit is bit 63. avail counts the real bits left in the
      // word; for example, bit & 7 == 3 leaves 61.
      word = __builtin_bswap64(word) << (bit & 7);
      int avail = 64 - static_cast<int>(bit & 7);
      while (avail >= k) {
        const std::uint32_t e = fast[word >> (64 - k)];
        const int length = static_cast<int>((e >> 16) & 0xFF);
        node = static_cast<int>(e & 0xFFFF);
        word <<= length;
        avail -= length;
        bit += static_cast<std::uint64_t>(length);
        // A code longer than kFastBits goes on bit by bit inside the word. If the word runs out
        // first, the break leaves node internal, and the bit loop below finishes the code.
        while (node >= 256 && avail > 0) {
          node = (word >> 63) ? child1[node - 256] : child0[node - 256];
          word <<= 1;
          --avail;
          ++bit;
        }
        if (node >= 256) break;
        // Bytes beyond keep are decoded but dropped, so the position still reaches the line end.
        if (line.size() < keep) line.push_back(static_cast<char>(node));
        if (node == '\n') return finish(true);
        node = root;
      }
      continue;
    }
    while (node >= 256) {
      // The bytes end inside a code or line: false, with the position left at the end.
      if (bit >= total_bits) return finish(false);
      const int b = (data[bit >> 3] >> (7 - (bit & 7))) & 1;
      ++bit;
      node = b ? child1[node - 256] : child0[node - 256];
    }
    if (line.size() < keep) line.push_back(static_cast<char>(node));
    if (node == '\n') return finish(true);
    node = root;
  }
}

Position BitReader::GetPosition() const {
  Position p;
  p.offset = static_cast<std::int32_t>(base_ + (bit_ >> 3));
  // A byte boundary gives bit count 8 unless a seek loaded that byte. After Seek(100, 0) with no
  // bit taken this gives (100, 0); after Seek(100, 8) it gives (100, 8).
  if ((bit_ & 7) != 0 || loaded_) {
    p.bit_count = static_cast<std::int16_t>(bit_ & 7);
  } else {
    p.bit_count = 8;
  }
  return p;
}

std::string IndexBytes(const std::vector<TopicEntry>& topics, std::int32_t x) {
  std::string out;
  // Count, then for each entry the name length, the name and a zero byte (only when the name is
  // not empty), a 4-byte offset, and then bit count, next and previous. The offset x ends the
  // index. Counts and lengths keep only 16 bits.
  Put16(out, static_cast<unsigned>(topics.size()) & 0xFFFF);
  for (const TopicEntry& t : topics) {
    Put16(out, static_cast<unsigned>(t.name.size()) & 0xFFFF);
    if (!t.name.empty()) {
      out += t.name;
      out.push_back('\0');
    }
    Put32(out, static_cast<std::uint32_t>(t.offset));
    Put16(out, static_cast<std::uint16_t>(t.bit_count));
    Put16(out, static_cast<std::uint16_t>(t.next));
    Put16(out, static_cast<std::uint16_t>(t.previous));
  }
  Put32(out, static_cast<std::uint32_t>(x));
  return out;
}

Error ParseIndex(std::string_view tail, std::int64_t x, std::size_t text_start,
                 std::vector<TopicEntry>& topics) {
  // Six bytes is the empty index: a count of 0 and x. end excludes the four bytes of x.
  if (tail.size() < 6 || x <= static_cast<std::int64_t>(text_start)) return Error::kBadIndex;
  const std::size_t end = tail.size() - 4;
  std::size_t at = 0;
  const int count = static_cast<std::int16_t>(Get16(tail, at));
  at += 2;
  if (count < 0) return Error::kBadIndex;
  std::vector<TopicEntry> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (at + 2 > end) return Error::kBadIndex;
    const int length = static_cast<std::int16_t>(Get16(tail, at));
    at += 2;
    if (length < 0) return Error::kBadIndex;
    TopicEntry t;
    if (length > 0) {
      const auto n = static_cast<std::size_t>(length);
      // The zero byte after the name must also lie before end.
      if (at + n + 1 > end || tail[at + n] != '\0') return Error::kBadIndex;
      t.name.assign(tail.substr(at, n));
      at += n + 1;
    }
    if (at + 10 > end) return Error::kBadIndex;
    t.offset = Get32(tail, at);
    t.bit_count = static_cast<std::int16_t>(Get16(tail, at + 4));
    t.next = static_cast<std::int16_t>(Get16(tail, at + 6));
    t.previous = static_cast<std::int16_t>(Get16(tail, at + 8));
    at += 10;
    if (t.offset < static_cast<std::int64_t>(text_start) || t.offset >= x || t.bit_count < 0 ||
        t.bit_count > 8 || t.next < -1 || t.next >= count || t.previous < -1 ||
        t.previous >= count) {
      return Error::kBadIndex;
    }
    out.push_back(std::move(t));
  }
  // The entries must fill the tail exactly up to x.
  if (at != end) return Error::kBadIndex;
  topics = std::move(out);
  return Error::kNone;
}

Error ReadIndex(std::string_view file, std::vector<TopicEntry>& topics, std::size_t text_start) {
  if (file.size() < 4) return Error::kBadIndex;
  const std::int32_t x = Get32(file, file.size() - 4);
  // x must leave room for at least the count and x itself.
  if (x < 0 || static_cast<std::size_t>(x) + 6 > file.size()) return Error::kBadIndex;
  return ParseIndex(file.substr(static_cast<std::size_t>(x)), x, text_start, topics);
}

Error HelpFile::Open(const std::string& path, HelpFile& out) {
  // unique_ptr closes the file on every return.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return Error::kCannotOpen;
  std::string bytes;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(f.get())) return Error::kCannotOpen;
  return FromBytes(std::move(bytes), out);
}

Error HelpFile::FromBytes(std::string bytes, HelpFile& out) {
  if (bytes.size() < kMagic.size() || std::string_view(bytes).substr(0, kMagic.size()) != kMagic) {
    return Error::kBadMagic;
  }
  HelpFile file;
  file.bytes_ = std::move(bytes);
  // The tree comes first because ReadIndex needs its text_start. out is assigned only after every
  // check passes, so a failure leaves it untouched.
  if (Error e = LoadTree(file.bytes_, file.tree_); e != Error::kNone) return e;
  if (Error e = ReadIndex(file.bytes_, file.topics_, file.tree_.text_start); e != Error::kNone) {
    return e;
  }
  out = std::move(file);
  return Error::kNone;
}

int HelpFile::FindTopic(std::string_view name) const {
  for (std::size_t i = 0; i < topics_.size(); ++i) {
    // Linear scan; with duplicate names the lowest number wins.
    if (dos::EqualsIgnoreAsciiCase(topics_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

bool HelpFile::ReadTopic(const TopicEntry& topic, std::string& title,
                         std::vector<std::string>& lines) const {
  title.clear();
  lines.clear();
  BitReader reader = Reader();
  if (!reader.Seek(topic.offset, topic.bit_count)) return false;
  std::string line;
  if (!reader.DecodeLine(line)) return false;
  // A true DecodeLine with the default keep always ends with '\n', so pop_back removes only the
  // line end.
  line.pop_back();
  title = line;
  // A line cut off by the end of the bytes ends the loop and is dropped. The marker line is not
  // kept.
  while (reader.DecodeLine(line)) {
    if (IsMarkerLine(line)) break;
    line.pop_back();
    lines.push_back(line);
  }
  return true;
}

}  // namespace orvex::helpfile
