// The help source language: reading DOS text, collection, numbering, expansion, the Index
// topic and link resolution, through the phase operations.
#include <cstdio>
#include <memory>

using namespace std::string_literals;

#include "compiler/compilation.h"
#include "fixture.h"
#include "helpfile/helpfile.h"

namespace orvex::compiler {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// fmemopen reads directly from the string's buffer, so the string must outlive the returned File.
// The const_cast is only there to fit the C signature, since the mode is read-only.
File Memory(const std::string& bytes) {
  return File(::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"), std::fclose);
}

std::vector<std::string> Pieces(const std::string& bytes) {
  File f = Memory(bytes);
  DosLineReader reader(f.get());
  std::vector<std::string> out;
  // Collects every piece until Next returns false, so pieces after an end-of-input byte never
  // appear.
  for (std::string piece; reader.Next(piece);) out.push_back(piece);
  return out;
}

TEST(DosLineReaderTest, ReadsTheDosWay) {
  using V = std::vector<std::string>;
  // CR LF and lone LF both become "\n", and a last line without a line end stays without one.
  EXPECT_EQ(Pieces("a\r\nb\nc"), (V{"a\n", "b\n", "c"}));
  // A lone CR is kept as text, while "\r\r\n" yields one "\r" followed by the line end.
  EXPECT_EQ(Pieces("a\rb\r\r\n"), (V{"a\rb\r\n"}));
  // The 0x1A byte ends the input: the text before it is a piece without a line end, and everything
  // after it is ignored.
  EXPECT_EQ(Pieces("a\r\nb\x1A\r\nc\n"), (V{"a\n", "b"}));
  // A NUL ends its piece without a line end, and the rest of that physical line is dropped.
  EXPECT_EQ(Pieces("a\0b\nc\n"s), (V{"a", "c\n"}));
  // A physical line of 3000 characters is two pieces of 2001 and 999 (plus its line end).
  const V long_line = Pieces(std::string(3000, 'x') + "\r\n");
  ASSERT_EQ(long_line.size(), 2u);
  EXPECT_EQ(long_line[0], std::string(2001, 'x'));
  EXPECT_EQ(long_line[1], std::string(999, 'x') + "\n");
  // CR LF split across the 64 KB read buffer is still one line end.
  const V split = Pieces(std::string(65535, '\n') + "\r\nz");
  ASSERT_EQ(split.size(), 65537u);
  EXPECT_EQ(split[65535], "\n");
  EXPECT_EQ(split[65536], "z");
}

// One compilation in memory, phase by phase.
struct Phases {
  CapturingConsole console;
  Compilation c{console};
  std::string preprocessed;
  std::string resolved;
  bool ok = false;

  // The phases must run in this order, and the first failure leaves ok false. The rewind is needed
  // because collection reads the file to its end before Expand reads it again.
  explicit Phases(const std::string& source, bool resolve = true) {
    File f = Memory(source);
    ok = c.CollectTopics(f.get(), "src.txt");
    if (!ok) return;
    std::rewind(f.get());
    ok = c.Expand(f.get(), "src.txt", preprocessed);
    if (!ok) return;
    c.AddIndexTopic(preprocessed);
    if (resolve) ok = c.ResolveLinks(preprocessed, resolved);
  }
  // -99 marks a name that Find does not know.
  int Number(const std::string& name) { return c.Find(name) ? c.Find(name)->number : -99; }
};

TEST(NumberingTest, NameOrderFixesTopicNumbers) {
  Phases p("<Beta>\n<alpha>\n<Gamma>\n<Intro>\n<_under>\n[kw]k\n");
  ASSERT_TRUE(p.ok);
  // '_' sorts before letters, which fold to lower case; Index goes among the names.
  EXPECT_EQ(p.Number("_under"), 0);
  EXPECT_EQ(p.Number("alpha"), 1);
  EXPECT_EQ(p.Number("Beta"), 2);
  EXPECT_EQ(p.Number("Gamma"), 3);
  EXPECT_EQ(p.Number("Index"), 4);
  EXPECT_EQ(p.Number("Intro"), 5);
  // Without any [kw] line no Index topic is added, but the preprocessed text still ends with the
  // "<#>" end marker.
  Phases none("<Beta>\n<alpha>\n<Gamma>\n");
  EXPECT_EQ(none.Number("Index"), -99);
  EXPECT_EQ(none.preprocessed.substr(none.preprocessed.size() - 5), "\n<#>\n");
}

TEST(NumberingTest, AtMost32767TopicsIndexIncluded) {
  std::string source;
  for (int i = 0; i < 32767; ++i) source += "<T" + std::to_string(i) + ">\n";
  Phases full(source, false);
  EXPECT_TRUE(full.ok);
  // Numbers follow the sorted names, and "T9999" sorts after every other name from T0 to T32766,
  // so it takes the last number, 32766.
  EXPECT_EQ(full.Number("T9999"), 32766);
  // One key word more needs the Index topic, and numbers would no longer fit.
  Phases over(source + "[kw]k\n", false);
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.console.output(), "Failed\n    . Too many topics (max : 32767)\n");
}

TEST(NumberingTest, DuplicatesResolveToTheOneAddedLast) {
  Phases p("<T>first\n[>>]<t>\n<t>second\n[<<]<T>\nsee [..x]<T>\n");
  ASSERT_TRUE(p.ok);
  const Topic& first = p.c.topics[0];
  const Topic& second = p.c.topics[1];
  // "T" and "t" fold to the same name, and the topic added second takes number 0. Both [>>]<t> and
  // [<<]<T> therefore point at number 0, which is the second topic itself.
  EXPECT_EQ(second.number, 0);
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.next, 0);
  EXPECT_EQ(second.previous, 0);
  EXPECT_NE(p.resolved.find("see [..x]<0000>\n"), std::string::npos);
}

