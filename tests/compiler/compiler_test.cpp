// The driver: command line, usage pages, the whole console report, output files and the
// clean-up of failed runs.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "helpfile/helpfile.h"
#include "helpfile/huffman.h"
#include "host/dos/program_options.h"

namespace orvex::compiler {
namespace {

using namespace std::string_literals;

const std::string kSample =
    Dos("; sample\n"
        "<Contents>Welcome\n"
        "[kw]start\n"
        "[>>]<>\n"
        "See [..]<Intro> and [..Go]<Nowhere>.\n"
        "<Intro> Introduction \n"
        "[<<]<>\n"
        "[kw]Intro\n"
        "Back to [..start]<contents>.\n");

// Contents 0, Index 1, Intro 2; the empty key word got Intro's title without its trailing
// blank; the Index topic lists the key words in groups.
const std::string kSampleResolved =
    "<>\nWelcome\nSee [.. Introduction]<0002> and [..Go]<FFFF>.\n"
    "<>\nIntroduction\nBack to [..start]<0000>.\n\n"
    "<>\n\n\xC4 I \xC4\n\n[..Intro]<0002>\n\n\xC4 S \xC4\n\n[..start]<0000>\n\n<#>\n";

const std::string kSampleReport =
    "■ Preprocessing source file ............. In progress\n"
    "  ► Building index ...................... Done\n"
    "  ► Expanding macros .................... Done\n"
    "  ► Adding <Index> topic ................ Done\n"
    "  ► Resolving links ..................... Done\n"
    "  Preprocessing source file ............. Done\n"
    "■ Creating text help file ............... Done\n"
    "■ Compressing hypertext help file ....... Done\n"
    "■ Checking hypertext help file .......... In progress\n"
    "  ► Suspicious source file lines ........ Ok\n"
    "  ► Topic name length ................... Ok\n"
    "  ► Special topics ...................... Ok\n"
    "  ► Duplicate topics .................... Ok\n"
    "  ► Invalid previous/next topics ........ Ok\n"
    "  ► Invalid links ....................... Not Ok\n"
    "    . In <Contents>\n"
    "       - unknown topic for key word 'Go'\n"
    "  ► Help window size .................... Not Ok\n"
    "    . Too large (max : 20 characters)\n"
    "       - <Contents> (25)\n"
    "  Checking hypertext help file .......... Done\n"
    "■ Indexing hypertext help file .......... Done\n"
    "\nHypertext help file 'sample.hlp' generated...\n"
    "     Text help file 'sample.prn' generated...\n";

TEST_F(CompilerTest, CompilesSampleByteForByte) {
  Write("sample.txt", kSample);
  const Result r = Run({"sample.txt", "sample.hlp", "/TEXT=sample.prn", "/WIDTH=20"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, kBanner + kSampleReport);
  EXPECT_EQ(last_clears_, 1);
  EXPECT_EQ(TempFiles(), 0u);

  const std::string rule_top(20, '\xDF');
  const std::string rule_bottom(20, '\xDC');
  auto block = [&](const std::string& title) {
    return "\r\n" + rule_top + "\r\n " + title + "\r\n" + rule_bottom + "\r\n\r\n";
  };
  EXPECT_EQ(Read("sample.prn"),
            block("Welcome") + "See  Introduction (01) and Go.\r\n" +
                "\r\n\xB3\r\n\xB3 (01) \t->  Introduction\r\n\xB3\r\n" + block("Introduction") +
                "Back to start (01).\r\n\r\n" + "\r\n\xB3\r\n\xB3 (01) \t-> Welcome\r\n\xB3\r\n" +
                block("Index") + "\xC4 I \xC4\r\n\r\nIntro (01)\r\n\r\n\xC4 S \xC4\r\n\r\n" +
                "start (02)\r\n\r\n" +
                "\r\n\xB3\r\n\xB3 (01) \t->  Introduction\r\n\xB3 (02) \t-> Welcome\r\n\xB3\r\n");

  // The help file: header and coded text of the resolved text, then the index.
  const std::string file = Read("sample.hlp");
  const std::string coded = std::string(helpfile::kMagic) + helpfile::CompressText(kSampleResolved);
  ASSERT_GT(file.size(), coded.size());
  EXPECT_EQ(file.substr(0, coded.size()), coded);
  helpfile::HelpFile help;
  ASSERT_EQ(helpfile::HelpFile::FromBytes(file, help), helpfile::Error::kNone);
  const auto& t = help.topics();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].name, "Contents");
  EXPECT_EQ(t[1].name, "Index");
  EXPECT_EQ(t[2].name, "Intro");
  EXPECT_EQ(t[0].next, 2);
  EXPECT_EQ(t[0].previous, -1);
  EXPECT_EQ(t[1].next, -1);
  EXPECT_EQ(t[1].previous, -1);
  EXPECT_EQ(t[2].next, -1);
  EXPECT_EQ(t[2].previous, 0);
  // The first topic starts right behind the first marker "<>\n" (1 + 2 + 2 bits: the
  // line end, '<' and '>' are frequent).
  std::string title;
  std::vector<std::string> lines;
  ASSERT_TRUE(help.ReadTopic(t[2], title, lines));
  EXPECT_EQ(title, "Introduction");
  EXPECT_EQ(lines, (std::vector<std::string>{"Back to [..start]<0000>.", ""}));
  ASSERT_TRUE(help.ReadTopic(t[1], title, lines));
  EXPECT_EQ(title, "");
  EXPECT_EQ(lines.size(), 8u);
  // X, the offset of the index, is the end of the coded text.
  EXPECT_EQ(file.substr(file.size() - 4),
            std::string({static_cast<char>(coded.size() & 0xFF),
                         static_cast<char>(coded.size() >> 8), 0, 0}));
}

// Whole help files worked out by hand: tree tie-breaks, fill bits, a title that starts on a
// byte boundary (bit count 8), chains (next before previous) and names with their zero byte.
TEST_F(CompilerTest, SmallHelpFilesByteForByte) {
  struct Case {
    std::string source;
    std::string file;
  };
  const std::vector<Case> cases = {
      // Text "<>\n\n\n<#>\n": '\n' 0, '>' 10, '#' 110, '<' 111.
      {"<Contents>\n",
       "QXHLP39"
       "\x09\x00\x03\x01\x02\x01"
       "\x3C\x00\x23\x00\x00\x01\x3E\x00\x01\x01\x0A\x00"
       "\xF0\xFA\x00"
       "\x01\x00"
       "\x08\x00"
       "Contents\x00\x19\x00\x00\x00\x06\x00\xFF\xFF\xFF\xFF"
       "\x1C\x00\x00\x00"s},
      // Text "<>\nabc\n<>\nbb\n\n<#>\n": b 00, c 010, # 0110, a 0111, '\n' 10, '<' 110,
      // '>' 111; B's title starts a byte, A's three bits into one; A 0, B 1.
      {"<B>abc\n[>>]<>\n<A>bb\n[<<]<>\n",
       "QXHLP39"
       "\x12\x00\x06\x01\x05\x01"
       "\x61\x00\x23\x00\x00\x01\x63\x00\x3E\x00\x3C\x00"
       "\x01\x01\x62\x00\x02\x01\x0A\x00\x04\x01\x03\x01"
       "\xDE\x71\x5B\xC1\x59\xBC"
       "\x02\x00"
       "\x01\x00"
       "A\x00\x28\x00\x00\x00\x03\x00\xFF\xFF\x01\x00"
       "\x01\x00"
       "B\x00\x26\x00\x00\x00\x08\x00\x00\x00\xFF\xFF"
       "\x2B\x00\x00\x00"s},
  };
  for (const Case& c : cases) {
    Write("src.txt", Dos(c.source));
    const Result r = Run({"src.txt", "out.hlp"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(Read("out.hlp"), c.file) << c.source;
  }
}

TEST_F(CompilerTest, DebugKeepsIntermediateFiles) {
  Write("sample.txt", kSample);
  const Result r = Run({"sample.txt", "/debug"});
  EXPECT_EQ(r.code, 0);
  const std::string marker = "\nIntermediate files : \n";
  const std::size_t at = r.out.find(marker);
  ASSERT_NE(at, std::string::npos);
  std::vector<std::string> names;
  std::stringstream list(r.out.substr(at + marker.size()));
  for (std::string line; std::getline(list, line);) names.push_back(line);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind(dir_ + "/tmp/", 0), 0u);
  EXPECT_EQ(TempFiles(), 2u);
  const std::string preprocessed = Read(names[0]);
  EXPECT_EQ(preprocessed.substr(0, 24), "<Contents>\r\nWelcome\r\nSee");
  EXPECT_EQ(preprocessed.substr(preprocessed.size() - 7), "\r\n<#>\r\n");
  EXPECT_EQ(Read(names[1]), Dos(kSampleResolved));
  EXPECT_TRUE(Exists("sample.HLP"));
}

TEST_F(CompilerTest, UsagePages) {
  const std::string page1 =
      "Usage : ORVCOMP <Source File> [Help File] [/TEXT=File] [/WIDTH=nn] [/DEBUG] [/?]\n\n"
      "        Source File  : Text file describing the different help windows\n"
      "        Help File    : Generated hypertext help file\n"
      "                       (default : <Source File>.HLP)\n"
      "        /TEXT=File   : Generates also the text help file 'File'\n"
      "        /WIDTH=nn    : Checks if help windows are no larger than nn characters\n"
      "                       (default : 72, max : 132)\n"
      "        /DEBUG       : Keeps intermediate files\n"
      "        /?           : Displays this help\n\n"
      "\nHit any key to continue (<ESC> to quit) ...\n";
  const std::string page2 =
      "In the source file, each help window is of form :\n\n"
      "┌── (1st column of each line)\n"
      "▼\n"
      ";Anything with a semicolon in the 1st column is a comment\n"
      "<help topic>Help window title (name and title of the help window)\n"
      "[<<]<help topic>              (name of the previous window in chain)\n"
      "[>>]<help topic>              (name of the next window in chain)\n"
      "[kw]key word 1                (key words of the window : appear in the index)\n"
      "...\n"
      "[kw]key word n\n"
      "\nHelp text follows until the following help window.\n\n"
      "Hypertext reference : [..key word]<help topic> embedded in the text\n"
      "                      (if there is no key word, the title of the corresponding\n"
      "                      help window is used instead).\n\n"
      "Any line of the source file can be one of the following macros :\n"
      "[@include(File)]    : Includes the file 'File'\n\n"
      "Notes :\n"
      "- <Contents> is the default help window\n"
      "- [<<]<> instead of [<<]<help topic> means the previous topic in the source file"
      "- [>>]<> instead of [>>]<help topic> means the next topic in the source file\n";
  // Asked for (no argument, /?) the pages are a success; shown because the command line is
  // wrong (a third name, an unknown or misspelt option, options without a source) they are a
  // failure, and an old help file stays as it was.
  Write("out.hlp", "old");
  const struct {
    std::vector<std::string> args;
    int code;
  } usage_cases[] = {
      {{}, 0},
      {{"/?"}, 0},
      {{"a.txt", "/?"}, 0},
      {{"a", "b", "c"}, 1},
      {{"/X"}, 1},
      {{"/WIDTH=20"}, 1},
      {{"/UTF8"}, 1},
      {{"a.txt", "/Text"}, 1},
      {{"help.txt", "out.hlp", "/WIDHT=60"}, 1},
  };
  for (const auto& c : usage_cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    Result r = Run(c.args, {kEscapeKey});
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, kBanner + page1);
    EXPECT_EQ(last_clears_, 1);
  }
  EXPECT_EQ(Read("out.hlp"), "old");
  const Result r = Run({}, {'x'});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, kBanner + page1 + page2);
  EXPECT_EQ(last_clears_, 2);
  // The line about [<<]<> is exactly 80 characters, without a line end.
  EXPECT_NE(page2.find("source file- [>>]"), std::string::npos);
  EXPECT_EQ(Run({"x", "/?"}, {'x'}).code, 0);
  EXPECT_EQ(Run({"/Y"}, {'x'}).code, 1);

