// orvex-md: small Markdown inputs and the help source each gives, links between files, the
// program's arguments and failures, and real-looking documents compiled with every check
// "Ok" and shown in the help window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "help_fixture.h"
#include "host/dos/program_options.h"
#include "tests/manual/run_compiler.h"
#include "tools/orvex-md/markdown.h"
#include "tools/orvex-md/program.h"

namespace orvex::md {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF line ends as two characters, which the "<a>A\r\n" check in
// WritesAndCompiles relies on.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The source with LF line ends, from the first topic after Contents on.
std::string Body(const std::string& source) {
  // Every CR is dropped wherever it stands, so expectations are written with LF alone.
  std::string lf;
  for (char c : source) {
    if (c != '\r') lf.push_back(c);
  }
  // The search starts at "<Contents>" itself, so the next "\n<" is the first topic line after it;
  // Contents entries begin with "[.." or blanks and are passed over. Without "<Contents>" both
  // finds give npos and the body is empty. For "<Contents>Contents\n[..A]<a>\n<a>A\n" the result
  // is "<a>A\n".
  std::size_t at = lf.find("\n<", lf.find("<Contents>"));
  return at == std::string::npos ? "" : lf.substr(at + 1);
}

// The single file is named doc.md, a name that becomes the topic name and title when the text has
// no heading.
Conversion One(const std::string& markdown, int width = 30) {
  return ConvertMarkdown({{"doc.md", markdown}}, width);
}

// what names the row in failure messages, source is compared with Body of the output, and width
// goes to the conversion.
struct Case {
  const char* what;
  std::string markdown;
  std::string source;  // from the first topic after Contents
  int width = 30;
};

TEST(MarkdownTest, InputsAndTheSourceTheyGive) {
  // Worked rows: at width 30 a 35-letter word gives 30 letters on one line and the last five
  // before " cd"; code lines gain two leading columns, so a leading tab ends up as ten blanks; the
  // first Contents and first Index headings are already numbered -2, the second Index -3.
  const std::vector<Case> cases = {
      {"paragraphs re-wrapped, emphasis and code as plain text",
       "# Title\n\nOne *two* **three** `four`\nfive six seven eight nine ten eleven.\n\nNext.\n",
       "<title>Title\n[kw]Title\n[<<]<>\n"
       "One two three four five six\nseven eight nine ten eleven.\n\nNext.\n"},
      {"a word longer than the line is cut", "# T\n\nab " + std::string(35, 'x') + " cd\n",
       "<t>T\n[kw]T\n[<<]<>\nab\n" + std::string(30, 'x') + "\nxxxxx cd\n"},
      {"bullets nested deeper, numbers lined up, loose lists spaced",
       "# L\n\n- one\n- two\n  - deeper item that wraps over\n    - third\n\n"
       "8. a\n9. b\n10. c\n\n* x\n\n* y\n",
       "<l>L\n[kw]L\n[<<]<>\n\xE2\x88\x99 one\n\xE2\x88\x99 two\n  - deeper item that wraps\n"
       "    over\n    \xE2\x88\x99 third\n\n8.  a\n9.  b\n10. c\n\n\xE2\x88\x99 x\n\n"
       "\xE2\x88\x99 y\n"},
      {"block quotes marked, code kept with tabs expanded",
       "# Q\n\n> said\n>\n> twice\n\n```\n\tif (a)\n  [..x]<y> ok\n```\n",
       "<q>Q\n[kw]Q\n[<<]<>\n\xE2\x94\x82 said\n\xE2\x94\x82\n\xE2\x94\x82 twice\n\n"
       "          if (a)\n    [. .x]<y> ok\n"},
      {"lines the compiler would read as commands show as text",
       "# C\n\n<3 is not a topic>\n\n;not a comment\n\n[kw]not a key word\n\n[@include(x)]\n\n"
       "a [..b]\\<c\\> d\n",
       "<c>C\n[kw]C\n[<<]<>\n <3 is not a topic>\n\n ;not a comment\n\n [kw]not a key word\n\n"
       " [@include(x)]\n\na [. .b]<c> d\n"},
      {"a title beginning with '<' keeps a no-break space before it", "# \\<b> bold\n",
       "<b-bold>\xC2\xA0<b> bold\n[kw]<b> bold\n[<<]<>\n"},
      {"a table with its alignments", "# T\n\n| a | b | c |\n|:--|--:|:-:|\n| 1 | 22 | x |\n",
       "<t>T\n[kw]T\n[<<]<>\n"
       "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80\xE2\x94\x80"
       "\xE2\x94\x80\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90\n"
       "\xE2\x94\x82 a \xE2\x94\x82  b \xE2\x94\x82 c \xE2\x94\x82\n"
       "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80\xE2\x94\x80"
       "\xE2\x94\x80\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xA4\n"
       "\xE2\x94\x82 1 \xE2\x94\x82 22 \xE2\x94\x82 x \xE2\x94\x82\n"
       "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xB4\xE2\x94\x80\xE2\x94\x80"
       "\xE2\x94\x80\xE2\x94\x80\xE2\x94\xB4\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98\n"},
      {"a thematic break as a line", "# H\n\nup\n\n---\n\ndown\n",
       "<h>H\n[kw]H\n[<<]<>\nup\n\n" +
           [] {
             // Thirty copies of one three-byte character, one per column of the default width 30.
             std::string rule;
             for (int i = 0; i < 30; ++i) rule += "\xE2\x94\x80";
             return rule;
           }() +
           "\n\ndown\n"},
      {"HTML reduced to its text: line breaks, image texts, entities",
       "<p align=\"center\"><img src=\"l.png\" alt=\"Logo &amp; name\"></p>\n\n"
       "# H\n\n<div>\nOne &lt;b&gt;<br>two <!-- hidden -->\n</div>\n\nx<br>y <kbd>z</kbd>\n",
       "<h>H\n[kw]H\n[<<]<>\nLogo & name\n\nOne <b>\ntwo\n\nx\ny z\n"},
      {"typographic characters by their nearest form, others as '?'",
       "# \xE2\x80\x9CQuotes\xE2\x80\x9D\n\n\xE2\x80\x98"
       "a\xE2\x80\x99 b\xE2\x80\x94"
       "c d\xE2\x80\x93"
       "e\xE2\x80\xA6 f\xC2\xA0g \xE2\x80\xA2 h \xE2\x86\x92 \xC3\xA9 \xF0\x9F\x98\x80\n",
       "<quotes>\"Quotes\"\n[kw]\"Quotes\"\n[<<]<>\n'a' b--c d-e... f g \xE2\x88\x99 h -> \xC3\xA9"
       " ?\n"},
      {"text before the first heading is the first topic's; names unique and never reserved",
       "intro\n\n# Contents\n\n## Index\n\n## Index\n\n### A [b] c\n",
       "<contents-2>Contents\n[kw]Contents\n[<<]<>\n[>>]<>\nintro\n"
       "<index-2>Index\n[kw]Index\n[<<]<>\n[>>]<>\n<index-3>Index\n[kw]Index\n[<<]<>\n[>>]<>\n"
       "<a-b-c>A [b] c\n[kw]A (b) c\n[<<]<>\n"},
      {"a file without heading is one topic named after the file", "just text\n",
       "<doc-md>doc.md\n[kw]doc.md\n[<<]<>\njust text\n"},
      {"a reference that fits stays whole, a longer one is split at its blanks",
       "# A\n\nsee [the part about things](#a) now and [" + std::string(12, 'w') + " " +
           std::string(12, 'v') + " " + std::string(12, 'u') + "](#a)\n",
       "<a>A\n[kw]A\n[<<]<>\nsee [..the part about things]<a> now\n"
       "and [..wwwwwwwwwwww vvvvvvvvvvvv]<a>\n[..uuuuuuuuuuuu]<a>\n"},
  };
  // Each row is converted at its own width; Body drops the header and Contents so only topic text
  // is compared, and what is printed on a mismatch.
  for (const Case& c : cases) {
    EXPECT_EQ(Body(One(c.markdown, c.width).source), c.source) << c.what;
  }
}

// Six topics: the generated Contents plus A, A1, A1x, A2 and B. Contents indents two blanks per
// step, A1x, a level-4 heading under a level-2 one, sits only one step deeper than A1, and a blank
// line separates the two files' entries. Each heading topic gets [<<]<>, [>>]<> appears on all but
// the last, and Contents has [>>]<> but no [<<]<>, so the chain runs from a.md on into b.md.
TEST(MarkdownTest, ContentsListsEveryHeadingNestedAndChainsFollowTheDocuments) {
  const Conversion c =
      ConvertMarkdown({{"a.md", "# A\n\n## A1\n\n#### A1x\n\n## A2\n"}, {"b.md", "## B\n"}}, 72);
  EXPECT_EQ(c.topics, 6);
  std::string lf;
  for (char ch : c.source) {
    if (ch != '\r') lf.push_back(ch);
  }
  EXPECT_EQ(lf,
            "; Help source written by orvex-md from a.md, b.md\n"
            "<Contents>Contents\n[>>]<>\n"
            "[..A]<a>\n  [..A1]<a1>\n    [..A1x]<a1x>\n  [..A2]<a2>\n\n[..B]<b>\n"
            "<a>A\n[kw]A\n[<<]<>\n[>>]<>\n"
            "<a1>A1\n[kw]A1\n[<<]<>\n[>>]<>\n"
            "<a1x>A1x\n[kw]A1x\n[<<]<>\n[>>]<>\n"
            "<a2>A2\n[kw]A2\n[<<]<>\n[>>]<>\n"
            "<b>B\n[kw]B\n[<<]<>\n");
}

TEST(MarkdownTest, NotesNameTheFileAndLine) {
  const Conversion c =
      ConvertMarkdown({{"n.md", "# H\n\nok\nbad \xF0\x9F\x98\x80 and \x01 too\n\n```\n" +
                                    std::string(80, 'c') + "\n```\n\n[x](#gone)\n"}},
                      72);
  const std::vector<std::string> expected = {
      "n.md:4: U+1F600 is not in code page 437: written as '?'",
      "n.md:4: control character U+0001 written as '?'",
      "n.md:7: code line of 82 columns is wider than 72: kept whole",
      "n.md:10: no heading for the link to '#gone': shown with its address"};
  EXPECT_EQ(c.notes, expected);
}

TEST(MarkdownTest, Links) {
  // main and other are paths inside this folder, so the relative links of main.md resolve to
  // docs/other guide.md. The folder is removed at the end even after a failed expectation, since
  // EXPECT does not stop the test.
  fs::path dir = fs::temp_directory_path() / "orvex-md-links";
  fs::create_directories(dir / "docs");
  const std::string main = (dir / "main.md").string();
  const std::string other = (dir / "docs" / "other guide.md").string();
  struct LinkCase {
    std::string markdown;
    std::string line;  // what the link becomes in main.md's text
  };
  // The second "Start here" is written as start-here-2, yet its Markdown anchor is start-here-1.
  // Anchors from <a name> or <a id> lead to the topic holding them, an empty link text takes the
  // heading's text, and targets outside the converted headings stay as text with the address in
  // brackets.
  const std::vector<LinkCase> cases = {
      {"[up](#start-here)", "[..up]<start-here>"},
      {"[up](#Start-Here)", "[..up]<start-here>"},
      {"[second](#start-here-1)", "[..second]<start-here-2>"},
      {"[guide](docs/other%20guide.md)", "[..guide]<guide>"},
      {"[guide](./docs/../docs/other%20guide.md#step-2)", "[..guide]<step-2>"},
      {"[](docs/other%20guide.md#step-2)", "[..Step 2!]<step-2>"},
      {"[![alt text](i.png)](#start-here)", "[..alt text]<start-here>"},
      {"[site](https://example.com/a)", "site (https://example.com/a)"},
      {"<https://example.com>", "https://example.com"},
      {"<me@example.com>", "me@example.com"},
      {"[notes](notes.md)", "notes (notes.md)"},
      {"[gone](#nowhere)", "gone (#nowhere)"},
      {"![just a picture](p.png)", "just a picture"},
      {"[spot](#spot)", "[..spot]<start-here-2>"},
      {"[spot](docs/other%20guide.md#top)", "[..spot]<guide>"},
  };
  for (const LinkCase& c : cases) {
    const Conversion conv = ConvertMarkdown(
        {{main, "# Start here\n\n" + c.markdown + "\n\n# Start here\n\nA <a name=\"spot\"></a>\n"},
         {other, "<a id=\"top\"></a>\n\n# Guide\n\n## Step 2!\n"}},
        72);
    const std::string body = Body(conv.source);
    const std::string head = "<start-here>Start here\n[kw]Start here\n[<<]<>\n[>>]<>\n";
    // The first topic's header lines are followed by the link's line, and the body is cut at the
    // second topic, so each row checks just what its link became.
    EXPECT_EQ(body.substr(0, body.find("\n<start-here-2>")), head + c.line) << c.markdown;
  }
  fs::remove_all(dir);
}

// A folder of its own for runs of the program.
class ProgramTest : public ::testing::Test {
 protected:
  // The process moves into the fresh folder so Files sees only what runs leave there, and TMPDIR
  // points at its tmp folder so tests can check that it stays empty; the previous TMPDIR is saved
  // for TearDown.
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    fs::create_directory("tmp");
    if (const char* tmp = ::getenv("TMPDIR")) oldTmp_ = tmp;
    ::setenv("TMPDIR", (dir_.path() / "tmp").c_str(), 1);
  }
  // Runs before dir_'s destructor removes the folder, and unsets TMPDIR when it had no value
  // before instead of leaving the test's one.
  void TearDown() override {
    fs::current_path(old_);
    if (oldTmp_) {
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  // Clears captured output and console first, so checks after a call see that call's output alone.
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    console_ = compiler::CapturingConsole();
    return RunOrvexMd(args, out_, err_, console_);
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Sorted, because directory_iterator gives no set order and the tests compare whole lists.
  static std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir dir_;
  fs::path old_;
  std::optional<std::string> oldTmp_;
  std::ostringstream out_;
  std::ostringstream err_;
  compiler::CapturingConsole console_;
};

TEST_F(ProgramTest, WritesAndCompiles) {
  Write("a.md", "# A\n\ntext \xF0\x9F\x98\x80\n");
  ASSERT_EQ(Run({"--width", "40", "--compile", "a.hlp", "a.txt", "a.md"}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(out_.str(),
            "a.md:3: U+1F600 is not in code page 437: written as '?'\n"
            "orvex-md: a.txt written: 2 topics from 1 file\n");
  EXPECT_NE(console_.output().find("Hypertext help file 'a.hlp' generated..."), std::string::npos);
  EXPECT_EQ(console_.output().find("Not Ok"), std::string::npos) << console_.output();
  EXPECT_EQ(console_.clears(), 1);  // the compiler's own; the program's console ignores it
  // tmp remains because SetUp made it; the compiler's temporary files must all be gone from it.
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.hlp", "a.md", "a.txt", "tmp"}));
  EXPECT_TRUE(fs::is_empty("tmp"));
  struct stat st;
  ASSERT_EQ(::stat("a.txt", &st), 0);
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "a source readable as any new file";
  // Without --compile only the source; a second run replaces it.
  fs::remove("a.txt");
  // Options may follow the file names and also take the --width=N form.
  ASSERT_EQ(Run({"a.txt", "a.md", "--width=200"}), 0) << err_.str();
  EXPECT_NE(ReadFile("a.txt").find("<a>A\r\n"), std::string::npos);
  ASSERT_EQ(Run({"a.txt", "a.md"}), 0) << err_.str();
}

TEST_F(ProgramTest, FailuresLeaveNothingBehind) {
  Write("a.md", "# A\n");
  Write("old.txt", "an older source");
  fs::create_directory("folder");
  struct Bad {
    std::vector<std::string> args;
    std::string reason;
  };
  // Each run must give status 1, its exact reason on standard error and an unchanged folder
  // listing, so no half-written source or help file remains; old.txt is checked after the loop.
  const std::vector<Bad> cases = {
      {{"out.txt", "missing.md"}, "orvex-md: cannot read 'missing.md'\n"},
      {{"out.txt", "folder"}, "orvex-md: cannot read 'folder'\n"},
      {{"a.md", "a.md"},
       "orvex-md: the help source 'a.md' would replace the Markdown file 'a.md'\n"},
      {{"./a.md", "a.md"},
       "orvex-md: the help source './a.md' would replace the Markdown file 'a.md'\n"},
      {{"--compile", "a.md", "out.txt", "a.md"},
       "orvex-md: the help file 'a.md' would replace the Markdown file 'a.md'\n"},
      {{"--compile", "out.txt", "out.txt", "a.md"},
       "orvex-md: the help source and the help file must be different files\n"},
      {{"--width", "12", "out.txt", "a.md"},
       "orvex-md: --width must be a number of at least 20, not '12'\n"},
      {{"--width", "7x", "out.txt", "a.md"},
       "orvex-md: --width must be a number of at least 20, not '7x'\n"},
      {{"out.txt", "a.md", "--width"}, "orvex-md: --width needs a number\n"},
      {{"out.txt", "a.md", "--compile"}, "orvex-md: --compile needs the name of the help file\n"},
      {{"--fast", "out.txt", "a.md"},
       "orvex-md: unknown option '--fast' (orvex-md --help shows the usage)\n"},
      {{"no/such/folder/out.txt", "a.md"}, "orvex-md: cannot write 'no/such/folder/out.txt'\n"},
      {{"--compile", "no/such/folder/x.hlp", "old.txt", "a.md"},
       "orvex-md: the help file 'no/such/folder/x.hlp' was not generated, so 'old.txt' was not "
       "written either\n"},
      {{"folder", "a.md"}, "orvex-md: cannot write 'folder': Is a directory\n"},
  };
  const std::vector<std::string> before = Files();
  for (const Bad& c : cases) {
    EXPECT_EQ(Run(c.args), 1) << c.args[0];
    EXPECT_EQ(err_.str(), c.reason);
    EXPECT_EQ(Files(), before) << c.reason;
  }
  EXPECT_EQ(ReadFile("old.txt"), "an older source");
  EXPECT_TRUE(fs::is_empty("tmp"));
  // One name alone is a usage error: status 1 and the usage line at the start of standard error,
  // while --help prints it to standard output with status 0.
  EXPECT_EQ(Run({"a.txt"}), 1);
  EXPECT_EQ(err_.str().rfind("Usage: orvex-md [--width N] [--compile HELPFILE] SOURCE FILE.md", 0),
            0u);
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(out_.str().rfind("Usage: orvex-md", 0), 0u);
  // No argument asks for the usage page; --version gives the name and version.
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(out_.str().rfind("Usage: orvex-md", 0), 0u);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out_.str(), dos::VersionText("orvex-md"));
}

// Documents like those authors have, converted and compiled: every check says "Ok".
class DocumentTest : public testing::HelpTest {
 protected:
  // Converts the files (relative to the fixtures' folder) and compiles the result in
  // process; the compiler's report.
  std::string ConvertAndCompile(const std::vector<std::string>& names, int width,
                                const std::string& help) {
    // The help source is named doc.txt in every run; the Markdown files follow the options.
    std::vector<std::string> args = {"--width", std::to_string(width), "--compile", help,
                                     "doc.txt"};
    for (const std::string& n : names) args.push_back(n);
    compiler::CapturingConsole console;
    std::ostringstream out, err;
    EXPECT_EQ(RunOrvexMd(args, out, err, console), 0) << err.str() << console.output();
    // The program's notes go to standard output and are kept for the note checks; the compiler's
    // report comes from the console.
    notes_ = out.str();
    return console.output();
  }
  // Seven checks in report order, since CheckResults keeps that order and the vectors are compared
  // whole.
  static std::vector<std::pair<std::string, std::string>> AllOk() {
    std::vector<std::pair<std::string, std::string>> ok;
    for (const char* check :
         {"Suspicious source file lines", "Topic name length", "Special topics", "Duplicate topics",
          "Invalid previous/next topics", "Invalid links", "Help window size"}) {
      ok.emplace_back(check, "Ok");
    }
    return ok;
  }
  std::string notes_;
};

TEST_F(DocumentTest, RealLookingDocumentsCompileWithEveryCheckOk) {
  const std::string fixtures = ORVEX_MD_FIXTURES;
  const std::vector<std::string> files = {fixtures + "/README.md", fixtures + "/docs/install.md",
                                          fixtures + "/docs/usage.md"};
  // Narrow: only the code lines are too wide, and the notes name each one.
  std::string report = ConvertAndCompile(files, 40, "doc.hlp");
  auto narrow = AllOk();
  // Only the last entry, Help window size, becomes Not Ok.
  narrow.back().second = "Not Ok";
  EXPECT_EQ(testing::CheckResults(report), narrow) << report << notes_;
  // The report names each too-wide topic with its width, 49 and 61 here, and the notes give the
  // file and line of the 49-column code line.
  EXPECT_NE(report.find("    . Too large (max : 40 characters)\n       - <from-source> (49)\n"
                        "       - <quick-example> (61)\n"),
            std::string::npos)
      << report;
  EXPECT_NE(notes_.find("install.md:13: code line of 49 columns is wider than 40: kept whole"),
            std::string::npos)
      << notes_;
  // notes_ keeps only the last run's notes, those at width 132, for the check after the loop.
  for (int width : {72, 132}) {
    report = ConvertAndCompile(files, width, "doc.hlp");
    EXPECT_EQ(testing::CheckResults(report), AllOk()) << width << "\n" << report << notes_;
  }
  // Every link of the documents found its heading.
  EXPECT_EQ(notes_.find("no heading"), std::string::npos) << notes_;
  helpfile::HelpAccess help;
  // The compiled file is read back from dir_ and its Contents topic loaded; each heading must
  // appear somewhere in one of its lines.
  ASSERT_TRUE(help.ReadHelpIndex((dir_ / "doc.hlp").string()));
  helpfile::HelpTopicText text;
  ASSERT_TRUE(help.LoadTopic(help.FindTopic("Contents"), text));
  for (const char* heading : {"Widgetry", "Installation", "From source", "Usage", "Options"}) {
    bool listed = false;
    for (const helpfile::HelpLine& l : text.lines) {
      listed = listed || l.text.find(heading) != std::string::npos;
    }
    EXPECT_TRUE(listed) << heading;
  }
}

TEST_F(DocumentTest, TheProjectsReadmeInTheHelpWindow) {
  // Its widest code lines need 100 columns.
  const std::string report = ConvertAndCompile({ORVEX_README}, 100, "readme.hlp");
  EXPECT_EQ(testing::CheckResults(report), AllOk()) << report << notes_;
  // The window opens on Contents: the first line is the title and the second the first entry,
  // indented two blanks.
  OpenWindowOn((dir_ / "readme.hlp").string());
  EXPECT_EQ(Caption(), "Contents");
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ORVEX Help");
  EXPECT_EQ(lines[1], "  Quick start");
  // Tab to the second link and follow it.
  Key(9);
  // Key 13, a carriage return, follows the selected link, so the caption then names the linked
  // topic.
  Key(13);
  EXPECT_EQ(Caption(), "Quick start");
  EXPECT_EQ(Lines()[0], "On a fresh Debian machine with the usual C++ toolchain:");
  EXPECT_EQ(Buttons(), "CIBPN");
}

}  // namespace
}  // namespace orvex::md
