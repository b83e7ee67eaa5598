// The line model: what a stored line holds, insert/replace/delete with their effect on the
// cursor and the view, look-ups from the nearest known line, and DOS text files.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "text_zone_fixture.h"
#include "ui/line_properties.h"

namespace orvex {
namespace {

using testing::TextZoneTest;

// Reads the whole file as raw bytes; binary mode keeps every "\r\n" unchanged for the comparison.
// A missing file gives an empty string, because the stream iterator is at its end at once.
std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the bytes exactly as given, with no line-end translation, and replaces anything the file
// held before.
void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

using testing::Calls;
using testing::RecordCall;

TEST_F(TextZoneTest, ANewZoneAndADeletedOnlyLineHoldOneEmptyLine) {
  TTextZone* zone = MakeZone();
  EXPECT_EQ(zone->LineCount(), 1);
  EXPECT_EQ(zone->LineAt(1)->text, "");
  zone->ReplaceLine(1, "only");
  zone->DeleteLine(1);
  EXPECT_EQ(zone->LineCount(), 1);
  EXPECT_EQ(zone->LineAt(1)->text, "");
  int column, line;
  zone->GetCursor(column, line);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(line, 1);
}

// Each case gives the tab width, the line length, the text handed to ReplaceLine and what the line
// stores afterwards. For example, "abc\tdef" with width 8 and length 10 becomes "abc" plus five
// blanks to reach column 9, then "de", cut at ten characters.
TEST_F(TextZoneTest, StoredTextExpandsTabsAndKeepsWithinTheLineLength) {
  const struct {
    int tabWidth, maxLineLength;
    std::string text, stored;
  } cases[] = {
      {8, 80, "a\tb", "a       b"},
      {8, 80, "\t\t", std::string(16, ' ')},
      {4, 80, "ab\tc", "ab  c"},
      {8, 80, "one\ntwo", ""},
      {8, 80, "trailing  ", "trailing  "},
      {8, 80, std::string("a\0b", 3), "a"},
      {8, 80, "\x01\x1B\xFF", "\x01\x1B\xFF"},
      {8, 10, "abcdefghijkl", "abcdefghij"},
      {8, 10, "abc\tdef", "abc     de"},
      {8, 10, "\t\t\tx", std::string(10, ' ')},
      {0, 80, "a\tb", "a b"},  // a tab width below 1 counts as 1
  };
  // Each case gets a new zone, so no tab width or line length carries over. The cases also show
  // that text holding a line feed is stored empty, a zero byte ends the text, control and high
  // bytes are kept, and trailing blanks stay.
  for (const auto& c : cases) {
    TTextZone* zone = MakeZone(2, 2, 40, 10, "Text", c.maxLineLength, kTextZoneBothBars);
    zone->SetTabWidth(c.tabWidth);
    zone->ReplaceLine(1, c.text);
    EXPECT_EQ(zone->LineAt(1)->text, c.stored) << c.text;
  }
}

// With two lines, InsertLine accepts 1 to 3 (3 appends), while ReplaceLine and DeleteLine accept 1
// to 2. Anything else is ignored, and LineLength and LineText answer 0 and "" rather than failing.
TEST_F(TextZoneTest, NumbersOutOfRangeChangeNothing) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"a", "b"});
  zone->InsertLine(4, "x");
  zone->InsertLine(0, "x");
  zone->ReplaceLine(0, "x");
  zone->ReplaceLine(3, "x");
  zone->DeleteLine(0);
  zone->DeleteLine(3);
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(zone->LineLength(3), 0);
  EXPECT_STREQ(zone->LineText(0), "");
}