  // --help: both pages at once for a pipe or a pager, no key read, the screen not cleared,
  // the wrapped note on a line of its own; --version: name and version. Both anywhere on
  // the command line, the first one counting; a source named so is given as ./--help.
  std::string both = page1.substr(0, page1.find("\nHit any key")) + page2;
  both.insert(both.find("source file- [>>]") + 11, "\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } linux_cases[] = {
      {{"--help"}, kBanner + both},
      {{"help.txt", "--help", "--version"}, kBanner + both},
      {{"--version"}, "orvcomp (ORVEX Help) " + std::string(dos::SystemVersion()) + "\n"},
      {{"/X", "--version", "--help"},
       "orvcomp (ORVEX Help) " + std::string(dos::SystemVersion()) + "\n"},
  };
  for (const auto& c : linux_cases) {
    SCOPED_TRACE(c.args[0]);
    const Result r = Run(c.args, {'x'});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(last_clears_, 0);
    EXPECT_EQ(last_keys_read_, 0);
  }
  EXPECT_NE(dos::SystemVersion().find('.'), std::string_view::npos);
}

TEST_F(CompilerTest, HelpNameAndNameClashes) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // printed before the final report
    std::string help;
  };
  const std::vector<Case> cases = {
      {{"help.txt"}, "    . Cannot open 'help.txt'\n", "help.HLP"},
      {{"help"}, "    . Cannot open 'help'\n", "help.HLP"},
      {{"..\\help.txt"}, "    . Cannot open '..\\help.txt'\n", ".HLP"},
      {{"dir.v2/help.txt"}, "    . Cannot open 'dir.v2/help.txt'\n", "dir.HLP"},
      {{"a.txt", "A.TXT"},
       "    . Source file and hypertext help file must have different file names\n",
       "A.TXT"},
      {{"a.txt", "b.hlp", "/TEXT=A.txt"},
       "    . Source file and text help file must have different file names\n",
       "b.hlp"},
      {{"a.txt", "b.hlp", "/TEXT=B.HLP"},
       "    . Hypertext and text help files must have different file names\n",
       "b.hlp"},
      {{"real.txt", "./real.txt"},
       "    . Source file and hypertext help file must have different file names\n",
       "./real.txt"},
      // Neither output exists yet, but both names lead to one file.
      {{"real.txt", "out.hlp", "/TEXT=./out.hlp"},
       "    . Hypertext and text help files must have different file names\n",
       "out.hlp"},
  };
  Write("real.txt", kSample);
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, 1);
    std::string expected =
        kBanner + c.message + "\nHypertext help file '" + c.help + "' NOT generated...\n";
    if (c.args.size() == 3)
      expected += "     Text help file '" + c.args[2].substr(6) + "' NOT generated...\n";
    EXPECT_EQ(r.out, expected);
  }
  // The clash never costs the source.
  EXPECT_EQ(Read("real.txt"), kSample);
}

