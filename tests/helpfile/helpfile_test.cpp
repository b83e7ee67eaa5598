/*
 * Checks the Huffman coding of help text and the layout of a help file built in memory: magic,
 * tree, coded text and index, with the index's start as the last four bytes. BuildCodeTree,
 * TreeHeader, EncodeText and CompressText write the tree and coded bits; LoadTree reads the tree
 * back, and BitReader decodes bytes and lines from positions of an offset and a bit count, which
 * GetPosition reports and Seek accepts. IndexBytes writes topic entries, and HelpFile::FromBytes
 * checks a whole file, answering each damage with the Error of the stage that failed.
 */
#include "helpfile/helpfile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "helpfile/huffman.h"

namespace orvex::helpfile {
namespace {

// Byte frequencies of the text, the input BuildCodeTree works from.
std::array<std::uint64_t, 256> Counts(std::string_view text) {
  std::array<std::uint64_t, 256> counts{};
  for (unsigned char c : text) ++counts[c];
  return counts;
}

std::string Le16(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string Le32(std::uint32_t v) {
  return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// A whole help file for text: magic, tree, coded text and an index of the given entries.
std::string HelpFileFor(std::string_view text, const std::vector<TopicEntry>& entries = {}) {
  std::string file(kMagic);
  file += CompressText(text);
  // The index gets its own start, the size so far, which IndexBytes writes as the file's last four
  // bytes.
  file += IndexBytes(entries, static_cast<std::int32_t>(file.size()));
  return file;
}

TEST(HuffmanTest, WorkedExampleOfFourBytes) {
  // Counts a 2, b 1, \n 1: b and \n join first into node 256, then a and 256 into root 257, so
  // with child0 as bit 0 the codes are a 0, \n 10, b 11.
  const CodeTree tree = BuildCodeTree(Counts("aab\n"));
  EXPECT_EQ(tree.node_count, 258);
  EXPECT_EQ(tree.root, 257);
  ASSERT_EQ(tree.child0.size(), 2u);
  EXPECT_EQ(tree.child0[0], '\n');
  EXPECT_EQ(tree.child1[0], 'b');
  EXPECT_EQ(tree.child0[1], 'a');
  EXPECT_EQ(tree.child1[1], 256);
  // Text length 4, node count 258, root 257, then (child 1, child 0) per internal node.
  EXPECT_EQ(TreeHeader(tree, 4),
            Le16(4) + Le16(258) + Le16(257) + Le16(98) + Le16(10) + Le16(256) + Le16(97));
  // Bits are packed from the high end: 0 0 11 10 plus two zero fill bits give 00111000, 0x38.
  EXPECT_EQ(EncodeText(tree, "aab\n"), std::string(1, '\x38'));
}

TEST(HuffmanTest, DegenerateTexts) {
  // One repeated byte: no internal node, empty codes, one zero byte.
  CodeTree tree = BuildCodeTree(Counts("zzzz"));
  EXPECT_EQ(tree.node_count, 256);
  EXPECT_EQ(tree.root, 'z');
  EXPECT_EQ(EncodeText(tree, "zzzz"), std::string(1, '\0'));
  // Empty text: root none (written as FFFF), one zero byte.
  tree = BuildCodeTree(Counts(""));
  EXPECT_EQ(tree.root, -1);
  EXPECT_EQ(TreeHeader(tree, 0), Le16(0) + Le16(256) + Le16(0xFFFF));
  EXPECT_EQ(EncodeText(tree, ""), std::string(1, '\0'));
  // Codes ending exactly on a byte boundary get no fill byte: a=0, b=1 for 8 bytes.
  tree = BuildCodeTree(Counts("abababab"));
  EXPECT_EQ(EncodeText(tree, "abababab"), std::string(1, '\x55'));
  // The text length field is the length modulo 65536.
  EXPECT_EQ(TreeHeader(tree, 65536 + 7).substr(0, 2), Le16(7));
}

// With a leaf as root no bits are needed, so DecodeByte succeeds even when positioned at the very
// end of the file.
TEST(HuffmanTest, SingleByteTreeDecodesWithoutReading) {
  const std::string file = std::string(kMagic) + CompressText("qqq");
  DecodeTree tree;
  ASSERT_EQ(LoadTree(file, tree), Error::kNone);
  BitReader reader(tree, file);
  ASSERT_TRUE(reader.Seek(static_cast<std::int64_t>(file.size()), 8));
  std::uint8_t byte = 0;
  EXPECT_TRUE(reader.DecodeByte(byte));
  EXPECT_EQ(byte, 'q');
  // No line can end without a line end in the tree: no lines, no hang.
  std::string line;
  EXPECT_FALSE(reader.DecodeLine(line));
}

// Decoding from every recorded position gives exactly the lines that follow it.
TEST(BitReaderTest, PositionsAndSeeksReproduceLines) {
  // A fixed seed keeps every run on the same texts.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> lines;
    std::string text;
    // Alphabets grow from 2 to 230 bytes starting at 11, so no random byte is '\n' (10) and only
    // the appended one ends a line; round 0 also keeps lines at 0 to 2 bytes.
    const int alphabet = 2 + round * 12;
    for (int i = 0; i < 200; ++i) {
      std::string line;
      const int length = static_cast<int>(random() % (round == 0 ? 3 : 90));
      for (int k = 0; k < length; ++k) {
        line.push_back(static_cast<char>(11 + random() % alphabet));
      }
      line.push_back('\n');
      lines.push_back(line);
      text += line;
    }
    const std::string file = std::string(kMagic) + CompressText(text);
    DecodeTree tree;
    ASSERT_EQ(LoadTree(file, tree), Error::kNone);
    BitReader reader(tree, file);
    std::vector<Position> positions;
    std::string line;
    for (const std::string& expected : lines) {
      // The position before each line is kept; every 17th is then sought again and three lines are
      // decoded from there.
      positions.push_back(reader.GetPosition());
      ASSERT_TRUE(reader.DecodeLine(line));
      ASSERT_EQ(line, expected);
    }
    // Only fill bits remain: they never complete a line.
    EXPECT_FALSE(reader.DecodeLine(line));
    for (std::size_t i = 0; i < lines.size(); i += 17) {
      // Positions taken between lines here never carry a bit count of 0.
      ASSERT_GE(positions[i].bit_count, 1);
      ASSERT_LE(positions[i].bit_count, 8);
      ASSERT_TRUE(reader.Seek(positions[i].offset, positions[i].bit_count));
      for (std::size_t k = i; k < std::min(lines.size(), i + 3); ++k) {
        ASSERT_TRUE(reader.DecodeLine(line));
        EXPECT_EQ(line, lines[k]);
      }
    }
  }
}

TEST(BitReaderTest, PositionRulesAndBadSeeks) {
  const std::string file = std::string(kMagic) + CompressText("aab\n");
  DecodeTree tree;
  ASSERT_EQ(LoadTree(file, tree), Error::kNone);
  BitReader reader(tree, file);
  // text_start is the first byte behind the tree, where the coded text begins.
  const std::int32_t text = static_cast<std::int32_t>(tree.text_start);
  EXPECT_EQ(reader.GetPosition().offset, text);
  EXPECT_EQ(reader.GetPosition().bit_count, 8);
  std::string line;
  ASSERT_TRUE(reader.DecodeLine(line));
  EXPECT_EQ(line, "aab\n");
  // Six bits of the byte 0x38 are used.
  EXPECT_EQ(reader.GetPosition().offset, text);
  EXPECT_EQ(reader.GetPosition().bit_count, 6);
  // Seeking to bit 2 of the coded byte: "b\n" follows, then the end of the file.
  ASSERT_TRUE(reader.Seek(text, 2));
  ASSERT_TRUE(reader.DecodeLine(line));
  EXPECT_EQ(line, "b\n");
  EXPECT_FALSE(reader.DecodeLine(line));
  EXPECT_EQ(line, "aa");  // the two fill bits decode as a, then the file ends in the line
  ASSERT_TRUE(reader.Seek(text, 0));
  // Seek accepts bit count 0 and GetPosition reports it back as given.
  EXPECT_EQ(reader.GetPosition().bit_count, 0);
  // Refused: a negative offset, bit counts outside 0..8, bit count 0 at the end of the file, and
  // any offset past the end.
  for (auto [offset, bits] : std::vector<std::pair<std::int64_t, int>>{
           {-1, 8}, {text + 1, 0}, {text + 2, 8}, {text, 9}, {text, -1}}) {
    EXPECT_FALSE(reader.Seek(offset, bits)) << offset << "," << bits;
  }
  EXPECT_TRUE(reader.Seek(text + 1, 8));  // the end of the file itself
  EXPECT_FALSE(reader.DecodeLine(line));
}

TEST(HelpFileTest, ReadsIndexAndTopics) {
  // Two topics; the second is entered by position, found by name in any case.
  const std::string text = "<>\nFirst\none\n<>\n\ntwo [..x]<0000>\n<#>\n";
  std::string file(kMagic);
  file += CompressText(text);
  DecodeTree tree;
  ASSERT_EQ(LoadTree(file, tree), Error::kNone);
  BitReader reader(tree, file);
  std::string line;
  std::vector<Position> starts;
  // Each entry points just behind its <> marker line, the position right after reading it.
  while (reader.DecodeLine(line)) {
    if (line == "<>\n") starts.push_back(reader.GetPosition());
  }
  ASSERT_EQ(starts.size(), 2u);
  // Fields in order: name, offset, bit count, next, previous; -1 means no link.
  std::vector<TopicEntry> entries = {{"Alpha", starts[0].offset, starts[0].bit_count, 1, -1},
                                     {"beta", starts[1].offset, starts[1].bit_count, -1, 0}};
  file += IndexBytes(entries, static_cast<std::int32_t>(file.size()));

  HelpFile help;
  ASSERT_EQ(HelpFile::FromBytes(file, help), Error::kNone);
  ASSERT_EQ(help.topics().size(), 2u);
  EXPECT_EQ(help.topics()[1].name, "beta");
  EXPECT_EQ(help.topics()[0].next, 1);
  EXPECT_EQ(help.topics()[1].previous, 0);
  EXPECT_EQ(help.FindTopic("BETA"), 1);
  EXPECT_EQ(help.FindTopic("gamma"), -1);
  std::string title;
  std::vector<std::string> lines;
  // ReadTopic takes the first line behind the entry as the title and the lines up to the next
  // marker as text, without line ends; references stay as written at this level.
  ASSERT_TRUE(help.ReadTopic(help.topics()[0], title, lines));
  EXPECT_EQ(title, "First");
  EXPECT_EQ(lines, std::vector<std::string>{"one"});
  ASSERT_TRUE(help.ReadTopic(help.topics()[1], title, lines));
  EXPECT_EQ(title, "");
  EXPECT_EQ(lines, std::vector<std::string>{"two [..x]<0000>"});
}

TEST(HelpFileTest, EmptyNameHasNoNameBytes) {
  // An empty name writes a zero length and neither name bytes nor a zero byte; -1 links become
  // FFFF, and 100 ends the bytes as the index offset.
  const std::string bytes = IndexBytes({{"", 13, 8, -1, -1}}, 100);
  EXPECT_EQ(bytes,
            Le16(1) + Le16(0) + Le32(13) + Le16(8) + Le16(0xFFFF) + Le16(0xFFFF) + Le32(100));
}

TEST(HelpFileTest, DamagedFilesAreRefused) {
  // One topic, entered just behind its marker line.
  const std::string text = "<>\nT\n<#>\n";
  const std::string coded = std::string(kMagic) + CompressText(text);
  DecodeTree tree;
  ASSERT_EQ(LoadTree(coded, tree), Error::kNone);
  BitReader reader(tree, coded);
  std::string line;
  ASSERT_TRUE(reader.DecodeLine(line));
  const Position start = reader.GetPosition();
  const std::string good = HelpFileFor(text, {{"T", start.offset, start.bit_count, -1, -1}});
  HelpFile help;
  ASSERT_EQ(HelpFile::FromBytes(good, help), Error::kNone);
  // The index: count, name length, "T\0", offset, bit count, next, previous.
  const std::size_t x = good.size() - 4 - 2 - (2 + 2 + 10);

  struct Case {
    const char* what;
    std::string bytes;
    Error error;
  };
  auto patch = [&good](std::size_t at, std::string with) {
    std::string s = good;
    s.replace(at, with.size(), with);
    return s;
  };
  // Errors follow the stage that fails: magic, then tree, then index. The topic count is at x, the
  // name length at x+2, its zero byte at x+5, the offset at x+6, bit count x+10, next x+12,
  // previous x+14; the index must end exactly at the trailer.
  const std::vector<Case> cases = {
      {"three bytes", "QXH", Error::kBadMagic},
      {"magic differs", patch(6, "8"), Error::kBadMagic},
      {"magic only", std::string(kMagic), Error::kBadTree},
      {"node count below 256", patch(9, Le16(255)), Error::kBadTree},
      {"node count above 511", patch(9, Le16(512)), Error::kBadTree},
      {"node count past the end", patch(9, Le16(511)), Error::kBadTree},
      {"root out of range", patch(11, Le16(400)), Error::kBadTree},
      {"negative root", patch(11, Le16(0xFFFF)), Error::kBadTree},
      {"child out of range", patch(13, Le16(300)), Error::kBadTree},
      {"cycle through the root", patch(13, Le16(good[11] | (good[12] << 8))), Error::kBadTree},
      {"index offset past the end", patch(good.size() - 4, Le32(0xF0)), Error::kBadIndex},
      {"negative index offset", patch(good.size() - 4, Le32(0x80000000)), Error::kBadIndex},
      {"negative topic count", patch(x, Le16(0x8000)), Error::kBadIndex},
      {"too many topics", patch(x, Le16(2)), Error::kBadIndex},
      {"negative name length", patch(x + 2, Le16(0xFFFF)), Error::kBadIndex},
      {"name past the end", patch(x + 2, Le16(300)), Error::kBadIndex},
      {"bit count out of range", patch(x + 10, Le16(9)), Error::kBadIndex},
      {"next out of range", patch(x + 12, Le16(1)), Error::kBadIndex},
      {"previous out of range", patch(x + 14, Le16(0xFFFE)), Error::kBadIndex},
      {"offset past the end", patch(x + 6, Le32(0xFFFF)), Error::kBadIndex},
      {"offset inside the tree", patch(x + 6, Le32(20)), Error::kBadIndex},
      {"offset at the index", patch(x + 6, Le32(static_cast<std::uint32_t>(x))), Error::kBadIndex},
      {"name without its zero byte", patch(x + 5, "!"), Error::kBadIndex},
      {"index offset inside the tree", patch(good.size() - 4, Le32(20)), Error::kBadIndex},
      {"bytes behind the entries", good.substr(0, good.size() - 4) + "?" + Le32(x),
       Error::kBadIndex},
      {"truncated", good.substr(0, good.size() - 3), Error::kBadIndex},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpFile::FromBytes(c.bytes, help), c.error) << c.what;
  }
  // A file that cannot be opened gets its own error, apart from the format errors.
  EXPECT_EQ(HelpFile::Open("/nonexistent/file.hlp", help), Error::kCannotOpen);
}

}  // namespace
}  // namespace orvex::helpfile
