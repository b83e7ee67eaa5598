// Screen objects: hot keys, captions, ids, enabling, the focus path and its notifications, the
// dispatch of presses and keys.
#include "ui/object.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace orvex {
namespace {

using testing::events;
using testing::Probe;
using testing::ProbeGroup;
using testing::UiTest;

using Events = std::vector<std::string>;

TEST(CaptionHotKeyTest, TheLetterShownInRed) {
  const struct {
    const char* caption;
    std::uint8_t hotKey;
  } cases[] = {
      {"~Next", 'N'}, {"Save ~as", 'A'}, {"plain", 0},        {"", 0},
      {"a~~b", 0},    {"end~", 0},       {"~~x~y", 'Y'},      {"~~~z", 'Z'},
      {"~1", '1'},    {"two ~a~b", 'A'}, {"\x82~\x82", 0x82},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CaptionHotKey(c.caption), c.hotKey) << c.caption;
  }
}

class ObjectTest : public UiTest {
 protected:
  TWindow& MakeWindow(const char* title = "Win") { return Make<TWindow>(1, 5, 3, 30, 10, title); }
};

TEST_F(ObjectTest, SetCaption) {
  TWindow& window = MakeWindow();
  Probe& named = Make<Probe>(&window, 1, 1, 5, 1, "~Next");
  Probe& unnamed = Make<Probe>(&window, 1, 2, 5, 1, nullptr);
  named.SetCaption("Save ~as");
  EXPECT_EQ(named.Caption(), "Save ~as");
  EXPECT_EQ(named.HotKey(), 'A');
  named.SetCaption("");
  EXPECT_EQ(named.Caption(), " ");
  EXPECT_EQ(named.HotKey(), 0);
  unnamed.SetCaption("~Other");
  EXPECT_EQ(unnamed.Caption(), "");
  EXPECT_EQ(unnamed.HotKey(), 0);
}

TEST_F(ObjectTest, ChildOfDisabledOwnerStartsDisabledAndEnablingFollowsOwners) {
  TWindow& window = MakeWindow();
  ProbeGroup& group = Make<ProbeGroup>(&window, 1, 1, 20, 5, "G");
  group.Disable();
  Probe& child = Make<Probe>(&group, 0, 0, 5, 1, "C", true);
  EXPECT_FALSE(child.IsEnabled());
  child.Enable();  // enables its owner first
  EXPECT_TRUE(group.IsEnabled());
  EXPECT_TRUE(child.IsEnabled());

  // An owner that refuses to be enabled keeps its children disabled.
  group.SetEnableAllowed(false);
  EXPECT_FALSE(group.IsEnabled());
  EXPECT_FALSE(child.IsEnabled());
  child.Enable();
  EXPECT_FALSE(group.IsEnabled());
  EXPECT_FALSE(child.IsEnabled());
}

TEST_F(ObjectTest, IdsAfterRemovals) {
  // Three children get 1, 2, 3; the next id follows the last child's.
  const struct {
    int removed;
    int nextId;
  } cases[] = {{3, 3}, {2, 4}, {1, 4}};
  for (const auto& c : cases) {
    TWindow window(1, 1, 1, 20, 10, "W");
    auto a = std::make_unique<Probe>(&window, 0, 0, 1, 1, "a");
    auto b = std::make_unique<Probe>(&window, 0, 0, 1, 1, "b");
    auto d = std::make_unique<Probe>(&window, 0, 0, 1, 1, "d");
    EXPECT_EQ(a->Id(), 1);
    EXPECT_EQ(b->Id(), 2);
    EXPECT_EQ(d->Id(), 3);
    (c.removed == 1 ? a : c.removed == 2 ? b : d).reset();
    EXPECT_EQ(window.ChildCount(), 2);
    Probe next(&window, 0, 0, 1, 1, "n");
    EXPECT_EQ(next.Id(), c.nextId) << "removed " << c.removed;
  }
}

TEST_F(ObjectTest, HotKeyFocusesAnUnfocusedObject) {
  TWindow& window = MakeWindow();
  Probe& plain = Make<Probe>(&window, 1, 1, 5, 1, "Plain");
  Probe& next = Make<Probe>(&window, 1, 2, 5, 1, "~Next");
  Probe& odd = Make<Probe>(&window, 1, 3, 5, 1, "~\xFF");
  window.Open();
  EXPECT_TRUE(plain.IsFocused());
  events.clear();
  EXPECT_TRUE(app().KeyPress('n', 'N'));
  EXPECT_TRUE(next.IsFocused());
  EXPECT_EQ(events, (Events{"lose Plain", "take ~Next"}));
  // On the focused object the same key is not consumed (nor by anyone else).
  EXPECT_FALSE(next.HandleKey('n', 'N'));
  EXPECT_FALSE(app().KeyPress('n', 'N'));
  // Characters 0 and FFh never match (F1 has character FFh).
  ASSERT_EQ(odd.HotKey(), 0xFF);
  EXPECT_FALSE(app().KeyPress(0x103B, 0xFF));
  EXPECT_FALSE(odd.IsFocused());
}

