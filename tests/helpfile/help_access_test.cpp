// The viewer's reading of help files, on files compiled by our own compiler: topics, links,
// the line buffer, messages 120/121, damaged and replaced files.
#include "helpfile/help_access.h"

#include <sys/stat.h>

#include <filesystem>

#include "tests/compiler/fixture.h"

namespace orvex::helpfile {
namespace {

// Little-endian 16-bit field as two chars, low byte first: 0x1234 gives the bytes 0x34 then 0x12,
// the form in which compiled files are patched below.
std::string Le16(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
// Low half first, so 0x80000000 becomes the bytes 00 00 00 80.
std::string Le32(std::uint32_t v) {
  return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// Longer than the 300 characters LoadTopic keeps of a line, so the topic Long shows the cut.
const std::string kLong(400, 'x');

// Topic numbers: Contents 0, Index 1, Long 2, Printing 3.
const std::string kSource =
    "<Contents>Welcome\n"
    "[>>]<Printing>\n"
    "See [..Printing]<Printing> or [..]<printing>.\n"
    "Missing: [..nowhere]<Nowhere>, [..x] <y>.\n"
    "<Printing>How to print\n"
    "[<<]<>\n"
    "[kw]print\n"
    "Text of printing.\n"
    "<Long>\n" +
    kLong +
    "\n"
    "after\n";

// Each test gets a fresh fixture: the compiler writes into dir_ and help_ starts with nothing
// loaded; within one test the steps share help_, so a later ReadHelpIndex replaces what an earlier
// one loaded.
class HelpAccessTest : public compiler::CompilerTest {
 protected:
  // Compiles source into name (in the test's folder) and returns the file's full path.
  std::string Compile(const std::string& source, const std::string& name = "src.hlp") {
    Write("src.txt", compiler::Dos(source));
    const Result r = Run({"src.txt", name});
    EXPECT_EQ(r.code, 0) << r.out;
    return dir_ + "/" + name;
  }
  // The bytes of the index: where it starts.
  static std::size_t IndexOffset(const std::string& file) {
    // The trailer is the file's last four bytes, little-endian, and only the low three are
    // combined: 10 02 00 00 gives 0x210, that is 528.
    const std::string_view end = std::string_view(file).substr(file.size() - 4);
    return static_cast<unsigned char>(end[0]) | (static_cast<unsigned char>(end[1]) << 8) |
           (static_cast<unsigned char>(end[2]) << 16);
  }
  HelpAccess help_;
};

TEST_F(HelpAccessTest, ReadsCompiledTopicsAndLinks) {
  const std::string path = Compile(kSource);
  // ReadHelpIndex reads only the index: afterwards the object counts as loaded but holds no file
  // open.
  ASSERT_TRUE(help_.ReadHelpIndex(path));
  EXPECT_TRUE(help_.loaded());
  EXPECT_FALSE(help_.isOpen());
  EXPECT_EQ(help_.helpFileName(), path);
  ASSERT_EQ(help_.topicCount(), 4);
  EXPECT_EQ(help_.FindTopic("contents"), 0);
  EXPECT_EQ(help_.FindTopic("INDEX"), 1);
  EXPECT_EQ(help_.FindTopic("printing"), 3);
  EXPECT_EQ(help_.FindTopic("Nowhere"), -1);
  // Contents leads on to Printing (3) and Printing back to Contents (0); where a topic has no such
  // link the field is -1.
  EXPECT_EQ(help_.topics()[0].next, 3);
  EXPECT_EQ(help_.topics()[3].previous, 0);
  EXPECT_EQ(help_.topics()[0].previous, -1);

  HelpTopicText text;
  // LoadTopic opens the file for the topic and closes it again before it returns, so isOpen stays
  // false.
  ASSERT_TRUE(help_.LoadTopic(0, text));
  EXPECT_FALSE(help_.isOpen());
  EXPECT_TRUE(text.hasTitle);
  EXPECT_EQ(text.title, "Welcome");
  ASSERT_EQ(text.lines.size(), 2u);
  // The empty key word got the target's title from the compiler.
  EXPECT_EQ(text.lines[0].text, "See Printing or How to print.");
  // A link is a 1-based, inclusive column range plus a topic number: "See " fills columns 1 to 4,
  // so Printing takes 5 to 12, and "How to print" runs from 17 to 28.
  EXPECT_EQ(text.lines[0].links, (std::vector<HelpLink>{{5, 12, 3}, {17, 28, 3}}));
  // Text between the ']' and the '<' goes with the reference.
  EXPECT_EQ(text.lines[1].text, "Missing: nowhere, x.");
  // Targets that name no topic keep their key word but link to -1: nowhere takes columns 10 to 16,
  // x column 19.
  EXPECT_EQ(text.lines[1].links, (std::vector<HelpLink>{{10, 16, -1}, {19, 19, -1}}));

  // The 400-character line keeps 300 characters, and the next line is read in step.
  ASSERT_TRUE(help_.LoadTopic(2, text));
  EXPECT_EQ(text.title, "");
  // The compiler ends the last topic of the source with an empty line.
  ASSERT_EQ(text.lines.size(), 3u);
  // Only the first 300 x's are kept, and "after" follows directly as the next line.
  EXPECT_EQ(text.lines[0].text, std::string(300, 'x'));
  EXPECT_EQ(text.lines[1].text, "after");
  EXPECT_EQ(text.lines[2].text, "");

  ASSERT_TRUE(help_.LoadTopic(3, text));
  EXPECT_EQ(text.title, "How to print");
  ASSERT_EQ(text.lines.size(), 1u);
  EXPECT_EQ(text.lines[0].text, "Text of printing.");

  // The generated Index: an empty title and a link per key word line.
  ASSERT_TRUE(help_.LoadTopic(1, text));
  EXPECT_EQ(text.title, "");

  EXPECT_FALSE(help_.LoadTopic(4, text));
  EXPECT_EQ(help_.message().number, kMessageNoHelp);
  help_.ReleaseHelpFile();
  EXPECT_FALSE(help_.loaded());
  EXPECT_EQ(help_.topicCount(), 0);
}

// ConvertReferences turns [..key]<hhhh> into the key word alone, linked to the topic the four
// characters give, checked against the topic count 45.
TEST(HelpReferenceTest, ReferencesBecomeKeyWordsAndLinks) {
  struct Case {
    std::string line;
    std::string text;
    std::vector<HelpLink> links;
  };
  // Rules the cases show: 002A gives 42 and 002c the last topic, 44; FFFF, 8000 and 0031 (49) fall
  // outside 0..44 and give -1; 1G00 reads as 1; the target must hold exactly four characters and
  // the key a closing ]; text between ] and < is dropped; an empty key leaves no text and no link;
  // a malformed reference stays as written while later ones on the line still convert.
  const std::vector<Case> cases = {
      {"[..Printing]<002A> and [..]<0003>", "Printing and ", {{1, 8, 42}}},
      {"[..none]<FFFF>", "none", {{1, 4, -1}}},
      {"a [..b]<0031>", "a b", {{3, 3, -1}}},  // 49 is past the last of 45 topics
      {"[..b]<8000>", "b", {{1, 1, -1}}},
      {"[..b]<002c>", "b", {{1, 1, 44}}},
      {"[..b]<1G00>", "b", {{1, 1, 1}}},  // the longest hexadecimal prefix
      {"[..key] text <0001>!", "key!", {{1, 3, 1}}},
      {"[..x]<01>", "[..x]<01>", {}},
      {"[..x]<000001>", "[..x]<000001>", {}},
      {"[..x <0001>", "[..x <0001>", {}},
      {"[..x]", "[..x]", {}},
      {"[.x]<0001>", "[.x]<0001>", {}},
      // The key word runs to the first ']'.
      {"[..[..x]<0002>", "[..x", {{1, 4, 2}}},
      {"[..x] <y> [..z]<0003>", "[..x] <y> z", {{11, 11, 3}}},
      {"[..a]<0001>[..bc]<0002>", "abc", {{1, 1, 1}, {2, 3, 2}}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    const HelpLine line = ConvertReferences(c.line, 45);
    EXPECT_EQ(line.text, c.text) << c.line;
    EXPECT_EQ(line.links, c.links) << c.line;
  }
}

// CutLine shortens the text to the width and keeps the links that start at or before it, ending
// them there: 130-135 becomes 130-132, 133-138 starts past 132 and goes. A shorter line is left as
// it is.
TEST(HelpReferenceTest, CutLineKeepsLinksThatStartInside) {
  HelpLine line{std::string(140, 'a'), {{1, 5, 1}, {130, 135, 2}, {133, 138, 3}}};
  CutLine(line, 132);
  EXPECT_EQ(line.text.size(), 132u);
  EXPECT_EQ(line.links, (std::vector<HelpLink>{{1, 5, 1}, {130, 132, 2}}));
  HelpLine shortLine{"abc", {{1, 3, 0}}};
  CutLine(shortLine, 132);
  EXPECT_EQ(shortLine.text, "abc");
  EXPECT_EQ(shortLine.links, (std::vector<HelpLink>{{1, 3, 0}}));
}

// ZoneLineText expands each tab to the next multiple of eight columns, stops at a zero byte and
// cuts at 132 columns even inside a tab: after 1234567 a tab gives one space, x sits in column 9
// and the next tab fills 10 to 16; 130 a's keep only two of the tab's spaces.
TEST(HelpReferenceTest, ZoneLineTextIsWhatTheZoneHolds) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"a\tb", "a       b"},
      {"1234567\tx\ty", "1234567 x       y"},
      {"\t", std::string(8, ' ')},
      {std::string("ab\0cd", 5), "ab"},
      {std::string(140, 'a'), std::string(132, 'a')},
      {std::string(130, 'a') + "\tb", std::string(130, 'a') + "  "},
      {"", ""},
  };
  for (const auto& [line, held] : cases) EXPECT_EQ(ZoneLineText(line), held) << line;
}

// A name without '/' is looked for in the program's folder; a name with '/' stays as given, and a
// backslash counts as a plain character; a 5000-character name or one holding a zero byte gives no
// path.
TEST(HelpReferenceTest, NamesResolveBesideTheProgram) {
  EXPECT_EQ(ResolveHelpFileName("a.hlp", "/opt/orvex/orview"), "/opt/orvex/a.hlp");
  EXPECT_EQ(ResolveHelpFileName("sub/a.hlp", "/opt/orvex/orview"), "sub/a.hlp");
  EXPECT_EQ(ResolveHelpFileName("/x/a.hlp", "/opt/orvex/orview"), "/x/a.hlp");
  EXPECT_EQ(ResolveHelpFileName("a\\b.hlp", "/opt/orview"), "/opt/a\\b.hlp");
  EXPECT_EQ(ResolveHelpFileName(std::string(5000, 'a'), "/opt/orview"), std::nullopt);
  EXPECT_EQ(ResolveHelpFileName(std::string("a\0b", 3), "/opt/orview"), std::nullopt);
}

TEST_F(HelpAccessTest, BareNameIsFoundBesideTheProgram) {
  const std::string path = Compile(kSource);
  std::filesystem::create_directory("bin");
  std::filesystem::rename(path, "bin/manual.hlp");
  help_.SetProgramPath(dir_ + "/bin/orview");
  ASSERT_TRUE(help_.ReadHelpIndex("manual.hlp"));
  HelpTopicText text;
  ASSERT_TRUE(help_.LoadTopic(help_.FindTopic("Printing"), text));
  EXPECT_EQ(text.title, "How to print");
  // Not in the current folder, although a file of that name is there.
  std::filesystem::copy_file("bin/manual.hlp", "other.hlp");
  // A bare name is resolved beside the program only, so other.hlp in the current folder is not
  // found; with ./ the name holds a '/' and is opened as given.
  EXPECT_FALSE(help_.ReadHelpIndex("other.hlp"));
  EXPECT_EQ(help_.message().number, kMessageNotFound);
  EXPECT_TRUE(help_.ReadHelpIndex("./other.hlp"));
}

TEST_F(HelpAccessTest, FilesThatAreNoHelpFiles) {
  const std::string good = Read(Compile(kSource));
  std::filesystem::create_directory("folder.hlp");
  ASSERT_EQ(::mkfifo((dir_ + "/pipe.hlp").c_str(), 0600), 0);
  Write("three.hlp", "QXH");
  Write("empty.hlp", "");
  Write("magic.hlp", "QXHLP39");
  struct Case {
    std::string name;
    int message;
  };
  std::vector<Case> cases = {
      {dir_ + "/missing.hlp", kMessageNotFound}, {dir_ + "/folder.hlp", kMessageNotFound},
      {dir_ + "/pipe.hlp", kMessageInvalid},  // never waits for a writer
      {dir_ + "/three.hlp", kMessageInvalid},    {dir_ + "/empty.hlp", kMessageInvalid},
      {dir_ + "/magic.hlp", kMessageInvalid},
  };
  // Each of the first seven bytes, the magic, is changed alone by flipping bit 5, so every magic
  // byte has to be compared.
  for (std::size_t i = 0; i < 7; ++i) {
    std::string bytes = good;
    bytes[i] ^= 0x20;
    const std::string name = dir_ + "/magic" + std::to_string(i) + ".hlp";
    Write(name, bytes);
    cases.push_back({name, kMessageInvalid});
  }
  for (const Case& c : cases) {
    EXPECT_FALSE(help_.ReadHelpIndex(c.name)) << c.name;
    EXPECT_EQ(help_.message().number, c.message) << c.name;
    EXPECT_EQ(help_.message().caption, c.name);
    EXPECT_FALSE(help_.loaded());
    EXPECT_FALSE(help_.isOpen());
  }
}

TEST_F(HelpAccessTest, DamagedFilesGiveInvalidHelpFile) {
  const std::string good = Read(Compile(kSource));
  const std::size_t x = IndexOffset(good);
  // Node count at bytes 9-10 and root at 11-12, little-endian, behind the seven magic bytes and
  // the 16-bit text length.
  const unsigned nodes =
      static_cast<unsigned char>(good[9]) | (static_cast<unsigned char>(good[10]) << 8);
  const unsigned root =
      static_cast<unsigned char>(good[11]) | (static_cast<unsigned char>(good[12]) << 8);
  // Nodes from 256 up each take two 16-bit children from byte 13, so the coded text starts behind
  // them: 258 nodes give 13 + 8 = 21.
  const std::size_t textStart = 13 + 4 * (nodes - 256);
  // The first entry ("Contents"): count, length, 8 name bytes and a zero, offset, bit
  // count, next, previous.
  const std::size_t entry = x + 2;
  // The topic offset follows the length (2) and "Contents" with its zero byte (9); bit count sits
  // at +4, next at +6, previous at +8.
  const std::size_t position = entry + 2 + 9;
  auto patch = [&good](std::size_t at, const std::string& with) {
    std::string s = good;
    s.replace(at, with.size(), with);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case damages one field or cuts the file, and every one must end in kMessageInvalid: the
  // tree fields must agree with the stored nodes, the index offset must point behind the coded
  // text and before the trailer, the topic count must match the entries, and each topic offset
  // must lie in the coded text with a bit count of at most 8.
  const std::vector<Case> cases = {
      {"node count 256", patch(9, Le16(256))},
      {"node count 512", patch(9, Le16(512))},
      {"node count past the tree", patch(9, Le16(nodes + 1))},
      {"root a leaf", patch(11, Le16('a'))},
      {"root past the nodes", patch(11, Le16(nodes))},
      {"root negative", patch(11, Le16(0xFFFF))},
      {"child out of range", patch(13, Le16(nodes))},
      {"child is the root", patch(13 + 4 * (root - 256), Le16(root))},
      {"tree cut short", good.substr(0, 15)},
      {"no index offset", good.substr(0, textStart + 3)},
      {"index offset negative", patch(good.size() - 4, Le32(0x80000000))},
      {"index offset past the end", patch(good.size() - 4, Le32(good.size()))},
      {"index offset on itself", patch(good.size() - 4, Le32(good.size() - 4))},
      {"index offset in the tree", patch(good.size() - 4, Le32(13))},
      {"index offset in the text", patch(good.size() - 4, Le32(x - 1))},
      {"topic count too large", patch(x, Le16(5))},
      {"topic count too small", patch(x, Le16(3))},
      {"topic count negative", patch(x, Le16(0xFFFF))},
      {"name length negative", patch(entry, Le16(0x8000))},
      {"name length too long", patch(entry, Le16(0x7FFF))},
      {"name without zero byte", patch(entry + 10, "!")},
      {"offset in the tree", patch(position, Le32(13))},
      {"offset at the index", patch(position, Le32(x))},
      {"offset negative", patch(position, Le32(0xFFFFFFFF))},
      {"bit count 9", patch(position + 4, Le16(9))},
      {"bit count negative", patch(position + 4, Le16(0xFFFF))},
      {"next past the topics", patch(position + 6, Le16(4))},
      {"next below -1", patch(position + 6, Le16(0xFFFE))},
      {"previous past the topics", patch(position + 8, Le16(0x7FFF))},
      {"cut by one byte", good.substr(0, good.size() - 1)},
  };
  for (const Case& c : cases) {
    Write("bad.hlp", c.bytes);
    EXPECT_FALSE(help_.ReadHelpIndex(dir_ + "/bad.hlp")) << c.what;
    EXPECT_EQ(help_.message().number, kMessageInvalid) << c.what;
    EXPECT_FALSE(help_.loaded()) << c.what;
    EXPECT_FALSE(help_.isOpen()) << c.what;
  }
  // The same object loads a sound file afterwards.
  Write("good.hlp", good);
  EXPECT_TRUE(help_.ReadHelpIndex(dir_ + "/good.hlp"));
}

// LoadTopic opens the file again by the path stored when the index was read; a missing file or one
// that is no help file fails with that path as caption, and the index stays loaded either way.
TEST_F(HelpAccessTest, FileChangedAfterLoading) {
  const std::string path = Compile(kSource);
  const std::string good = Read(path);
  ASSERT_TRUE(help_.ReadHelpIndex(path));
  HelpTopicText text;
  struct Case {
    const char* what;
    std::string bytes;  // empty: the file is removed
    bool shown;
    int message;
  };
  const std::vector<Case> cases = {
      {"removed", "", false, kMessageNotFound},
      {"other bytes", std::string(good.size(), 'Q'), false, kMessageInvalid},
      // The tree is not read again: the magic is enough, and the text just ends early.
      {"cut inside the text", good.substr(0, 40), true, 0},
      {"magic only", good.substr(0, 7), true, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    if (!c.bytes.empty()) Write(path, c.bytes);
    EXPECT_EQ(help_.LoadTopic(3, text), c.shown) << c.what;
    if (!c.shown) {
      EXPECT_EQ(help_.message().number, c.message) << c.what;
      EXPECT_EQ(help_.message().caption, path) << c.what;
    }
    EXPECT_FALSE(help_.isOpen()) << c.what;
    EXPECT_TRUE(help_.loaded()) << c.what;
  }
  Write(path, good);
  ASSERT_TRUE(help_.LoadTopic(3, text));
  EXPECT_EQ(text.title, "How to print");
}

// The second source uses letters the first one lacks, so its lines decode right only if the second
// file's tree replaced the first's.
TEST_F(HelpAccessTest, SecondFileReadsItsOwnTree) {
  const std::string first = Compile(kSource, "first.hlp");
  const std::string second = Compile("<Contents>Zz qq jj\nvvv www\n", "second.hlp");
  ASSERT_TRUE(help_.ReadHelpIndex(first));
  ASSERT_TRUE(help_.ReadHelpIndex(second));
  ASSERT_EQ(help_.topicCount(), 1);
  HelpTopicText text;
  ASSERT_TRUE(help_.LoadTopic(help_.FindTopic("Contents"), text));
  EXPECT_EQ(text.title, "Zz qq jj");
  ASSERT_EQ(text.lines.size(), 2u);
  EXPECT_EQ(text.lines[0].text, "vvv www");
}

TEST_F(HelpAccessTest, LinesReadOnPastTheTopicAsTheWholeFileDecodes) {
  // Many topics, so that reading on from the first one goes far beyond its own bytes.
  std::string source;
  for (int i = 0; i < 300; ++i) {
    source += "<T" + std::to_string(i) + ">Title " + std::to_string(i) + "\nline " +
              std::string(static_cast<std::size_t>(i % 50), 'a' + i % 26) + "\n";
  }
  const std::string path = Compile(source);
  // HelpFile decodes the same file on its own and serves as the reference for what ReadTextLine
  // has to give.
  HelpFile whole;
  ASSERT_EQ(HelpFile::Open(path, whole), Error::kNone);
  ASSERT_TRUE(help_.ReadHelpIndex(path));
  // The topic whose text starts earliest in the file, so reading on from it passes through all the
  // others.
  const TopicEntry first = *std::min_element(
      help_.topics().begin(), help_.topics().end(),
      [](const TopicEntry& a, const TopicEntry& b) { return a.offset < b.offset; });
  EXPECT_FALSE(help_.SeekTopicText(first.offset, first.bit_count));  // no file open
  ASSERT_TRUE(help_.OpenHelpFile(path));
  // Once open, a seek is still refused at offset 5, inside the magic, or with a bit count of 9.
  EXPECT_FALSE(help_.SeekTopicText(5, 8));
  EXPECT_FALSE(help_.SeekTopicText(first.offset, 9));
  ASSERT_TRUE(help_.SeekTopicText(first.offset, first.bit_count));
  BitReader reader = whole.Reader();
  ASSERT_TRUE(reader.Seek(first.offset, first.bit_count));
  std::string expected;
  std::string line;
  std::size_t lines = 0;
  // Up to the end marker; behind it the whole file goes on into the index.
  do {
    // Both readers give lines with their line end, so the loop can stop on the exact end marker.
    ASSERT_TRUE(reader.DecodeLine(expected));
    ASSERT_TRUE(help_.ReadTextLine(line));
    ASSERT_EQ(line, expected);
    ++lines;
  } while (expected != "<#>\n");
  // Each of the 300 topics adds several lines, so more than 900 shows that reading went on past
  // the first topic to the end of the text.
  EXPECT_GT(lines, 900u);
  help_.CloseHelpFile();
}

}  // namespace
}  // namespace orvex::helpfile
