// The keyboard of a text zone: the key table in both typing modes, indentation, word moves,
// selection keys, character ranges across lines and the clipboard.
#include <string>
#include <vector>

#include "host/machine.h"
#include "platform/screen.h"
#include "text_zone_fixture.h"

namespace orvex {
namespace {

using testing::TextZoneTest;

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kCtrlY = 25;
constexpr int kCtrlDelete = 0x1493;

// Columns and lines count from 1. A case expects the listed lines and cursor after its keys, in
// insert mode with lines of up to 80 characters unless it says otherwise.
struct KeyCase {
  const char* name;
  std::vector<std::string> lines;
  int column, line;  // the cursor before the keys
  std::vector<int> keys;
  std::vector<std::string> want;
  int wantColumn, wantLine;
  int mode = kTypingInsert;
  int maxLineLength = 80;
};

class KeyTableTest : public TextZoneTest {
 protected:
  void Run(const KeyCase& c) {
    SCOPED_TRACE(c.name);
    // The typing mode is static and shared by every zone, so each case sets it before building its
    // zone.
    TTextZone::SetTypingMode(c.mode);
    TTextZone* zone = MakeZone(2, 2, 40, 10, "Text", c.maxLineLength, kTextZoneBothBars);
    SetLines(zone, c.lines);
    window_->Open();
    ASSERT_TRUE(zone->Focus());
    zone->SetCursor(c.column, c.line, true);
    // Every key in a case must be taken by the zone.
    for (int key : c.keys) EXPECT_TRUE(Key(zone, key)) << key;
    EXPECT_EQ(Lines(zone), c.want);
    int column, line;
    zone->GetCursor(column, line);
    EXPECT_EQ(column, c.wantColumn);
    EXPECT_EQ(line, c.wantLine);
    // The cursor line stays padded while the zone is focused, every other line trimmed or
    // as it was stored.
    EXPECT_EQ(zone->LineAt(line)->text.size(), static_cast<std::size_t>(c.maxLineLength));
    // Every window is closed and the zones are dropped, so the next case builds its zone on a
    // clean application.
    application_->CloseAll();
    zones_.clear();
  }
};

TEST_F(KeyTableTest, TypingAndTheLineEditingKeys) {
  // With a limit of 10, inserting into a full line drops its last character, so '9' falls out.
  // Typing behind the text pads with spaces up to the cursor. Enter on an indented line starts the
  // new line at the first column past the indentation, column 5 for four spaces. Tab moves to
  // where the next word starts on the line above, or else to the next stop in steps of 8, which is
  // column 9. Ctrl+Y keeps the cursor column when the line moving up has text, and goes to column
  // 1 when it is empty.
  const KeyCase cases[] = {
      {"insert", {"abc"}, 2, 1, {'x'}, {"axbc"}, 3, 1},
      {"overwrite", {"abc"}, 2, 1, {'x'}, {"axc"}, 3, 1, kTypingOverwrite},
      {"lower case stays lower case", {""}, 1, 1, {'a', 'B'}, {"aB"}, 3, 1},
      {"a full line refuses",
       {"0123456789"},
       11,
       1,
       {'x'},
       {"0123456789"},
       11,
       1,
       kTypingInsert,
       10},
      {"insert pushes the last character out",
       {"0123456789"},
       5,
       1,
       {'x'},
       {"0123x45678"},
       6,
       1,
       kTypingInsert,
       10},
      {"overwrite in the last column",
       {"012345678"},
       10,
       1,
       {'x', 'y'},
       {"012345678x"},
       11,
       1,
       kTypingOverwrite,
       10},
      {"typing behind the text", {"ab"}, 5, 1, {'x'}, {"ab  x"}, 6, 1},
      {"enter splits the line", {"abcdef"}, 4, 1, {kEnter}, {"abc", "def"}, 1, 2},
      {"enter keeps the indentation", {"    abc"}, 8, 1, {kEnter}, {"    abc", ""}, 5, 2},
      {"enter in the indentation moves the line down",
       {"    abc"},
       3,
       1,
       {kEnter},
       {"", "    abc"},
       5,
       2},
      {"enter in column 1 moves the line down", {"abc"}, 1, 1, {kEnter}, {"", "abc"}, 1, 2},
      {"enter on an empty line", {"x", ""}, 1, 2, {kEnter}, {"x", "", ""}, 1, 3},
      {"enter takes the indentation of a line further up",
       {"  a", "", "b"},
       2,
       3,
       {kEnter},
       {"  a", "", "b", ""},
       1,
       4},
      {"backspace back to the indentation above",
       {"    y", "        x"},
       9,
       2,
       {kBackspace},
       {"    y", "    x"},
       5,
       2},
      {"backspace all the indentation", {"y", "        x"}, 9, 2, {kBackspace}, {"y", "x"}, 1, 2},
      {"backspace joins lines",
       {"one", "two", "three"},
       1,
       3,
       {kBackspace},
       {"one", "twothree"},
       4,
       2},
      {"backspace on the first line", {"one"}, 1, 1, {kBackspace}, {"one"}, 1, 1},
      {"backspace deletes one character", {"abc"}, 3, 1, {kBackspace}, {"ac"}, 2, 1},
      {"backspace behind the text", {"abc"}, 7, 1, {kBackspace}, {"abc"}, 6, 1},
      {"tab aligns on the line above", {"int  value", ""}, 1, 2, {kTab}, {"int  value", ""}, 6, 2},
      {"tab from within a word above",
       {"int  value", "ab"},
       3,
       2,
       {kTab},
       {"int  value", "ab"},
       6,
       2},
      {"tab to the next stop", {""}, 1, 1, {kTab}, {""}, 9, 1},
      {"tab from column 3", {"ab"}, 3, 1, {kTab}, {"ab"}, 9, 1},
      {"tab beyond the line above", {"ab", "abcd"}, 5, 2, {kTab}, {"ab", "abcd"}, 9, 2},
      {"tab in overwrite mode inserts",
       {"abc"},
       1,
       1,
       {kTab},
       {"        abc"},
       9,
       1,
       kTypingOverwrite},
      {"delete joins the next line at the cursor", {"ab", "cd"}, 5, 1, {0x1053}, {"ab  cd"}, 5, 1},
      {"delete a character", {"abcd"}, 2, 1, {0x1053}, {"acd"}, 2, 1},
      {"delete on the last line behind the text", {"ab"}, 4, 1, {0x1053}, {"ab"}, 4, 1},
      {"ctrl+y", {"a", "b", "c"}, 1, 2, {kCtrlY}, {"a", "c"}, 1, 2},
      {"ctrl+y keeps the column", {"a", "bbbb", "cccc"}, 3, 2, {kCtrlY}, {"a", "cccc"}, 3, 2},
      {"ctrl+y with nothing below", {"abcd", "xx", ""}, 3, 2, {kCtrlY}, {"abcd", ""}, 1, 2},
      {"insert switches to overwrite", {"abc"}, 1, 1, {0x1052, 'x'}, {"xbc"}, 2, 1},
      {"shift+tab does nothing", {"abc"}, 2, 1, {0x130F}, {"abc"}, 2, 1},
      {"typing replaces the selection", {"abcdef"}, 2, 1, {0x134D, 0x134D, 'x'}, {"axdef"}, 3, 1},
      {"enter replaces the selection",
       {"abcdef"},
       2,
       1,
       {0x134D, 0x134D, kEnter},
       {"a", "def"},
       1,
       2},
      {"backspace deletes the selection", {"ab", "cd"}, 2, 1, {0x1350, kBackspace}, {"ad"}, 2, 1},
  };
  for (const KeyCase& c : cases) Run(c);
}

TEST_F(KeyTableTest, CursorAndWordMoves) {
  const std::vector<std::string> text{"alpha beta", "  gamma", "", "delta"};
  // A word move left from column 1 lands on the start of the last word above, column 7 for "beta".
  // Moving right stops one column past the line limit, at 81 for 80.
  const KeyCase cases[] = {
      {"word left to the line above", text, 1, 2, {0x1473}, text, 7, 1},
      {"word right to the end of the text", text, 7, 1, {0x1474}, text, 11, 1},
      {"word right from the space before the last word", text, 6, 1, {0x1474}, text, 11, 1},
      {"word right to the next word", text, 1, 1, {0x1474}, text, 7, 1},
      {"word right behind the text goes to the next line's first word",
       text,
       11,
       1,
       {0x1474},
       text,
       3,
       2},
      {"word left within a line", text, 9, 1, {0x1473}, text, 7, 1},
      {"word left from a space", text, 7, 1, {0x1473}, text, 1, 1},
      {"word left over an empty line", text, 1, 4, {0x1473}, text, 1, 3},
      {"word left at the start", text, 1, 1, {0x1473}, text, 1, 1},
      {"word right on the last line", text, 9, 4, {0x1474}, text, 9, 4},
      {"home and end", text, 5, 2, {0x104F}, text, 8, 2},
      {"home", text, 5, 2, {0x1047}, text, 1, 2},
      {"left stops at column 1", text, 1, 2, {0x104B}, text, 1, 2},
      {"right goes past the text", text, 10, 1, {0x104D, 0x104D}, text, 12, 1},
      {"right stops after the longest line", {"x"}, 80, 1, {0x104D, 0x104D}, {"x"}, 81, 1},
      {"up and down keep the column", text, 6, 1, {0x1050, 0x1050, 0x1048}, text, 6, 2},
      {"ctrl+end", text, 1, 1, {0x1475}, text, 6, 4},
      {"ctrl+page up", text, 4, 4, {0x1484}, text, 1, 1},
  };
  for (const KeyCase& c : cases) Run(c);
}

TEST_F(TextZoneTest, PagingScrollsTheViewFirst) {
  TTextZone* zone = MakeZone();  // 8 rows
  SetLines(zone, std::vector<std::string>(100, "x"));
  OpenFocused(zone);
  zone->SetCursor(3, 5, true);
  const struct {
    int key, top, line;
  } steps[] = {
      {0x1051, 9, 13}, {0x1051, 17, 21},  {0x1049, 9, 13},   {0x1049, 1, 5},
      {0x1049, 1, 1},  {0x1476, 93, 100}, {0x1051, 93, 100}, {0x1049, 85, 92},
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(Key(zone, s.key));
    int column, line;
    zone->GetCursor(column, line);
    EXPECT_EQ(zone->TopLine(), s.top) << std::hex << s.key;
    EXPECT_EQ(line, s.line) << std::hex << s.key;
  }
}

TEST_F(TextZoneTest, ShiftMovesSelectAndPlainMovesDropTheSelection) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"abcdefgh", "second"});
  OpenFocused(zone);
  zone->SetCursor(2, 1, true);
  zone->SetSelectionHandler(&testing::RecordCall, "selection");
  // Three selecting moves from column 2 leave the cursor on column 5 and select columns 2 to 4.
  // The handler runs once, as the count below shows.
  for (int i = 0; i < 3; ++i) Key(zone, 0x134D);
  ASSERT_TRUE(zone->HasSelection());
  int firstColumn, firstLine, lastColumn, lastLine;
  zone->GetSelection(firstColumn, firstLine, lastColumn, lastLine);
  EXPECT_EQ(std::vector<int>({firstColumn, firstLine, lastColumn, lastLine}),
            std::vector<int>({2, 1, 4, 1}));
  EXPECT_EQ(testing::Calls()["selection"], 1);
  // Selected cells white on black in the active window, the others in the text attribute.
  const int row = 3;  // window row of line 1
  // Line column c is drawn at window column c + 2, so selected columns 2 to 4 sit in window
  // columns 4 to 6.
  EXPECT_EQ(AttributeAt(3, row), 0xF0);
  for (int column = 4; column <= 6; ++column) EXPECT_EQ(AttributeAt(column, row), 0x0F);
  EXPECT_EQ(AttributeAt(7, row), 0xF0);
  // Backwards over the anchor.
  for (int i = 0; i < 5; ++i) Key(zone, 0x134B);
  zone->GetSelection(firstColumn, firstLine, lastColumn, lastLine);
  EXPECT_EQ(std::vector<int>({firstColumn, firstLine, lastColumn, lastLine}),
            std::vector<int>({1, 1, 1, 1}));
  Key(zone, 0x104B);
  EXPECT_FALSE(zone->HasSelection());
  // Through the anchor the selection went and came back.
  EXPECT_EQ(testing::Calls()["selection"], 4);
  for (int column = 3; column <= 7; ++column) EXPECT_EQ(AttributeAt(column, row), 0xF0);
  // Ctrl+Shift+End selects to the end of the text.
  Key(zone, 0x1775);
  zone->GetSelection(firstColumn, firstLine, lastColumn, lastLine);
  EXPECT_EQ(std::vector<int>({firstColumn, firstLine, lastColumn, lastLine}),
            std::vector<int>({1, 1, 6, 2}));
  // Shown grey once the window is not the active one.
  TWindow other(2, 30, 15, 20, 5, "Other");
  other.Open();
  EXPECT_EQ(AttributeAt(3, row), 0x8F);
  other.Close();
}

