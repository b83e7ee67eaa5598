// Windows: frame, title line and close box on the screen, close-box tracking, Alt+F4, presses
// on the frame, default and cancel button bookkeeping.
#include "ui/window.h"

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "ui_fixture.h"

namespace orvex {
namespace {

using testing::events;
using testing::Probe;
using testing::UiTest;

using Events = std::vector<std::string>;

// Counts runs of the close handler. SetUp zeroes it, and the close box cases zero it again for
// each case.
int closeCalls = 0;
bool CountClose(TObject*, const char*) {
  ++closeCalls;
  return true;
}

// Packs the attribute into the high byte and the character into the low byte, the way cell() reads
// them back.
std::uint16_t Cell(std::uint8_t attribute, std::uint8_t character) {
  return static_cast<std::uint16_t>(attribute << 8 | character);
}

class WindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    closeCalls = 0;
  }
};

// With window colour 2 the frame is 0x2F and the inside 0x20, just as colour 4 below gives a 0x4F
// frame. The title is centred: (80 - 4) / 2 = 38 cells after column 1, so "Full" fills columns 39
// to 42.
TEST_F(WindowTest, FullScreenWindowWithTitleAndCloseBox) {
  TWindow& window = Make<TWindow>(2, 1, 1, 80, 25, "Full");
  window.SetCloseHandler(&CountClose, "");
  window.Open();
  app().UpdateScreen();
  const std::uint8_t frame = 0x2F;
  const std::uint8_t inside = 0x20;
  EXPECT_EQ(cell(1, 1), Cell(0x0F, '['));
  EXPECT_EQ(cell(2, 1), Cell(0x0F, ']'));
  EXPECT_EQ(cell(3, 1), Cell(0xF1, ' '));
  for (int column = 39; column <= 42; ++column) {
    EXPECT_EQ(cell(column, 1), Cell(0xF1, "Full"[column - 39])) << column;
  }
  EXPECT_EQ(cell(80, 1), Cell(0xF1, ' '));
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(cell(1, row), Cell(frame, 0xB3)) << row;
    EXPECT_EQ(cell(2, row), Cell(inside, ' ')) << row;
    EXPECT_EQ(cell(80, row), Cell(frame, 0xB3)) << row;
  }
  EXPECT_EQ(cell(1, 25), Cell(frame, 0xC0));
  EXPECT_EQ(cell(40, 25), Cell(frame, 0xC4));
  EXPECT_EQ(cell(80, 25), Cell(frame, 0xD9));

  // On a screen with more rows the shadow shows below the window.
  SetRomFont(3);
  HidePointer();
  ASSERT_EQ(ScreenRows(), 28);
  app().RedrawScreen();
  // With 28 rows, shadow row 26 shows. Its first two columns keep the plain background, and every
  // cell from column 3 on is shadowed.
  EXPECT_EQ(cell(1, 26), Cell(0x80, ' '));
  EXPECT_EQ(cell(2, 26), Cell(0x80, ' '));
  for (int column = 3; column <= 80; ++column) {
    EXPECT_EQ(cell(column, 26), ShadowCell(Cell(0x80, ' '))) << column;
  }
  EXPECT_EQ(cell(40, 27), Cell(0x80, ' '));
  EXPECT_EQ(cell(1, 1), Cell(0x0F, '[')) << "the window is still there";
}

