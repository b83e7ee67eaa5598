#include "platform/screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "platform_fixture.h"

namespace orvex {
namespace {

using testing::PlatformTest;
using testing::WriteFile;

class ScreenTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The block pointer keeps characters; it is kept hidden so cells read back as written.
    SetPointerMode(PointerBlock);
    ScreenStart();
    HidePointer();
  }
};

TEST_F(ScreenTest, StartTakesTheScreen) {
  EXPECT_EQ(ScreenActive(), 1);
  EXPECT_EQ(ScreenVgaPresent(), 1);
  EXPECT_EQ(ScreenColumns(), 80);
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_EQ(CharHeight(), 16);
  EXPECT_EQ(CharWidth(), 9);
  EXPECT_FALSE(video().blink());
  EXPECT_TRUE(video().cursor_hidden());
  EXPECT_EQ(TextCursorVisible(), 0);
}

TEST_F(ScreenTest, RomFontKindsSetGeometry) {
  struct {
    int kind, rows, height, width;
  } cases[] = {{1, 25, 16, 8}, {2, 25, 16, 9}, {3, 28, 14, 8}, {4, 28, 14, 9},
               {5, 50, 8, 8},  {6, 50, 8, 9},  {0, 25, 16, 9}, {9, 25, 16, 9}};
  for (const auto& c : cases) {
    SetRomFont(c.kind);
    EXPECT_EQ(ScreenActive(), 1) << c.kind;
    EXPECT_EQ(ScreenRows(), c.rows) << c.kind;
    EXPECT_EQ(CharHeight(), c.height) << c.kind;
    EXPECT_EQ(CharWidth(), c.width) << c.kind;
  }
}

int hookCalls = 0;

TEST_F(ScreenTest, VideoModeHookReplacesTheRomFont) {
  hookCalls = 0;
  SetVideoModeHook([] {
    ++hookCalls;
    host::TheMachine().video().LoadRomFont(8);  // the program's own 50-row mode
  });
  EXPECT_EQ(RomFont(), 0);
  EXPECT_EQ(hookCalls, 1) << "the active screen was restarted";
  EXPECT_EQ(ScreenRows(), 50) << "the geometry the hook left";
  EXPECT_EQ(CharHeight(), 8);
  SetRomFont(0);  // taken as 2, and the hook is dropped
  EXPECT_EQ(RomFont(), 2);
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_EQ(hookCalls, 1);
}

TEST_F(ScreenTest, ShadowCellDarkens) {
  struct {
    std::uint16_t in, out;
  } cases[] = {
      {0x1E41, 0x0641},  // yellow on blue: brown on black, character kept
      {0x9F41, 0x1741},  // white on bright blue: light grey on blue
      {0x0841, 0x0F20},  // dark grey on black would vanish: a blank
      {0x8741, 0x0741},  // light grey on dark grey: light grey on black
      {0xF041, 0x7041},  // black on white: black on light grey
      {0x7041, 0x0F20},  // black on light grey: black on black, a blank
      {0xF741, 0x7820},  // light grey on white: equal once darkened
  };
  for (const auto& c : cases) EXPECT_EQ(ShadowCell(c.in), c.out) << std::hex << c.in;
}

TEST_F(ScreenTest, ShadowRangesAreClipped) {
  FillCells(1, 1, 80, 25, 0x1E, 'x');
  ShadowColumn(80, 24, 40);  // bottom cut to 25
  ShadowColumn(81, 1, 25);   // off the screen
  ShadowColumn(3, 26, 30);   // starts below the screen
  ShadowRow(79, 200, 25);    // right cut to 80
  ShadowRow(1, 80, 26);      // off the screen
  ShadowRow(10, 5, 3);       // backwards
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool shaded = (column == 80 && row >= 24) || (row == 25 && column >= 79);
      // Each cell is darkened once per call that covers it: (80, 25) twice, still 06h.
      ASSERT_EQ(cell(column, row), shaded ? 0x0678 : 0x1E78) << column << "," << row;
    }
  }
}

TEST_F(ScreenTest, FillCellsEdges) {
  struct {
    int left, top, right, bottom;
    int cells;  // cells filled
  } cases[] = {
      {0, 0, 200, 200, 80 * 25}, {81, 1, 90, 5, 0},  {1, 26, 5, 30, 0},   {5, 1, 4, 3, 0},
      {1, 5, 3, 4, 0},           {-5, -5, 0, 10, 0}, {80, 25, 80, 25, 1}, {-3, 2, 2, 2, 2},
  };
  for (const auto& c : cases) {
    ClearScreen(0x07, ' ');
    FillCells(c.left, c.top, c.right, c.bottom, 0x4F, '#');
    int filled = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) filled += cell(column, row) == 0x4F23;
    }
    EXPECT_EQ(filled, c.cells) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
  }
}

