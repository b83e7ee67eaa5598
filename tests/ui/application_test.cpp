// The application: the click recogniser, key and press routing, the window stack with Alt+F6,
// activation and closing, screen updates checked cell by cell against a full repaint, the
// event loop's end, the clipboard, screen restarts and the out-of-memory texts.
#include "ui/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "host/machine.h"
#include "platform/screen.h"
#include "ui_fixture.h"

namespace orvex {
namespace {

using testing::events;
using ::testing::ExitedWithCode;
using testing::Probe;
using testing::UiTest;
using testing::WriteFile;

using Events = std::vector<std::string>;

class ApplicationTest : public UiTest {
 protected:
  // Three overlapping windows with shadows over each other, opened in order.
  void OpenThree() {
    w1_ = &Make<TWindow>(1, 3, 2, 30, 10, "One");
    p1_ = &Make<Probe>(w1_, 2, 2, 6, 1, "p1");
    w2_ = &Make<TWindow>(3, 15, 6, 30, 10, "Two");
    p2_ = &Make<Probe>(w2_, 2, 2, 6, 1, "p2");
    w3_ = &Make<TWindow>(5, 28, 10, 30, 10, "Three");
    p3_ = &Make<Probe>(w3_, 2, 2, 6, 1, "p3");
    for (TWindow* w : {w1_, w2_, w3_}) w->Open();
  }

  // The screen a full repaint shows: the desktop, then each open window from the bottom with
  // its shadow darkening what lies below it.
  std::vector<std::uint16_t> FullRepaint() {
    const int columns = ScreenColumns();
    const int rows = ScreenRows();
    std::vector<std::uint16_t> screen(static_cast<std::size_t>(columns) * rows, 0x8020);
    auto at = [&](int column, int row) -> std::uint16_t* {
      if (column < 1 || row < 1 || column > columns || row > rows) return nullptr;
      return &screen[static_cast<std::size_t>(row - 1) * columns + column - 1];
    };
    for (int level = 1; level <= app().OpenCount(); ++level) {
      TWindow* w = app().WindowById(app().WindowAtLevel(level));
      const int left = w->ScreenColumn();
      const int top = w->ScreenRow();
      for (int r = 0; r < w->Height(); ++r) {
        for (int c = 0; c < w->Width(); ++c) {
          if (std::uint16_t* cell = at(left + c, top + r)) *cell = w->CellAt(c, r);
        }
      }
      for (int r = 1; r <= w->Height() - 1; ++r) {
        for (int c : {w->Width(), w->Width() + 1}) {
          if (std::uint16_t* cell = at(left + c, top + r)) *cell = ShadowCell(*cell);
        }
      }
      for (int c = 2; c <= w->Width() + 1; ++c) {
        if (std::uint16_t* cell = at(left + c, top + w->Height())) *cell = ShadowCell(*cell);
      }
    }
    return screen;
  }