// The window has no title, so it has no close box and does not keep the close handler set on it.
// Its 12 x 4 frame covers columns 10 to 21 and rows 5 to 8.
TEST_F(WindowTest, WindowWithoutTitleHasATopLineAndNoCloseBox) {
  TWindow& window = Make<TWindow>(4, 10, 5, 12, 4, nullptr);
  window.SetCloseHandler(&CountClose, "");
  EXPECT_FALSE(window.HasCloseHandler());
  window.Open();
  app().UpdateScreen();
  const std::uint8_t frame = 0x4F;
  EXPECT_EQ(cell(10, 5), Cell(frame, 0xDA));
  for (int column = 11; column <= 20; ++column) EXPECT_EQ(cell(column, 5), Cell(frame, 0xC4));
  EXPECT_EQ(cell(21, 5), Cell(frame, 0xBF));
  EXPECT_EQ(cell(10, 6), Cell(frame, 0xB3));
  EXPECT_EQ(cell(21, 7), Cell(frame, 0xB3));
  EXPECT_EQ(cell(10, 8), Cell(frame, 0xC0));
  EXPECT_EQ(cell(21, 8), Cell(frame, 0xD9));
  // Shadow: two columns right from the second row, one row below from the third column.
  EXPECT_EQ(cell(22, 5), Cell(0x80, ' '));
  EXPECT_EQ(cell(22, 6), ShadowCell(Cell(0x80, ' ')));
  EXPECT_EQ(cell(23, 9), ShadowCell(Cell(0x80, ' ')));
  EXPECT_EQ(cell(11, 9), Cell(0x80, ' '));
  EXPECT_EQ(cell(12, 9), ShadowCell(Cell(0x80, ' ')));
  // Column 24 lies beyond the two shadow columns 22 and 23.
  EXPECT_EQ(cell(24, 6), Cell(0x80, ' '));
  // A press on the top line is taken like one on a title line, and closes nothing.
  EXPECT_TRUE(window.MousePress(10, 5));
  // Alt+F4 is an ordinary key.
  EXPECT_FALSE(window.HandleKey(kKeyAltF4, 0));
  EXPECT_EQ(closeCalls, 0);
}

// A font file of 256 x 16 bytes is written before switching to font mode 1. Both the frame and the
// close box pieces change, and switching back restores the first set.
TEST_F(WindowTest, OwnFontFrameAfterSwitchingTheFontMode) {
  testing::WriteFile("QX9x16.FNT", std::string(16 * 256, '\0'));
  TWindow& plain = Make<TWindow>(4, 10, 5, 12, 4, nullptr);
  TWindow& titled = Make<TWindow>(2, 40, 5, 12, 4, "T");
  titled.SetCloseHandler(&CountClose, "");
  plain.Open();
  titled.Open();
  SetFontMode(1);  // every open window redraws with the own font's frame pieces
  HidePointer();
  EXPECT_EQ(cell(10, 5), Cell(0x4F, 0xD8));
  EXPECT_EQ(cell(11, 5), Cell(0x4F, 0xC3));
  EXPECT_EQ(cell(21, 5), Cell(0x4F, 0xC1));
  EXPECT_EQ(cell(10, 6), Cell(0x4F, 0xB4));
  EXPECT_EQ(cell(21, 6), Cell(0x4F, 0xC2));
  EXPECT_EQ(cell(10, 8), Cell(0x4F, 0xC0));
  EXPECT_EQ(cell(11, 8), Cell(0x4F, 0xC5));
  EXPECT_EQ(cell(21, 8), Cell(0x4F, 0xD4));
  EXPECT_EQ(cell(40, 5), Cell(kCloseBoxAttribute, 0xC6));
  EXPECT_EQ(cell(41, 5), Cell(kCloseBoxAttribute, 0xC7));
  SetFontMode(0);
  HidePointer();
  EXPECT_EQ(cell(10, 5), Cell(0x4F, 0xDA));
  EXPECT_EQ(cell(40, 5), Cell(kCloseBoxAttribute, '['));
}