TEST_F(ObjectTest, PressGoesToTheEarlierOfOverlappingChildrenUnlessDisabled) {
  TWindow& window = MakeWindow();
  // Window at screen (5, 3); both children cover screen cell (8, 5).
  Probe& first = Make<Probe>(&window, 2, 2, 4, 1, "first");
  Probe& second = Make<Probe>(&window, 3, 2, 4, 1, "second");
  window.Open();
  first.takesPresses = true;
  events.clear();
  EXPECT_TRUE(window.MousePress(8, 5));
  EXPECT_EQ(events, (Events{"press first"}));
  first.Disable();
  events.clear();
  EXPECT_TRUE(window.MousePress(8, 5));
  EXPECT_EQ(events, (Events{"press second"}));
  second.takesPresses = false;
  events.clear();
  EXPECT_FALSE(window.MousePress(10, 5)) << "not taken, and not on the title line";
  EXPECT_EQ(events, (Events{"press second"}));
}

TEST_F(ObjectTest, DisablingTheFocusedObjectMovesTheFocus) {
  TWindow& window = MakeWindow();
  Probe& a = Make<Probe>(&window, 1, 1, 5, 1, "A");
  Probe& b = Make<Probe>(&window, 1, 2, 5, 1, "B");
  window.Open();
  ASSERT_TRUE(b.Focus());
  events.clear();
  b.Disable();
  EXPECT_TRUE(a.IsFocused());
  EXPECT_FALSE(b.IsFocused());
  EXPECT_EQ(window.CurrentChild(), &a);
  EXPECT_EQ(events, (Events{"lose B", "take A"}));

  // Nothing else takes it: the object gives it up, the window keeps it with no current child.
  events.clear();
  a.Disable();
  EXPECT_FALSE(a.IsFocused());
  EXPECT_EQ(window.CurrentChild(), nullptr);
  EXPECT_TRUE(window.IsFocused());
  EXPECT_EQ(events, (Events{"lose A"}));
  // A disabled object never receives a key or a press.
  a.handledKey = 'x';
  EXPECT_FALSE(app().KeyPress('x', 'X'));
  EXPECT_FALSE(window.MousePress(7, 4));
}

TEST_F(ObjectTest, FocusNotificationOrderAcrossNestedGroups) {
  TWindow& window = MakeWindow();
  ProbeGroup& left = Make<ProbeGroup>(&window, 1, 1, 10, 5, "L");
  Probe& l1 = Make<Probe>(&left, 0, 0, 5, 1, "l1");
  ProbeGroup& right = Make<ProbeGroup>(&window, 12, 1, 10, 5, "R");
  ProbeGroup& inner = Make<ProbeGroup>(&right, 0, 0, 8, 3, "I");
  Probe& i1 = Make<Probe>(&inner, 0, 0, 5, 1, "i1");
  window.Open();
  EXPECT_TRUE(l1.IsFocused());
  EXPECT_TRUE(left.IsFocused());
  events.clear();
  ASSERT_TRUE(i1.Focus());
  // The old path is taken down from the bottom before the new one is built from the top.
  EXPECT_EQ(events, (Events{"lose l1", "lose L", "take R", "take I", "take i1"}));
  EXPECT_EQ(window.CurrentChild(), &right);
  EXPECT_EQ(right.CurrentChild(), &inner);
  EXPECT_FALSE(left.IsFocused());
  EXPECT_EQ(left.CurrentChild(), nullptr);

  // A focused object that refuses to give the focus up keeps it.
  testing::Probe* refusing = &i1;
  refusing->canLoseFocus = false;
  events.clear();
  EXPECT_FALSE(l1.Focus());
  EXPECT_TRUE(i1.IsFocused());
  EXPECT_TRUE(events.empty());
  refusing->canLoseFocus = true;
}

TEST_F(ObjectTest, RemovingTheFocusedChildRefocusesTheWindow) {
  TWindow& window = MakeWindow();
  Probe& a = Make<Probe>(&window, 1, 1, 5, 1, "A");
  auto b = std::make_unique<Probe>(&window, 1, 2, 5, 1, "B");
  // A closed window: the child may go; its focus moves to the first child that accepts.
  window.Focus();
  ASSERT_TRUE(b->Focus());
  events.clear();
  b.reset();
  EXPECT_TRUE(a.IsFocused());
  EXPECT_EQ(window.CurrentChild(), &a);
  EXPECT_EQ(events, (Events{"take A"}));
  window.LoseFocus();
}

TEST_F(ObjectTest, OpeningReachesChildrenBeforeOwners) {
  TWindow& window = MakeWindow();
  ProbeGroup& group = Make<ProbeGroup>(&window, 1, 1, 10, 5, "G");
  Probe& child = Make<Probe>(&group, 0, 0, 5, 1, "c");
  auto log = [](TObject* object, const char* text) {
    events.push_back(std::string(text) + " " + object->Caption());
    return true;
  };
  for (TObject* object : {static_cast<TObject*>(&window), static_cast<TObject*>(&group),
                          static_cast<TObject*>(&child)}) {
    object->SetOpenedHandler(log, "opened");
    object->SetClosedHandler(log, "closed");
  }
  events.clear();
  window.Open();
  window.Close();
  Events want = {"opened c", "opened G", "opened Win", "closed c", "closed G", "closed Win"};
  Events got;
  for (const std::string& e : events) {
    if (e.rfind("opened", 0) == 0 || e.rfind("closed", 0) == 0) got.push_back(e);
  }
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace orvex
