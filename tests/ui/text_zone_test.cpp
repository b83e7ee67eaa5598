// The text zone on the screen: layout, frame pieces, attributes, cursor placement and
// following, scrolling with its bars, focus, and selecting with the mouse.
#include <functional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "text_zone_fixture.h"

namespace orvex {
namespace {

using testing::TextZoneTest;

class ZoneScreenTest : public TextZoneTest {
 protected:
  // Mouse states taken one per poll of the program (the last one stays) through a number of
  // passes of the event loop.
  struct MouseState {
    int column, row, buttons;
  };
  // Needs at least one state. The first state is fed and the screen updated before any step, so
  // the first poll already sees it. The hook lambda holds states and next by reference, which is
  // why it is cleared before the function returns.
  void PlayMouse(const std::vector<MouseState>& states, int passes) {
    // A state given at a poll is taken in at the next one.
    Mouse(states[0].column, states[0].row, states[0].buttons);
    application_->UpdateScreen();
    std::size_t next = 0;
    headless_->SetPumpHook([&] {
      // The index stops at the last state: with three states the polls take states 0, 1, 2, 2, 2
      // and so on, so a final release stays in force.
      const MouseState& s = states[next < states.size() ? next++ : states.size() - 1];
      Mouse(s.column, s.row, s.buttons);
    });
    for (int i = 0; i < passes; ++i) application_->Step();
    headless_->SetPumpHook(nullptr);
    // The release seen by the event loop, and long enough ago for no double click.
    application_->Step();
    headless_->Advance(1000);
  }