// Titles are centred without counting the tilde: "Back" starts (20 - 4) / 2 = 8 cells after column
// 2, and "Front" (20 - 5) / 2 = 7 cells after column 30. The hot key cell differs only in its
// foreground, 0x74 against 0x70 when inactive and 0xF4 against 0xF1 when active.
TEST_F(WindowTest, TitleAndActivityColours) {
  TWindow& back = Make<TWindow>(1, 2, 2, 20, 6, "~Back");
  TWindow& front = Make<TWindow>(3, 30, 2, 20, 6, "Front");
  back.Open();
  front.Open();
  app().UpdateScreen();
  // Inactive title: black on grey, its hot key still in red.
  EXPECT_EQ(cell(2 + 8, 2), Cell(0x74, 'B'));
  EXPECT_EQ(cell(2 + 9, 2), Cell(0x70, 'a'));
  EXPECT_EQ(cell(30 + 7, 2), Cell(0xF1, 'F'));
  app().Activate(back.WindowId());
  app().UpdateScreen();
  EXPECT_EQ(cell(2 + 8, 2), Cell(0xF4, 'B'));
  EXPECT_EQ(cell(30 + 7, 2), Cell(0x70, 'F'));
}

// The close box is the two cells at columns 10 and 11 of row 4. A case closes the window only when
// the release is on the box, even after leaving it and coming back.
TEST_F(WindowTest, CloseBoxTracking) {
  const int column = 10;
  const int row = 4;
  struct Move {
    int column, row;
  };
  const struct {
    const char* name;
    std::vector<Move> moves;  // while the button is held, then released where the last ends
    int closes;
  } cases[] = {
      {"release on the box", {}, 1},
      {"second cell of the box", {{column + 1, row}}, 1},
      {"moved off", {{column + 2, row}}, 0},
      {"moved below", {{column, row + 1}}, 0},
      {"off and back", {{column + 5, row + 3}, {column + 1, row}}, 1},
  };
  for (const auto& c : cases) {
    closeCalls = 0;
    TWindow& window = Make<TWindow>(1, column, row, 20, 6, "Box");
    window.SetCloseHandler(&CountClose, "");
    window.Open();
    app().UpdateScreen();
    Press(column, row);
    std::vector<std::uint8_t> boxAttributes;
    // The first poll is the event loop's own, which reads the press.
    std::vector<std::function<void()>> actions = {[] {}};
    for (const Move& m : c.moves) {
      // Each move records the box attribute at that poll and then moves, so entry i + 1 shows the
      // state after move i. m is copied because the loop variable goes away, while boxAttributes
      // outlives the step.
      actions.push_back([&, m] {
        boxAttributes.push_back(cell(column, row) >> 8);
        MoveTo(m.column, m.row);
      });
    }
    actions.push_back([&] {
      boxAttributes.push_back(cell(column, row) >> 8);
      Release();
    });
    Script(actions);
    Steps(1);
    headless_->SetPumpHook(nullptr);
    EXPECT_EQ(closeCalls, c.closes) << c.name;
    // Pressed (black on white) while on the box, unpressed when off it.
    ASSERT_EQ(boxAttributes.size(), c.moves.size() + 1) << c.name;
    EXPECT_EQ(boxAttributes[0], kCloseBoxPressedAttribute) << c.name;
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      // A move counts as on the box only on its row at column 11 or less, since no move goes left
      // of column 10.
      bool on = c.moves[i].row == row && c.moves[i].column <= column + 1;
      EXPECT_EQ(boxAttributes[i + 1], on ? kCloseBoxPressedAttribute : kCloseBoxAttribute)
          << c.name << " move " << i;
    }
    EXPECT_EQ(cell(column, row) >> 8, kCloseBoxAttribute) << c.name << ": drawn unpressed";
    Steps(1);  // the release reaches the click recogniser
    window.Close();
  }
}

// The 20 x 6 window at (10, 4) has its title line on row 4, its sides at columns 10 and 29, and
// its bottom on row 9. Only the title line takes a press.
TEST_F(WindowTest, PressesOnTheFrame) {
  TWindow& window = Make<TWindow>(1, 10, 4, 20, 6, "Frame");
  Probe& child = Make<Probe>(&window, 1, 0, 3, 1, "top");  // a child on the title line
  window.SetCloseHandler(&CountClose, "");
  window.Open();
  child.takesPresses = false;
  EXPECT_TRUE(window.MousePress(20, 4)) << "the title line is taken";
  EXPECT_FALSE(window.MousePress(10, 6)) << "left side";
  EXPECT_FALSE(window.MousePress(29, 6)) << "right side";
  EXPECT_FALSE(window.MousePress(15, 9)) << "bottom line";
  EXPECT_EQ(closeCalls, 0);
  // The child on the title line is asked first.
  events.clear();
  // The child at window (1, 0) stands at screen (11, 4). It refuses the press, yet the window
  // still takes it as a title line press.
  EXPECT_TRUE(window.MousePress(11, 4));
  EXPECT_EQ(events, (Events{"press top"}));
}