// Unlike the tolerant calls above, LineAt ends the program with exit code 1 and an error message
// for a number outside 1 to LineCount.
TEST_F(TextZoneTest, ALookUpOutOfRangeStopsTheProgram) {
  // The "fast" style runs each EXPECT_EXIT statement in a child process forked at that point.
  GTEST_FLAG_SET(death_test_style, "fast");
  TTextZone* zone = MakeZone();
  EXPECT_EXIT(zone->LineAt(0), ::testing::ExitedWithCode(1), "ttextzn \\(1429\\)");
  EXPECT_EXIT(zone->LineAt(2), ::testing::ExitedWithCode(1), "ttextzn \\(1429\\)");
  // A stored line longer than the 80-character limit breaks the zone's own rule. LineLength checks
  // for this and stops the program as well.
  zone->LineAt(1)->text = std::string(81, 'x');  // broken from outside
  EXPECT_EXIT(zone->LineLength(1), ::testing::ExitedWithCode(1), "\\(31\\) :\nttextzn \\(3422\\)");
}

// Counts its own destruction.
class CountedProperties : public TLineProperties {
 public:
  // Keeps a reference, so the counter must outlive every object made with it. Each destruction
  // adds exactly one.
  explicit CountedProperties(int& deleted) : deleted_(deleted) {}
  ~CountedProperties() override { ++deleted_; }

 private:
  int& deleted_;
};

// Properties handed to a zone belong to it from the call on. They are deleted when another object
// replaces them, when the call is refused (out of range or read-only), when their line is deleted
// or cleared, and when the zone goes. Passing the same pointer again keeps it.
TEST_F(TextZoneTest, LinesOwnTheirPropertiesAndDeleteThemOnEveryWayOut) {
  int deleted = 0;
  {
    TTextZone* zone = MakeZone();
    zone->InsertLine(2, "a", new CountedProperties(deleted));
    auto* own = new CountedProperties(deleted);
    zone->ReplaceLine(2, "b", own);
    EXPECT_EQ(deleted, 1);  // the old one went
    zone->ReplaceLine(2, "c", own);
    EXPECT_EQ(deleted, 1);  // its own object again is kept
    zone->InsertLine(9, "x", new CountedProperties(deleted));
    EXPECT_EQ(deleted, 2);  // stored nowhere
    zone->SetReadOnly();
    zone->ReplaceLine(2, "d", new CountedProperties(deleted));
    // The read-only zone refuses the replacement, so the object it was given is deleted at once.
    EXPECT_EQ(deleted, 3);
    zone->SetEditable();
    zone->InsertLine(3, "e", new CountedProperties(deleted));
    zone->DeleteLine(2);
    EXPECT_EQ(deleted, 4);
    zone->InsertLine(3, "f", new CountedProperties(deleted));
    zone->ClearText();
    // ClearText deletes the properties of both "e" and "f", taking the count from 4 to 6.
    EXPECT_EQ(deleted, 6);
    zone->InsertLine(2, "g", new CountedProperties(deleted));
  }
  // The zone holding "g"'s properties outlives the block; only clearing zones_ destroys it, which
  // brings the count to 7.
  zones_.clear();
  EXPECT_EQ(deleted, 7);
}