  // Returns an empty vector when nothing is selected, otherwise the four values in the order
  // GetSelection fills them, so the tests can compare against brace lists.
  std::vector<int> Selection(TTextZone* zone) {
    if (!zone->HasSelection()) return {};
    int fc, fl, lc, ll;
    zone->GetSelection(fc, fl, lc, ll);
    return {fc, fl, lc, ll};
  }
  std::vector<int> Cursor(TTextZone* zone) {
    int column, line;
    zone->GetCursor(column, line);
    return {column, line};
  }
};

// From the cases, a 40-wide zone loses two columns to its sides (38) and one more to a vertical
// bar (37). Of its 10 rows a caption takes the top one (TextTop 1) and a horizontal bar the bottom
// one, so both together leave 8. An empty caption counts as none, and a bar value of 7 gives no
// bars.
TEST_F(ZoneScreenTest, LayoutFollowsCaptionAndBars) {
  const struct {
    const char* caption;
    int bars;
    int columns, rows, top;
    bool vertical, horizontal;
  } cases[] = {
      {"Text", kTextZoneBothBars, 37, 8, 1, true, true},
      {nullptr, 0, 38, 10, 0, false, false},
      {"Text", kTextZoneVerticalBar, 37, 9, 1, true, false},
      {nullptr, kTextZoneHorizontalBar, 38, 9, 0, false, true},
      {"", 7, 38, 10, 0, false, false},
  };
  for (const auto& c : cases) {
    TTextZone* zone = MakeZone(2, 2, 40, 10, c.caption, 80, c.bars);
    EXPECT_EQ(zone->TextColumns(), c.columns) << c.bars;
    EXPECT_EQ(zone->TextRows(), c.rows) << c.bars;
    EXPECT_EQ(zone->TextTop(), c.top);
    EXPECT_EQ(zone->TextLeft(), 1);
    ASSERT_EQ(zone->VerticalBar() != nullptr, c.vertical);
    ASSERT_EQ(zone->HorizontalBar() != nullptr, c.horizontal);
    if (c.vertical) {
      EXPECT_EQ(zone->VerticalBar()->X(), 38);
      EXPECT_EQ(zone->VerticalBar()->Y(), c.top);
      EXPECT_EQ(zone->VerticalBar()->Height(), c.rows);
      EXPECT_FALSE(zone->VerticalBar()->IsEnabled());
    }
    if (c.horizontal) {
      EXPECT_EQ(zone->HorizontalBar()->X(), 0);
      EXPECT_EQ(zone->HorizontalBar()->Y(), 9);
      // The horizontal bar lies on the zone's bottom row (Y 9) and stops before the vertical bar's
      // column 38 when there is one.
      EXPECT_EQ(zone->HorizontalBar()->Width(), c.vertical ? 38 : 40);
      EXPECT_EQ(zone->HorizontalBar()->Minimum(), 1);
      // The largest left column lets the column after a full line show: with 37 columns, 80 - 37 +
      // 2 = 45, and left column 45 shows columns 45 to 81.
      EXPECT_EQ(zone->HorizontalBar()->Maximum(), 80 - c.columns + 2);
      EXPECT_TRUE(zone->HorizontalBar()->IsEnabled());
    }
  }
  // A zone too small for one text cell grows to hold one.
  TTextZone* tiny = MakeZone(2, 2, 1, 1, "Caption", 80, kTextZoneBothBars);
  EXPECT_EQ(tiny->TextColumns(), 1);
  EXPECT_EQ(tiny->TextRows(), 1);
  // Lines that fit need no horizontal scrolling.
  TTextZone* narrow = MakeZone(2, 2, 40, 10, nullptr, 20, kTextZoneHorizontalBar);
  EXPECT_FALSE(narrow->HorizontalBar()->IsEnabled());
}

// Each cell is compared as attribute in the high byte and character in the low byte. The plain
// zone at (2, 2) has its top and bottom pieces just outside its own rows, at window rows 1 and 12,
// with its sides at columns 2 and 41. The full zone's last row 18 is its horizontal bar row, and
// column 40 (2 + 38) is its vertical bar column.
TEST_F(ZoneScreenTest, FramePiecesInBothFontModes) {
  testing::WriteFile("QX9x16.FNT", std::vector<std::uint8_t>(256 * 16, 0x55));
  const struct {
    int fontMode;
    int top[3], side[2], bottom[3], corner[2];
  } cases[] = {
      {0, {218, 196, 191}, {179, 179}, {223, 223, 223}, {193, 217}},
      {1, {197, 197, 197}, {180, 194}, {195, 195, 195}, {197, 212}},
  };
  // Without caption and bars at (2, 2); with both at (2, 14), 40 x 5.
  TTextZone* plain = MakeZone(2, 2, 40, 10, nullptr, 80, 0);
  TTextZone* full = MakeZone(2, 14, 40, 5, "Both", 80, kTextZoneBothBars);
  SetLines(plain, {"ab"});
  window_->Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fontMode);
    SetFontMode(c.fontMode);
    window_->Redraw();
    // Black on the window's blue background above and below.
    EXPECT_EQ(window_->CellAt(2, 1), (0x10 << 8) | c.top[0]);
    EXPECT_EQ(window_->CellAt(3, 1), (0x10 << 8) | c.top[1]);
    EXPECT_EQ(window_->CellAt(41, 1), (0x10 << 8) | c.top[2]);
    EXPECT_EQ(window_->CellAt(2, 12), (0x10 << 8) | c.bottom[0]);
    EXPECT_EQ(window_->CellAt(20, 12), (0x10 << 8) | c.bottom[1]);
    EXPECT_EQ(window_->CellAt(41, 12), (0x10 << 8) | c.bottom[2]);
    for (int row = 2; row <= 11; ++row) {
      EXPECT_EQ(window_->CellAt(2, row), (0xF0 << 8) | c.side[0]);
      EXPECT_EQ(window_->CellAt(41, row), (0xF0 << 8) | c.side[1]);
    }
    // The text starts one cell inside the left side, so "ab" fills columns 3 and 4 and column 5
    // shows a blank.
    EXPECT_EQ(window_->CellAt(3, 2), (0xF0 << 8) | 'a');
    EXPECT_EQ(window_->CellAt(5, 2), (0xF0 << 8) | ' ');
    EXPECT_EQ(window_->CellAt(40, 18), (0x70 << 8) | c.corner[0]);
    EXPECT_EQ(window_->CellAt(41, 18), (0x70 << 8) | c.corner[1]);
    EXPECT_EQ(window_->CellAt(2, 15), (0xF0 << 8) | c.side[0]);
  }
  SetFontMode(0);
  (void)full;
}