TEST(IndexTopicTest, KeyWordsInFoldedOrderAndGroups) {
  Phases p(
      "<Contents>\n[kw]Zebra\n[kw]\x82"
      "cole\n[kw]Ecole\n[kw]  apple\t\n[kw]   \n<Other>\n[kw]Zebra\n");
  ASSERT_TRUE(p.ok);
  // An exact duplicate goes in front of the earlier one; longest 5: "─ E ─".
  EXPECT_EQ(p.preprocessed.substr(p.preprocessed.find("\n<Index>")),
            "\n<Index>\n\n"
            "\xC4 A \xC4\n\n[..apple]<Contents>\n"
            "\n\xC4 E \xC4\n\n[..Ecole]<Contents>\n[..\x82"
            "cole]<Contents>\n"
            "\n\xC4 Z \xC4\n\n[..Zebra]<Other>\n[..Zebra]<Contents>\n"
            "\n<#>\n");
  EXPECT_EQ(p.console.output(), "Done\nDone\n");
  // The header width follows the longest key word: "longer one" has 10 characters, so one filler,
  // " L ", and six more fillers make 10.
  Phases wide("<Contents>\n[kw]longer one\n");
  EXPECT_NE(wide.preprocessed.find("\xC4 L \xC4\xC4\xC4\xC4\xC4\xC4\n"), std::string::npos);
}

TEST(ExpansionTest, HeadersTabsDeclarationsAndTitles) {
  Phases p(
      "<  Name  >  Some title  \n"
      "[kw]k\n"
      "; comment inside the header region\n"
      "[<<]<>\n"
      "\tx\n"
      "abcde\ty\n"
      "[kw]late declaration\n"
      "[kwx] stays\n"
      "[..]<Intro> [..]<Nowhere> [..]<name>\n"
      "<Intro>  Introduction \t \n",
      false);
  ASSERT_TRUE(p.ok);
  // Header blanks are trimmed, and the [kw], comment and [<<] lines of the header region are
  // dropped. Tabs go to 8-column stops, so "abcde" gets 3 spaces. The empty [..]<Intro> takes
  // Intro's stored title, while [..]<Nowhere> and [..]<name> are left unchanged.
  EXPECT_EQ(p.preprocessed.substr(0, p.preprocessed.find("\n<Index>")),
            "<Name>\nSome title\n"
            "        x\n"
            "abcde   y\n"
            "[kwx] stays\n"
            "[..  Introduction]<Intro> [..]<Nowhere> [..]<name>\n"
            "<Intro>\nIntroduction\n");
  // The blanks inside the brackets stay in the table: "<  Name  >" is not found again.
  EXPECT_EQ(p.c.topics[0].name, "  Name  ");
  EXPECT_EQ(p.c.topics[1].title, "  Introduction");
  ASSERT_EQ(p.c.suspicious.size(), 1u);
  EXPECT_EQ(p.c.suspicious[0].line, 8);
  EXPECT_EQ(p.c.suspicious[0].file, "SRC.TXT");
}