TEST_F(TextZoneTest, AReadOnlyZoneMovesAndCopiesButChangesNothing) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"first line", "second"});
  OpenFocused(zone);
  zone->SetReadOnly();
  application_->SetClipboard("clip");
  zone->SetCursor(1, 1, true);
  // Every editing key is still taken, returning true, but changes nothing in a read-only zone.
  for (int key : {int{'x'}, kEnter, kBackspace, kTab, kCtrlY, 0x1053, 0x1352}) {
    EXPECT_TRUE(Key(zone, key)) << key;
  }
  Key(zone, 0x1474);
  Key(zone, 0x134F);  // selects "line"
  Key(zone, 0x1353);  // Shift+Delete keeps it
  Key(zone, 0x1492);  // Ctrl+Insert copies it
  EXPECT_EQ(application_->Clipboard(), "line");
  Key(zone, 0x1050);
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"first line", "second"}));
  int column, line;
  zone->GetCursor(column, line);
  EXPECT_EQ(line, 2);
  // Unlike the keys above, kCtrlDelete is refused by a read-only zone.
  EXPECT_FALSE(Key(zone, kCtrlDelete));
  // Changes made from program code are refused too, and the text stays as it was.
  zone->InsertText("x");
  zone->DeleteRange(1, 1, 3, 1);
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"first line", "second"}));
}