// A zone made again at another size takes the text of the old one whole: its lines with their
// properties, cursor, selection and view; the view moves only to keep the cursor in sight.
TEST_F(TextZoneTest, TextMovesWholeToAZoneOfAnotherSize) {
  const struct {
    const char* what;
    int width, height, lineLength;
    int top, left;  // the view in the new zone
  } cases[] = {
      {"larger", 56, 16, 80, 20, 3},
      {"smaller", 20, 5, 80, 23, 3},    // three text rows: the cursor line 25 must show
      {"narrower", 12, 10, 80, 20, 3},  // nine columns: cursor column 10 shows from 3
      {"shorter lines", 40, 10, 6, 20, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int deleted = 0;
    TTextZone* from = MakeZone(2, 2, 40, 10, "Text", 80, kTextZoneBothBars);
    TTextZone* to = MakeZone(2, 2, c.width, c.height, "Text", c.lineLength, kTextZoneBothBars);
    std::vector<std::string> lines;
    for (int i = 1; i <= 50; ++i) lines.push_back("line " + std::to_string(i) + " of the text");
    SetLines(from, lines);
    from->ReplaceLine(7, "seven", new CountedProperties(deleted));
    OpenFocused(from);
    from->ScrollToLine(20);
    from->ScrollToColumn(3);
    from->Select(5, 24, 10, 25);
    to->SetTextHandler(&RecordCall, "to text");
    from->SetTextHandler(&RecordCall, "from text");
    Calls().clear();

    // TakeText empties the old zone to one line, drops its selection and runs its text handler.
    // The returned Text holds the lines and their properties, so nothing is deleted on the way.
    std::unique_ptr<TTextZone::Text> text = from->TakeText();
    EXPECT_EQ(Lines(from), std::vector<std::string>{""});
    EXPECT_FALSE(from->HasSelection());
    EXPECT_GT(Calls()["from text"], 0);
    // PutText runs the new zone's text handler exactly once.
    to->PutText(std::move(text));
    EXPECT_EQ(Calls()["to text"], 1);
    EXPECT_EQ(deleted, 0);
    ASSERT_EQ(to->LineCount(), 50);
    EXPECT_EQ(std::string(to->LineText(7)), "seven");
    EXPECT_NE(to->LineAt(7)->properties, nullptr);
    EXPECT_EQ(std::string(to->LineText(30)),
              std::string("line 30 of the text").substr(0, static_cast<std::size_t>(c.lineLength)));
    int column = 0, line = 0;
    to->GetCursor(column, line);
    EXPECT_EQ(std::vector<int>({column, line}),
              std::vector<int>({std::min(10, c.lineLength + 1), 25}));
    int fc = 0, fl = 0, lc = 0, ll = 0;
    ASSERT_TRUE(to->HasSelection());
    to->GetSelection(fc, fl, lc, ll);
    EXPECT_EQ(std::vector<int>({fc, fl, lc, ll}),
              std::vector<int>({5, 24, std::min(9, c.lineLength), 25}));
    EXPECT_EQ(to->TopLine(), c.top);
    EXPECT_EQ(to->LeftColumn(), c.left);
    EXPECT_EQ(to->VerticalBar()->Value(), c.top);
    application_->CloseAll();
    zones_.clear();
    EXPECT_EQ(deleted, 1);
  }
}

// Read-only refuses every edit, clearing and loading, yet SaveText still writes the lines with DOS
// line ends.
TEST_F(TextZoneTest, AReadOnlyZoneKeepsItsTextButStillSaves) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"keep", "this"});
  WriteBytes("other.txt", "other\r\n");
  zone->SetReadOnly();
  zone->InsertLine(1, "x");
  zone->ReplaceLine(1, "x");
  zone->DeleteLine(1);
  zone->ClearText();
  EXPECT_FALSE(zone->LoadText("other.txt"));
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"keep", "this"}));
  ASSERT_TRUE(zone->SaveText("saved.txt"));
  EXPECT_EQ(ReadBytes("saved.txt"), "keep\r\nthis\r\n");
}

TEST_F(TextZoneTest, InsertingAboveTheTopLineMovesTheTextDownAndTheCursorWithIt) {
  TTextZone* zone = MakeZone();  // 8 text rows
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back("line " + std::to_string(i));
  SetLines(zone, lines);
  OpenFocused(zone);
  zone->ScrollToLine(10);
  zone->SetCursor(3, 12, false);
  zone->SetCursorLineHandler(&RecordCall, "line");
  zone->SetCursorHandler(&RecordCall, "moved");
  zone->InsertLine(5, "new");
  EXPECT_EQ(zone->TopLine(), 10);
  EXPECT_EQ(zone->LineAt(10)->text, "line 9");
  // The first text row shows line 10, which is the old line 9.
  EXPECT_EQ(WindowRow(3, 3, 6), "line 9");
  int column, line;
  zone->GetCursor(column, line);
  EXPECT_EQ(line, 13);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(Calls()["line"], 0);
  EXPECT_EQ(Calls()["moved"], 0);
  // Still padded: the cursor line stays the same record.
  EXPECT_EQ(zone->LineAt(13)->text.size(), 80u);
}

