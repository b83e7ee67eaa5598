/*
 * Tests TScrollBar: how values map to thumb offsets on the track, how the setters clamp and run
 * the value handler, how the bar is drawn in both font modes, and how held presses on the arrows,
 * the track and the thumb repeat over time. Every bar gets LogChange as its handler. LogChange
 * writes each value with its clock reading into changes_ through the global changeLog, which SetUp
 * points at the fixture. Hold plays a pointer press through a per-poll script and rebases the
 * recorded times to the press. This lets cases state timings such as {2, 150} directly.
 */
#include "ui/scroll_bar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "controls_fixture.h"
#include "platform/screen.h"

namespace orvex {
namespace {

using testing::ControlsTest;

// Value changes seen by the handler: the value and the clock when it ran.
struct Change {
  int value;
  std::int64_t at;
  // Defaulted equality lets the tests compare whole vectors of changes, value and time together.
  bool operator==(const Change&) const = default;
};
// Lets gtest print a Change as "value at time" when an expectation fails.
void PrintTo(const Change& c, std::ostream* out) {
  *out << c.value << " at " << c.at;
}
std::vector<Change>* changeLog = nullptr;

// The cast assumes the handler is installed only on scroll bars, as MakeBar does.
bool LogChange(TObject* object, const char*) {
  if (changeLog != nullptr) {
    changeLog->push_back({static_cast<TScrollBar*>(object)->Value(), ClockMilliseconds()});
  }
  return true;
}

class ScrollBarTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    changeLog = &changes_;
    // The same window, 60 by 20 at (1, 1), is rebuilt by NewWindow for cases that need a clean
    // one.
    window_ = Make<TWindow>(1, 1, 1, 60, 20, "Bars");
  }
  void TearDown() override {
    changeLog = nullptr;
    ControlsTest::TearDown();
  }

  // Window cell (x, y) lies on screen cell (x + 1, y + 1).
  TScrollBar* MakeBar(bool vertical, int x, int y, int length, bool enabled = true) {
    auto* bar = Make<TScrollBar>(window_, vertical, x, y, length, enabled);
    bar->SetValueHandler(&LogChange, "");
    return bar;
  }

  // The change values alone, without times, for cases that check only the sequence.
  std::vector<int> Values() const {
    std::vector<int> values;
    for (const Change& c : changes_) values.push_back(c.value);
    return values;
  }

  // A fresh window for each case, so bars of earlier cases take no presses.
  void NewWindow() { window_ = Make<TWindow>(1, 1, 1, 60, 20, "Bars"); }

  // Holds the left button from the press at (column, row) and lets the script move it: it is
  // called at every poll with the time since the press and the number of polls before, and
  // returns the cell and buttons to report. The changes are timed from the press.
  using Script = std::function<std::pair<std::pair<int, int>, int>(std::int64_t, int)>;
  void Hold(int column, int row, const Script& script) {
    // start measures the script's time from the headless clock. clock is the base subtracted from
    // each recorded change at the end.
    const std::int64_t start = headless_->Now();
    const std::int64_t clock = ClockMilliseconds();
    int polls = 0;
    // On every poll the hook asks the script for a cell and buttons and reports them as the mouse
    // state. polls counts calls from 0.
    headless_->SetPumpHook([&] {
      auto [cell, buttons] = script(headless_->Now() - start, polls++);
      Mouse(cell.first, cell.second, buttons);
    });
    Mouse(column, row, 1);
    // The press is drawn before the log is cleared, so only changes made during the hold are kept.
    application_->UpdateScreen();
    // Drops handler runs from setting up the bar, such as SetValue, so the first kept change is
    // the one at the press.
    changes_.clear();
    Step();
    headless_->SetPumpHook(nullptr);
    // The release is reported on the press cell after the hook is removed, whatever cell the
    // script last reported.
    Mouse(column, row, 0);
    Step();
    headless_->Advance(1000);
    // Rebases each time to the press, so a step made at once is recorded at 0.
    for (Change& change : changes_) change.at -= clock;
  }