TEST(ExpansionTest, TitleReferencesAndLongLines) {
  Phases p("<A>[..see]<B> title\n<B>Bee\n" + std::string(2500, 'L') + "\n");
  ASSERT_TRUE(p.ok);
  // A link inside a title line is resolved like any other; this prefix is 3 + 20 + 3 = 26
  // characters.
  EXPECT_EQ(p.resolved.substr(0, 26), "<>\n[..see]<0001> title\n<>\n");
  EXPECT_NE(
      p.preprocessed.find("Bee\n" + std::string(2001, 'L') + "\n" + std::string(499, 'L') + "\n"),
      std::string::npos);
}

TEST(ExpansionTest, InsertedTitlesGrowLinesSafely) {
  // Titles inserted into a line of many empty references: each line is kept whole.
  std::string refs;
  for (int i = 0; i < 150; ++i) refs += "[..]<T>";
  const std::string title(1500, 't');
  Phases p("<T>" + title + "\n" + refs + "\n");
  ASSERT_TRUE(p.ok);
  std::string expected;
  for (int i = 0; i < 150; ++i) expected += "[.." + title + "]<0000>";
  // Each reference grows to 3 + 1500 + 7 = 1510 characters, so the line reaches 226500 characters
  // yet is not split at 2001.
  EXPECT_NE(p.resolved.find("\n" + expected + "\n"), std::string::npos);
}

TEST(ResolveTest, FailsOnTextBeforeTheFirstTopic) {
  Phases p("\n<A>\n");
  EXPECT_FALSE(p.ok);
  // Collection reports Done; the blank line before the first topic only fails later, in expansion.
  EXPECT_EQ(p.console.output(), "Done\nFailed\n    . Abnormal program termination\n");
}

class IncludeTest : public CompilerTest {};

TEST_F(IncludeTest, NestedIncludesAndCycles) {
  std::filesystem::create_directory("sub");
  Write("sub/two.txt", Dos("<Two>\ntwo\n[@include(sub/three.txt)]\n"));
  Write("sub/three.txt", Dos("three\n"));
  // "SUB\TWO.TXT" opens sub/two.txt. The nested "sub/three.txt" is taken relative to the working
  // directory, not to the including file.
  Write("main.txt", Dos("<Contents>\n[@include(SUB\\TWO.TXT)]\nend\n"));
  Result r = Run({"main.txt", "/TEXT=main.prn"});
  EXPECT_EQ(r.code, 0) << r.out;
  const std::string text = Read("main.prn");
  EXPECT_NE(text.find(" Two\r\n\xDC"), std::string::npos);
  EXPECT_NE(text.find("two\r\nthree\r\nend\r\n"), std::string::npos);

  // A file that includes itself stops when no more files can be opened.
  Write("loop.txt", Dos("<Contents>\n[@include(loop.txt)]\n"));
  r = Run({"loop.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("  ► Building index ...................... Failed\n"
                       "    . Cannot open included file 'loop.txt'\n"),
            std::string::npos);
  // Even after the failed run, nothing is left in the TMPDIR folder.
  EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(IncludeTest, TextsBeyond64KiloBytes) {
  std::string source = "<Contents>\n";
  for (int i = 0; i < 3000; ++i) source += "line " + std::to_string(i) + " of a long help text\n";
  source += "<Last>\n[<<]<>\nlast\n";
  Write("big.txt", Dos(source));
  const Result r = Run({"big.txt"});
  EXPECT_EQ(r.code, 0) << r.out;
  helpfile::HelpFile help;
  ASSERT_EQ(helpfile::HelpFile::FromBytes(Read("big.HLP"), help), helpfile::Error::kNone);
  std::string title;
  std::vector<std::string> lines;
  ASSERT_TRUE(help.ReadTopic(help.topics()[help.FindTopic("Last")], title, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"last", ""}));
  // Topic 0 is Contents, because "Contents" sorts before "Last".
  ASSERT_TRUE(help.ReadTopic(help.topics()[0], title, lines));
  EXPECT_EQ(lines.size(), 3000u);
  // The text length field holds the length modulo 65536.
  const std::string bytes = Read("big.HLP");
  // "<>", empty title, the lines, "<>", empty title, "last", the empty line, "<#>".
  std::size_t text = 3 + 1 + 3 + 1 + 5 + 1 + 4;
  for (int i = 0; i < 3000; ++i)
    text += ("line " + std::to_string(i) + " of a long help text\n").size();
  ASSERT_GT(text, 65536u);
  // Bytes 7 and 8 hold the field low byte first. The 18 bytes of markers, titles and the last
  // topic plus about 90000 bytes of lines exceed 65536, so only the remainder is stored.
  EXPECT_EQ(static_cast<unsigned char>(bytes[7]) | (static_cast<unsigned char>(bytes[8]) << 8),
            text % 65536);
}

}  // namespace
}  // namespace orvex::compiler