TEST_F(WindowTest, AltF4RunsTheCloseHandlerOrIsAnOrdinaryKey) {
  TWindow& window = Make<TWindow>(1, 10, 4, 20, 6, "Keys");
  Probe& child = Make<Probe>(&window, 1, 1, 3, 1, "c");
  child.handledKey = kKeyAltF4;
  window.Open();
  AltF4();
  Steps(1);
  EXPECT_EQ(events.back(), "key c") << "no close handler: the key goes down the tree";
  EXPECT_EQ(closeCalls, 0);

  window.SetCloseHandler(&CountClose, "");
  events.clear();
  std::int64_t slept = headless_->slept_ms();
  AltF4();
  Steps(1);
  EXPECT_EQ(closeCalls, 1);
  EXPECT_TRUE(events.empty());
  EXPECT_GE(headless_->slept_ms() - slept, 75) << "the close box shows pressed for a moment";
  EXPECT_EQ(cell(10, 4), Cell(kCloseBoxAttribute, '['));
}

// A push button as its window sees it.
class FakeButton : public Probe, public TWindowButton {
 public:
  // Five cells wide at column 1 of the given row. It returns itself as the button object and logs
  // every default and cancel change.
  FakeButton(TObject* owner, int row, const char* name) : Probe(owner, 1, row, 5, 1, name) {}
  TObject* ButtonObject() override { return this; }
  void MakeCurrentDefault() override { events.push_back("make " + Caption()); }
  void DropCurrentDefault() override { events.push_back("drop " + Caption()); }
  void SetCancelFlag(bool cancel) override {
    events.push_back("cancel " + Caption() + (cancel ? " on" : " off"));
  }
};

// Moving the cancel flag from OK to Cancel turns OK's flag off before Cancel's goes on. Showing
// another button as default drops the current one before making the new one. Showing none leaves
// no current default, yet opening still focuses OK.
TEST_F(WindowTest, DefaultAndCancelButtons) {
  TWindow& window = Make<TWindow>(1, 10, 4, 20, 6, "Buttons");
  Probe& first = Make<Probe>(&window, 1, 1, 3, 1, "first");
  FakeButton& ok = Make<FakeButton>(&window, 2, "OK");
  FakeButton& cancel = Make<FakeButton>(&window, 3, "Cancel");
  events.clear();
  window.SetDefaultButton(&ok);
  window.SetCancelButton(&ok);
  window.SetCancelButton(&cancel);
  window.ShowAsDefault(&cancel);
  window.RestoreDefault();
  window.ShowAsDefault(nullptr);
  EXPECT_EQ(events, (Events{"make OK", "cancel OK on", "cancel OK off", "cancel Cancel on",
                            "drop OK", "make Cancel", "drop Cancel", "make OK", "drop OK"}));
  EXPECT_EQ(window.CurrentDefault(), nullptr);
  // Opening focuses the default button rather than the first child.
  window.Open();
  EXPECT_TRUE(ok.IsFocused());
  EXPECT_FALSE(first.IsFocused());
  window.Close();
  // Forgetting both buttons empties the default and cancel slots, so the next opening falls back
  // to the first child.
  window.ForgetButton(&ok);
  window.ForgetButton(&cancel);
  EXPECT_EQ(window.DefaultButton(), nullptr);
  EXPECT_EQ(window.CancelButton(), nullptr);
  window.Open();
  EXPECT_TRUE(first.IsFocused());
}

}  // namespace
}  // namespace orvex