// Each caption is drawn at its zone's first cell, (2, 2) and (2, 9). It carries 0x1F only for the
// focused zone of the active window, and 0x70 otherwise.
TEST_F(ZoneScreenTest, TheCaptionShowsWhetherTheZoneHasTheFocusInTheActiveWindow) {
  TTextZone* first = MakeZone(2, 2, 20, 5, "~First", 80, 0);
  TTextZone* second = MakeZone(2, 9, 20, 5, "Second", 80, 0);
  window_->Open();
  ASSERT_TRUE(first->Focus());
  EXPECT_EQ(window_->CellAt(2, 2) >> 8, 0x1F);
  EXPECT_EQ(window_->CellAt(2, 9) >> 8, 0x70);
  ASSERT_TRUE(second->Focus());
  EXPECT_EQ(window_->CellAt(2, 2) >> 8, 0x70);
  EXPECT_EQ(window_->CellAt(2, 9) >> 8, 0x1F);
  // Not the active window: no zone's caption is bright.
  TWindow other(2, 30, 15, 20, 5, "Other");
  other.Open();
  EXPECT_EQ(window_->CellAt(2, 9) >> 8, 0x70);
  other.Close();
  EXPECT_EQ(window_->CellAt(2, 9) >> 8, 0x1F);
}

TEST_F(ZoneScreenTest, CursorPlacementClampsAndTheViewFollows) {
  TTextZone* zone = MakeZone();  // 37 columns, 8 rows
  SetLines(zone, std::vector<std::string>(100, "x"));
  OpenFocused(zone);
  const struct {
    int column, line;
    bool follow;
    int wantColumn, wantLine, top, left;
  } steps[] = {
      {0, 1, true, 1, 1, 1, 1},     {85, 1, true, 81, 1, 1, 45},   {1, 103, true, 1, 100, 93, 1},
      {1, 50, true, 1, 50, 50, 1},  {1, 58, true, 1, 58, 51, 1},   {1, 80, true, 1, 80, 73, 1},
      {1, 70, false, 1, 70, 73, 1}, {40, 70, true, 40, 70, 70, 4},
  };
  for (const auto& s : steps) {
    zone->PlaceCursor(s.column, s.line, s.follow);
    EXPECT_EQ(Cursor(zone), (std::vector<int>{s.wantColumn, s.wantLine})) << s.line;
    EXPECT_EQ(zone->TopLine(), s.top) << s.line;
    EXPECT_EQ(zone->LeftColumn(), s.left) << s.line;
    EXPECT_EQ(zone->VerticalBar()->Value(), s.top);
    EXPECT_EQ(zone->HorizontalBar()->Value(), s.left);
  }
  // The hardware cursor stands on the cursor cell: screen column 1 + 2 + 1 + 40 - 4.
  EXPECT_TRUE(TextCursorVisible());
  EXPECT_EQ(TextCursorColumn(), 40);
  EXPECT_EQ(TextCursorRow(), 1 + 2 + 1 + 0);
  zone->ScrollToLine(1);
  EXPECT_FALSE(TextCursorVisible());
}