  TWindow* window_ = nullptr;
  std::vector<Change> changes_;
};

TEST_F(ScrollBarTest, ThumbOffsetsAndValuesMeetOnTheTrack) {
  struct Case {
    bool vertical;
    int length;
    int minimum, maximum;
    int trackLength;
  };
  // trackLength is what remains after the arrows and the thumb. Vertically, 10 − 1 − 1 − 1 = 7.
  // Horizontally, where arrows and thumb are two cells wide, 38 − 2 − 2 − 2 = 32. A bar of 3
  // leaves 0.
  const std::vector<Case> cases = {
      {true, 10, 1, 8, 7},
      {true, 10, 1, 93, 7},
      {false, 38, 0, 3, 32},
      {false, 38, -5, 1000, 32},
      {true, 10, INT_MIN, INT_MAX, 7},
      {false, 38, INT_MIN, -1, 32},
      {true, 3, 0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
    TScrollBar* bar = MakeBar(c.vertical, 1, 1, c.length);
    bar->SetRange(c.minimum, c.maximum);
    ASSERT_EQ(bar->TrackLength(), c.trackLength);
    EXPECT_EQ(bar->OffsetOf(c.minimum), 0);
    EXPECT_EQ(bar->OffsetOf(c.maximum), c.trackLength);
    EXPECT_EQ(bar->ValueAt(0), c.minimum);
    EXPECT_EQ(bar->ValueAt(c.trackLength), c.trackLength == 0 ? c.minimum : c.maximum);
    // Offsets outside the track clamp to the ends. A track of 0 offers only the minimum.
    EXPECT_EQ(bar->ValueAt(-3), c.minimum);
    EXPECT_EQ(bar->ValueAt(std::int64_t{c.trackLength} + 5),
              c.trackLength == 0 ? c.minimum : c.maximum);
    // ValueAt gives the smallest value placed at or beyond the offset.
    for (int offset = 1; offset <= c.trackLength; ++offset) {
      int value = bar->ValueAt(offset);
      EXPECT_GE(bar->OffsetOf(value), offset) << offset;
      EXPECT_LT(bar->OffsetOf(value - 1), offset) << offset;
    }
  }
}

TEST_F(ScrollBarTest, WorkedExamples) {
  // The numbers fit (value − minimum) × trackLength ÷ (maximum − minimum), rounded down. For 47:
  // 46 × 7 ÷ 92 = 3.5 gives 3. ValueAt(3) is the smallest value that reaches offset 3: 41, since
  // 40 × 7 ÷ 92 ≈ 3.04 while 39 × 7 ÷ 92 ≈ 2.97.
  TScrollBar* bar = MakeBar(true, 1, 1, 10);
  bar->SetRange(1, 93);
  EXPECT_EQ(bar->OffsetOf(47), 3);
  EXPECT_EQ(bar->ValueAt(3), 41);
  TScrollBar* wide = MakeBar(false, 1, 12, 38);
  EXPECT_EQ(wide->TrackLength(), 32);
  // Too short for a thumb: no offsets, and no thumb drawn.
  EXPECT_EQ(MakeBar(true, 5, 1, 2)->TrackLength(), 0);
  // A horizontal thumb needs 2 + 2 arrow cells and 2 thumb cells, so 5 is too short and 6 fits.
  EXPECT_FALSE(MakeBar(true, 8, 1, 2)->ThumbFits());
  EXPECT_FALSE(MakeBar(false, 1, 14, 5)->ThumbFits());
  EXPECT_TRUE(MakeBar(false, 1, 15, 6)->ThumbFits());
  TScrollBar* empty = MakeBar(true, 11, 1, 10);
  // A range of a single value puts it at offset 0, and every offset maps back to it.
  empty->SetRange(5, 5);
  EXPECT_EQ(empty->OffsetOf(5), 0);
  EXPECT_EQ(empty->ValueAt(4), 5);
}

TEST_F(ScrollBarTest, SettersClampAndRunTheHandler) {
  TScrollBar* bar = MakeBar(true, 1, 1, 10);
  struct Step {
    const char* name;
    std::function<void()> action;
    int value, minimum, maximum;
    int handlerRuns;
  };
  // A repeated value runs no handler, but SetRange runs it every time. A reversed range collapses
  // onto its minimum, so 5..2 becomes 5..5 and the value stays 5.
  const std::vector<Step> steps = {
      {"in range", [&] { bar->SetValue(50); }, 50, 0, 100, 1},
      {"same value", [&] { bar->SetValue(50); }, 50, 0, 100, 0},
      {"above", [&] { bar->SetValue(500); }, 100, 0, 100, 1},
      {"below", [&] { bar->SetValue(INT_MIN); }, 0, 0, 100, 1},
      {"range always runs it", [&] { bar->SetRange(0, 100); }, 0, 0, 100, 1},
      {"range clamps", [&] { bar->SetRange(10, 20); }, 10, 10, 20, 1},
      {"reversed range", [&] { bar->SetRange(5, 2); }, 5, 5, 5, 1},
      {"full range", [&] { bar->SetRange(INT_MIN, INT_MAX); }, 5, INT_MIN, INT_MAX, 1},
      {"extreme value", [&] { bar->SetValue(INT_MAX); }, INT_MAX, INT_MIN, INT_MAX, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    changes_.clear();
    s.action();
    EXPECT_EQ(bar->Value(), s.value);
    EXPECT_EQ(bar->Minimum(), s.minimum);
    EXPECT_EQ(bar->Maximum(), s.maximum);
    EXPECT_EQ(static_cast<int>(changes_.size()), s.handlerRuns);
  }
  // Steps below 1 are raised to 1.
  bar->SetLineStep(0);
  bar->SetPageStep(-4);
  EXPECT_EQ(bar->LineStep(), 1);
  EXPECT_EQ(bar->PageStep(), 1);
}

TEST_F(ScrollBarTest, DrawsArrowsTrackAndThumbInBothFontModes) {
  struct Case {
    bool vertical;
    int fontMode;
    bool enabled;
    int value;
  };
  const std::vector<Case> cases = {
      {true, 0, true, 1},  {true, 0, true, 8},   {true, 0, false, 4},  {true, 1, true, 4},
      {false, 0, true, 1}, {false, 0, true, 93}, {false, 1, true, 47}, {false, 0, false, 47},
  };
  // Any glyphs will do for the program's own font.
  testing::WriteFile("QX9x16.FNT", std::vector<std::uint8_t>(256 * 16, 0x55));
  TScrollBar* vertical = MakeBar(true, 50, 2, 10);
  TScrollBar* horizontal = MakeBar(false, 2, 15, 38);
  vertical->SetRange(1, 8);
  horizontal->SetRange(1, 93);
  window_->Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vertical ? "vertical " : "horizontal ") + "font " +
                 std::to_string(c.fontMode) + " value " + std::to_string(c.value));
    SetFontMode(c.fontMode);
    TScrollBar* bar = c.vertical ? vertical : horizontal;
    if (c.enabled) {
      bar->Enable();
    } else {
      bar->Disable();
    }
    bar->SetValue(c.value);
    bar->Redraw();
    // Arrows take 0xF0 when enabled and 0x70 when disabled. The track is always 0x70, and the
    // thumb 0xF0.
    const int arrow = c.enabled ? 0xF0 : 0x70;
    const bool own = c.fontMode == 1;
    std::vector<std::pair<int, int>> expected;
    std::string actual;
    if (c.vertical) {
      // Row by row, both columns.
      for (int row = 0; row < 10; ++row) {
        actual += Cells(*window_, 50, 2 + row, 2);
        if (row == 0) {
          expected.insert(expected.end(), {{own ? 0xC8 : 0x18, arrow}, {own ? 0xC9 : 0x18, arrow}});
        } else if (row == 9) {
          expected.insert(expected.end(), {{own ? 0xCA : 0x19, arrow}, {own ? 0xCB : 0x19, arrow}});
        } else if (c.enabled && row - 1 == c.value - 1) {  // range 1..8 on offsets 0..7
          expected.insert(expected.end(), {{own ? 180 : 176, 0xF0}, {own ? 194 : 176, 0xF0}});
        } else {
          expected.insert(expected.end(), {{own ? 180 : 179, 0x70}, {own ? 194 : 179, 0x70}});
        }
      }
    } else {
      actual = Cells(*window_, 2, 15, 38);
      expected = {{own ? 0xCE : 0x1B, arrow}, {own ? 0xCF : 0x1B, arrow}};
      // The thumb's first cell among the 34 between the arrows follows the rounded-down mapping.
      // Value 47 gives 46 × 32 ÷ 92 = 16, value 93 gives 32, and value 1 gives 0.
      const int thumb = (c.value - 1) * 32 / 92;
      for (int offset = 0; offset < 34; ++offset) {
        bool onThumb = c.enabled && (offset == thumb || offset == thumb + 1);
        expected.push_back(
            {onThumb ? (own ? 215 : 176) : (own ? 215 : 196), onThumb ? 0xF0 : 0x70});
      }
      expected.insert(expected.end(), {{own ? 0xCC : 0x1A, arrow}, {own ? 0xCD : 0x1A, arrow}});
    }
    EXPECT_EQ(actual, Expect(expected));
  }
  // Restores the default font mode so later tests draw with it.
  SetFontMode(0);
}

