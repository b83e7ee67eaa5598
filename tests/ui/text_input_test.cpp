// Wheel turns and terminal pastes as the event loop hands them to text zones.
#include <string>
#include <vector>

#include "platform/screen.h"
#include "text_zone_fixture.h"

namespace orvex {
namespace {

using testing::TextZoneTest;

class WheelAndPasteTest : public TextZoneTest {
 protected:
  // Runs the event loop until nothing is left to read.
  void Drain() {
    for (int i = 0; i < 20; ++i) application_->Step();
  }
};

TEST_F(WheelAndPasteTest, TheWheelScrollsTheZoneUnderThePointerThreeLinesOrColumns) {
  TTextZone* zone = MakeZone();  // screen columns 3 to 42, rows 3 to 12; 100 lines, 8 rows
  SetLines(zone, std::vector<std::string>(100, "x"));
  OpenFocused(zone);
  const struct {
    int column, row, direction, shift;
    int top, left;
    bool sideways = false;  // a tilted wheel or a touchpad
  } turns[] = {
      {10, 6, 1, 0, 4, 1},           {10, 6, 1, 0, 7, 1},
      {10, 6, -1, 0, 4, 1},          {10, 6, -1, 0, 1, 1},
      {10, 6, -1, 0, 1, 1},          {10, 6, 1, 0x01, 1, 4},
      {10, 6, 1, 0x02, 1, 7},        {10, 6, -1, 0x03, 1, 4},
      {10, 6, 1, 0, 1, 7, true},     {10, 6, -1, 0, 1, 4, true},
      {10, 6, -1, 0x04, 1, 1, true}, {40, 6, 1, 0, 4, 1},  // over the vertical bar: still the zone
      {50, 6, 1, 0, 4, 1},                                 // outside the zone
  };
  for (const auto& t : turns) {
    headless_->TurnWheel(t.column - 1, t.row - 1, t.direction, t.shift, t.sideways);
    application_->Step();
    EXPECT_EQ(zone->TopLine(), t.top) << t.column << " " << t.direction << " " << t.shift;
    EXPECT_EQ(zone->LeftColumn(), t.left);
  }
  // The view stops where the last line shows; the cursor did not move.
  for (int i = 0; i < 40; ++i) headless_->TurnWheel(9, 5, 1);
  application_->Step();
  EXPECT_EQ(zone->TopLine(), 93);
  int column, line;
  zone->GetCursor(column, line);
  EXPECT_EQ(line, 1);
  EXPECT_FALSE(TextCursorVisible());
}

TEST_F(WheelAndPasteTest, AWheelTurnOverAnInactiveWindowScrollsItWithoutRaisingIt) {
  TTextZone* below = MakeZone();
  SetLines(below, std::vector<std::string>(50, "below"));
  window_->Open();
  TWindow top(3, 45, 1, 30, 12, "Top");
  TTextZone upper(&top, 2, 2, 20, 6, "Upper", 80, 0, true);
  top.Open();
  ASSERT_EQ(application_->ActiveWindow(), &top);
  const int cursorColumn = TextCursorColumn();
  const int cursorRow = TextCursorRow();
  ASSERT_TRUE(TextCursorVisible());
  headless_->TurnWheel(9, 5, 1);
  application_->Step();
  EXPECT_EQ(below->TopLine(), 4);
  EXPECT_EQ(application_->ActiveWindow(), &top);
  EXPECT_EQ(application_->TopWindow(), &top);
  // The text cursor stays with the active window's zone.
  EXPECT_TRUE(TextCursorVisible());
  EXPECT_EQ(TextCursorColumn(), cursorColumn);
  EXPECT_EQ(TextCursorRow(), cursorRow);
  top.Close();
}

TEST_F(WheelAndPasteTest, APasteArrivesAsOneInsertionInItsPlaceAmongTheKeys) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"    indented"});
  OpenFocused(zone);
  zone->SetCursor(13, 1, true);
  headless_->ClearClipboardOffers();
  headless_->TypeText("ab");
  headless_->Paste("\n  one\n\ttwo");
  headless_->TypeText("c");
  Drain();
  // Typed Enter would have indented; the pasted lines keep exactly their own blanks, and
  // what is typed next follows the pasted text.
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"    indentedab", "  one", "        twoc"}));
  int column, line;
  zone->GetCursor(column, line);
  EXPECT_EQ(column, 13);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(application_->Clipboard(), "\n  one\n\ttwo");
  // The paste came from the system's clipboard: it is not offered back.
  EXPECT_TRUE(headless_->clipboard_offers().empty());
}