TEST_F(TextZoneTest, KeysGoToTheZoneOnlyWhileItHasTheFocus) {
  TTextZone* zone = MakeZone();
  window_->Open();
  // Without the focus, both a character key and a cursor key are refused and the text stays as one
  // empty line.
  zone->LoseFocus();
  EXPECT_FALSE(Key(zone, 'x'));
  EXPECT_FALSE(Key(zone, 0x104D));
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{""}));
}

TEST_F(TextZoneTest, TheInsertKeySwitchesTheCursorShapeOfEveryZone) {
  TTextZone* zone = MakeZone();
  OpenFocused(zone);
  // The insert mode shows cursor shape 2, and the overwrite mode shape 1.
  EXPECT_EQ(TextCursorShape(), 2);
  EXPECT_TRUE(TextCursorVisible());
  Key(zone, 0x1052);
  EXPECT_EQ(TTextZone::TypingMode(), kTypingOverwrite);
  EXPECT_EQ(TextCursorShape(), 1);
  // Scrolled out of view the cursor stays hidden.
  SetLines(zone, std::vector<std::string>(50, "x"));
  zone->ScrollToLine(30);
  // With the cursor line scrolled out of view the cursor is hidden, and switching the mode does
  // not show it again.
  EXPECT_FALSE(TextCursorVisible());
  Key(zone, 0x1052);
  EXPECT_FALSE(TextCursorVisible());
  EXPECT_EQ(TTextZone::TypingMode(), kTypingInsert);
}

