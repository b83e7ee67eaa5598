/*
 * Tests TPushButton as drawn on screen and as pressed by mouse, keys and program code. The drawing
 * tests read back each cell of the face, the markers, the shadow and the row below, for each style
 * and state. Other tests cover which button a click, key or hot key reaches, how long a key press
 * shows the button down, and how the default role follows the focus. The fixture gives every
 * button LogPress as its handler, with the caption as the text. It also points the global pressLog
 * at presses_ for the length of each test, so every press appends a caption and the tests compare
 * that list.
 */
#include "ui/push_button.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls_fixture.h"
#include "platform/pointer.h"

namespace orvex {
namespace {

using testing::ControlsTest;

// kShadow works out to 16. kBackground packs that attribute into the high byte and a space into
// the low byte: 16 << 8 | 32 = 4128, so kBackground >> 8 gives back 16.
constexpr int kBlue = 1;
constexpr int kShadow = kBlue * 16;
constexpr int kBackground = (kBlue * 16) << 8 | ' ';

// LogPress is a plain function pointer and cannot capture the fixture, so it reaches the log
// through this global. The global is null outside a test, so a press then is dropped.
std::vector<std::string>* pressLog = nullptr;

// Always returns true and records the text given to SetPressHandler, which MakeButton sets to the
// caption.
bool LogPress(TObject*, const char* text) {
  if (pressLog != nullptr) pressLog->push_back(text);
  return true;
}

class PushButtonTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The log is set only after the base fixture is up, so presses made by its own SetUp are not
    // recorded.
    pressLog = &presses_;
  }
  void TearDown() override {
    // The log is cleared before the base teardown, so any press fired while the fixture closes its
    // windows is not recorded.
    pressLog = nullptr;
    ControlsTest::TearDown();
  }

  TWindow* MakeWindow() { return Make<TWindow>(kBlue, 1, 1, 40, 10, "Buttons"); }

  // Every button is 10 cells wide. The handler text is the caption, so a logged press names its
  // button, for example "~OK".
  TPushButton* MakeButton(TWindow* window, int x, int y, const char* caption, int flags,
                          int style = 0, bool enabled = true) {
    auto* button = Make<TPushButton>(window, x, y, 10, caption, flags, style, enabled);
    button->SetPressHandler(&LogPress, caption);
    return button;
  }

  std::vector<std::string> presses_;
};

// The ten face cells of a button captioned "~OK" at (x, y): a marker, the caption centred in
// eight cells with its hot key in red, a marker.
std::vector<std::pair<int, int>> Face(int face, int left, int right, bool hotKeyRed) {
  std::vector<std::pair<int, int>> cells = {{left, face}, {' ', face}, {' ', face}, {' ', face}};
  // The hot key keeps the upper bits of the face attribute and sets the low three to 4, so 0xF1
  // gives 0xF4 and 0x70 gives 0x74. A false hotKeyRed leaves it plain.
  cells.push_back({'O', hotKeyRed ? (face & 0xF8) | 4 : face});
  cells.insert(cells.end(), {{'K', face}, {' ', face}, {' ', face}, {' ', face}, {right, face}});
  return cells;
}

