/*
 * Tests the glyph pointer, which is drawn when a ReadMouse poll copies the glyphs under it into
 * characters D0h to D3h. The shape is merged into those glyphs, and they replace the characters of
 * up to four cells while the attributes are kept. GlyphPointerTest fills the whole 80 by 25 screen
 * with one known glyph, so any cell that no longer holds kBase shows the pointer. The tests cover
 * clipping at the screen's edges, the start position and limits, and hide levels nesting across
 * pointer modes. They also cover button reporting, left-release counting, a removed pointer, a
 * machine with no mouse and a bad pointer file.
 */
#include "platform/pointer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform_fixture.h"

namespace orvex {
namespace {

using testing::PlatformTest;
using testing::PointerShapes;
using testing::WriteFile;

// The character given pattern_ as its glyph and written to every cell.
constexpr std::uint8_t kBase = 0x41;

class GlyphPointerTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ScreenStart();
    // A known glyph under the pointer, on every cell.
    for (int i = 0; i < 16; ++i) pattern_[i] = static_cast<std::uint8_t>(0x81 ^ (i * 0x11));
    TransferGlyphs(1, 1, kBase, pattern_.data());
    // Cells read back as attribute in the high byte and character in the low byte, e.g. 0x1E41.
    FillCells(1, 1, 80, 25, 0x1E, kBase);
  }

  // Image top-left dot at (x, y), taken in by a poll as the event loop does.
  void MoveTo(int x, int y) {
    // The mouse works in eighths of a dot, so each dot coordinate is multiplied by 8.
    headless_->MoveMouse(x * 8, y * 8);
    int column, row, button;
    // The poll is what moves and redraws the pointer.
    ReadMouse(column, row, button);
  }

  int CountCells(std::uint8_t character) {
    int count = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) count += (cell(column, row) & 0xFF) == character;
    }
    return count;
  }

  std::array<std::uint8_t, 16> pattern_{};
};

TEST_F(GlyphPointerTest, MergesTheShapeIntoFourGlyphs) {
  // The image's top-left dot (84, 94) lies 4 and 14 dots into cell (11, 6), counted from 1, so the
  // 8 by 16 image spills into the cells to the right, below and diagonally below.
  const int dx = 4, dy = 14;
  MoveTo(10 * 8 + dx, 5 * 16 + dy);
  // Attribute 1Eh is kept while the character becomes the first pointer glyph.
  EXPECT_EQ(cell(11, 6), 0x1ED0);
  EXPECT_EQ(cell(12, 6), 0x1ED1);
  EXPECT_EQ(cell(11, 7), 0x1ED2);
  EXPECT_EQ(cell(12, 7), 0x1ED3);
  EXPECT_EQ(CountCells(kBase), 80 * 25 - 4);

  std::vector<std::uint8_t> shape = PointerShapes(16);
  const std::uint8_t* set = &shape[2];
  const std::uint8_t* clear = &shape[2 + 16];
  for (int k = 0; k < 4; ++k) {
    auto glyph = video().Glyph(0xD0 + k);
    for (int line = 0; line < 16; ++line) {
      std::uint8_t expected = 0;
      for (int bit = 0; bit < 8; ++bit) {
        int px = (k % 2) * 8 + bit, py = (k / 2) * 16 + line;
        int ix = px - dx, iy = py - dy;
        bool dot = pattern_[line] & (0x80 >> bit);
        if (ix >= 0 && ix < 8 && iy >= 0 && iy < 16) {
          if (set[iy] & (0x80 >> ix)) {
            dot = true;
          } else if (clear[iy] & (0x80 >> ix)) {
            dot = false;
          }
        }
        if (dot) expected |= 0x80 >> bit;
      }
      EXPECT_EQ(glyph[line], expected) << "glyph " << k << " line " << line;
    }
  }

  // Taking it off gives the characters back; attributes were never touched.
  HidePointer();
  EXPECT_EQ(CountCells(kBase), 80 * 25);
  // -1 means the pointer is drawn nowhere.
  EXPECT_EQ(PointerDrawnAt(), -1);
}