TEST_F(ScreenTest, PutCellsClipsAndAdvancesBySourceRows) {
  // A 20 x 4 source whose cells name their own position.
  std::vector<std::uint16_t> source(20 * 4);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 20; ++c) source[r * 20 + c] = static_cast<std::uint16_t>(r << 8 | c);
  }
  ClearScreen(0x07, ' ');
  PutCells(75, 24, source.data(), 2, 1, 10, 3, 20);
  for (int row = 23; row <= 25; ++row) {
    for (int column = 70; column <= 80; ++column) {
      std::uint16_t expected = 0x0720;
      if (column >= 75 && row >= 24) {
        expected = static_cast<std::uint16_t>((row - 24 + 1) << 8 | (column - 75 + 2));
      }
      EXPECT_EQ(cell(column, row), expected) << column << "," << row;
    }
  }
  // Wholly outside: nothing; a column left of the screen is skipped, not written before it.
  PutCells(81, 1, source.data(), 0, 0, 5, 1, 20);
  PutCells(1, 26, source.data(), 0, 0, 5, 1, 20);
  PutCells(-1, 1, source.data(), 0, 0, 5, 1, 20);
  EXPECT_EQ(cell(1, 1), 0x0002);
  EXPECT_EQ(cell(3, 1), 0x0004);
  EXPECT_EQ(cell(4, 1), 0x0720);
}

TEST_F(ScreenTest, TextCursorRules) {
  SetTextCursor(0, 5, 2);
  EXPECT_TRUE(video().cursor_hidden());
  EXPECT_EQ(TextCursorShape(), 2);
  EXPECT_EQ(TextCursorVisible(), 1);

  MoveTextCursor(10, 5);
  EXPECT_EQ(video().cursor_shape(), 0x0607);
  EXPECT_EQ(video().cursor_column(), 9);
  EXPECT_EQ(video().cursor_row(), 4);

  SetTextCursorShape(1);
  EXPECT_EQ(video().cursor_shape(), 0x0007);

  HideTextCursor();
  EXPECT_TRUE(video().cursor_hidden());
  MoveTextCursor(20, 25);  // remembered, not shown
  EXPECT_TRUE(video().cursor_hidden());
  EXPECT_EQ(TextCursorColumn(), 20);
  EXPECT_EQ(TextCursorVisible(), 0);

  RestoreTextCursor();
  EXPECT_EQ(video().cursor_shape(), 0x0007);
  EXPECT_EQ(video().cursor_column(), 19);
  EXPECT_EQ(video().cursor_row(), 24);

  SetTextCursor(81, 1, 1);
  EXPECT_TRUE(video().cursor_hidden());
  SetTextCursor(80, 26, 1);
  EXPECT_TRUE(video().cursor_hidden());
}

int redrawAll = 0, redrawScreen = 0;

TEST_F(ScreenTest, SuspendAndResumeRepaintAndRestoreTheCursor) {
  redrawAll = redrawScreen = 0;
  SetScreenCallbacks({[] { ++redrawAll; }, [] { ++redrawScreen; }});
  SetTextCursor(5, 6, 1);
  ScreenSuspend();
  ScreenSuspend();  // once only
  EXPECT_EQ(ScreenActive(), 0);
  EXPECT_TRUE(video().blink());
  EXPECT_FALSE(video().cursor_hidden());
  EXPECT_EQ(video().cursor_column(), 0);
  EXPECT_EQ(video().cursor_row(), 0);
  ScreenResume();
  ScreenResume();  // nothing: no longer suspended
  EXPECT_EQ(ScreenActive(), 1);
  EXPECT_EQ(redrawScreen, 1);
  EXPECT_EQ(video().cursor_shape(), 0x0007);
  EXPECT_EQ(video().cursor_column(), 4);
  EXPECT_EQ(video().cursor_row(), 5);

  // The host's restart: the screen taken again and repainted, the cursor kept.
  host::TheMachine().hooks().restart();
  EXPECT_EQ(ScreenActive(), 1);
  EXPECT_EQ(redrawScreen, 2);
  EXPECT_EQ(TextCursorVisible(), 1);
  EXPECT_EQ(video().cursor_shape(), 0x0007);
  EXPECT_EQ(video().cursor_column(), 4);
  EXPECT_EQ(video().cursor_row(), 5);

  // Ctrl+Z and the continuation go through the same suspension.
  host::TheMachine().hooks().suspend();
  EXPECT_EQ(ScreenActive(), 0);
  host::TheMachine().hooks().resume();
  EXPECT_EQ(ScreenActive(), 1);
  EXPECT_EQ(redrawScreen, 3);

  // Hooks that run inside a screen write leave the pointer hidden as the writer expects.
  int level = PointerHideLevel();
  HidePointer();
  host::TheMachine().hooks().restart();
  EXPECT_EQ(PointerHideLevel(), level - 1);
  host::TheMachine().hooks().suspend();
  host::TheMachine().hooks().resume();
  EXPECT_EQ(PointerHideLevel(), level - 1);
  ShowPointer();

  // The font mode change redraws every window (frames depend on it).
  redrawAll = 0;
  SetFontMode(0);
  EXPECT_EQ(redrawAll, 1);
}