TEST_F(PushButtonTest, DrawsFaceMarkersAndShadowInEveryStyleAndState) {
  // kOther moves the focus to the other button. kDisabled builds ~OK disabled. kPressed reads the
  // cells while the mouse holds ~OK down.
  enum State { kFocused, kOther, kDisabled, kPressed };
  struct Case {
    int style;
    State state;
    // The cell right of the face, and the row below from the button's column (11 cells).
    std::pair<int, int> right;
    std::vector<std::pair<int, int>> below;
  };
  // bg is the window background cell: a space with attribute 16, taken from kBackground.
  const std::pair<int, int> bg = {' ', kBackground >> 8};
  const std::pair<int, int> half = {0xDF, kShadow};
  const std::pair<int, int> blank = {' ', kShadow};
  // Builds restCount + 2 cells. With restCount 9 that is 11, the width read by capture below.
  auto row = [](std::pair<int, int> first, std::pair<int, int> rest, int restCount,
                std::pair<int, int> last) {
    std::vector<std::pair<int, int>> cells = {first};
    cells.insert(cells.end(), restCount, rest);
    cells.push_back(last);
    return cells;
  };
  // In the pressed rows the face moves one cell right. The cell right of the face is therefore the
  // closing marker {0x11, 0xF1} rather than a shadow, and the row below shows the shadow blanks
  // for styles 1 and 3.
  const std::vector<Case> cases = {
      {0, kFocused, blank, row(bg, bg, 9, bg)},
      {1, kFocused, blank, row(half, half, 9, bg)},
      {2, kFocused, {0xDB, kShadow}, row(bg, bg, 9, bg)},
      {3, kFocused, {0xDC, kShadow}, row(bg, half, 9, half)},
      {0, kOther, blank, row(bg, bg, 9, bg)},
      {3, kDisabled, {0xDC, kShadow}, row(bg, half, 9, half)},
      {0, kPressed, {0x11, 0xF1}, row(bg, bg, 9, bg)},
      {1, kPressed, {0x11, 0xF1}, row(blank, blank, 9, blank)},
      {2, kPressed, {0x11, 0xF1}, row(bg, bg, 9, bg)},
      {3, kPressed, {0x11, 0xF1}, row(blank, blank, 9, blank)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + " state " + std::to_string(c.state));
    // Each case gets a fresh window, so focus and the pressed state do not carry over from the
    // previous case.
    TWindow* window = MakeWindow();
    TPushButton* button =
        MakeButton(window, 3, 2, "~OK", kButtonDefault, c.style, c.state != kDisabled);
    // A second button gives the focus somewhere to go in the kOther case.
    MakeButton(window, 3, 5, "Other", 0);
    window->Open();
    // Moving the focus off ~OK leaves it drawn with the unfocused face 0x70.
    if (c.state == kOther) window->FocusChild(2);
    std::string face;
    std::string below;
    // Reads 11 cells of the face row and 11 of the row below, both starting at window column 3.
    auto capture = [&] {
      face = Cells(*window, 3, 2, 11);
      below = Cells(*window, 3, 3, 11);
    };
    if (c.state == kPressed) {
      // Read back while the button is held down.
      Play({{5, 3, 1}, {5, 3, 1}, {5, 3, 0}}, [&] {
        if (button->IsPressed() && face.empty()) capture();
      });
      // The release over the button fires exactly one press, which is cleared so the next case
      // starts with an empty log.
      EXPECT_EQ(presses_, std::vector<std::string>{"~OK"});
      presses_.clear();
    } else {
      capture();
    }
    std::vector<std::pair<int, int>> expected;
    switch (c.state) {
      case kFocused:
        expected = Face(0xF1, 0x10, 0x11, true);
        break;
      case kOther:
        expected = Face(0x70, ' ', ' ', true);
        break;
      case kDisabled:
        expected = Face(0x73, ' ', ' ', false);
        break;
      case kPressed:
        expected = Face(0xF1, 0x10, 0x11, true);
        // The leading blank accounts for the one-cell shift: 1 + 10 cells make the 11 read back,
        // so no right cell is appended below.
        expected.insert(expected.begin(), blank);
        break;
    }
    // The other states give 10 face cells plus the cell to their right, 11 in all.
    if (c.state != kPressed) expected.push_back(c.right);
    EXPECT_EQ(face, Expect(expected));
    EXPECT_EQ(below, Expect(c.below));
    window->Close();
  }
}

TEST_F(PushButtonTest, LongCaptionIsCutToTheFace) {
  TWindow* window = MakeWindow();
  // A width of 6 leaves two marker cells and four caption cells, so "~Abcdefgh" is cut to "Abcd".
  // Its 'A' is drawn with (0xF1 & 0xF8) | 4 = 0xF4.
  Make<TPushButton>(window, 1, 1, 6, "~Abcdefgh", kButtonDefault, 0, true);
  window->Open();
  EXPECT_EQ(
      Cells(*window, 1, 1, 6),
      Expect({{0x10, 0xF1}, {'A', 0xF4}, {'b', 0xF1}, {'c', 0xF1}, {'d', 0xF1}, {0x11, 0xF1}}));
}