TEST_F(TextZoneTest, AFullLineBeeps) {
  TTextZone* zone = MakeZone(2, 2, 40, 10, "Text", 5, kTextZoneBothBars);
  SetLines(zone, {"abcde"});
  OpenFocused(zone);
  zone->SetCursor(6, 1, true);
  // Notes played before are cleared, so any note found afterwards comes from the refused key.
  host::TheMachine().speaker().ClearNotes();
  Key(zone, 'x');
  EXPECT_FALSE(host::TheMachine().speaker().notes().empty());
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"abcde"}));
}

// IndentAbove gives the column where the nearest line above starts its text. It skips empty lines
// and lines indented deeper than the limit, and gives 1 when none is found. "    x" gives 5, and
// with limit 4 "      y" is skipped for "  x", giving 3.
TEST_F(TextZoneTest, IndentAboveSkipsEmptyAndDeeperLines) {
  const struct {
    std::vector<std::string> above;
    int limit, want;
  } cases[] = {
      {{}, 80, 1},
      {{"    x"}, 80, 5},
      {{"    x", ""}, 80, 5},
      {{"  x", "      y"}, 4, 3},
      {{"      y"}, 4, 1},
      {{"   "}, 80, 4},  // spaces only count as indentation
      {{"x", "    y"}, 2, 1},
  };
  for (const auto& c : cases) {
    TTextZone* zone = MakeZone();
    std::vector<std::string> lines = c.above;
    lines.push_back("cursor");
    SetLines(zone, lines);
    // The cursor is placed on the last line, "cursor", so every listed line lies above it.
    zone->SetCursor(1, zone->LineCount(), false);
    EXPECT_EQ(zone->IndentAbove(c.limit), c.want) << c.above.size() << " " << c.limit;
  }
}

