// Every handler setter of the library also takes a function, so a program keeps its state in
// its own objects: a lambda captures them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/push_button.h"
#include "ui/scroll_bar.h"
#include "ui/text_zone.h"
#include "ui_fixture.h"

namespace orvex {
namespace {

using testing::UiTest;

class HandlerFunctionTest : public UiTest {};

TEST_F(HandlerFunctionTest, EverySetterTakesAFunction) {
  TWindow& window = Make<TWindow>(kBlue, 1, 1, 60, 20, "Handlers");
  auto& button = Make<TPushButton>(&window, 2, 2, 10, "~Go", 0, 0, true);
  auto& bar = Make<TScrollBar>(&window, false, 2, 4, 20, true);
  auto& zone = Make<TTextZone>(&window, 2, 6, 40, 8, "Text", 80, 0, true);

  // The program's state: what happened, in order.
  std::vector<std::string> log;
  // Returns a handler that captures the log by reference and its text by value. Each call appends
  // the text and returns true. The log outlives every case, so the reference stays valid.
  auto note = [&log](std::string what) {
    return [&log, what](TObject*) {
      log.push_back(what);
      return true;
    };
  };
  const struct {
    const char* name;
    std::function<void()> set;
    std::function<void()> fire;
  } cases[] = {
      {"opened", [&] { window.SetOpenedHandler(note("opened")); }, [&] { window.Open(); }},
      {"take focus", [&] { zone.SetTakeFocusHandler(note("take focus")); }, [&] { zone.Focus(); }},
      {"lose focus", [&] { zone.SetLoseFocusHandler(note("lose focus")); },
       [&] { button.Focus(); }},
      {"press", [&] { button.SetPressHandler(note("press")); }, [&] { button.Press(); }},
      {"value", [&] { bar.SetValueHandler(note("value")); }, [&] { bar.SetValue(5); }},
      {"text", [&] { zone.SetTextHandler(note("text")); },
       [&] {
         // The zone is made editable and focused before text is inserted. Focusing it also runs
         // the take-focus handler from an earlier case.
         zone.SetEditable();
         zone.Focus();
         zone.InsertText("x");
       }},
      {"close", [&] { window.SetCloseHandler(note("close")); }, [&] { window.CallCloseHandler(); }},
      {"idle",
       [&] {
         // The idle and clipboard handlers take no object argument, unlike the ones built by note.
         app().SetIdleHandler([&log] {
           log.push_back("idle");
           return true;
         });
       },
       [&] { app().Step(); }},
      {"clipboard",
       [&] {
         app().SetClipboardHandler([&log] {
           log.push_back("clipboard");
           return true;
         });
       },
       [&] { app().SetClipboard("copy"); }},
      {"closed", [&] { window.SetClosedHandler(note("closed")); }, [&] { window.Close(); }},
  };
  for (const auto& c : cases) {
    // Handlers from earlier cases stay set, so one firing can log several entries. For example,
    // the text case logs "take focus" before "text". For that reason the check only looks for the
    // case's own entry rather than comparing the whole log.
    log.clear();
    c.set();
    c.fire();
    EXPECT_NE(std::find(log.begin(), log.end(), c.name), log.end()) << c.name;
  }
}

TEST_F(HandlerFunctionTest, CloseBoxWithAFunction) {
  TWindow& window = Make<TWindow>(kBlue, 1, 1, 30, 10, "Closable");
  int closes = 0;
  window.Open();
  // No handler yet, so the window reports no close handler even while open.
  EXPECT_FALSE(window.HasCloseHandler());
  window.SetCloseHandler([&closes](TObject* object) {
    ++closes;
    // The handler receives the window it was set on and closes it.
    static_cast<TWindow*>(object)->Close();
    return true;
  });
  // The close box shows, and Alt+F4 reaches the function.
  EXPECT_TRUE(window.HasCloseHandler());
  // The low byte of the top-left cell holds its character, which is '[' once the close box is
  // drawn.
  EXPECT_EQ(window.CellAt(0, 0) & 0xFF, '[');
  AltF4();
  Steps(2);
  // After Alt+F4 and two steps, the function has run once and closed the window.
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(window.IsOpened());
  // A window without title has no close box, whatever is given.
  TWindow& plain = Make<TWindow>(kBlue, 40, 1, 20, 5, "");
  // The title is empty, so the handler given here does not make HasCloseHandler true.
  plain.SetCloseHandler([](TObject*) { return true; });
  EXPECT_FALSE(plain.HasCloseHandler());
}

}  // namespace
}  // namespace orvex
