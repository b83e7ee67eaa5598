// Wheel turns, pastes and clipboard offers as the library reads and makes them.
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform_fixture.h"

namespace orvex {
namespace {

using testing::PlatformTest;

TEST_F(PlatformTest, WheelTurnsComeInOrderAtTheirCellWithinTheScreen) {
  ScreenStart();
  struct Case {
    int column, row, direction, shift;  // as the front end gives them (cells from 0)
    int want_column, want_row, want_direction, want_shift;
    bool sideways = false;  // comes with Shift held, what scrolls sideways
  } cases[] = {
      {0, 0, -1, 0, 1, 1, -1, 0},
      {79, 24, 1, 0x02, 80, 25, 1, 0x02},
      {10, 5, 1, 0x04 | 0x08, 11, 6, 1, 0x0C},
      {130, 60, -1, 0, 80, 25, -1, 0},  // the terminal was wider a moment ago
      {4, 4, -1, 0, 5, 5, -1, 0x02, true},
      {4, 4, 1, 0x04, 5, 5, 1, 0x06, true},
  };
  for (const Case& c : cases) {
    headless_->TurnWheel(c.column, c.row, c.direction, c.shift, c.sideways);
  }
  int column, row, button;
  ReadMouse(column, row, button);
  EXPECT_EQ(button, 0);  // a turn is no press
  for (const Case& c : cases) {
    int direction = 0, shift = -1;
    ASSERT_TRUE(ReadWheel(column, row, direction, shift));
    EXPECT_EQ(column, c.want_column);
    EXPECT_EQ(row, c.want_row);
    EXPECT_EQ(direction, c.want_direction);
    EXPECT_EQ(shift, c.want_shift);
  }
  int direction, shift;
  EXPECT_FALSE(ReadWheel(column, row, direction, shift));
  // Told apart where the program asks.
  headless_->TurnWheel(4, 4, 1, 0x04, true);
  bool sideways = false;
  ASSERT_TRUE(ReadWheel(column, row, direction, shift, sideways));
  EXPECT_TRUE(sideways);
  EXPECT_EQ(shift, 0x04);
  EXPECT_EQ(direction, 1);
}

class NoMouseWheelTest : public PlatformTest {
 protected:
  NoMouseWheelTest() { options_.mouse = false; }
};

TEST_F(NoMouseWheelTest, WithoutAMouseThereAreNoTurns) {
  ScreenStart();
  headless_->TurnWheel(3, 3, 1);
  int column, row, direction, shift;
  EXPECT_FALSE(ReadWheel(column, row, direction, shift));
}

TEST_F(PlatformTest, APasteWaitsForTheKeysTypedBeforeIt) {
  ScreenStart();
  headless_->TypeText("ab");
  headless_->Paste("x\n\x82y");
  headless_->TypeText("c");
  std::string text;
  KeyEvent event;
  for (char typed : {'a', 'b'}) {
    EXPECT_FALSE(ReadPaste(text)) << "before " << typed;
    ReadKey(event);
    EXPECT_EQ(event.code, typed);
  }
  ASSERT_TRUE(ReadPaste(text));
  EXPECT_EQ(text, "x\n\x82y");
  EXPECT_FALSE(ReadPaste(text));
  ReadKey(event);
  EXPECT_EQ(event.code, 'c');

  // Keys thrown away count as read.
  headless_->TypeText("de");
  headless_->Paste("z");
  FlushKeys();
  ASSERT_TRUE(ReadPaste(text));
  EXPECT_EQ(text, "z");
}

TEST_F(PlatformTest, ClipboardOffersReachTheFrontEndAsGiven) {
  ScreenStart();
  OfferSystemClipboard("one\n\x82\ttwo");
  OfferSystemClipboard("");
  EXPECT_EQ(headless_->clipboard_offers(), (std::vector<std::string>{"one\n\x82\ttwo", ""}));
}

}  // namespace
}  // namespace orvex
