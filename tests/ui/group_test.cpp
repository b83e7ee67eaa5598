// Group navigation: Tab, Shift+Tab and the arrows with disabled children, wrap rules, nested
// groups and objects that refuse to give up the focus; the order in which keys are offered.
#include "ui/group.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace orvex {
namespace {

using testing::events;
using testing::Probe;
using testing::ProbeGroup;
using testing::UiTest;

using Events = std::vector<std::string>;

constexpr int kTab = 9;

class GroupTest : public UiTest {
 protected:
  // A window whose children are named by letter, in list order.
  TWindow& window() { return *window_; }
  void SetUp() override {
    UiTest::SetUp();
    window_ = &Make<TWindow>(2, 1, 1, 60, 20, "Nav");
  }
  Probe& Child(const char* name, bool enabled = true) {
    int row = 1 + static_cast<int>(window_->ChildCount());
    return Make<Probe>(window_, 1, row, 5, 1, name, enabled);
  }
  std::string Focused() {
    TObject* current = window_->CurrentChild();
    while (auto* group = dynamic_cast<TGroup*>(current)) {
      if (group->CurrentChild() == nullptr) break;
      current = group->CurrentChild();
    }
    return current != nullptr ? current->Caption() : "(none)";
  }
  TWindow* window_ = nullptr;
};

struct Move {
  int key;
  const char* focusedAfter;
  bool handled;
};

constexpr int kShiftTab = 0x130F;
constexpr int kUp = 0x1048;
constexpr int kLeft = 0x104B;
constexpr int kRight = 0x104D;
constexpr int kDown = 0x1050;

TEST_F(GroupTest, TabAndArrowsSkipDisabledChildrenAndWrap) {
  Child("a");
  Child("b", false);
  Child("c");
  Child("d");
  window().Open();
  ASSERT_EQ(Focused(), "a");
  const Move moves[] = {
      {kTab, "c", true},      {kTab, "d", true},      {kTab, "a", true},   {kShiftTab, "d", true},
      {kShiftTab, "c", true}, {kShiftTab, "a", true}, {kRight, "c", true}, {kDown, "d", true},
      {kRight, "a", true},    {kLeft, "d", true},     {kUp, "c", true},    {kUp, "a", true},
  };
  for (const Move& m : moves) {
    EXPECT_EQ(window().HandleKey(m.key, m.key == kTab ? kTab : 0xFF), m.handled) << m.key;
    EXPECT_EQ(Focused(), m.focusedAfter) << "after key " << std::hex << m.key;
  }
}

TEST_F(GroupTest, ArrowOnTheOnlyArrowChildIsStillHandled) {
  Probe& only = Child("only");
  ProbeGroup& group = Make<ProbeGroup>(window_, 10, 1, 20, 5, "G");  // arrows never stop here
  window().Open();
  ASSERT_TRUE(only.IsFocused());
  for (int key : {kRight, kDown, kLeft, kUp}) {
    events.clear();
    EXPECT_TRUE(window().HandleKey(key, 0xFF));
    EXPECT_TRUE(only.IsFocused());
    EXPECT_TRUE(events.empty());
  }
  EXPECT_FALSE(group.IsFocused());
}

TEST_F(GroupTest, FocusedGroupWithoutCurrentChildDeclinesNavigation) {
  Probe& a = Child("a");
  a.handledKey = kTab;  // would take Tab if it were offered
  window().Open();
  a.Disable();  // the window keeps the focus with no current child
  ASSERT_TRUE(window().IsFocused());
  ASSERT_EQ(window().CurrentChild(), nullptr);
  a.Enable();
  events.clear();
  for (int key : {kTab, kShiftTab, kUp, kDown, kLeft, kRight}) {
    EXPECT_FALSE(window().HandleKey(key, 0xFF)) << key;
  }
  EXPECT_TRUE(events.empty()) << "navigation keys are not offered to the children";
}

TEST_F(GroupTest, KeysReachTheFocusPathFirstThenHotKeysThenOthers) {
  Probe& a = Child("a");
  Probe& b = Child("~Beta");
  Probe& c = Child("c");
  a.handledKey = 'b';
  c.handledKey = 'z';
  window().Open();
  ASSERT_TRUE(a.IsFocused());
  events.clear();
  EXPECT_TRUE(window().HandleKey('b', 'B'));
  EXPECT_EQ(events, (Events{"key a"})) << "the current child took it: no hot key";
  EXPECT_TRUE(a.IsFocused());
  a.handledKey = -1;
  events.clear();
  EXPECT_TRUE(window().HandleKey('b', 'B'));
  EXPECT_TRUE(b.IsFocused()) << "declined by the current child: the hot key";
  events.clear();
  EXPECT_TRUE(window().HandleKey('z', 'Z'));
  EXPECT_EQ(events, (Events{"key c"})) << "offered to the other children last";
  EXPECT_TRUE(b.IsFocused());
}

TEST_F(GroupTest, FocusChildOfTheCurrentChildSaysNothing) {
  Probe& a = Child("a");
  window().Open();
  events.clear();
  EXPECT_TRUE(window().FocusChild(a.Id()));
  EXPECT_TRUE(events.empty());
}

TEST_F(GroupTest, RefusingChildBlocksEveryMoveButTheKeyIsHandled) {
  Probe& a = Child("a");
  Child("b");
  window().Open();
  a.canLoseFocus = false;
  for (int key : {kTab, kShiftTab, kRight, kLeft}) {
    EXPECT_TRUE(window().HandleKey(key, key == kTab ? kTab : 0xFF)) << key;
    EXPECT_EQ(Focused(), "a");
  }
  a.canLoseFocus = true;
}

TEST_F(GroupTest, NestedGroups) {
  Child("a");
  ProbeGroup& group = Make<ProbeGroup>(window_, 10, 1, 20, 5, "G");
  Make<Probe>(&group, 0, 0, 5, 1, "g1");
  Make<Probe>(&group, 0, 1, 5, 1, "g2", false);
  Make<Probe>(&group, 0, 2, 5, 1, "g3");
  Child("z");
  window().Open();
  ASSERT_EQ(Focused(), "a");
  // Tab enters the group at its first child and leaves it to the window's next child; Shift+Tab
  // enters it from behind at its last child that accepts.
  const Move moves[] = {
      {kTab, "g1", true},
      {kTab, "g3", true},
      {kTab, "z", true},
      {kShiftTab, "g3", true},
      {kShiftTab, "g1", true},
      {kShiftTab, "a", true},
      {kShiftTab, "z", true},
      {kShiftTab, "g3", true},
      // Arrows wrap inside the group that holds the focus.
      {kDown, "g1", true},
      {kUp, "g3", true},
  };
  for (const Move& m : moves) {
    EXPECT_EQ(window().HandleKey(m.key, m.key == kTab ? kTab : 0xFF), m.handled);
    EXPECT_EQ(Focused(), m.focusedAfter) << "after key " << std::hex << m.key;
  }
  EXPECT_TRUE(group.IsFocused());
}

TEST_F(GroupTest, RemovingTheCurrentChildClearsItBeforeTheWindowRefocuses) {
  auto a = std::make_unique<Probe>(window_, 1, 1, 5, 1, "a");
  Probe& b = Child("b");
  window().Focus();
  ASSERT_TRUE(a->IsFocused());
  // The removed child is no longer the current child when the window looks for a new one: it
  // is not told to lose the focus on its way out.
  events.clear();
  a.reset();
  EXPECT_EQ(events, (Events{"take b"}));
  EXPECT_EQ(window().CurrentChild(), &b);
  window().LoseFocus();
}

}  // namespace
}  // namespace orvex