TEST_F(ZoneScreenTest, ScrollingStopsWhereTheLastLineAndColumnShow) {
  TTextZone* zone = MakeZone();
  SetLines(zone, std::vector<std::string>(100, "x"));
  zone->ScrollToLine(200);
  EXPECT_EQ(zone->TopLine(), 93);
  EXPECT_EQ(zone->VerticalBar()->Maximum(), 93);
  EXPECT_TRUE(zone->VerticalBar()->IsEnabled());
  zone->ScrollToColumn(100);
  EXPECT_EQ(zone->LeftColumn(), 45);
  zone->ScrollToColumn(-5);
  EXPECT_EQ(zone->LeftColumn(), 1);
  // The bars move the view.
  zone->VerticalBar()->SetValue(40);
  EXPECT_EQ(zone->TopLine(), 40);
  zone->HorizontalBar()->SetValue(7);
  EXPECT_EQ(zone->LeftColumn(), 7);
  // Eight lines fit: the vertical bar has nothing to scroll.
  SetLines(zone, std::vector<std::string>(8, "x"));
  EXPECT_EQ(zone->TopLine(), 1);
  EXPECT_FALSE(zone->VerticalBar()->IsEnabled());
}

// While focused, the cursor line is padded to the maximum line length of 80. The line the cursor
// leaves, and the cursor line when the focus goes, are cut back without trailing spaces, so "abc
// " becomes "abc".
TEST_F(ZoneScreenTest, TheCursorLineIsPaddedExactlyWhileFocused) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"abc  ", "de"});
  EXPECT_EQ(zone->LineAt(1)->text, "abc  ");  // as stored
  OpenFocused(zone);
  EXPECT_EQ(zone->LineAt(1)->text.size(), 80u);
  zone->SetCursor(1, 2, true);
  EXPECT_EQ(zone->LineAt(1)->text, "abc");
  EXPECT_EQ(zone->LineAt(2)->text.size(), 80u);
  zone->LoseFocus();
  EXPECT_EQ(zone->LineAt(2)->text, "de");
  EXPECT_FALSE(TextCursorVisible());
}

TEST_F(ZoneScreenTest, DraggingSelectsFromThePressedCharacter) {
  // Text column c of line l stands at screen column c + 3, row l + 3.
  const struct {
    const char* name;
    std::vector<MouseState> states;
    std::vector<int> selection, cursor;
  } cases[] = {
      {"backwards", {{8, 5, 1}, {6, 5, 1}, {6, 5, 0}}, {3, 2, 4, 2}, {3, 2}},
      {"forwards", {{6, 5, 1}, {8, 5, 1}, {8, 5, 0}}, {3, 2, 4, 2}, {5, 2}},
      {"a click", {{6, 5, 1}, {6, 5, 0}}, {}, {3, 2}},
      {"down a line", {{6, 4, 1}, {5, 5, 1}, {5, 5, 0}}, {3, 1, 1, 2}, {2, 2}},
      {"below the last line", {{4, 4, 1}, {4, 9, 1}, {4, 9, 0}}, {1, 1, 0, 3}, {1, 3}},
  };
  // Each case builds its own zone, then closes the window and drops the zones, so the next case
  // starts on an empty window.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTextZone* zone = MakeZone();
    SetLines(zone, {"abcdefgh", "ijklmnop", "qrs"});
    window_->Open();
    PlayMouse(c.states, 1);
    EXPECT_TRUE(zone->IsFocused());
    EXPECT_EQ(Selection(zone), c.selection);
    EXPECT_EQ(Cursor(zone), c.cursor);
    application_->CloseAll();
    zones_.clear();
  }
}

TEST_F(ZoneScreenTest, DraggingBeyondTheEdgeScrollsStepByStep) {
  TTextZone* zone = MakeZone();  // 8 rows from screen row 4
  SetLines(zone, std::vector<std::string>(30, "line"));
  window_->Open();
  // Pressed on line 1, then held below the zone for 400 ms.
  const std::int64_t start = headless_->Now();
  int polls = 0;
  headless_->SetPumpHook([&] {
    const std::int64_t t = headless_->Now() - start;
    Mouse(4, polls++ == 0 ? 4 : 15, t < 400 ? 1 : 0);
  });
  Mouse(4, 4, 1);
  application_->UpdateScreen();
  application_->Step();
  headless_->SetPumpHook(nullptr);
  // A step at once, after 150 ms, then every 70 ms: 0, 150, 220, 290, 360.
  EXPECT_EQ(headless_->slept_ms(), 150 + 4 * 70);
  EXPECT_EQ(zone->TopLine(), 6);
  EXPECT_EQ(Cursor(zone), (std::vector<int>{1, 13}));
  EXPECT_EQ(Selection(zone), (std::vector<int>{1, 1, 0, 13}));
}