TEST_F(CompilerTest, AbsolutePathsAreFileNames) {
  Write("sample.txt", kSample);
  const Result r = Run({dir_ + "/sample.txt", dir_ + "/out.hlp", "/TEXT=" + dir_ + "/out.prn"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(Exists("out.hlp"));
  EXPECT_TRUE(Exists("out.prn"));
  // A single word after the slash is still an option.
  EXPECT_NE(Run({"sample.txt", "/out.hlp"}).out.find("Usage : ORVCOMP"), std::string::npos);
}

TEST_F(CompilerTest, SourceFoundTheDosWay) {
  std::filesystem::create_directory("Docs");
  Write("Docs/Help.Txt", kSample);
  const Result r = Run({"DOCS\\HELP.TXT", "out.hlp"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(Exists("out.hlp"));
}

// Every failure: its text right after its step label, then the report; the help file (also
// one from an earlier run), the text file and the temporary files are gone.
// A failure that names no place on the console adds one line on the standard error stream:
// the file (the include file where it happened), the line and what stands there. The
// console report stays as it was.
TEST_F(CompilerTest, FailuresNameTheirPlaceOnTheErrorStream) {
  const std::string long_line(3000, 'x');
  struct Case {
    std::string source;
    std::string error;
    std::string include = "";  // part.txt
  };
  const std::vector<Case> cases = {
      {"\n<A>T\n", "src.txt:1: text before the first topic header: \"\"\n"},
      {"; comment\nIntro text\n<A>T\n",
       "src.txt:2: text before the first topic header: \"Intro text\"\n"},
      {"<A >T\n", "src.txt:1: blanks inside the < > of a topic header: \"<A >T\"\n"},
      {"<A>T\nx\n<  >Empty\n",
       "src.txt:3: blanks inside the < > of a topic header: \"<  >Empty\"\n"},
      {"<A><Nope>\n", "src.txt:1: a title that begins with <name>: \"<A><Nope>\"\n"},
      // In an include, the include's own name and line.
      {"<A>T\n[@include(part.txt)]\n",
       "part.txt:2: blanks inside the < > of a topic header: \"< B>Title\"\n", "ok\n< B>Title\n"},
      {"[@include(part.txt)]\n<A>T\n",
       "part.txt:2: text before the first topic header: \"Hello\"\n", "; c\nHello\n"},
      // A line longer than a piece is one line, shown cut.
      {long_line + "\n<A>T\n",
       "src.txt:1: text before the first topic header: \"" + long_line.substr(0, 60) + "...\"\n"},
      {"<A>T\n" + long_line + "\n< B>T\n",
       "src.txt:3: blanks inside the < > of a topic header: \"< B>T\"\n"},
      // Collection and expansion failures.
      {"<>Title\n", "src.txt:1: a topic header without a name: \"<>Title\"\n"},
      {"<A>\n\n<index>T\n", "src.txt:3: a reserved topic name: \"<index>T\"\n"},
      {"<A>\n[kw]x\n[>>]<B\n", "src.txt:3: [>>] names no topic between < and >: \"[>>]<B\"\n"},
      {"<A>\n[@include(missing.txt)]\n",
       "src.txt:2: the included file cannot be opened: \"[@include(missing.txt)]\"\n"},
      {"<A>\n[@includ(x)\n", "src.txt:2: a macro other than [@include(File)]: \"[@includ(x)\"\n"},
      {"; only a comment\n", "src.txt: no line begins with <name>, the header of a topic\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 40));
    Write("src.txt", Dos(c.source));
    if (!c.include.empty()) Write("part.txt", Dos(c.include));
    const Result r = Run({"src.txt"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(last_error_, c.error);
    EXPECT_EQ(r.out.find("src.txt:"), std::string::npos);
    std::filesystem::remove("part.txt");
  }
  // Outputs that take no byte: the file and the reason.
  if (Exists("/dev/full")) {
    std::filesystem::create_symlink("/dev/full", "full.prn");
    std::filesystem::create_symlink("/dev/full", "full.hlp");
    Write("src.txt", Dos("<A>T\n"));
    Run({"src.txt", "out.hlp", "/TEXT=full.prn"});
    EXPECT_EQ(last_error_, "full.prn: the file could not be written (No space left on device)\n");
    Run({"src.txt", "full.hlp"});
    EXPECT_EQ(last_error_, "full.hlp: the file could not be written (No space left on device)\n");
  }
  // The console keeps its report; a name from the command line is shown as the system names
  // it, a successful run says nothing there.
  Write("\xC3\xBC.txt", Dos("\n<A>T\n"));
  Run({"\xC3\xBC.txt", "out.hlp"});
  EXPECT_EQ(last_error_, "\xC3\xBC.txt:1: text before the first topic header: \"\"\n");
  Write("src.txt", Dos("<A>T\n"));
  EXPECT_EQ(Run({"src.txt"}).code, 0);
  EXPECT_EQ(last_error_, "");
}

TEST_F(CompilerTest, FailuresCleanUp) {
  struct Case {
    std::string source;
    std::string tail;  // from the failing step's label on, up to the final report
    std::vector<std::string> args = {"/TEXT=src.prn"};
    std::string help = "src.HLP";
    std::string text = "src.prn";
  };
  const std::string building =
      "■ Preprocessing source file ............. In progress\n"
      "  ► Building index ...................... ";
  const std::string expanding = building + "Done\n  ► Expanding macros .................... ";
  const std::string resolving = expanding +
                                "Done\n  ► Adding <Index> topic ................ Done\n"
                                "  ► Resolving links ..................... ";
  const std::string preprocessed =
      resolving + "Done\n  Preprocessing source file ............. Done\n";
  std::vector<Case> cases = {
      {"", building + "Failed\n    . No topic in source file\n"},
      {"; only\n; comments\n", building + "Failed\n    . No topic in source file\n"},
      {"<>Title\n", building + "Failed\n    . Topic name <> is not valid\n"},
      {"<index>Title\n", building + "Failed\n    . Topic name <index> is reserved\n"},
      {"<#>Title\n", building + "Failed\n    . Topic name <#> is reserved\n"},
      {"<A>\n[<<]Contents\n", building + "Failed\n    . Invalid [<<] declaration in topic <A>\n"},
      {"<A>\n[kw]x\n[>>]<B\n", building + "Failed\n    . Invalid [>>] declaration in topic <A>\n"},
      {"<A>\n[@include(missing.txt)]\n",
       building + "Failed\n    . Cannot open included file 'missing.txt'\n"},
      {"<A>\n[@includ(x)\n", expanding + "Failed\n    . Invalid macro : [@includ(x)\n"},
      {"<A>\n[@include x\n", expanding + "Failed\n    . Invalid macro : [@include x\n"},
      {"<A>\n[@\tx\n", expanding + "Failed\n    . Invalid macro : [@      x\n"},
      {"\n<A>T\n", resolving + "Failed\n    . Abnormal program termination\n"},
      {"<A >T\n", resolving + "Failed\n    . Abnormal program termination\n"},
      {"<A>T\n",
       preprocessed + "■ Creating text help file ............... Failed\n    . Cannot open ''\n",
       {"/TEXT="},
       "src.HLP",
       ""},
      {"<A>T\n",
       preprocessed + "■ Creating text help file ............... Failed\n"
                      "    . Cannot open 'nodir/x.prn'\n",
       {"/TEXT=nodir/x.prn"},
       "src.HLP",
       "nodir/x.prn"},
      {"<A>T\n",
       preprocessed + "■ Compressing hypertext help file ....... Failed\n"
                      "    . Cannot open 'nodir/x.hlp'\n",
       {"nodir/x.hlp"},
       "nodir/x.hlp",
       ""},
  };
  // Outputs that open but take no byte: the step fails and says nothing else first.
  if (Exists("/dev/full")) {
    std::filesystem::create_symlink("/dev/full", "full.prn");
    std::filesystem::create_symlink("/dev/full", "full.hlp");
    cases.push_back({"<A>T\n",
                     preprocessed + "■ Creating text help file ............... Failed\n"
                                    "    . Error while writing file\n",
                     {"/TEXT=full.prn"},
                     "src.HLP",
                     "full.prn"});
    cases.push_back({"<A>T\n",
                     preprocessed + "■ Compressing hypertext help file ....... Failed\n"
                                    "    . Error while writing file\n",
                     {"full.hlp"},
                     "full.hlp",
                     ""});
  }
  for (const Case& c : cases) {
    Write("src.txt", Dos(c.source));
    Write("src.HLP", "old help file");
    Write("src.prn", "old text file");
    std::vector<std::string> args = {"src.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const bool text = c.args[0][0] == '/';
    const Result r = Run(args);
    EXPECT_EQ(r.code, 1) << c.source;
    std::string expected =
        kBanner + c.tail + "\nHypertext help file '" + c.help + "' NOT generated...\n";
    if (text) expected += "     Text help file '" + c.text + "' NOT generated...\n";
    EXPECT_EQ(r.out, expected) << c.source;
    EXPECT_FALSE(Exists(c.help)) << c.source;
    EXPECT_EQ(Exists("src.prn"), c.text != "src.prn") << c.source;
    EXPECT_EQ(TempFiles(), 0u) << c.source;
    std::filesystem::remove("src.HLP");
    std::filesystem::remove("src.prn");
  }
}

TEST_F(CompilerTest, NoTemporaryFolder) {
  Write("src.txt", Dos("<Contents>\n"));
  ::setenv("TMPDIR", (dir_ + "/missing").c_str(), 1);
  const Result r = Run({"src.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            kBanner + "    . Cannot open '" + dir_ +
                "/missing/orvcompXXXXXX'\n\nHypertext help file 'src.HLP' NOT generated...\n");
}

TEST_F(CompilerTest, FailedRunLeavesFoldersAlone) {
  std::filesystem::create_directory("out");
  Write("src.txt", Dos("<Contents>\n"));
  const Result r = Run({"src.txt", "out"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("    . Cannot open 'out'\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("out"));
}

TEST_F(CompilerTest, FailedRunLeavesDevicesAndPipesAlone) {
  // Pipes stand in for devices such as /dev/null, which a test must not risk.
  ASSERT_EQ(::mkfifo("pipe.hlp", 0600), 0);
  ASSERT_EQ(::mkfifo("pipe.prn", 0600), 0);
  const Result r = Run({"gone.txt", "pipe.hlp", "/TEXT=pipe.prn"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Hypertext help file 'pipe.hlp' NOT generated...\n"), std::string::npos);
  for (const char* name : {"pipe.hlp", "pipe.prn"}) {
    struct stat st;
    ASSERT_EQ(::lstat(name, &st), 0) << name;
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
  }
}

TEST_F(CompilerTest, OutputsArePutInPlaceWhole) {
  // A reader that has the old file open keeps reading the old bytes: the new version is a
  // new file renamed over it, with the old one's permissions, and nothing else is left.
  Write("src.txt", Dos("<Contents>Title\nText.\n"));
  ASSERT_EQ(Run({"src.txt", "out.hlp", "/TEXT=out.prn"}).code, 0);
  const std::string help = Read("out.hlp");
  const std::string text = Read("out.prn");
  struct stat st;
  ASSERT_EQ(::stat("out.hlp", &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a new file as any new file";
  ASSERT_EQ(::chmod("out.hlp", 0640), 0);
  std::ifstream reader("out.hlp", std::ios::binary);
  std::filesystem::create_symlink("out.prn", "link.prn");
  ASSERT_EQ(Run({"src.txt", "out.hlp", "/TEXT=link.prn"}).code, 0);
  std::stringstream old;
  old << reader.rdbuf();
  EXPECT_EQ(old.str(), help);
  EXPECT_EQ(Read("out.hlp"), help) << "byte for byte the same";
  ASSERT_EQ(::stat("out.hlp", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink("link.prn")) << "the file it leads to is replaced";
  EXPECT_EQ(Read("out.prn"), text);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link.prn", "out.hlp", "out.prn", "src.txt", "tmp"}));

  // A file that may not be written cannot be opened, as before.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod("out.hlp", 0440), 0);
    const Result r = Run({"src.txt", "out.hlp"});
    EXPECT_NE(r.out.find("    . Cannot open 'out.hlp'\n"), std::string::npos);
  }
}

TEST_F(CompilerTest, MissingSourceRemovesOldHelpFile) {
  Write("gone.HLP", "old");
  const Result r = Run({"gone.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(
      r.out,
      kBanner +
          "    . Cannot open 'gone.txt'\n\nHypertext help file 'gone.HLP' NOT generated...\n");
  EXPECT_FALSE(Exists("gone.HLP"));
}

TEST_F(CompilerTest, NamesKeepTheirEncodingProgramTextIsCodePage437) {
  // A UTF-8 name passes as it is (control characters as pictures); a topic name in code
  // page 437 is shown through its glyphs.
  Write("n\xC3\xA9.txt", Dos("<\x82t\x82>T\n[..x]<Nowhere>\n<Contents>\n"));
  const Result r = Run({"n\xC3\xA9.txt", "a\x01.hlp"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("    . In <été>\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Hypertext help file 'a☺.hlp' generated...\n"), std::string::npos);
}

// The built program, as a user runs it: standard input is not a terminal, so one byte is
// the key, and the end of input counts as Escape.
std::string RunProgram(const std::string& command, int& code) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int status = ::pclose(p);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST_F(CompilerTest, ProgramRunsAsAUserRunsIt) {
  int code = -1;
  std::string out = RunProgram(std::string(ORVCOMP_PATH) + " </dev/null", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.find("In the source file"), std::string::npos);
  EXPECT_NE(out.find("Hit any key to continue (<ESC> to quit) ...\n"), std::string::npos);
  out = RunProgram("echo x | " + std::string(ORVCOMP_PATH) + " /?", code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("▼\n;Anything with a semicolon"), std::string::npos);

  Write("sample.txt", kSample);
  out = RunProgram(
      std::string(ORVCOMP_PATH) + " sample.txt sample.hlp /TEXT=sample.prn /WIDTH=20 </dev/null",
      code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, kBanner + kSampleReport);  // no screen clearing into a pipe
  EXPECT_EQ(TempFiles(), 0u);
  out = RunProgram(std::string(ORVCOMP_PATH) + " missing.txt </dev/null", code);
  EXPECT_EQ(code, 1);
}

// On a terminal: the screen is cleared and the key is read raw, without waiting for a line.
struct TerminalRun {
  std::string out;
  int code = -1;
};
TerminalRun RunOnTerminal(const std::string& keys) {
  TerminalRun run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    run.code = -2;  // no pseudo-terminals here
    return run;
  }
  const std::string slave = ::ptsname(master);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl(ORVCOMP_PATH, "orvcomp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto pump = [&](int ms) {
    pollfd p{master, POLLIN, 0};
    char buffer[4096];
    while (::poll(&p, 1, ms) > 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.out.append(buffer, static_cast<std::size_t>(n));
      if (run.out.find("quit) ...") != std::string::npos && ms > 100) break;
    }
  };
  pump(3000);  // up to the prompt
  if (::write(master, keys.data(), keys.size()) < 0) return run;
  pump(300);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pump(50);
  ::close(master);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(TerminalTest, ClearsAndReadsOneRawKey) {
  const struct {
    std::string keys;
    bool page2;
  } cases[] = {{"x", true}, {"\x1b", false}, {"\x1b[A", true}};
  for (const auto& c : cases) {
    const TerminalRun run = RunOnTerminal(c.keys);
    if (run.code == -2) GTEST_SKIP() << "no pseudo-terminal";
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.find("\x1b[2J") != std::string::npos, true);
    EXPECT_EQ(run.out.find("In the source file") != std::string::npos, c.page2) << c.keys;
  }
}

}  // namespace
}  // namespace orvex::compiler