  void ExpectFullRepaint(const std::string& when) {
    std::vector<std::uint16_t> want = FullRepaint();
    int wrong = 0;
    for (int row = 1; row <= ScreenRows(); ++row) {
      for (int column = 1; column <= ScreenColumns(); ++column) {
        std::uint16_t expected =
            want[static_cast<std::size_t>(row - 1) * ScreenColumns() + column - 1];
        if (cell(column, row) != expected && ++wrong <= 5) {
          ADD_FAILURE() << when << ": cell " << column << "," << row << " is " << std::hex
                        << cell(column, row) << ", a full repaint shows " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << when;
  }

  TWindow* w1_ = nullptr;
  TWindow* w2_ = nullptr;
  TWindow* w3_ = nullptr;
  Probe* p1_ = nullptr;
  Probe* p2_ = nullptr;
  Probe* p3_ = nullptr;
};

TEST_F(ApplicationTest, ClickRecogniser) {
  const struct {
    const char* name;
    int gapMs;
    int secondColumnOffset;
    bool doubleTaken;
    Events want;
  } cases[] = {
      {"150 ms", 150, 0, true, {"press p", "double p"}},
      {"199 ms", 199, 0, true, {"press p", "double p"}},
      {"200 ms", 200, 0, true, {"press p", "press p"}},
      {"250 ms", 250, 0, true, {"press p", "press p"}},
      {"other cell", 150, 1, true, {"press p", "press p"}},
      {"double click not taken", 150, 0, false, {"press p", "double p", "press p"}},
  };
  TWindow& window = Make<TWindow>(1, 5, 5, 30, 8, "Clicks");
  Probe& probe = Make<Probe>(&window, 2, 2, 10, 1, "p");
  window.Open();
  for (const auto& c : cases) {
    probe.takesDoubleClicks = c.doubleTaken;
    Steps(1);
    events.clear();
    Press(8, 7);
    Steps(1);
    Release();
    Steps(1);
    headless_->Advance(c.gapMs);
    Press(8 + c.secondColumnOffset, 7);
    Steps(1);
    Release();
    Steps(1);
    headless_->Advance(1000);
    EXPECT_EQ(events, c.want) << c.name;
  }
}

TEST_F(ApplicationTest, PressNotTakenIsOfferedAgainWhileHeld) {
  TWindow& window = Make<TWindow>(1, 5, 5, 30, 8, "Held");
  Probe& probe = Make<Probe>(&window, 2, 2, 10, 1, "p");
  window.Open();
  events.clear();
  probe.takesPresses = false;
  Press(8, 7);
  Steps(3);
  EXPECT_EQ(events, (Events{"press p", "press p", "press p"}));
  Release();
  Steps(1);
  events.clear();
  probe.takesPresses = true;
  Press(8, 7);
  Steps(3);
  EXPECT_EQ(events, (Events{"press p"})) << "a taken press is delivered once";
  Release();
  Steps(1);
}

TEST_F(ApplicationTest, KeyTypedWhileTheButtonIsHeldWaitsForTheRelease) {
  TWindow& window = Make<TWindow>(1, 5, 5, 30, 8, "Keys");
  Probe& probe = Make<Probe>(&window, 2, 2, 10, 1, "p");
  probe.handledKey = 'k';
  window.Open();
  Press(60, 20);  // on the desktop
  Steps(1);
  Key('k', 0x25);
  Steps(3);
  EXPECT_TRUE(events.empty() || events.back() != "key p");
  Release();
  Steps(1);
  EXPECT_EQ(events.back(), "key p");
}

TEST_F(ApplicationTest, AltF6CyclesInOpenOrderAndRenumbersAfterAClose) {
  OpenThree();
  ASSERT_EQ(app().ActiveWindow(), w3_);
  for (TWindow* want : {w1_, w2_, w3_, w1_}) {
    EXPECT_TRUE(app().KeyPress(kKeyAltF6, 0));
    EXPECT_EQ(app().ActiveWindow(), want) << want->Caption();
    EXPECT_EQ(app().TopWindow(), want);
  }
  // Close the second while the first is on top: orders 1 and 2 remain, and the cycle goes on.
  w2_->Close();
  EXPECT_EQ(app().ActiveWindow(), w1_);
  EXPECT_EQ(app().OpenOrderOf(w1_->WindowId()), 1);
  EXPECT_EQ(app().OpenOrderOf(w3_->WindowId()), 2);
  EXPECT_EQ(app().OpenOrderOf(w2_->WindowId()), 0);
  for (TWindow* want : {w3_, w1_, w3_}) {
    AltF6();
    Steps(1);
    EXPECT_EQ(app().ActiveWindow(), want) << want->Caption();
  }
  w1_->Close();
  EXPECT_FALSE(app().KeyPress(kKeyAltF6, 0)) << "one window: not taken";
  EXPECT_EQ(app().ActiveWindow(), w3_);
}

TEST_F(ApplicationTest, PressOnALowerWindowRaisesItAndReachesItsObjects) {
  OpenThree();
  Steps(1);
  events.clear();
  // p1 lies at screen (5..10, 4), which no other window covers.
  Press(6, 4);
  Steps(1);
  EXPECT_EQ(app().ActiveWindow(), w1_);
  EXPECT_EQ(app().TopWindow(), w1_);
  EXPECT_EQ(app().LevelOf(w1_->WindowId()), 3);
  EXPECT_EQ(app().LevelOf(w3_->WindowId()), 2);
  EXPECT_EQ(events, (Events{"press p1"}));
  Release();
  Steps(1);
  // Its title is drawn in the active colours, the others' in the inactive ones.
  EXPECT_EQ(cell(3 + 13, 2) >> 8, kTitleActiveAttribute);
  EXPECT_EQ(cell(28 + 13, 10) >> 8, kTitleInactiveAttribute);
  ExpectFullRepaint("after raising");
}

TEST_F(ApplicationTest, UpdatesLookLikeAFullRepaint) {
  OpenThree();
  Steps(1);
  ExpectFullRepaint("three windows");
  app().Activate(w1_->WindowId());
  Steps(1);
  ExpectFullRepaint("first raised");
  // A change in a lower window under the shadows of the windows above it.
  w2_->SetAttribute(0x4E);
  for (int row = 1; row < 9; ++row) {
    w2_->MoveCursor(1, row);
    w2_->RepeatChar(28, static_cast<std::uint8_t>('a' + row));
  }
  Steps(1);
  ExpectFullRepaint("lower window drawn");
  w3_->SetAttribute(0x1E);
  w3_->MoveCursor(25, 5);
  w3_->PutString("zz");
  Steps(1);
  ExpectFullRepaint("middle window drawn");
  w1_->Close();
  Steps(1);
  ExpectFullRepaint("top window closed");
  AltF6();
  Steps(2);
  ExpectFullRepaint("after Alt+F6");
  app().RedrawScreen();
  ExpectFullRepaint("after RedrawScreen");
}

TEST_F(ApplicationTest, ClosingTheOnlyWindowLeavesTheDesktop) {
  TWindow& window = Make<TWindow>(6, 10, 5, 20, 6, "Only");
  window.Open();
  Steps(1);
  ASSERT_NE(cell(30, 8), 0x8020) << "the shadow is shown";
  window.Close();
  EXPECT_EQ(app().ActiveWindow(), nullptr);
  Steps(1);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(cell(column, row), 0x8020) << column << "," << row;
    }
  }
}

bool quitOnIdle(const char*) {
  events.push_back("idle");
  Application()->Quit();
  return true;
}

bool quitWhenClosed(TObject*, const char*) {
  events.push_back("closed");
  Application()->Quit();
  return true;
}

TEST_F(ApplicationTest, QuitWhileRunningEndsAfterTheStep) {
  OpenThree();
  app().SetIdleHandler(&quitOnIdle, "");
  events.clear();
  app().Run();
  EXPECT_EQ(std::count(events.begin(), events.end(), "idle"), 1);
  EXPECT_EQ(app().GetState(), TApplication::kNotStarted);
  EXPECT_EQ(app().OpenCount(), 0);
  EXPECT_EQ(ScreenActive(), 0) << "the screen is given back";
}

TEST_F(ApplicationTest, QuitBeforeRunClosesAllAtOnce) {
  OpenThree();
  for (TWindow* w : {w1_, w2_, w3_}) w->SetClosedHandler(&quitWhenClosed, "");
  events.clear();
  app().Quit();
  EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 3) << "CloseAll runs once";
  EXPECT_EQ(app().OpenCount(), 0);
  EXPECT_EQ(app().GetState(), TApplication::kNotStarted);
  EXPECT_EQ(ScreenActive(), 0);
  app().Quit();  // not started: nothing
}

std::string clipboardSeen;
bool clipboardChanged(const char* text) {
  clipboardSeen = std::string(text) + ":" + Application()->Clipboard();
  return true;
}

TEST_F(ApplicationTest, ClipboardFallsBackToEmptyWhenMemoryRunsOut) {
  clipboardSeen.clear();
  app().SetClipboardHandler(&clipboardChanged, "copied");
  app().SetClipboard("some text");
  EXPECT_EQ(app().Clipboard(), "some text");
  EXPECT_EQ(clipboardSeen, "copied:some text");
  clipboardSeen.clear();
  // A text larger than any allocation can hold: the copy fails, the program goes on. (The
  // sanitizer's allocator ends the program on a failed allocation it could make, so the test
  // uses a size no allocation is even tried for.)
  static const char small[] = "x";
  app().SetClipboard(std::string_view(small, std::string().max_size() + 1));
  EXPECT_EQ(app().Clipboard(), "");
  EXPECT_EQ(clipboardSeen, "") << "no handler after the fall-back";
  EXPECT_NE(std::get_new_handler(), nullptr) << "the out-of-memory handler is back";
  app().SetClipboard("again");
  EXPECT_EQ(app().Clipboard(), "again");
}

TEST_F(ApplicationTest, ScreenRestartAndResumeRepaintEveryWindow) {
  OpenThree();
  Steps(1);
  ClearScreen(0x07, 'x');  // what a resized or resumed terminal may show
  host::TheMachine().hooks().restart();
  ExpectFullRepaint("after a restart");
  ScreenSuspend();
  ScreenResume();
  HidePointer();
  ExpectFullRepaint("after a resume");
}

TEST_F(ApplicationTest, AnIdleStepSleepsUntilTheEarliestTimer) {
  OpenThree();
  struct Case {
    const char* name;
    std::vector<std::int64_t> timers;  // due in so many ms
    int wait;                          // how long the idle step may sleep (-1: no limit)
  };
  const Case cases[] = {
      {"no timer", {}, -1},
      {"one timer", {300}, 300},
      {"the earliest of several", {500, 120, 250}, 120},
      {"one due already", {400, -20}, 0},
  };
  for (const Case& c : cases) {
    std::vector<int> ids;
    for (std::int64_t in : c.timers) ids.push_back(StartTimer(ClockMilliseconds() + in));
    app().Step();  // draws what is left to show
    app().Step();  // nothing happens: it sleeps
    EXPECT_EQ(headless_->last_wait_ms(), c.wait) << c.name;
    for (int id : ids) StopTimer(id);
  }
  // A step that took a key looks again at once before it sleeps.
  Key('x', 0x2D);
  app().Step();
  EXPECT_EQ(headless_->last_wait_ms(), 0);
}

bool CountCall(const char* text) {
  events.push_back(text);
  return true;
}

TEST_F(ApplicationTest, ResizeAndFileEventsReachTheirHandlersInTheNextStep) {
  OpenThree();
  app().SetResizeHandler(&CountCall, "resized");
  WriteFile("watched.txt", "one");
  const int watch = app().WatchFile("watched.txt", &CountCall, "file");
  ASSERT_NE(watch, 0);
  events.clear();
  app().Step();
  EXPECT_EQ(events, Events{});
  host::TheMachine().hooks().restart();  // what a resize does, between two steps
  WriteFile("watched.txt", "two");       // written again and closed
  WriteFile("other.txt", "two");         // another file of the folder
  app().Step();
  EXPECT_EQ(events, (Events{"resized", "file"}));
  app().Step();
  EXPECT_EQ(events.size(), 2u) << "each event once";
  app().StopWatchingFile(watch);
  WriteFile("watched.txt", "three");
  app().Step();
  EXPECT_EQ(events.size(), 2u) << "no longer watched";
  app().SetResizeHandler(nullptr, "");
}

TEST_F(ApplicationTest, WindowThatNoLongerFitsIsClipped) {
  SetRomFont(5);  // 50 rows
  HidePointer();
  ASSERT_EQ(ScreenRows(), 50);
  TWindow& low = Make<TWindow>(2, 70, 40, 30, 10, "Low");
  TWindow& high = Make<TWindow>(3, 5, 3, 20, 5, "High");
  low.Open();
  high.Open();
  Steps(1);
  SetRomFont(2);  // back to 25 rows: the low window lies off the screen
  HidePointer();
  ASSERT_EQ(ScreenRows(), 25);
  app().RedrawScreen();
  Steps(1);
  EXPECT_EQ(low.ScreenRow(), 40) << "windows keep their places";
  ExpectFullRepaint("smaller screen");
  app().Activate(low.WindowId());
  Steps(1);
  ExpectFullRepaint("off-screen window active");
}

TEST_F(ApplicationTest, OutOfMemoryTextInEveryLanguage) {
  const struct {
    int language;
    const char* text;  // as the terminal shows the code page bytes
  } cases[] = {
      {kEnglish, "Not enough memory !!!"},          {kFrench, "Mémoire insuffisante !!!"},
      {kGerman, "Speicherkapazität zu gering !!!"}, {kItalian, "Memoria insufficiente !!!"},
      {kSpanish, "¡No hay memoria suficiente!"},    {kDutch, "Onvoldoende geheugen !"},
      {kGreek, "ΔΕΝ ΥΠΑΡΧΕΙ ΑΡΚΕΤΗ ΜΝΗΜΗ !!!"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetLanguage(c.language));
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EXIT(handler(), ExitedWithCode(1), std::string(c.text) + "\n\n$") << c.language;
  }
  SetLanguage(kEnglish);
}

}  // namespace
}  // namespace orvex
