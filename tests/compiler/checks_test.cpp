// The checks of the written help file and the text help file, through whole runs.
#include "fixture.h"
#include "helpfile/helpfile.h"

namespace orvex::compiler {
namespace {

// Compile writes the source with Dos line ends as src.txt, so the help file is src.HLP, and
// appends the extra options after the name.
class ChecksTest : public CompilerTest {
 protected:
  // The findings of one check: what follows its label up to the next label.
  std::string Check(const std::string& out, const std::string& label) {
    const std::size_t at = out.find(label);
    if (at == std::string::npos) return "<no " + label + ">";
    const std::size_t from = at + label.size();
    // A check's findings end at the next "  ►" label, or at the closing "  Checking hypertext help
    // file" line when that comes first, as after the last check; a result is thus "Ok\n", or "Not
    // Ok\n" with its indented lines.
    std::size_t end = out.find("  ►", from);
    const std::size_t done = out.find("  Checking hypertext help file", from);
    if (end == std::string::npos || (done != std::string::npos && done < end)) end = done;
    return out.substr(from, end - from);
  }
  Result Compile(const std::string& source, std::vector<std::string> extra = {}) {
    Write("src.txt", Dos(source));
    std::vector<std::string> args = {"src.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
};

TEST_F(ChecksTest, SuspiciousLinesByFile) {
  Write("inc.txt", Dos("text\n[kw bad\nmore [..a] and [..b]\n"));
  const Result r = Compile(
      "<Contents>T\n"
      "[kwx]a\n"
      "[..key without\n"
      "[@include(inc.txt)]\n"
      "[kw]late\n"
      "[<<x\n");
  // Check findings do not make the run fail.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Check(r.out, "Suspicious source file lines ........ "),
            "Not Ok\n"
            "    . In 'SRC.TXT' :\n"
            "       - Line 2\n"
            "       - Line 3\n"
            "    . In 'INC.TXT' :\n"
            "       - Line 2\n"
            "       - Line 3\n"
            "       - Line 3\n"
            "    . In 'SRC.TXT' :\n"
            "       - Line 6\n");
}

TEST_F(ChecksTest, NamesSpecialTopicsAndDuplicates) {
  const std::string n80(80, 'n');
  const std::string n81 = "m" + std::string(80, 'm');
  // An 80-character name passes and an 81-character one is reported; names that differ only in
  // case count as duplicates.
  Result r = Compile("<" + n80 + ">\n<" + n81 + ">\n<Help>One\n<HELP>Two\n<x>\n<X>\n<x>\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Check(r.out, "Topic name length ................... "),
            "Not Ok\n    . Too long (max : 80 characters)\n       - <" + n81 + ">\n");
  EXPECT_EQ(Check(r.out, "Special topics ...................... "),
            "Not Ok\n    . <Contents> is missing\n");
  // Among equal names the one added last comes first.
  EXPECT_EQ(Check(r.out, "Duplicate topics .................... "),
            "Not Ok\n    . <HELP>\n    . <x>\n    . <X>\n");
  // A lower-case <contents> satisfies the special topic check.
  r = Compile("<contents>\n");
  EXPECT_EQ(Check(r.out, "Special topics ...................... "), "Ok\n");
  EXPECT_EQ(Check(r.out, "Duplicate topics .................... "), "Ok\n");
}

TEST_F(ChecksTest, InvalidChainsBecomeNone) {
  const Result r = Compile(
      "<Contents>\n[<<]<>\n[>>]<Next>\n"
      "<Next>\n[<<]<Nowhere>\n[>>]<>\n");
  EXPECT_EQ(r.code, 0);
  // [<<]<> on the first topic and [>>]<> on the last have no neighbour, so they are reported like
  // the unknown <Nowhere>.
  EXPECT_EQ(Check(r.out, "Invalid previous/next topics ........ "),
            "Not Ok\n"
            "    . Invalid previous topic for : \n"
            "       - <Contents>\n"
            "       - <Next>\n"
            "    . Invalid next topic for : \n"
            "       - <Next>\n");
  helpfile::HelpFile help;
  ASSERT_EQ(helpfile::HelpFile::FromBytes(Read("src.HLP"), help), helpfile::Error::kNone);
  ASSERT_EQ(help.topics().size(), 2u);
  // Invalid chains are stored as -1, while [>>]<Next> resolves to topic 1.
  EXPECT_EQ(help.topics()[0].previous, -1);
  EXPECT_EQ(help.topics()[0].next, 1);
  EXPECT_EQ(help.topics()[1].previous, -1);
  EXPECT_EQ(help.topics()[1].next, -1);
}

TEST_F(ChecksTest, ChainToTheNeighbourLeadsToIndexWhenThereAreKeyWords) {
  // A key word adds the Index topic, which becomes the topic after the last source topic.
  const Result r = Compile("<Contents>\n[kw]k\n[>>]<>\n");
  EXPECT_EQ(Check(r.out, "Invalid previous/next topics ........ "), "Ok\n");
  helpfile::HelpFile help;
  ASSERT_EQ(helpfile::HelpFile::FromBytes(Read("src.HLP"), help), helpfile::Error::kNone);
  EXPECT_EQ(help.topics()[0].next, help.FindTopic("Index"));
}

TEST_F(ChecksTest, LinkFindingsGroupedByTopic) {
  const Result r = Compile(
      "<Contents>Title\n"
      "[..Go]<Nowhere> and [..]<Nowhere>\n"
      "[..]<Empty> fine [..x]<Contents>\n"
      "<Empty>\n"
      "[..Bad]<Gone>\n");
  EXPECT_EQ(r.code, 0);
  // An unknown topic is reported with its key word, even an empty one; [..]<Empty> is reported
  // because neither a key word nor a title gives its text, while [..x]<Contents> passes.
  EXPECT_EQ(Check(r.out, "Invalid links ....................... "),
            "Not Ok\n"
            "    . In <Contents>\n"
            "       - unknown topic for key word 'Go'\n"
            "       - unknown topic for key word ''\n"
            "       - link without key word to a help window without title\n"
            "    . In <Empty>\n"
            "       - unknown topic for key word 'Bad'\n");
}

TEST_F(ChecksTest, WindowWidths) {
  // 41 visible characters; an 80-character line with two references is 60 wide.
  const std::string two_refs = "[..ab]<Wide>" + std::string(56, '-') + "[..cd]<Wide>";
  // Each 12-character reference shows only its two-letter key word, so the line is 2 + 56 + 2 = 60
  // wide.
  ASSERT_EQ(two_refs.size(), 80u);
  const std::string source = "<Contents>\n" + std::string(41, 'w') + "\n<Wide>\n" + two_refs + "\n";
  Result r = Compile(source, {"/WIDTH=40"});
  EXPECT_EQ(Check(r.out, "Help window size .................... "),
            "Not Ok\n    . Too large (max : 40 characters)\n"
            "       - <Contents> (41)\n       - <Wide> (60)\n");
  // The option name is matched in any case.
  r = Compile(source, {"/width=500"});
  EXPECT_EQ(Check(r.out, "Help window size .................... "), "Ok\n");
  // 60 equals the widest window, which passes.
  r = Compile(source, {"/WIDTH=60"});
  EXPECT_EQ(Check(r.out, "Help window size .................... "), "Ok\n");
  // A width that is not a number is taken as 0: empty lines still pass, a one-character line does
  // not.
  r = Compile("<Contents>\n\n<Empty>\n", {"/WIDTH=abc"});
  EXPECT_EQ(Check(r.out, "Help window size .................... "), "Ok\n");
  r = Compile("<Contents>\nx\n<Empty>\n\n", {"/WIDTH=abc"});
  EXPECT_EQ(Check(r.out, "Help window size .................... "),
            "Not Ok\n    . Too large (max : 0 characters)\n       - <Contents> (1)\n");
  // A negative width is compared as given: even an empty line is too wide.
  r = Compile("<Contents>\n\n", {"/WIDTH= -5", "/TEXT=src.prn"});
  EXPECT_EQ(Check(r.out, "Help window size .................... "),
            "Not Ok\n    . Too large (max : -5 characters)\n       - <Contents> (0)\n");
  // Empty rules, the title, an empty line, the text line and the empty line before the end.
  EXPECT_EQ(Read("src.prn"), "\r\n\r\n Contents\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(ChecksTest, TextHelpFileReferences) {
  const Result r = Compile(
      "<Contents>\n"
      "See [..printing]<Print> and [..the printer]<Print>.\n"
      "[..Go]<Nowhere>, [..]<Print>, [..x]<Other> and [..broken<Print>\n"
      "<Print>Printing\n"
      "No references.\n"
      "<Other>\n",
      {"/TEXT=src.prn", "/WIDTH=3"});
  EXPECT_EQ(r.code, 0);
  // References become their key word, or the target's title when the key word is empty, plus a
  // number shared by every reference to the same topic; an unknown topic leaves the key word
  // alone, and the broken reference stays as written. Topics with references end with a table of
  // numbers and titles, and the rule lines are three bytes long for /WIDTH=3.
  EXPECT_EQ(Read("src.prn"),
            "\r\n\xDF\xDF\xDF\r\n Contents\r\n\xDC\xDC\xDC\r\n\r\n"
            "See printing (01) and the printer (01).\r\n"
            "Go, Printing (01), x (02) and [..broken<Print>\r\n"
            "\r\n\xB3\r\n\xB3 (01) \t-> Printing\r\n\xB3 (02) \t-> Other\r\n\xB3\r\n"
            "\r\n\xDF\xDF\xDF\r\n Printing\r\n\xDC\xDC\xDC\r\n\r\nNo references.\r\n"
            "\r\n\xDF\xDF\xDF\r\n Other\r\n\xDC\xDC\xDC\r\n\r\n\r\n");
}

}  // namespace
}  // namespace orvex::compiler
