// Every broken rule of the objects, groups, windows and the application stops the program with
// its code and module name, and says in words what was wrong.
#include <gtest/gtest.h>

#include <functional>

#include "ui_fixture.h"

namespace orvex {
namespace {

using ::testing::ExitedWithCode;
using testing::Probe;
using testing::ProbeGroup;
using testing::UiTest;

class FatalRulesTest : public UiTest {
 public:
  TWindow& MakeWindow() { return Make<TWindow>(1, 5, 5, 30, 10, "W"); }
};

// The report, then the rule in words on a line of its own.
std::string Report(int code, const char* module) {
  // Builds the regex that EXPECT_EXIT matches against the program's error output. Parentheses are
  // escaped so they match literally, and a code of 0 leaves out the leading number. For example,
  // Report(30, "tobject") gives " \(30\) :\ntobject \([0-9]+\)\n\ntobject 30: " followed by one or
  // more non-newline characters, a period and a final newline. The `$` means the rule sentence
  // must be the last line printed.
  std::string number = code != 0 ? " \\(" + std::to_string(code) + "\\)" : "";
  return number + " :\n" + module + " \\([0-9]+\\)\n\n" + module + " " + std::to_string(code) +
         ": [^\n]+\\.\n$";
}

// Each case names a broken rule, its expected code and module, and a lambda that breaks the rule.
TEST_F(FatalRulesTest, ObjectsAndGroups) {
  const struct {
    const char* name;
    int code;
    const char* module;
    std::function<void(FatalRulesTest&)> run;
  } cases[] = {
      {"caption set to null", 0, "tobject",
       [](FatalRulesTest& t) {
         Probe probe(&t.MakeWindow(), 1, 1, 3, 1, "p");
         probe.SetCaption(nullptr);
       }},
      {"object created in an open window", 1, "tobject",
       [](FatalRulesTest& t) {
         TWindow& window = t.MakeWindow();
         window.Open();
         Probe probe(&window, 1, 1, 3, 1, "p");
       }},
      {"object destroyed with children", 2, "tobject",
       [](FatalRulesTest& t) {
         // The child is never deleted on its own, so the group still owns it when `delete` runs.
         auto* group = new ProbeGroup(&t.MakeWindow(), 1, 1, 10, 3, "g");
         new Probe(group, 0, 0, 3, 1, "c");
         delete group;
       }},
      {"child added to an object without children", 3, "tobject",
       [](FatalRulesTest& t) {
         Probe parent(&t.MakeWindow(), 1, 1, 3, 1, "p");
         // A Probe is used as the owner, but Probe takes no children.
         Probe child(&parent, 0, 0, 1, 1, "c");
       }},
      {"object destroyed while its window is open", 4, "tobject",
       [](FatalRulesTest& t) {
         TWindow& window = t.MakeWindow();
         auto* probe = new Probe(&window, 1, 1, 3, 1, "p");
         window.Open();
         delete probe;
       }},
      {"unknown child id", 30, "tobject", [](FatalRulesTest& t) { t.MakeWindow().RemoveChild(7); }},
      {"disabled child focused", 6, "tgroup",
       [](FatalRulesTest& t) {
         TWindow& window = t.MakeWindow();
         // The last argument false makes the probe start disabled.
         Probe probe(&window, 1, 1, 3, 1, "p", false);
         window.FocusChild(probe.Id());
       }},
  };
  for (const auto& c : cases) {
    // EXPECT_EXIT runs the lambda in a child process. State the lambda changes, such as a released
    // application, never reaches the next case. The case name is printed when the case fails.
    EXPECT_EXIT(c.run(*this), ExitedWithCode(1), Report(c.code, c.module)) << c.name;
  }
}

// Idle handler that receives the string passed to SetIdleHandler. It destroys the application from
// inside its own Run and returns true.
bool DeleteTheApplication(const char*) {
  delete Application();
  return true;
}

TEST_F(FatalRulesTest, WindowsAndTheApplication) {
  const struct {
    const char* name;
    int code;
    const char* module;
    std::function<void(FatalRulesTest&)> run;
  } cases[] = {
      {"window opened twice", 0, "twindow",
       [](FatalRulesTest& t) {
         TWindow& window = t.MakeWindow();
         window.Open();
         // The window is already open from Open, so marking it opened again breaks the rule.
         window.SetOpened(true);
       }},
      {"closed window closed again", 0, "twindow",
       [](FatalRulesTest& t) { t.MakeWindow().SetOpened(false); }},
      {"window without application", 10, "twindow",
       [](FatalRulesTest& t) {
         // release() takes the application out of the fixture's pointer and the destructor is
         // called directly. The window below is therefore built with no application.
         t.application_.release()->~TApplication();
         TWindow window(1, 1, 1, 10, 5, "W");
       }},
      {"open window destroyed", 11, "twindow",
       [](FatalRulesTest& t) {
         auto* window = new TWindow(1, 1, 1, 10, 5, "W");
         // The window is opened through the application by its id, then deleted while still open.
         t.app().OpenWindow(window->WindowId());
         delete window;
       }},
      {"second application", 9, "tapplica", [](FatalRulesTest&) { TApplication second(0); }},
      {"destroyed while running", 21, "tapplica",
       [](FatalRulesTest& t) {
         t.app().SetIdleHandler(&DeleteTheApplication, "");
         // After release() the fixture no longer owns the application that the idle handler
         // deletes during Run.
         t.application_.release()->Run();
       }},
      {"destroyed with an open window", 22, "tapplica",
       [](FatalRulesTest& t) {
         t.MakeWindow().Open();
         t.application_.reset();
       }},
      {"destroyed with a registered window", 22, "tapplica",
       [](FatalRulesTest& t) {
         // The window is registered by its constructor but never opened; this fails with the same
         // code 22 as an open window.
         new TWindow(1, 1, 1, 10, 5, "W");
         t.application_.reset();
       }},
      {"started twice", 23, "tapplica", [](FatalRulesTest& t) { t.app().Start(); }},
      {"run when not started", 24, "tapplica",
       [](FatalRulesTest& t) {
         // Quit leaves the application not started, so the following Run fails with 24 (Step fails
         // with 32 further down).
         t.app().Quit();
         t.app().Run();
       }},
      {"unknown window", 26, "tapplica",
       [](FatalRulesTest& t) {
         t.MakeWindow();
         // One window is registered, so 99 is unknown. With none registered, id 1 fails the same
         // way.
         t.app().WindowById(99);
       }},
      {"no window registered", 26, "tapplica", [](FatalRulesTest& t) { t.app().WindowById(1); }},
      {"level out of range", 27, "tapplica", [](FatalRulesTest& t) { t.app().WindowAtLevel(1); }},
      {"window opened before start", 29, "tapplica",
       [](FatalRulesTest& t) {
         TWindow& window = t.MakeWindow();
         t.app().Quit();
         // Open on a window after Quit fails with 29 rather than the application's 24.
         window.Open();
       }},
      {"step when not started", 32, "tapplica",
       [](FatalRulesTest& t) {
         t.app().Quit();
         t.app().Step();
       }},
      {"key for an unfocused top window", 0, "tapplica",
       [](FatalRulesTest& t) {
         TWindow& window = t.MakeWindow();
         window.Open();
         // The top window is open but has lost the focus when the key arrives.
         window.LoseFocus();
         t.app().KeyPress('a', 'A');
       }},
      {"open window unregistered", 0, "tapplica",
       [](FatalRulesTest& t) {
         TWindow& window = t.MakeWindow();
         window.Open();
         t.app().UnregisterWindow(window.WindowId());
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(c.run(*this), ExitedWithCode(1), Report(c.code, c.module)) << c.name;
  }
}

}  // namespace
}  // namespace orvex