// A paste from the terminal is typed text: the cursor ends behind it, where its tabs and the
// end of the line put it, and the view follows; the rest of the line stays after it.
TEST_F(WheelAndPasteTest, APasteLeavesTheCursorBehindThePastedText) {
  const std::string wide(90, 'x');
  const std::string cut = "ab" + std::string(78, 'x');
  std::string many;
  std::vector<std::string> manyLines;
  for (int i = 1; i <= 20; ++i) {
    many += "line\n";
    manyLines.push_back("line");
  }
  manyLines.push_back("end");
  const struct {
    const char* what;
    std::vector<std::string> lines;
    int column;
    std::vector<int> selection;  // Select's anchor column and line, cursor column and line
    std::string pasted;
    std::vector<std::string> want;
    int wantColumn, wantLine, wantTop;
  } cases[] = {
      {"inside a line", {"abcd"}, 3, {}, "XY", {"abXYcd"}, 5, 1, 1},
      {"behind the text", {"ab"}, 6, {}, "X", {"ab   X"}, 7, 1, 1},
      {"a tab", {"ab"}, 3, {}, "\tX", {"ab      X"}, 10, 1, 1},
      {"over a selection", {"abcd"}, 2, {2, 1, 4, 1}, "X", {"aXd"}, 3, 1, 1},
      {"lines", {"abcd", "z"}, 3, {}, "one\ntwo", {"abone", "twocd", "z"}, 4, 2, 1},
      {"a tab on the last line", {"abcd"}, 3, {}, "one\n\tX", {"abone", "        Xcd"}, 10, 2, 1},
      {"a line end last", {"abcd"}, 3, {}, "one\n", {"abone", "cd"}, 1, 2, 1},
      {"more than the line holds", {"abcd"}, 3, {}, wide, {cut}, 81, 1, 1},
      {"more lines than the view shows", {"end"}, 1, {}, many, manyLines, 1, 21, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTextZone* zone = MakeZone();  // 80 characters a line, 8 text rows
    SetLines(zone, c.lines);
    OpenFocused(zone);
    zone->SetCursor(c.column, 1, true);
    if (!c.selection.empty()) {
      zone->Select(c.selection[0], c.selection[1], c.selection[2], c.selection[3]);
    }
    headless_->Paste(c.pasted);
    Drain();
    EXPECT_EQ(Lines(zone), c.want);
    int column, line;
    zone->GetCursor(column, line);
    EXPECT_EQ(column, c.wantColumn);
    EXPECT_EQ(line, c.wantLine);
    EXPECT_EQ(zone->TopLine(), c.wantTop);
    EXPECT_FALSE(zone->HasSelection());
    // Only the terminal's paste moves the cursor: Shift+Insert typed by the user keeps it
    // where the text begins.
    EXPECT_FALSE(application_->PastingFromTerminal());
    application_->CloseAll();
    zones_.clear();
  }
}

TEST_F(WheelAndPasteTest, APasteIntoAReadOnlyZoneOnlyFillsTheClipboard) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"fixed"});
  OpenFocused(zone);
  zone->SetReadOnly();
  headless_->Paste("text");
  Drain();
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"fixed"}));
  EXPECT_EQ(application_->Clipboard(), "text");
}

TEST_F(WheelAndPasteTest, EveryClipboardTextIsOfferedToTheSystem) {
  headless_->ClearClipboardOffers();
  application_->SetClipboard("first");
  application_->SetClipboard("line\n\x82t\xE9");
  EXPECT_EQ(headless_->clipboard_offers(), (std::vector<std::string>{"first", "line\n\x82t\xE9"}));
}

}  // namespace
}  // namespace orvex
