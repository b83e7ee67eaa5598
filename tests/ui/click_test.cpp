// The event loop's click recogniser with objects that follow the mouse until the release
// themselves (close box, push buttons, a pad taking double clicks): quick clicks queued at
// once all arrive, each as a press or a double click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "ui/push_button.h"

namespace orvex {
namespace {

using testing::ControlsTest;

std::vector<std::string>* clickLog = nullptr;

void Log(const std::string& text) {
  if (clickLog != nullptr) clickLog->push_back(text);
}

bool LogPress(TObject*, const char* text) {
  Log(text);
  return true;
}

TWindow* dialog = nullptr;

bool OpenDialog(TObject*, const char*) {
  Log("close box");
  dialog->Open();
  return true;
}

// Follows the mouse until the release, then acts for actionMs (the virtual clock runs on);
// takes double clicks, also following the mouse until the release.
class TPad : public TObject {
 public:
  TPad(TObject* owner, int x, int y, int width, long actionMs)
      : TObject(owner, 0, x, y, width, 1, owner->Colour(), " ", true, false, true),
        actionMs_(actionMs) {}

  bool MousePress(int, int) override {
    WaitMouseRelease();
    Log("pad press");
    Delay(actionMs_);
    return true;
  }
  bool MouseDoubleClick(int, int) override {
    WaitMouseRelease();
    Log("pad double");
    return true;
  }

 private:
  long actionMs_;
};

class ClickTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    clickLog = &log_;
  }
  void TearDown() override {
    clickLog = nullptr;
    dialog = nullptr;
    ControlsTest::TearDown();
  }
  std::vector<std::string> log_;
};

TEST_F(ClickTest, QuickClicksAfterATrackedReleaseAllArrive) {
  // Screen cells: the main window's close box (1, 1), buttons A (3..12, 3) and B (15..24, 3),
  // the pad (3..12, 6); the dialog's button No (13..22, 7) once the close box opened it.
  struct Cell {
    int column, row;
  };
  struct Case {
    const char* name;
    long padActionMs;
    std::vector<Cell> clicks;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"close box, then a button of the window it opened",
       0,
       {{1, 1}, {15, 7}},
       {"close box", "No"}},
      {"one button, then another", 0, {{5, 3}, {18, 3}}, {"A", "B"}},
      // Buttons take no double click: the second press is a press.
      {"the same button twice", 0, {{5, 3}, {5, 3}}, {"A", "A"}},
      {"the pad twice on one cell", 0, {{5, 6}, {5, 6}}, {"pad press", "pad double"}},
      {"the pad three times on one cell",
       0,
       {{5, 6}, {5, 6}, {5, 6}},
       {"pad press", "pad double", "pad press"}},
      {"the pad twice, on two cells", 0, {{5, 6}, {6, 6}}, {"pad press", "pad press"}},
      // The time counts from the release, which came before the pad's action.
      {"the pad twice, its action taking 150 ms",
       150,
       {{5, 6}, {5, 6}},
       {"pad press", "pad double"}},
      {"the pad twice, its action taking 250 ms",
       250,
       {{5, 6}, {5, 6}},
       {"pad press", "pad press"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* window = Make<TWindow>(1, 1, 1, 40, 10, "Main");
    Make<TPushButton>(window, 2, 2, 10, "A", 0, 0, true)->SetPressHandler(&LogPress, "A");
    Make<TPushButton>(window, 14, 2, 10, "B", 0, 0, true)->SetPressHandler(&LogPress, "B");
    Make<TPad>(window, 2, 5, 10, c.padActionMs);
    window->SetCloseHandler(&OpenDialog, "");
    dialog = Make<TWindow>(3, 10, 4, 30, 6, "Question");
    Make<TPushButton>(dialog, 3, 3, 10, "No", 0, 0, true)->SetPressHandler(&LogPress, "No");
    window->Open();
    application_->UpdateScreen();
    // Every press and release waits before the event loop runs: the driver hands one
    // button change per poll.
    for (const Cell& click : c.clicks) {
      Mouse(click.column, click.row, 1);
      Mouse(click.column, click.row, 0);
    }
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(log_, c.expected);
    log_.clear();
    dialog->Close();
    window->Close();
    headless_->Advance(1000);
    Step();
  }
}

}  // namespace
}  // namespace orvex
