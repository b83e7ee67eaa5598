// The named key codes are the codes ReadKey gives for those keys as a terminal delivers them.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/keyboard.h"
#include "host/terminal_input.h"
#include "platform/keyboard.h"
#include "platform_fixture.h"

namespace orvex {
namespace {

using host::NamedKey;
using testing::PlatformTest;

// Taken from the host so that the shift byte built here is the one the host keyboard reads.
constexpr int kShift = host::kLeftShift;
constexpr int kCtrl = host::kCtrl;
constexpr int kAlt = host::kAlt;

// Each helper types exactly one keystroke and reads exactly one event, so consecutive checks
// cannot see each other's keys.
class KeysTest : public PlatformTest {
 protected:
  // The code ReadKey gives for a keystroke typed on the machine.
  std::int32_t CodeOf(const host::Keystroke& keystroke) {
    headless_->TypeKey(keystroke);
    KeyEvent event;
    ReadKey(event);
    return event.code;
  }
  // NamedKeystroke fills `keystroke` for a named key under the given shift bits; the check flags a
  // key it cannot build.
  std::int32_t CodeOfNamed(NamedKey key, int shift) {
    host::Keystroke keystroke;
    EXPECT_TRUE(host::NamedKeystroke(key, shift, keystroke));
    return CodeOf(keystroke);
  }
  std::int32_t CodeOfCharacter(char character, int shift) {
    host::Keystroke keystroke;
    EXPECT_TRUE(host::CharacterKeystroke(static_cast<std::uint8_t>(character), shift, keystroke));
    return CodeOf(keystroke);
  }
};

// Each row is checked against all twelve function keys; the Alt+Shift row expects the same codes
// as Alt alone.
TEST_F(KeysTest, FunctionKeys) {
  constexpr std::array<std::int32_t, 12> kPlain = {kKeyF1, kKeyF2,  kKeyF3,  kKeyF4,
                                                   kKeyF5, kKeyF6,  kKeyF7,  kKeyF8,
                                                   kKeyF9, kKeyF10, kKeyF11, kKeyF12};
  constexpr std::array<std::int32_t, 12> kShifted = {
      kKeyShiftF1, kKeyShiftF2, kKeyShiftF3, kKeyShiftF4,  kKeyShiftF5,  kKeyShiftF6,
      kKeyShiftF7, kKeyShiftF8, kKeyShiftF9, kKeyShiftF10, kKeyShiftF11, kKeyShiftF12};
  constexpr std::array<std::int32_t, 12> kControl = {
      kKeyCtrlF1, kKeyCtrlF2, kKeyCtrlF3, kKeyCtrlF4,  kKeyCtrlF5,  kKeyCtrlF6,
      kKeyCtrlF7, kKeyCtrlF8, kKeyCtrlF9, kKeyCtrlF10, kKeyCtrlF11, kKeyCtrlF12};
  constexpr std::array<std::int32_t, 12> kAlternate = {
      kKeyAltF1, kKeyAltF2, kKeyAltF3, kKeyAltF4,  kKeyAltF5,  kKeyAltF6,
      kKeyAltF7, kKeyAltF8, kKeyAltF9, kKeyAltF10, kKeyAltF11, kKeyAltF12};
  const struct {
    const char* name;
    int shift;
    // A reference to one of the constexpr arrays above, which outlive the loop.
    const std::array<std::int32_t, 12>& codes;
  } rows[] = {
      {"", 0, kPlain},
      {"Shift+", kShift, kShifted},
      {"Ctrl+", kCtrl, kControl},
      {"Alt+", kAlt, kAlternate},
      // Alt hides Shift.
      {"Alt+Shift+", kAlt | kShift, kAlternate},
  };
  for (const auto& row : rows) {
    for (int n = 0; n < 12; ++n) {
      // Relies on kF1 to kF12 being consecutive values in NamedKey.
      const auto key = static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + n);
      EXPECT_EQ(CodeOfNamed(key, row.shift), row.codes[static_cast<std::size_t>(n)])
          << row.name << "F" << n + 1;
    }
  }
}

// Each cursor key is checked plain and with Shift, Ctrl, Ctrl+Shift and Alt.
TEST_F(KeysTest, CursorKeys) {
  const struct {
    NamedKey key;
    const char* name;
    std::int32_t plain, shift, ctrl, ctrlShift, alt;
  } cases[] = {
      {NamedKey::kHome, "Home", kKeyHome, kKeyShiftHome, kKeyCtrlHome, kKeyCtrlShiftHome,
       kKeyAltHome},
      {NamedKey::kUp, "Up", kKeyUp, kKeyShiftUp, kKeyCtrlUp, kKeyCtrlShiftUp, kKeyAltUp},
      {NamedKey::kPageUp, "Page Up", kKeyPageUp, kKeyShiftPageUp, kKeyCtrlPageUp,
       kKeyCtrlShiftPageUp, kKeyAltPageUp},
      {NamedKey::kLeft, "Left", kKeyLeft, kKeyShiftLeft, kKeyCtrlLeft, kKeyCtrlShiftLeft,
       kKeyAltLeft},
      {NamedKey::kRight, "Right", kKeyRight, kKeyShiftRight, kKeyCtrlRight, kKeyCtrlShiftRight,
       kKeyAltRight},
      {NamedKey::kEnd, "End", kKeyEnd, kKeyShiftEnd, kKeyCtrlEnd, kKeyCtrlShiftEnd, kKeyAltEnd},
      {NamedKey::kDown, "Down", kKeyDown, kKeyShiftDown, kKeyCtrlDown, kKeyCtrlShiftDown,
       kKeyAltDown},
      {NamedKey::kPageDown, "Page Down", kKeyPageDown, kKeyShiftPageDown, kKeyCtrlPageDown,
       kKeyCtrlShiftPageDown, kKeyAltPageDown},
      {NamedKey::kInsert, "Insert", kKeyInsert, kKeyShiftInsert, kKeyCtrlInsert,
       kKeyCtrlShiftInsert, kKeyAltInsert},
      {NamedKey::kDelete, "Delete", kKeyDelete, kKeyShiftDelete, kKeyCtrlDelete,
       kKeyCtrlShiftDelete, kKeyAltDelete},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOfNamed(c.key, 0), c.plain) << c.name;
    EXPECT_EQ(CodeOfNamed(c.key, kShift), c.shift) << "Shift+" << c.name;
    EXPECT_EQ(CodeOfNamed(c.key, kCtrl), c.ctrl) << "Ctrl+" << c.name;
    EXPECT_EQ(CodeOfNamed(c.key, kCtrl | kShift), c.ctrlShift) << "Ctrl+Shift+" << c.name;
    EXPECT_EQ(CodeOfNamed(c.key, kAlt), c.alt) << "Alt+" << c.name;
  }
}