TEST_F(ScreenTest, StopGivesTheScreenBack) {
  FillCells(1, 1, 80, 25, 0x1F, 'x');
  ScreenStop();
  // A resize or Ctrl+Z after the end must not take the screen again.
  host::TheMachine().hooks().restart();
  host::TheMachine().hooks().suspend();
  host::TheMachine().hooks().resume();
  EXPECT_EQ(ScreenActive(), 0);
  EXPECT_EQ(cell(1, 1), 0x0720);
  EXPECT_EQ(cell(80, 25), 0x0720);
  EXPECT_TRUE(video().blink());
  EXPECT_FALSE(video().cursor_hidden());
  EXPECT_EQ(PointerInstalled(), 0);

  // The cursor given back stays as it was: the text-cursor operations do nothing now.
  struct {
    const char* what;
    void (*call)();
  } const cursorCalls[] = {
      {"SetTextCursor", [] { SetTextCursor(10, 12, 1); }},
      {"MoveTextCursor", [] { MoveTextCursor(10, 12); }},
      {"SetTextCursorShape", [] { SetTextCursorShape(1); }},
      {"HideTextCursor", [] { HideTextCursor(); }},
      {"RestoreTextCursor", [] { RestoreTextCursor(); }},
  };
  const int videoShape = video().cursor_shape();
  for (const auto& c : cursorCalls) {
    const int column = TextCursorColumn(), row = TextCursorRow();
    const int shape = TextCursorShape(), visible = TextCursorVisible();
    c.call();
    EXPECT_FALSE(video().cursor_hidden()) << c.what;
    EXPECT_EQ(video().cursor_shape(), videoShape) << c.what;
    EXPECT_EQ(video().cursor_column(), 0) << c.what;
    EXPECT_EQ(video().cursor_row(), 0) << c.what;
    EXPECT_EQ(TextCursorColumn(), column) << c.what;
    EXPECT_EQ(TextCursorRow(), row) << c.what;
    EXPECT_EQ(TextCursorShape(), shape) << c.what;
    EXPECT_EQ(TextCursorVisible(), visible) << c.what;
  }
}

TEST_F(ScreenTest, TransferGlyphsRoundTrip) {
  std::vector<std::uint8_t> glyphs(2 * 16);
  for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = static_cast<std::uint8_t>(i * 7);
  TransferGlyphs(1, 2, 0x41, glyphs.data());
  std::vector<std::uint8_t> back(2 * 16, 0xEE);
  TransferGlyphs(0, 2, 0x41, back.data());
  EXPECT_EQ(back, glyphs);
  EXPECT_FALSE(video().plane2_open());
  // Codes past 255 are left out; the part that fits is still written.
  TransferGlyphs(1, 2, 255, glyphs.data());
  EXPECT_EQ(video().Glyph(255)[1], 7);
  EXPECT_EQ(video().Glyph(0)[0], 0) << "no wrap-around into code 0";
  // Nothing while the screen is stopped.
  ScreenStop();
  std::vector<std::uint8_t> untouched(16, 0xEE);
  TransferGlyphs(0, 1, 0x41, untouched.data());
  EXPECT_EQ(untouched[0], 0xEE);
}