TEST_F(ScrollBarTest, ArrowsStepAtOnceThenAfter150AndEvery70Ms) {
  TScrollBar* bar = MakeBar(true, 50, 2, 10);  // screen column 51, rows 3 to 12
  window_->Open();
  // Held on the down arrow for 400 ms.
  Hold(51, 12, [](std::int64_t t, int) { return std::pair{std::pair{51, 12}, t < 400 ? 1 : 0}; });
  // One step at the press, the next 150 ms later, then one every 70 ms. A 400 ms hold gives steps
  // at 0, 150, 220, 290 and 360, taking the value from 0 to 5.
  EXPECT_EQ(changes_, (std::vector<Change>{{1, 0}, {2, 150}, {3, 220}, {4, 290}, {5, 360}}));
  // Moved off the arrow's side for a while: the steps pause, and go on when it comes back.
  bar->SetLineStep(3);
  Hold(51, 3, [](std::int64_t t, int) {
    // Row 2 lies above the bar: still the arrow's side.
    int row = t < 150 ? 3 : t < 300 ? 7 : 2;
    return std::pair{std::pair{51, row}, t < 400 ? 1 : 0};
  });
  // Starting from 5 with a step of 3, the first step gives 2 at once. The repeat ticks at 220 and
  // 290 find the pointer on the track and do nothing. The tick at 360 finds it back on the arrow's
  // side and clamps 2 − 3 to 0.
  EXPECT_EQ(changes_, (std::vector<Change>{{2, 0}, {0, 360}}));
}