// Deleting the cursor line moves the cursor to the line that takes its number, or back one line
// when it was the last. Each such move runs the cursor line handler once, and the new cursor line
// is padded like any focused cursor line.
TEST_F(TextZoneTest, DeletingTheCursorLineMovesTheCursorOnOrBackAndSaysSo) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"one", "two", "three"});
  OpenFocused(zone);
  zone->SetCursorLineHandler(&RecordCall, "line");
  zone->SetCursor(2, 2, true);
  Calls().clear();
  zone->DeleteLine(2);
  int column, line;
  zone->GetCursor(column, line);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(zone->LineAt(2)->text.size(), 80u);  // "three", padded as the new cursor line
  EXPECT_EQ(Calls()["line"], 1);
  zone->DeleteLine(2);
  zone->GetCursor(column, line);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(Calls()["line"], 2);
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"one"}));
}

// With 30 lines and 10 rows the highest top line is 21. After one deletion 29 lines remain, so the
// top moves back to 20 to keep the rows full, and the bar's value and maximum follow.
TEST_F(TextZoneTest, DeletingKeepsTheViewFull) {
  TTextZone* zone = MakeZone(2, 2, 40, 10, nullptr, 80, kTextZoneVerticalBar);  // 10 rows
  std::vector<std::string> lines(30, "x");
  SetLines(zone, lines);
  zone->SetCursor(1, 28, false);
  zone->ScrollToLine(21);
  ASSERT_EQ(zone->TopLine(), 21);
  zone->DeleteLine(25);
  EXPECT_EQ(zone->TopLine(), 20);
  EXPECT_EQ(zone->VerticalBar()->Value(), 20);
  EXPECT_EQ(zone->VerticalBar()->Maximum(), 20);
  // The top line itself, when it was the last line.
  SetLines(zone, {"a", "b", "c"});
  // Three lines fit in the view, so the top stays at 1 when the last line goes.
  zone->DeleteLine(3);
  EXPECT_EQ(zone->TopLine(), 1);
}

TEST_F(TextZoneTest, DeletingALineAboveTheViewKeepsWhatTheViewShows) {
  const struct {
    int deleted;
    int top;
    std::string shown;  // the first text row
  } cases[] = {
      {1, 49, "50"},   // above the view: the same lines, one number less
      {49, 49, "50"},  // just above the top line
      {50, 50, "51"},  // the top line itself: the next line takes its place
      {60, 50, "50"},  // below the top line
  };
  // With 100 lines, top 50 and 8 rows, deleting above the top lowers its number so the same text
  // stays in the first row. Deleting the top line keeps number 50 with "51" moving up into it, and
  // deleting below the view changes nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    TTextZone* zone = MakeZone();  // 8 rows
    std::vector<std::string> lines;
    for (int i = 1; i <= 100; ++i) lines.push_back(std::to_string(i));
    SetLines(zone, lines);
    OpenFocused(zone);
    zone->SetCursor(1, 53, false);
    zone->ScrollToLine(50);
    zone->DeleteLine(c.deleted);
    EXPECT_EQ(zone->TopLine(), c.top);
    EXPECT_EQ(zone->VerticalBar()->Value(), c.top);
    EXPECT_EQ(zone->LineAt(zone->TopLine())->text, c.shown);
    EXPECT_EQ(WindowRow(3, 3, 2), c.shown);
    application_->CloseAll();
    zones_.clear();
  }
}