// Three buttons: Alpha the default, Beta, Cancel the cancel button; a disabled Delta.
TEST_F(PushButtonTest, PressSequencesReachTheRightButton) {
  struct Case {
    const char* name;
    // Run against the open window; Beta is focused first when focusBeta is set.
    bool focusBeta;
    std::vector<std::pair<int, int>> mouse;  // cells, buttons held
    int key;
    int character;
    std::vector<std::string> pressed;
    const char* focused;  // caption of the focused button afterwards
  };
  // The code and character of this event feed the "Alt hot key" case below.
  const KeyEvent altB = MakeKeyEvent(0, 0x30, 0x08);
  // When a press happens but no button comes up on Beta, Beta still ends up focused. When Escape
  // presses Cancel, Cancel takes the focus even though Beta had it.
  const std::vector<Case> cases = {
      {"click on Beta", false, {{16, 3}, {17, 3}}, 0, 0, {"~Beta"}, "~Beta"},
      {"press, move off, release", false, {{16, 3}, {16, 6}}, 0, 0, {}, "~Beta"},
      {"press, off, back, release", false, {{16, 3}, {16, 6}, {24, 3}}, 0, 0, {"~Beta"}, "~Beta"},
      {"release just beside the face", false, {{24, 3}, {25, 3}}, 0, 0, {}, "~Beta"},
      {"Space presses the focused button", true, {}, ' ', ' ', {"~Beta"}, "~Beta"},
      {"Space with Alpha focused", false, {}, ' ', ' ', {"~Alpha"}, "~Alpha"},
      {"Enter presses the default", false, {}, 13, 13, {"~Alpha"}, "~Alpha"},
      {"Enter presses the focused button", true, {}, 13, 13, {"~Beta"}, "~Beta"},
      {"Escape presses the cancel button", true, {}, 27, 27, {"~Cancel"}, "~Cancel"},
      {"hot key from elsewhere", false, {}, 'b', 'B', {"~Beta"}, "~Beta"},
      {"Alt hot key", false, {}, altB.code, altB.character, {"~Beta"}, "~Beta"},
      {"disabled button's hot key", false, {}, 'd', 'D', {}, "~Alpha"},
      {"a key for no button", false, {}, 'x', 'X', {}, "~Alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presses_.clear();
    TWindow* window = MakeWindow();
    TPushButton* alpha = MakeButton(window, 2, 2, "~Alpha", kButtonDefault);
    TPushButton* beta = MakeButton(window, 14, 2, "~Beta", 0);
    TPushButton* cancel = MakeButton(window, 26, 2, "~Cancel", kButtonCancel);
    TPushButton* delta = MakeButton(window, 2, 5, "~Delta", 0, 0, false);
    window->Open();
    // Opening the window focuses the first button, which is also the one built with
    // kButtonDefault.
    ASSERT_TRUE(alpha->IsFocused());
    if (c.focusBeta) beta->Focus();
    if (!c.mouse.empty()) {
      // The first cell is the press; the button comes up on the last one.
      std::vector<MouseState> states;
      // Each listed cell is reported with button 1 held, then the release is reported on the last
      // cell. "click on Beta" becomes (16,3,1), (17,3,1), (17,3,0).
      for (auto [column, row] : c.mouse) states.push_back({column, row, 1});
      states.push_back({c.mouse.back().first, c.mouse.back().second, 0});
      Play(states);
    } else {
      // Keys for a disabled button never reach it.
      EXPECT_EQ(application_->KeyPress(c.key, c.character), !c.pressed.empty());
    }
    EXPECT_EQ(presses_, c.pressed);
    // After every sequence, exactly one button is both focused and the default, and none is left
    // drawn pressed.
    for (TPushButton* b : {alpha, beta, cancel, delta}) {
      EXPECT_EQ(b->IsFocused(), b->Caption() == c.focused) << b->Caption();
      // The focused button is the one Enter presses.
      EXPECT_EQ(b->IsDefault(), b->Caption() == c.focused) << b->Caption();
      EXPECT_FALSE(b->IsPressed());
    }
    window->Close();
  }
}

TEST_F(PushButtonTest, KeyPressShowsTheButtonPressedForAMoment) {
  TWindow* window = MakeWindow();
  TPushButton* alpha = MakeButton(window, 2, 2, "~Alpha", kButtonDefault);
  window->Open();
  std::int64_t pressedAt = -1;
  std::int64_t releasedAt = -1;
  // The hook runs on every pump and records the first clock reading at which alpha shows pressed.
  headless_->SetPumpHook([&] {
    if (alpha->IsPressed() && pressedAt < 0) pressedAt = headless_->Now();
  });
  // The handler returns false if it is called while the button still shows pressed.
  alpha->SetPressHandler(
      [](TObject* object, const char*) { return !static_cast<TPushButton*>(object)->IsPressed(); },
      "");
  std::int64_t start = headless_->Now();
  EXPECT_TRUE(application_->KeyPress(13, 13));
  releasedAt = headless_->Now();
  headless_->SetPumpHook(nullptr);
  // The button first shows pressed kKeyPressMs after the key, and KeyPress returns no sooner than
  // that.
  EXPECT_EQ(pressedAt - start, TPushButton::kKeyPressMs);
  EXPECT_GE(releasedAt - start, TPushButton::kKeyPressMs);
  EXPECT_FALSE(alpha->IsPressed());
}

TEST_F(PushButtonTest, DefaultRoleFollowsTheFocus) {
  struct Case {
    const char* name;
    bool withDefault;
  };
  for (Case c : {Case{"window with a default button", true}, Case{"no default button", false}}) {
    SCOPED_TRACE(c.name);
    TWindow* window = MakeWindow();
    TPushButton* first = MakeButton(window, 2, 2, "~First", c.withDefault ? kButtonDefault : 0);
    TPushButton* second = MakeButton(window, 14, 2, "~Second", 0);
    // A plain object that takes the focus but has no default role.
    TObject* other = Make<TObject>(window, 0, 2, 6, 10, 1, kBlue, nullptr, true, false, true);
    window->Open();
    auto markers = [&](TPushButton* button) {
      // Reads the low byte of the cell at the button's origin. That byte is 0x10, the left marker
      // of Face, only while the button holds the default role.
      return (window->CellAt(button->X(), button->Y()) & 0xFF) == 0x10;
    };
    // Even with no kButtonDefault button, the first button takes the focus and, with it, the
    // default role.
    if (!c.withDefault) {
      EXPECT_TRUE(first->IsFocused());  // the first child takes the focus
    }
    EXPECT_TRUE(first->IsDefault());
    EXPECT_TRUE(markers(first));
    EXPECT_TRUE(application_->KeyPress(9, 9));  // Tab onto Second
    EXPECT_TRUE(second->IsFocused());
    EXPECT_TRUE(second->IsDefault());
    EXPECT_FALSE(first->IsDefault());
    EXPECT_TRUE(markers(second));
    EXPECT_FALSE(markers(first));
    // Once the focus leaves every button, the role goes back to the kButtonDefault button. With no
    // such button, the window has no current default.
    EXPECT_TRUE(application_->KeyPress(9, 9));  // Tab onto the plain object
    EXPECT_TRUE(other->IsFocused());
    EXPECT_FALSE(second->IsDefault());
    EXPECT_FALSE(markers(second));
    EXPECT_EQ(first->IsDefault(), c.withDefault);
    EXPECT_EQ(markers(first), c.withDefault);
    EXPECT_EQ(window->CurrentDefault() != nullptr, c.withDefault);
    presses_.clear();
    // Enter then presses First, or nothing at all when there is no default.
    application_->KeyPress(13, 13);
    EXPECT_EQ(presses_,
              c.withDefault ? std::vector<std::string>{"~First"} : std::vector<std::string>{});
    window->Close();
  }
}

TEST_F(PushButtonTest, PressFromProgramCode) {
  TWindow* window = MakeWindow();
  TPushButton* alpha = MakeButton(window, 2, 2, "~Alpha", kButtonDefault);
  TPushButton* beta = MakeButton(window, 14, 2, "~Beta", 0);
  TPushButton* off = MakeButton(window, 26, 2, "~Off", 0, 0, false);
  window->Open();
  // Press runs the handler and moves the focus, and the default role with it, to beta. Pressing
  // the disabled button logs nothing.
  beta->Press();
  off->Press();
  // A key meant for a disabled button is taken and does nothing.
  EXPECT_TRUE(off->HandleKey('o', 'O'));
  EXPECT_FALSE(off->HandleKey('x', 'X'));
  EXPECT_EQ(presses_, std::vector<std::string>{"~Beta"});
  EXPECT_TRUE(beta->IsFocused());
  EXPECT_FALSE(alpha->IsDefault());
  window->Close();
}

TEST_F(PushButtonTest, DestroyedButtonLeavesNoRoleBehind) {
  TWindow* window = MakeWindow();
  // Built with new so the test itself can delete it. The two flags give this one button both
  // roles.
  auto* button =
      new TPushButton(window, 2, 2, 10, "~Gone", kButtonDefault | kButtonCancel, 0, true);
  EXPECT_EQ(window->DefaultButton(), button);
  EXPECT_EQ(window->CancelButton(), button);
  // Deleting the button clears the default, the current default and the cancel roles, so the
  // window holds no pointer to the deleted button.
  delete button;
  EXPECT_EQ(window->DefaultButton(), nullptr);
  EXPECT_EQ(window->CurrentDefault(), nullptr);
  EXPECT_EQ(window->CancelButton(), nullptr);
}

TEST_F(PushButtonTest, ASecondCancelButtonTakesTheRole) {
  TWindow* window = MakeWindow();
  TPushButton* first = MakeButton(window, 2, 2, "~One", kButtonCancel);
  // A window keeps one cancel button: the later one takes the role from the earlier.
  TPushButton* second = MakeButton(window, 14, 2, "~Two", kButtonCancel);
  EXPECT_FALSE(first->IsCancel());
  EXPECT_TRUE(second->IsCancel());
}

using PushButtonDeathTest = PushButtonTest;

// Draws itself pressed without holding the focus and the default role.
class PressedProbe : public TPushButton {
 public:
  using TPushButton::TPushButton;
  void DrawPressed() {
    // Sets the pressed flag directly, so Draw sees a pressed button that has neither the focus nor
    // the default role.
    pressed_ = true;
    Draw();
  }
};

TEST_F(PushButtonDeathTest, APressedButtonMustBeFocusedAndTheDefault) {
  // The "fast" style runs the statement in a forked child without re-executing the test binary.
  GTEST_FLAG_SET(death_test_style, "fast");
  TWindow* window = MakeWindow();
  Make<TPushButton>(window, 2, 2, 10, "~First", kButtonDefault, 0, true);
  auto* probe = Make<PressedProbe>(window, 14, 2, 10, "~Probe", 0, 0, true);
  window->Open();
  // Drawing a pressed button that is not focused and the default must end the process with code 1.
  // The message is matched against the given pattern.
  EXPECT_EXIT(probe->DrawPressed(), ::testing::ExitedWithCode(1), "\\(17\\)[^\n]*\ntpushbut");
  window->Close();
}

TEST_F(PushButtonDeathTest, AButtonNeedsAnOwner) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // A button built with a null owner must end the process with code 1, printing text that contains
  // "tpushbut".
  EXPECT_EXIT(TPushButton(nullptr, 0, 0, 10, "x", 0, 0, true), ::testing::ExitedWithCode(1),
              "tpushbut");
}

}  // namespace
}  // namespace orvex
