// The drawing surface: clipping, the changed rectangle, captions, symbols and attributes.
#include "ui/drawing_surface.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace orvex {
namespace {

using testing::UiTest;

// Each test draws on one opened 20 x 5 window without a caption: columns 0 to 19 and rows 0 to 4;
// writes outside them are clipped.
class SurfaceTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = &Make<TWindow>(1, 1, 1, 20, 5, nullptr);
    window_->Open();
    app().UpdateScreen();  // nothing changed since
  }
  // Row of the buffer as characters, and one attribute per cell as hex digits pairs.
  std::string Chars(int row, int from, int count) {
    std::string out;
    // Each cell keeps its character in the low byte and its attribute in the high byte, so the
    // cast keeps only the character and AttributeAt's shift by 8 only the attribute.
    for (int c = from; c < from + count; ++c) out += static_cast<char>(window_->CellAt(c, row));
    return out;
  }
  std::uint8_t AttributeAt(int column, int row) { return window_->CellAt(column, row) >> 8; }
  TWindow* window_ = nullptr;
};

// The field starts at the cursor. Shorter text is centred with the odd space on the right: "odd"
// in 6 cells gives (6 - 3) / 2 = 1 space before and 2 after. Longer text is cut. A tilde marks the
// next letter red, a doubled tilde shows one tilde, and a trailing tilde shows as it is. Only the
// first marked letter turns red ("a~b~c"). The cursor ends at the field's end, and the attribute
// set before is kept.
TEST_F(SurfaceTest, PutCaptionCentresCutsAndHighlights) {
  const struct {
    const char* text;
    bool highlight;
    int field;
    const char* cells;  // what the field shows, from column 2
    int redAt;          // column of the red letter, -1 none
    int cursorAfter;
  } cases[] = {
      {"OK", true, 10, "    OK    ", -1, 12},
      {"~Cancel", true, 10, "  Cancel  ", 4, 12},
      {"~Cancel", false, 10, "  Cancel  ", -1, 12},
      {"twelve chars", true, 10, "twelve cha", -1, 12},
      {"a~b~c", true, 6, " abc  ", 4, 8},
      {"odd", true, 6, " odd  ", -1, 8},
      {"x~~y", true, 5, " x~y ", -1, 7},
      {"end~", true, 5, "end~ ", -1, 7},
      {"~Cancel", true, 3, "Can", 2, 5},
  };
  for (const auto& c : cases) {
    window_->MoveCursor(2, 1);
    window_->SetAttribute(0x1F);
    // Dots fill the row first, so any padding cell PutCaption left unwritten would show a dot and
    // fail the comparison.
    window_->RepeatChar(15, '.');
    window_->MoveCursor(2, 1);
    window_->PutCaption(c.text, c.highlight, c.field);
    EXPECT_EQ(Chars(1, 2, c.field), c.cells) << c.text;
    EXPECT_EQ(window_->DrawColumn(), c.cursorAfter) << c.text;
    EXPECT_EQ(window_->Attribute(), 0x1F) << c.text;
    // Only the marked letter's cell differs: 0x1F becomes 0x1C, and the background nibble stays.
    for (int column = 2; column < 2 + c.field; ++column) {
      EXPECT_EQ(AttributeAt(column, 1), column == c.redAt ? 0x1C : 0x1F)
          << c.text << " column " << column;
    }
  }
  // Red is 4 on a dark foreground.
  window_->MoveCursor(0, 2);
  // With foreground 0 the red letter gets 0x74, against 0x1C under foreground F above.
  window_->SetAttribute(0x70);
  window_->PutCaption("~Q", true, 1);
  EXPECT_EQ(AttributeAt(0, 2), 0x74);
  // A field of no width writes nothing.
  window_->MoveCursor(0, 3);
  // A width of zero or below leaves the cursor at column 0.
  window_->PutCaption("Text", true, 0);
  window_->PutCaption("Text", true, -3);
  EXPECT_EQ(window_->DrawColumn(), 0);
}