TEST_F(TextZoneTest, RangesAreClampedReadAndDeletedAcrossLines) {
  // The line limit is 10, which bounds the columns the ranges below clamp to.
  TTextZone* zone = MakeZone(2, 2, 40, 10, "Text", 10, kTextZoneBothBars);
  const std::vector<std::string> text{"hello", "world", "", "abcdef"};
  const struct {
    int fc, fl, lc, ll;
    std::string read;
    std::vector<std::string> after;
  } cases[] = {
      {3, 1, 2, 2, "llo\nwo", {"herld", "", "abcdef"}},
      {2, 1, 7, 1, "ello  ", {"h", "world", "", "abcdef"}},
      {1, 1, 0, 2, "hello\n", {"world", "", "abcdef"}},
      {6, 1, 0, 2, "\n", {"helloworld", "", "abcdef"}},
      {4, 2, 3, 4, "ld\n\nabc", {"hello", "wordef"}},
      {1, 0, 2, 1, "he", {"llo", "world", "", "abcdef"}},       // first line below 1
      {1, 4, 99, 9, "abcdef    ", {"hello", "world", "", ""}},  // last line beyond the text
      {5, 1, 4, 1, "", text},                                   // empty
      {1, 3, 5, 2, "", text},                                   // ends before it starts
      {7, 1, 3, 2, "\nwor", {"hello ld", "", "abcdef"}},        // starts behind the text
  };
  for (const auto& c : cases) {
    SetLines(zone, text);
    EXPECT_EQ(zone->RangeText(c.fc, c.fl, c.lc, c.ll), c.read) << c.fc << "," << c.fl;
    // The size is one more than the text read.
    EXPECT_EQ(zone->RangeTextSize(c.fc, c.fl, c.lc, c.ll),
              static_cast<std::int64_t>(c.read.size()) + 1);
    zone->DeleteRange(c.fc, c.fl, c.lc, c.ll);
    EXPECT_EQ(Lines(zone), c.after) << c.fc << "," << c.fl;
  }
  // Columns are clamped to 1 through limit + 1 on the first end and 0 through the limit on the
  // last. Both ranges end before they start, so NormalizeRange returns false for each.
  int fc = 0, fl = 3, lc = 12, ll = 2;
  EXPECT_FALSE(zone->NormalizeRange(fc, fl, lc, ll));
  EXPECT_EQ(std::vector<int>({fc, fl, lc, ll}), std::vector<int>({1, 3, 10, 2}));
  fc = 20, fl = 1, lc = -3, ll = 1;
  EXPECT_FALSE(zone->NormalizeRange(fc, fl, lc, ll));
  EXPECT_EQ(std::vector<int>({fc, fl, lc, ll}), std::vector<int>({11, 1, 0, 1}));
}