TEST_F(ScreenTest, MemoryStatusLine) {
  redrawScreen = 0;
  SetScreenCallbacks({nullptr, [] { ++redrawScreen; }});
  ClearScreen(0x07, ' ');
  DrawMemoryStatus();
  EXPECT_EQ(cell(1, 1), 0x0720) << "off by default";
  MemoryStatusOn();
  DrawMemoryStatus();
  EXPECT_EQ(cell(1, 1), 0xCF20);
  EXPECT_GE(cell(2, 1) & 0xFF, '0');
  EXPECT_LE(cell(2, 1) & 0xFF, '9');
  EXPECT_EQ(cell(80, 1), 0xCF20);
  MemoryStatusOff();
  MemoryStatusOff();
  EXPECT_EQ(redrawScreen, 1);
}

class ScreenWithoutVgaTest : public PlatformTest {
 protected:
  ScreenWithoutVgaTest() {
    options_.vga = false;
    options_.columns = 100;
    options_.rows = 30;
  }
};

TEST_F(ScreenWithoutVgaTest, KeepsTheRomFontAndTheDriverPointer) {
  SetFontMode(1);  // accepted while the screen is stopped, dropped by the start
  ScreenStart();
  EXPECT_EQ(ScreenVgaPresent(), 0);
  EXPECT_EQ(FontMode(), 0);
  EXPECT_EQ(PointerModeNow(), PointerDriver);
  EXPECT_EQ(ScreenColumns(), 100);
  EXPECT_EQ(ScreenRows(), 30);
  EXPECT_TRUE(mouse().pointer_shown());
  SetFontMode(1);
  EXPECT_EQ(FontMode(), 0) << "refused while active without a VGA";
  SetPointerMode(PointerGlyph);
  EXPECT_EQ(PointerModeNow(), PointerDriver);
  // A restart while active goes through the suspension and comes back.
  ScreenStart();
  EXPECT_EQ(ScreenActive(), 1);
  EXPECT_TRUE(mouse().pointer_shown());

  // A resize takes the new size and keeps the text cursor where it was shown.
  SetTextCursor(5, 6, 2);
  video().SetDisplaySize(90, 20);
  host::TheMachine().hooks().restart();
  EXPECT_EQ(ScreenColumns(), 90);
  EXPECT_EQ(ScreenRows(), 20);
  EXPECT_FALSE(video().cursor_hidden());
  EXPECT_EQ(video().cursor_column(), 4);
  EXPECT_EQ(video().cursor_row(), 5);
  EXPECT_TRUE(mouse().pointer_shown());
}

class FontTest : public PlatformTest {};

std::vector<std::uint8_t> FontBytes(int height, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(256 * height);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + seed);
  return bytes;
}

TEST_F(FontTest, OwnFontIsLoadedByLanguage) {
  EXPECT_EQ(FontFileName(9, 16), "QX9x16.FNT");
  EXPECT_EQ(FontFileName(8, 14), "QX8x14.FNT");
  WriteFile("QX9x16.FNT", FontBytes(16, 1));
  WriteFile("QX9x16.GRK", FontBytes(16, 2));
  SetFontMode(1);
  ScreenStart();
  EXPECT_EQ(video().Glyph(0x80)[3], static_cast<std::uint8_t>(0x80 * 16 + 3 + 1));

  ASSERT_TRUE(SetLanguage(kGreek));
  EXPECT_EQ(FontFileName(9, 16), "QX9x16.GRK");
  ScreenStart();
  EXPECT_EQ(video().Glyph(0x80)[3], static_cast<std::uint8_t>(0x80 * 16 + 3 + 2));
  EXPECT_TRUE(host::TheMachine().greek());
}

TEST_F(FontTest, FontOfTheWrongSizeEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  std::vector<std::uint8_t> bytes = FontBytes(16, 0);
  bytes.pop_back();
  WriteFile("QX9x16.FNT", bytes);
  SetFontMode(1);
  EXPECT_EXIT(ScreenStart(), ::testing::ExitedWithCode(1),
              "^\n\nQX9x16\\.FNT   \\(ORVEX\\.DAT\\)\nData file is invalid or missing !!!\n\n$");
  // The name follows the geometry of the ROM font kind: 8 dots, 14 lines.
  WriteFile("QX8x14.FNT", FontBytes(16, 0));
  SetRomFont(3);  // stored only: the screen is not active
  EXPECT_EXIT(ScreenStart(), ::testing::ExitedWithCode(1), "QX8x14\\.FNT");
}

}  // namespace
}  // namespace orvex