// Shift leaves Enter, Backspace and Escape at their plain codes, but Shift+Tab has its own code.
TEST_F(KeysTest, EditingKeys) {
  const struct {
    NamedKey key;
    int shift;
    std::int32_t code;
    const char* name;
  } cases[] = {
      {NamedKey::kEnter, 0, kKeyEnter, "Enter"},
      {NamedKey::kEnter, kShift, kKeyEnter, "Shift+Enter"},
      {NamedKey::kEnter, kCtrl, kKeyCtrlEnter, "Ctrl+Enter"},
      {NamedKey::kEnter, kAlt, kKeyAltEnter, "Alt+Enter"},
      {NamedKey::kTab, 0, kKeyTab, "Tab"},
      {NamedKey::kTab, kShift, kKeyShiftTab, "Shift+Tab"},
      {NamedKey::kTab, kCtrl, kKeyCtrlTab, "Ctrl+Tab"},
      {NamedKey::kTab, kAlt, kKeyAltTab, "Alt+Tab"},
      {NamedKey::kBackspace, 0, kKeyBackspace, "Backspace"},
      {NamedKey::kBackspace, kShift, kKeyBackspace, "Shift+Backspace"},
      {NamedKey::kBackspace, kCtrl, kKeyCtrlBackspace, "Ctrl+Backspace"},
      {NamedKey::kBackspace, kAlt, kKeyAltBackspace, "Alt+Backspace"},
      {NamedKey::kEscape, 0, kKeyEscape, "Escape"},
      {NamedKey::kEscape, kShift, kKeyEscape, "Shift+Escape"},
      {NamedKey::kEscape, kAlt, kKeyAltEscape, "Alt+Escape"},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOfNamed(c.key, c.shift), c.code) << c.name;
  EXPECT_EQ(CodeOfCharacter(' ', 0), kKeySpace);
}

// kCtrlLetters is indexed by letter - 'a'. AltKey must agree with what the keyboard delivers for
// every letter and digit.
TEST_F(KeysTest, CtrlAndAltWithLettersAndDigits) {
  constexpr std::array<std::int32_t, 26> kCtrlLetters = {
      kKeyCtrlA, kKeyCtrlB, kKeyCtrlC, kKeyCtrlD, kKeyCtrlE, kKeyCtrlF, kKeyCtrlG,
      kKeyCtrlH, kKeyCtrlI, kKeyCtrlJ, kKeyCtrlK, kKeyCtrlL, kKeyCtrlM, kKeyCtrlN,
      kKeyCtrlO, kKeyCtrlP, kKeyCtrlQ, kKeyCtrlR, kKeyCtrlS, kKeyCtrlT, kKeyCtrlU,
      kKeyCtrlV, kKeyCtrlW, kKeyCtrlX, kKeyCtrlY, kKeyCtrlZ};
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string name(1, letter);
    EXPECT_EQ(CodeOfCharacter(letter, kCtrl), kCtrlLetters[static_cast<std::size_t>(letter - 'a')])
        << "Ctrl+" << name;
    EXPECT_EQ(CodeOfCharacter(letter, kAlt), AltKey(letter)) << "Alt+" << name;
    // Either case names the same key.
    EXPECT_EQ(AltKey(static_cast<char>(letter - 'a' + 'A')), AltKey(letter)) << name;
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    EXPECT_EQ(CodeOfCharacter(digit, kAlt), AltKey(digit)) << "Alt+" << digit;
  }
  // The same value MakeKeyEvent gives for scan 0x2D with Alt in keyboard_test.
  EXPECT_EQ(AltKey('X'), 0x182D);
  // Alt+X's event carries the letter, as hot keys want.
  headless_->TypeKey(0, 0x2D, kAlt);
  KeyEvent event;
  ReadKey(event);
  EXPECT_EQ(event.character, 'X');
  // No key of that name.
  for (char other : {'-', '@', ' ', '\0'}) EXPECT_EQ(AltKey(other), 0) << int{other};
}

}  // namespace
}  // namespace orvex