TEST_F(ScrollBarTest, AnArrowAtItsBoundRepaintsNothing) {
  TScrollBar* bar = MakeBar(false, 2, 15, 38);  // screen columns 3 to 40, row 16
  window_->Open();
  // The window starts clean, so any repaint during the hold shows in Dirty.
  application_->UpdateScreen();
  bool dirtied = false;
  Hold(3, 16, [&](std::int64_t t, int) {
    // Dirty is checked on every poll. The bar starts at its minimum 0, so the left arrow has
    // nothing to do.
    dirtied = dirtied || window_->Dirty();
    return std::pair{std::pair{3, 16}, t < 300 ? 1 : 0};
  });
  EXPECT_TRUE(changes_.empty());
  EXPECT_FALSE(dirtied);
  EXPECT_EQ(bar->Value(), 0);
}

TEST_F(ScrollBarTest, TrackPagesUntilTheThumbReachesThePointer) {
  struct Case {
    const char* name;
    bool vertical;
    int start;
    std::pair<int, int> press;
    // Where the pointer goes after 300 ms.
    std::pair<int, int> later;
    std::vector<int> values;
  };
  // Vertical: screen column 51, rows 3 to 12, track rows 4 to 11, range 0..100, trackLength 7.
  // Horizontal: row 16, columns 3 to 40, track columns 5 to 38, trackLength 32.
  const std::vector<Case> cases = {
      {"up to the pointer", true, 100, {51, 5}, {51, 5}, {90, 80, 70, 60, 50, 40, 30, 20}},
      {"down, then above the thumb", true, 0, {51, 10}, {51, 4}, {10, 20, 30, 40}},
      {"right to the pointer", false, 0, {30, 16}, {30, 16}, {10, 20, 30, 40, 50, 60, 70, 80}},
      {"left, then right of it", false, 100, {10, 16}, {39, 16}, {90, 80, 70, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWindow();
    TScrollBar* bar = c.vertical ? MakeBar(true, 50, 2, 10) : MakeBar(false, 2, 15, 38);
    window_->Open();
    bar->SetValue(c.start);
    Hold(c.press.first, c.press.second, [&](std::int64_t t, int) {
      // The pointer stays on the press cell until 300 ms and is released at 1500 ms.
      return std::pair{t < 300 ? c.press : c.later, t < 1500 ? 1 : 0};
    });
    // Paging is by 10 and stops once the thumb covers the pointer's offset. In the first case it
    // stops at 20, where 20 × 7 ÷ 100 = 1.4 gives offset 1, the offset of row 5. Moving the
    // pointer behind the thumb stops the paging rather than reversing it, leaving four steps at 0,
    // 150, 220 and 290.
    EXPECT_EQ(Values(), c.values);
    ASSERT_GE(changes_.size(), 3u);
    EXPECT_EQ(changes_[0].at, 0);
    EXPECT_EQ(changes_[1].at, 150);
    EXPECT_EQ(changes_[2].at, 220);
    window_->Close();
  }
}

TEST_F(ScrollBarTest, ThumbFollowsTheDragFromWhereItWasGrabbed) {
  struct Case {
    const char* name;
    bool vertical;
    int start;
    std::pair<int, int> press;
    std::vector<std::pair<int, int>> moves;  // one per 10 ms
    std::vector<int> values;
  };
  const std::vector<Case> cases = {
      // Value 47 of 1..93 stands at offset 3 (row 7); ValueAt(3) would be 41.
      {"held still changes nothing", true, 47, {51, 7}, {{51, 7}, {52, 7}}, {}},
      {"down and back", true, 47, {51, 7}, {{51, 9}, {40, 9}, {51, 7}}, {67, 41}},
      {"beyond the ends", true, 47, {52, 7}, {{51, 1}, {51, 30}}, {1, 93}},
      // Offset 16 (columns 21 and 22), grabbed by its second cell.
      {"horizontal, second cell", false, 47, {22, 16}, {{24, 16}, {21, 10}}, {53, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWindow();
    TScrollBar* bar = c.vertical ? MakeBar(true, 50, 2, 10) : MakeBar(false, 2, 15, 38);
    bar->SetRange(1, 93);
    bar->SetValue(c.start);
    window_->Open();
    Hold(c.press.first, c.press.second, [&](std::int64_t, int polls) {
      // Poll 0 repeats the press, each later poll takes the next move, and after the last move the
      // button is released there.
      if (polls == 0) return std::pair{c.press, 1};
      if (polls <= static_cast<int>(c.moves.size())) return std::pair{c.moves[polls - 1], 1};
      return std::pair{c.moves.back(), 0};
    });
    // The thumb keeps its grab point. Two rows down from offset 3 gives offset 5 and ValueAt(5) =
    // 67; back at offset 3 gives 41, not 47. Off-axis moves are ignored. Horizontally, grabbed by
    // the second cell at column 22, the pointer at 24 puts the thumb at offset 18, giving 53; the
    // pointer at 21 gives offset 15 and 45.
    EXPECT_EQ(Values(), c.values);
    window_->Close();
  }
}

}  // namespace
}  // namespace orvex