TEST_F(GlyphPointerTest, LastColumnAndLastRowUseOnlyTheCellsOnTheScreen) {
  // Dot 635 lies in the last column, so only the cells of column 80 in two rows are used.
  MoveTo(79 * 8 + 3, 10 * 16 + 2);
  EXPECT_EQ(cell(80, 11) & 0xFF, 0xD0);
  EXPECT_EQ(cell(80, 12) & 0xFF, 0xD2);
  EXPECT_EQ(CountCells(kBase), 80 * 25 - 2) << "nothing wraps into the next row";
  HidePointer();
  EXPECT_EQ(CountCells(kBase), 80 * 25);
  ShowPointer();

  // Row 25 is the last, so only two cells on it are used; the cells at column 80 get their
  // characters back.
  MoveTo(20 * 8 + 2, 24 * 16 + 5);
  EXPECT_EQ(cell(21, 25) & 0xFF, 0xD0);
  EXPECT_EQ(cell(22, 25) & 0xFF, 0xD1);
  EXPECT_EQ(CountCells(kBase), 80 * 25 - 2) << "the old place was restored";

  MoveTo(79 * 8 + 7, 24 * 16 + 15);  // the bottom-right corner: one cell
  EXPECT_EQ(cell(80, 25) & 0xFF, 0xD0);
  EXPECT_EQ(CountCells(kBase), 80 * 25 - 1);
}

TEST_F(GlyphPointerTest, StartsInTheMiddleWithTheArrow) {
  // x = 80 * 8 / 2 - 1 - 1, y = 25 * 16 / 2 - 1 - 1.
  EXPECT_EQ(mouse().x(), 318 * 8);
  EXPECT_EQ(mouse().y(), 198 * 8);
  EXPECT_EQ(mouse().mickey_x(), 1);
  EXPECT_EQ(mouse().x_max(), (640 - 1 - 1) * 8);
  EXPECT_EQ(mouse().y_max(), (400 - 1 - 1) * 8);
  EXPECT_EQ(PointerHideLevel(), 0);
  // D0h marks the pointer's top-left cell, so one such cell means exactly one pointer is drawn.
  EXPECT_EQ(CountCells(0xD0), 1);
}

// Each hide lowers the level and each show raises it; the pointer is drawn only at level 0. After
// hide, hide, show, hide the level is -2, and the mouse driver's counter takes that level in
// driver mode. The level is still -2 back in glyph mode, so two shows are needed to draw again.
TEST_F(GlyphPointerTest, HideLevelsNestAcrossModeSwitches) {
  HidePointer();
  HidePointer();
  EXPECT_EQ(CountCells(0xD0), 0);
  ShowPointer();
  EXPECT_EQ(CountCells(0xD0), 0) << "hidden twice, shown once";

  HidePointer();
  SetPointerMode(PointerDriver);
  EXPECT_EQ(PointerHideLevel(), -2);
  EXPECT_EQ(mouse().pointer_counter(), -2);
  SetPointerMode(PointerGlyph);
  EXPECT_EQ(PointerHideLevel(), -2);
  EXPECT_EQ(CountCells(0xD0), 0);
  ShowPointer();
  EXPECT_EQ(CountCells(0xD0), 0);
  ShowPointer();
  EXPECT_EQ(CountCells(0xD0), 1);

  // Block mode: the cell's colours inverted, the character kept.
  SetPointerMode(PointerBlock);
  EXPECT_EQ(PointerHideLevel(), 0);
  EXPECT_EQ(CountCells(0xD0), 0);
  // The attribute's nibbles are swapped, 1Eh to E1h, while kBase stays.
  EXPECT_EQ(cell(40, 12), 0xE141);  // cell 39, 11 from 0: the middle
  HidePointer();
  EXPECT_EQ(cell(40, 12), 0x1E41);
}

