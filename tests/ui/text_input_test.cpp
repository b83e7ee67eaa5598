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
  } turns[] = {
      {10, 6, 1, 0, 4, 1},  {10, 6, 1, 0, 7, 1},    {10, 6, -1, 0, 4, 1},   {10, 6, -1, 0, 1, 1},
      {10, 6, -1, 0, 1, 1}, {10, 6, 1, 0x01, 1, 4}, {10, 6, 1, 0x02, 1, 7}, {10, 6, -1, 0x03, 1, 4},
      {40, 6, 1, 0, 4, 4},  // over the vertical bar: still the zone
      {50, 6, 1, 0, 4, 4},  // outside the zone
  };
  for (const auto& t : turns) {
    headless_->TurnWheel(t.column - 1, t.row - 1, t.direction, t.shift);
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
  // Typed Enter would have indented; the pasted lines keep exactly their own blanks.
  EXPECT_EQ(Lines(zone), (std::vector<std::string>{"    indentedabc", "  one", "        two"}));
  int column, line;
  zone->GetCursor(column, line);
  EXPECT_EQ(column, 16);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(application_->Clipboard(), "\n  one\n\ttwo");
  // The paste came from the system's clipboard: it is not offered back.
  EXPECT_TRUE(headless_->clipboard_offers().empty());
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