// Text starting left of column 0 loses its first characters: "abcdef" at -2 shows "cdef" from
// column 0. Text past column 19, or on a row outside 0 to 4, writes nothing and leaves the window
// clean, yet the cursor still moves by the full length: 5 + 6 = 11, and -9 + 3 = -6.
TEST_F(SurfaceTest, PutStringClipsAndAlwaysAdvances) {
  const struct {
    int column, row;
    const char* text;
    int firstColumn;    // first written column, -1 none
    const char* shown;  // what lands from there
    int cursorAfter;
  } cases[] = {
      {-2, 1, "abcdef", 0, "cdef", 4}, {17, 1, "abcdef", 17, "abc", 23},
      {5, -1, "abcdef", -1, "", 11},   {5, 5, "abcdef", -1, "", 11},
      {-9, 2, "abc", -1, "", -6},      {20, 2, "abc", -1, "", 23},
  };
  for (const auto& c : cases) {
    window_->Clear();
    // Clear changes cells, so ClearDirty after it leaves a rectangle made only by PutString.
    window_->ClearDirty();
    window_->SetAttribute(0x1E);
    window_->MoveCursor(c.column, c.row);
    window_->PutString(c.text);
    EXPECT_EQ(window_->DrawColumn(), c.cursorAfter) << c.text << " at " << c.column;
    EXPECT_EQ(window_->DrawRow(), c.row);
    if (c.firstColumn < 0) {
      EXPECT_FALSE(window_->Dirty()) << c.column << "," << c.row;
      continue;
    }
    int length = static_cast<int>(std::string(c.shown).size());
    EXPECT_EQ(Chars(c.row, c.firstColumn, length), c.shown);
    // The rectangle spans exactly the written cells on the one row.
    ASSERT_TRUE(window_->Dirty());
    EXPECT_EQ(window_->DirtyLeft(), c.firstColumn);
    EXPECT_EQ(window_->DirtyRight(), c.firstColumn + length - 1);
    EXPECT_EQ(window_->DirtyTop(), c.row);
    EXPECT_EQ(window_->DirtyBottom(), c.row);
  }
}

// Writes widen one changed rectangle over every cell since the last clear: x at (7, 2) and y at
// (3..4, 4) give left 3, top 2, right 7 and bottom 4.
TEST_F(SurfaceTest, DirtyRectangleGrowsCellByCell) {
  window_->SetAttribute(0x1F);
  window_->MoveCursor(7, 2);
  window_->PutChar('x');
  EXPECT_EQ(window_->DirtyLeft(), 7);
  EXPECT_EQ(window_->DirtyRight(), 7);
  window_->MoveCursor(3, 4);
  window_->RepeatChar(2, 'y');
  // Counts of zero or below write nothing and leave the cursor at 5.
  window_->RepeatChar(0, 'z');
  window_->RepeatChar(-4, 'z');
  EXPECT_EQ(window_->DirtyLeft(), 3);
  EXPECT_EQ(window_->DirtyTop(), 2);
  EXPECT_EQ(window_->DirtyRight(), 7);
  EXPECT_EQ(window_->DirtyBottom(), 4);
  EXPECT_EQ(window_->DrawColumn(), 5);
}

// Once closed, the window has no cell buffer, and cursor moves and every writer leave the cursor
// where it was.
TEST_F(SurfaceTest, ClosedWindowIgnoresEveryWriter) {
  window_->MoveCursor(4, 2);
  window_->Close();
  window_->MoveCursor(9, 3);
  EXPECT_EQ(window_->DrawColumn(), 4) << "MoveCursor leaves the cursor";
  window_->PutChar('a');
  window_->PutString("abc");
  window_->RepeatChar(3, 'b');
  window_->PutCaption("c", true, 5);
  window_->PutSymbol(kSymbolUpArrow);
  EXPECT_EQ(window_->DrawColumn(), 4);
  EXPECT_EQ(window_->Cells(), nullptr);
}

// Each arrow kind writes two equal cells and moves the cursor by 2; the kinds 4 and -1 write
// nothing and leave it at 1.
TEST_F(SurfaceTest, SymbolsByFontMode) {
  const std::pair<int, const char*> cases[] = {{kSymbolUpArrow, "\x18\x18"},
                                               {kSymbolDownArrow, "\x19\x19"},
                                               {kSymbolLeftArrow, "\x1B\x1B"},
                                               {kSymbolRightArrow, "\x1A\x1A"},
                                               {4, ""},
                                               {-1, ""}};
  for (const auto& [kind, cells] : cases) {
    window_->MoveCursor(1, 1);
    window_->PutSymbol(kind);
    int length = static_cast<int>(std::string(cells).size());
    EXPECT_EQ(window_->DrawColumn(), 1 + length) << kind;
    if (length > 0) {
      EXPECT_EQ(Chars(1, 1, 2), cells) << kind;
    }
  }
}

TEST(AttributeTest, TextAndSelection) {
  for (int colour = 0; colour < 16; ++colour) {
    // Colours 0 to 9 go in the high nibble with foreground 15, so 3 gives 0x3F; colours 10 to 15
    // keep foreground 0, so 12 gives 0xC0. The selection attribute is 0x0F for every colour.
    EXPECT_EQ(TDrawingSurface::TextAttribute(colour), colour <= 9 ? colour * 16 + 15 : colour * 16)
        << colour;
    EXPECT_EQ(TDrawingSurface::SelectionAttribute(colour), 0x0F);
  }
}

}  // namespace
}  // namespace orvex