// The image at dot (7, 15) puts the hot spot at (8, 16), which is cell (2, 2) counted from 1.
TEST_F(GlyphPointerTest, ReadMouseReportsTheHotSpotCell) {
  headless_->MoveMouse(7 * 8, 15 * 8);
  int column, row, button;
  ReadMouse(column, row, button);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(button, 0);

  struct {
    int buttons, expected;
  } buttons[] = {{1, 1}, {2, 2}, {3, 1}, {4, 0}, {0, 0}};
  for (const auto& b : buttons) {
    headless_->MouseInput(7 * 8, 15 * 8, b.buttons);
    ReadMouse(column, row, button);
    EXPECT_EQ(button, b.expected) << b.buttons;
  }

  // The hourglass keeps the hot spot where it was.
  SetPointerShape(1);
  EXPECT_EQ(PointerShape(), 1);
  ReadMouse(column, row, button);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(mouse().x_max(), (640 - 3 - 1) * 8);
  EXPECT_EQ(mouse().y_max(), (400 - 7 - 1) * 8);
  // An unknown shape number leaves the current shape as it was.
  SetPointerShape(7);  // no such shape
  EXPECT_EQ(PointerShape(), 1);
}

TEST_F(GlyphPointerTest, CountsReleasesOfTheLeftButtonAtTheirCellAndTime) {
  // Only the difference in count is checked, so releases from before this test do not matter.
  const MouseRelease start = LastMouseRelease();
  // Buttons with the hot spot on a cell (from 1) after some milliseconds; only the left button
  // going up counts.
  struct {
    int buttons, column, row, ms;
  } inputs[] = {{1, 3, 4, 10}, {3, 3, 4, 10}, {2, 5, 6, 10}, {0, 5, 6, 10},
                {2, 5, 6, 10}, {0, 5, 6, 10}, {1, 8, 9, 10}, {0, 9, 9, 30}};
  int column, row, button;
  for (const auto& in : inputs) {
    headless_->Advance(in.ms);
    // The hot spot is one dot right of and below the image's top-left dot.
    headless_->MouseInput(((in.column - 1) * 8 - 1) * 8, ((in.row - 1) * 16 - 1) * 8, in.buttons);
    ReadMouse(column, row, button);
  }
  const MouseRelease last = LastMouseRelease();
  EXPECT_EQ(last.count - start.count, 2u);
  EXPECT_EQ(last.column, 9);
  EXPECT_EQ(last.row, 9);
  EXPECT_EQ(last.time, ClockMilliseconds());
}

TEST_F(GlyphPointerTest, RemovedPointerLeavesTheScreenAlone) {
  // After removal, hide and show draw nothing, and the mouse driver has no handler left.
  RemovePointer();
  EXPECT_EQ(CountCells(0xD0), 0);
  EXPECT_EQ(PointerInstalled(), 0);
  HidePointer();
  ShowPointer();
  EXPECT_EQ(CountCells(0xD0), 0);
  EXPECT_FALSE(mouse().has_handler());
}

class NoMouseTest : public PlatformTest {
 protected:
  // Set in the constructor because SetUp passes options_ to UseHeadless.
  NoMouseTest() { options_.mouse = false; }
};

TEST_F(NoMouseTest, ReadMouseAnswersTheTopLeftCell) {
  ScreenStart();
  EXPECT_EQ(PointerInstalled(), 0);
  int column = 0, row = 0, button = 9;
  ReadMouse(column, row, button);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(button, 0);
  FillCells(1, 1, 80, 25, 0x07, 'a');  // no pointer to hide or draw
  EXPECT_EQ(cell(40, 13), 0x0761);
}

TEST_F(PlatformTest, PointerFileOfTheWrongSizeEndsTheProgram) {
  // The "fast" style runs the death test in a forked child of this process.
  GTEST_FLAG_SET(death_test_style, "fast");
  std::vector<std::uint8_t> shape = PointerShapes(16);
  // One byte short of the size for 16-line cells, which makes ScreenStart exit with code 1 and
  // name the file.
  shape.pop_back();
  WriteFile("QX8x16.PTR", shape);
  EXPECT_EXIT(ScreenStart(), ::testing::ExitedWithCode(1), "QX8x16\\.PTR   \\(ORVEX\\.DAT\\)");
  EXPECT_EQ(PointerFileName(8), "QX8x8.PTR");
  EXPECT_EQ(PointerFileName(14), "QX8x14.PTR");
  // Heights other than 8 and 14 map to the 16-line file, as 12 shows.
  EXPECT_EQ(PointerFileName(12), "QX8x16.PTR");
}

}  // namespace
}  // namespace orvex