TEST_F(TextZoneTest, DeletingARangeDrawsTheWholeTextOnce) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"one", "two", "three", "four"});
  OpenFocused(zone);
  zone->DeleteRange(2, 1, 2, 3);
  EXPECT_EQ(WindowRow(3, 3, 6), "oree  ");
  EXPECT_EQ(WindowRow(3, 4, 6), "four  ");
  EXPECT_EQ(WindowRow(3, 5, 6), "      ");
  int column, line;
  zone->GetCursor(column, line);
  // The cursor lands at the start of the deleted range.
  EXPECT_EQ(column, 2);
  EXPECT_EQ(line, 1);
}

TEST_F(TextZoneTest, InsertTextSplitsAtLineFeedsAndKeepsTheCursorBeforeIt) {
  const struct {
    std::vector<std::string> lines;
    int column;
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {{"abcd"}, 3, "one\ntwo", {"abone", "twocd"}},
      {{"abcd"}, 3, "xy", {"abxycd"}},
      {{"abcd"}, 3, "\n", {"ab", "cd"}},
      {{"abcd"}, 7, "\n\nz", {"abcd", "", "z"}},
      {{"ab"}, 2, "\tx", {"a       xb"}},
      {{"abcd", "next"}, 1, "1\n2\n3\n", {"1", "2", "3", "abcd", "next"}},
      {{"ab"}, 1, std::string("x\0y", 3), {"xab"}},
  };
  for (const auto& c : cases) {
    TTextZone* zone = MakeZone();
    SetLines(zone, c.lines);
    OpenFocused(zone);
    zone->SetCursor(c.column, 1, true);
    zone->InsertText(c.text);
    EXPECT_EQ(Lines(zone), c.want) << c.text;
    int column, line;
    zone->GetCursor(column, line);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(line, 1);
    application_->CloseAll();
    zones_.clear();
  }
}

TEST_F(TextZoneTest, CopyCutAndPasteGoThroughTheApplicationsClipboard) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"hello", "world"});
  OpenFocused(zone);
  headless_->ClearClipboardOffers();
  // Select(3, 1, 3, 2) yields the same text as RangeText(3, 1, 2, 2). The column given to Select
  // is one past the last one read.
  zone->Select(3, 1, 3, 2);
  Key(zone, 0x1492);
  EXPECT_EQ(application_->Clipboard(), "llo\nwo");
  // The copy is offered to the headless clipboard exactly once.
  EXPECT_EQ(headless_->clipboard_offers(), std::vector<std::string>{"llo\nwo"});
  EXPECT_TRUE(zone->HasSelection());
  Key(zone, 0x1353);
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"herld"}));
  EXPECT_FALSE(zone->HasSelection());
  Key(zone, 0x104F);
  // The paste goes in at column 6, the end of "herld". The cursor stays before the pasted text.
  Key(zone, 0x1352);
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"herldllo", "wo"}));
  int column, line;
  zone->GetCursor(column, line);
  EXPECT_EQ(column, 6);
  EXPECT_EQ(line, 1);
  // Without a selection Copy and Cut leave the clipboard alone.
  Key(zone, 0x1492);
  Key(zone, 0x1353);
  EXPECT_EQ(application_->Clipboard(), "llo\nwo");
  // A one-line copy reaching past the text gives spaces up to the last selected column.
  zone->Select(1, 2, 5, 2);
  Key(zone, 0x1492);
  EXPECT_EQ(application_->Clipboard(), "wo  ");
}

// Stands for a copy that could not be allocated: the clipboard ends up empty.
bool EmptyTheClipboard(const char*) {
  static bool inside = false;
  if (inside) return true;
  inside = true;
  Application()->SetClipboard("");
  inside = false;
  return true;
}

TEST_F(TextZoneTest, ACutWhoseCopyFailedKeepsTheText) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"keep me"});
  OpenFocused(zone);
  zone->Select(1, 1, 5, 1);
  application_->SetClipboardHandler(&EmptyTheClipboard, "");
  // The cut's copy leaves the clipboard empty, so the cut keeps both the text and the selection.
  Key(zone, 0x1353);
  EXPECT_EQ(application_->Clipboard(), "");
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"keep me"}));
  EXPECT_TRUE(zone->HasSelection());
}

}  // namespace
}  // namespace orvex