// Every record the zone keeps (first, last, top, recent) stays in step with its number through
// random inserts, deletes, scrolls and look-ups.
TEST_F(TextZoneTest, LookUpsFromEveryStartingPointFindTheRightLine) {
  TTextZone* zone = MakeZone(2, 2, 40, 7, nullptr, 20, kTextZoneVerticalBar);
  std::vector<std::string> model{""};
  // A fixed seed makes the 3000 steps repeat exactly on every run.
  std::mt19937 random(8);
  int serial = 0;
  for (int step = 0; step < 3000; ++step) {
    const int count = static_cast<int>(model.size());
    // Numbers run from 1 to count + 1. The extra number is valid for InsertLine (append) and
    // checks that the other calls tolerate it.
    const int number = static_cast<int>(random() % (count + 1)) + 1;
    switch (random() % 6) {
      case 0:
      case 1: {
        std::string text = std::to_string(++serial);
        zone->InsertLine(number, text);
        model.insert(model.begin() + number - 1, text);
        break;
      }
      case 2:
        if (number <= count) {
          zone->DeleteLine(number);
          model.erase(model.begin() + number - 1);
          if (model.empty()) model.push_back("");
        }
        break;
      case 3:
        zone->ScrollToLine(number);
        break;
      case 4:
        zone->SetCursor(1, number, random() % 2 == 0);
        break;
      default:
        if (number <= count) {
          ASSERT_EQ(zone->LineAt(number)->text, model[number - 1]);
        }
        break;
    }
    ASSERT_EQ(zone->LineCount(), static_cast<int>(model.size()));
    const int top = zone->TopLine();
    // The top line's record is checked after every step, whatever the step changed.
    ASSERT_EQ(zone->LineAt(top)->text, model[top - 1]) << "step " << step;
  }
  // A final pass looks up every line, from whichever starting record the zone picks.
  for (int n = 1; n <= zone->LineCount(); ++n) ASSERT_EQ(zone->LineAt(n)->text, model[n - 1]);
}

TEST_F(TextZoneTest, LoadingReadsDosLinesAndReportsLinesItHadToCut) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    bool cut;
  } cases[] = {
      {"empty file", "", {""}, false},
      {"dos lines", "one\r\ntwo\r\n", {"one", "two"}, false},
      {"unix lines", "one\ntwo\n", {"one", "two"}, false},
      {"no final line feed", "one\r\ntwo", {"one", "two"}, false},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}, false},
      {"exactly the line length", "0123456789\r\nnext\r\n", {"0123456789", "next"}, false},
      {"longer than a line", "0123456789ab\r\nnext\r\n", {"0123456789", "next"}, true},
      {"long last line", "0123456789abc", {"0123456789"}, true},
      {"lone carriage return", "a\rb\r\n", {"a\rb"}, false},
      {"old end-of-file mark", "a\r\n\x1A", {"a"}, false},
      {"end-of-file mark behind a full line", "0123456789\x1A", {"0123456789"}, false},
      {"a Ctrl+Z within the text stays", "a\x1A\r\nb\r\n", {"a\x1A", "b"}, false},
      {"zero byte", std::string("ab\0cd\r\nx\r\n", 10), {"ab", "x"}, true},
      {"tab expands past the end", "\tabc\r\n", {"        ab"}, true},
      {"tab within the line", "a\tb\r\n", {"a       b"}, false},
  };
  // Zones here hold 10 characters a line. Both "\r\n" and "\n" end a line, a lone "\r" stays in
  // the text, and a Ctrl+Z only vanishes at the very end of the file. Text after a zero byte is
  // dropped and counts as cut, as does a tab expanded past the length.
  for (const auto& c : cases) {
    TTextZone* zone = MakeZone(2, 2, 40, 10, "Text", 10, kTextZoneBothBars);
    WriteBytes("in.txt", c.bytes);
    // Loading succeeds even when lines were cut; LinesCut reports the cutting apart from success.
    EXPECT_TRUE(zone->LoadText("in.txt")) << c.name;
    EXPECT_EQ(Lines(zone), c.lines) << c.name;
    EXPECT_EQ(zone->LinesCut(), c.cut) << c.name;
    int column, line;
    zone->GetCursor(column, line);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(zone->TopLine(), 1);
  }
}

// A failed load still clears the old text down to one empty line.
TEST_F(TextZoneTest, LoadingAMissingFileFailsAndLeavesOneEmptyLine) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"old", "text"});
  EXPECT_FALSE(zone->LoadText("missing.txt"));
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{""}));
}

TEST_F(TextZoneTest, ALoadedZoneIsDrawnOnceItIsWhole) {
  TTextZone* zone = MakeZone();
  OpenFocused(zone);
  WriteBytes("in.txt", "first\r\nsecond\r\n");
  ASSERT_TRUE(zone->LoadText("in.txt"));
  // Six columns are read, so the shorter "first" shows a trailing blank.
  EXPECT_EQ(WindowRow(3, 3, 6), "first ");
  EXPECT_EQ(WindowRow(3, 4, 6), "second");
  EXPECT_EQ(zone->LineAt(1)->text.size(), 80u);  // the focused cursor line is padded
}