TEST_F(ZoneScreenTest, ADoubleClickSelectsTheLineAndADragExtendsIt) {
  TTextZone* zone = MakeZone();
  SetLines(zone, {"  word here", "", "third"});
  window_->Open();
  // The states in after are fed through the pump hook, the first one before the call. The hook
  // holds after and next by reference, so it is cleared before returning.
  auto doubleClick = [&](int column, int row, const std::vector<MouseState>& after) {
    std::size_t next = 0;
    headless_->SetPumpHook([&] {
      const MouseState& s = after[next < after.size() ? next++ : after.size() - 1];
      Mouse(s.column, s.row, s.buttons);
    });
    Mouse(after[0].column, after[0].row, after[0].buttons);
    const bool taken = application_->MouseDoubleClick(column, row);
    headless_->SetPumpHook(nullptr);
    return taken;
  };
  EXPECT_TRUE(doubleClick(8, 4, {{8, 4, 1}, {8, 4, 0}}));
  EXPECT_EQ(Selection(zone), (std::vector<int>{1, 1, 11, 1}));
  EXPECT_EQ(Cursor(zone), (std::vector<int>{12, 1}));
  // On an empty line: no selection, the cursor in column 1; a drag down selects from there.
  EXPECT_TRUE(
      doubleClick(8, 5, {{8, 5, 1}, {8, 5, 1}, {6, 6, 1}, {6, 6, 1}, {6, 6, 1}, {6, 6, 0}}));
  EXPECT_EQ(Selection(zone), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(Cursor(zone), (std::vector<int>{3, 3}));
  // Outside the text the double click is not taken.
  EXPECT_FALSE(doubleClick(2, 20, {{2, 20, 0}}));
}

TEST_F(ZoneScreenTest, ADisabledZoneTakesNoPress) {
  TTextZone* zone = MakeZone(2, 2, 40, 10, "Text", 80, kTextZoneBothBars, false);
  window_->Open();
  EXPECT_FALSE(zone->MousePress(6, 5));
  EXPECT_FALSE(zone->IsFocused());
}

TEST_F(ZoneScreenTest, NotificationsRunTheirHandlersOncePerChange) {
  TTextZone* zone = MakeZone();
  zone->SetLinesHandler(&testing::RecordCall, "lines");
  zone->SetTextHandler(&testing::RecordCall, "text");
  zone->SetCursorLineHandler(&testing::RecordCall, "line");
  zone->SetCursorColumnHandler(&testing::RecordCall, "column");
  zone->SetCursorHandler(&testing::RecordCall, "cursor");
  zone->SetTopLineHandler(&testing::RecordCall, "top");
  zone->SetLeftColumnHandler(&testing::RecordCall, "left");
  zone->SetSelectionHandler(&testing::RecordCall, "selection");
  window_->Open();
  ASSERT_TRUE(zone->Focus());
  testing::Calls().clear();
  zone->InsertLine(2, "two");
  EXPECT_EQ(testing::Calls(), (std::map<std::string, int>{{"lines", 1}, {"text", 2}}));
  testing::Calls().clear();
  zone->PlaceCursor(3, 2, true);
  EXPECT_EQ(testing::Calls(),
            (std::map<std::string, int>{{"line", 1}, {"column", 1}, {"cursor", 1}}));
  testing::Calls().clear();
  zone->ScrollToColumn(5);
  zone->Select(1, 1, 2, 1);
  EXPECT_EQ(testing::Calls()["left"], 2);  // there and back to show the cursor
  EXPECT_EQ(testing::Calls()["selection"], 1);
  EXPECT_EQ(testing::Calls()["top"], 0);
}

}  // namespace
}  // namespace orvex