// Tabs are saved as blanks, trailing blanks are trimmed and every line ends in "\r\n". Filling the
// file with 500 bytes first shows that the old, longer content does not survive the save.
TEST_F(TextZoneTest, SavingWritesDosLinesWithoutTrailingBlanksOrTabs) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"a\tb", "trailing   ", "", "   indented"});
  OpenFocused(zone);  // the padded cursor line is saved trimmed as well
  WriteBytes("out.txt", std::string(500, 'z'));
  ASSERT_TRUE(zone->SaveText("out.txt"));
  const std::string saved = ReadBytes("out.txt");
  EXPECT_EQ(saved, "a       b\r\ntrailing\r\n\r\n   indented\r\n");
  // Loading a saved file gives back the same lines.
  const std::vector<std::string> before = Lines(zone);
  ASSERT_TRUE(zone->LoadText("out.txt"));
  EXPECT_EQ(Lines(zone), before);
  ASSERT_TRUE(zone->SaveText("out.txt"));
  EXPECT_EQ(ReadBytes("out.txt"), saved);
}

// Saving through a symbolic link writes the link's target, leaves the link a link, and keeps the
// target's mode 0640.
TEST_F(TextZoneTest, SavingKeepsTheFilesPermissionsAndLinksAndLeavesNoTemporaryFile) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"new"});
  auto files = [] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      (void)entry;
      ++count;
    }
    return count;
  };
  const int before = files();
  WriteBytes("target.txt", "old\r\n");
  ASSERT_EQ(::chmod("target.txt", 0640), 0);
  ASSERT_EQ(::symlink("target.txt", "link.txt"), 0);
  ASSERT_TRUE(zone->SaveText("link.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
  EXPECT_EQ(ReadBytes("target.txt"), "new\r\n");
  struct stat info {};
  ASSERT_EQ(::stat("target.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A new file gets the usual permissions.
  ASSERT_TRUE(zone->SaveText("fresh.txt"));
  // umask can only be read by setting it, so it is set to 0 and then restored at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat("fresh.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
  // Counts the directory before and after, so any temporary file left behind would show as an
  // extra entry.
  EXPECT_EQ(files(), before + 3);  // the two files and the link, nothing else
}

TEST_F(TextZoneTest, AFailedSaveLeavesTheOldFileWhole) {
  TTextZone* zone = MakeZone();
  // 2000 lines of 70 characters, each saved with "\r\n", far exceed the 4096-byte file size limit
  // set below.
  std::vector<std::string> lines(2000, std::string(70, 'n'));
  SetLines(zone, lines);
  const std::string old = "the old text\r\n";
  auto entries = [] {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
      (void)entry;
      ++count;
    }
    return count;
  };

  // The disk fills up while the text is written.
  WriteBytes("full.txt", old);
  const int before = entries();
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes the write that passes the limit fail with an error, instead of the
  // signal ending the test process.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = zone->SaveText("full.txt");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadBytes("full.txt"), old);
  // The failed save leaves no extra entry, such as a partly written temporary file.
  EXPECT_EQ(entries(), before);

  // The target is a folder, or a folder is missing on the way.
  std::filesystem::create_directory("folder");
  EXPECT_FALSE(zone->SaveText("folder"));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_FALSE(zone->SaveText("missing/file.txt"));
  EXPECT_FALSE(zone->SaveText(""));

  // A folder that cannot be written to.
  if (::geteuid() != 0) {
    std::filesystem::create_directory("locked");
    WriteBytes("locked/file.txt", old);
    ASSERT_EQ(::chmod("locked", 0555), 0);
    EXPECT_FALSE(zone->SaveText("locked/file.txt"));
    ::chmod("locked", 0755);
    EXPECT_EQ(ReadBytes("locked/file.txt"), old);
  }
  // The entries added are "folder", plus "locked" and its file when not root: 3, or 1 as root.
  EXPECT_EQ(entries(), before + (::geteuid() != 0 ? 3 : 1));
}

}  // namespace
}  // namespace orvex
