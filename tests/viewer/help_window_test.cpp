// The help window: its layout by the window's size, the button captions and commands, a
// window laid out again at another size that keeps the topic, history, view and cursor, and a
// window that follows the terminal, with a note in its place below its smallest size.
#include "help_fixture.h"
#include "host/headless.h"
#include "ui/screen_fit.h"

namespace orvex::testing {
namespace {

TEST(HelpWindowLayoutTest, FollowsTheFormulas) {
  struct Case {
    int width, height;
    bool titled;
    HelpWindowLayout expected;
  };
  const std::vector<Case> cases = {
      {80, 25, true, {80, 25, 2, 4, 76, 20, 2, 14, {3, 18, 33, 48, 63}}},
      {30, 5, true, {40, 10, 2, 4, 36, 5, 2, 6, {3, 10, 17, 24, 31}}},
      {80, 25, false, {80, 25, 2, 3, 76, 21, 1, 14, {3, 18, 33, 48, 63}}},
      {132, 43, true, {132, 43, 2, 4, 128, 38, 2, 25, {1, 27, 53, 79, 105}}},
  };
  for (const Case& c : cases) {
    const HelpWindowLayout l = LayoutHelpWindow(c.width, c.height, c.titled);
    const HelpWindowLayout& e = c.expected;
    EXPECT_EQ(std::tie(l.width, l.height, l.zoneX, l.zoneY, l.zoneWidth, l.zoneHeight, l.buttonY,
                       l.buttonWidth, l.buttonX),
              std::tie(e.width, e.height, e.zoneX, e.zoneY, e.zoneWidth, e.zoneHeight, e.buttonY,
                       e.buttonWidth, e.buttonX))
        << c.width << " x " << c.height;
  }
}

class HelpWindowTest : public HelpTest {};

TEST_F(HelpWindowTest, PlacesItsChildrenAndCaptions) {
  struct Case {
    int width;
    std::vector<int> buttonX;
    int buttonWidth;
  };
  for (const Case& c :
       std::vector<Case>{{80, {3, 18, 33, 48, 63}, 14}, {30, {3, 10, 17, 24, 31}, 6}}) {
    SCOPED_TRACE(c.width);
    OpenWindow(c.width, 25);
    EXPECT_EQ(window_->Width(), std::max(c.width, 40));
    for (int i = 0; i < kHelpButtonCount; ++i) {
      TPushButton* button = window_->Button(i);
      EXPECT_EQ(button->X(), c.buttonX[static_cast<std::size_t>(i)]);
      EXPECT_EQ(button->Y(), 2);
      EXPECT_EQ(button->Width(), c.buttonWidth);
      EXPECT_EQ(button->Style(), 3);
      EXPECT_FALSE(button->IsEnabled());
      EXPECT_FALSE(button->IsDefault());
      EXPECT_FALSE(button->IsCancel());
    }
    EXPECT_EQ(window_->Button(0)->Caption(), "~Contents");
    EXPECT_EQ(window_->Button(4)->Caption(), "~Next");
    EXPECT_EQ(zone()->X(), 2);
    EXPECT_EQ(zone()->Y(), 4);
    EXPECT_EQ(zone()->Width(), window_->Width() - 4);
    EXPECT_EQ(zone()->Height(), 20);
    EXPECT_TRUE(zone()->IsFocused());
    window_->Close();
    window_.reset();
  }
  OpenWindow();
  // The captions centred between the marker cells, the shadow's half block behind.
  EXPECT_EQ(WindowText(3, 2, 15), "   Contents   \xDC");
  EXPECT_EQ(WindowText(63, 2, 15), "     Next     \xDC");
}

TEST_F(HelpWindowTest, CloseBoxCommandClosesTheWindow) {
  OpenWindow();
  EXPECT_TRUE(HelpCommand(window_.get(), "0"));
  EXPECT_FALSE(window_->IsOpened());
}

TEST_F(HelpWindowTest, RelayoutKeepsTopicHistoryViewAndCursor) {
  std::string source = "<Contents>Welcome\n[kw]welcome\n";
  for (int i = 1; i <= 80; ++i) {
    source += "Line " + std::to_string(i) + " [..next]<Second> " + std::string(100, '.') + "\n";
  }
  source += "<Second>Second\n[<<]<Contents>\nText\n";
  OpenWindowOn(Compile(source));
  window_->ShowTopic("Second", true);
  window_->GoBack();
  window_->ShowNext();  // Contents -> Second? Contents has no chain: nothing happens
  zone()->ScrollToLine(30);
  zone()->ScrollToColumn(5);
  zone()->SetCursor(9, 40, false);
  window_->ShowTopic("Second", true);
  window_->GoBack();
  Key(kKeyRight);
  const View view = ViewNow();
  window_->ShowIndex();
  window_->GoBack();
  ASSERT_EQ(ViewNow(), view);
  window_->ShowIndex();
  window_->GoBack();
  zone()->Focus();
  const std::string buttons = Buttons();
  ASSERT_EQ(buttons, "CI---");
  window_->ShowTopic("Second", true);
  window_->GoBack();
  window_->ShowIndex();
  window_->ShowContents();
  const View now = ViewNow();
  const std::size_t history = zone()->History().size();
  for (auto [width, height] : std::vector<std::pair<int, int>>{{120, 40}, {40, 10}, {80, 25}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    window_->Relayout(1, 1, width, height);
    EXPECT_TRUE(window_->IsOpened());
    EXPECT_EQ(window_->Width(), width);
    EXPECT_EQ(zone()->Width(), width - 4);
    EXPECT_EQ(zone()->Height(), height - 5);
    EXPECT_EQ(window_->Button(4)->X(), LayoutHelpWindow(width, height, true).buttonX[4]);
    EXPECT_EQ(ViewNow(), now);
    EXPECT_EQ(zone()->History().size(), history);
    EXPECT_EQ(Buttons(), "CIB--");
    EXPECT_TRUE(zone()->IsFocused());
    EXPECT_EQ(zone()->SelectedLink(), zone()->LinkAt(now.cursorColumn, now.cursorLine));
  }
  // The buttons still act on the new zone, and Back still has its positions.
  Alt(0x30);
  EXPECT_EQ(Caption(), "Index");
  Alt(0x30);
  EXPECT_EQ(Caption(), "Welcome");
  EXPECT_EQ(ViewNow(), view);
  // Enter follows the link under the cursor.
  Key(13);
  EXPECT_EQ(Caption(), "Second");
}

TEST_F(HelpWindowTest, RelayoutDoesNotRunTheClosedHandler) {
  static int closed = 0;
  closed = 0;
  OpenWindow();
  window_->SetClosedHandler([](TObject*, const char*) { return ++closed, true; }, "");
  window_->Relayout(1, 1, 100, 30);
  EXPECT_EQ(closed, 0);
  Key(27);
  EXPECT_EQ(closed, 1);
}

// A terminal that can be resized: a display of the terminal's size, no VGA.
class ScreenFitTest : public HelpTest {
 protected:
  ScreenFitTest() { options_.vga = false; }

  // The terminal takes a new size, as a resize tells the screen.
  void Resize(int columns, int rows) {
    host::TheMachine().video().SetDisplaySize(columns, rows);
    host::TheMachine().hooks().restart();
    fit_->Follow();
    application_->UpdateScreen();
  }
  std::string Screen() const { return headless_->ScreenText(); }

  std::unique_ptr<TScreenFit> fit_;
  int leaves_ = 0;
};

TEST_F(ScreenFitTest, BelowTheSmallestSizeANoteStandsInForTheWindow) {
  std::string source = "<Contents>Welcome\n";
  for (int i = 1; i <= 40; ++i) source += "Line " + std::to_string(i) + " [..go]<Second>\n";
  source += "<Second>Second\nText\n";
  OpenWindowOn(Compile(source));
  fit_ = std::make_unique<TScreenFit>(
      kHelpWindowMinWidth, kHelpWindowMinHeight,
      [this](int columns, int rows) { window_->Relayout(1, 1, columns, rows); },
      [this] { ++leaves_; });
  fit_->Follow();
  EXPECT_FALSE(fit_->NoteShown());
  zone()->ScrollToLine(10);
  zone()->SetCursor(3, 12, false);
  const View view = ViewNow();

  const struct {
    int columns, rows;
    bool note;
  } sizes[] = {{100, 30, false}, {30, 8, true},   {39, 25, true}, {80, 9, true},
               {120, 8, true},   {40, 10, false}, {12, 3, true},  {80, 25, false}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    Resize(size.columns, size.rows);
    EXPECT_EQ(fit_->NoteShown(), size.note);
    const std::string screen = Screen();
    if (size.note) {
      // The note alone, over the whole screen, centred; the window hidden behind it.
      EXPECT_EQ(fit_->Note()->Width(), size.columns);
      EXPECT_EQ(fit_->Note()->Height(), size.rows);
      EXPECT_TRUE(fit_->Note()->IsActive());
      EXPECT_EQ(screen.find("Contents"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("Welcome"), std::string::npos) << screen;
      const std::string first = std::string("Terminal too small").substr(0, size.columns);
      const std::size_t at = screen.find(first);
      ASSERT_NE(at, std::string::npos) << screen;
      const std::size_t row = static_cast<std::size_t>(
          std::count(screen.begin(), screen.begin() + static_cast<long>(at), '\n'));
      EXPECT_EQ(row, static_cast<std::size_t>(std::max((size.rows - 2) / 2, 0)));
      if (size.columns >= 16) {
        EXPECT_NE(screen.find("at least 40 x 10"), std::string::npos);
      }
    } else {
      EXPECT_EQ(window_->Width(), size.columns);
      EXPECT_EQ(window_->Height(), size.rows);
      EXPECT_TRUE(window_->IsActive());
      EXPECT_TRUE(zone()->IsFocused());
      EXPECT_EQ(ViewNow(), view);
      EXPECT_EQ(screen.find("Terminal too small"), std::string::npos);
      EXPECT_NE(screen.find("Welcome"), std::string::npos);
    }
  }

  // While the note shows, keys, clicks and wheel turns reach nothing behind it; Escape and
  // Alt+F4 ask the program to end.
  Resize(30, 8);
  headless_->TypeText("x");
  headless_->TypeKey(9, 0x0F);        // Tab
  headless_->TypeKey(0, 0x30, 0x08);  // Alt+B
  headless_->TypeKey(13, 0x1C);       // Enter
  headless_->TurnWheel(5, 3, 1);
  for (int i = 0; i < 10; ++i) application_->Step();
  Click(5, 3);
  EXPECT_EQ(leaves_, 0);
  headless_->TypeKey(27, 0x01);
  headless_->TypeKey(0, 0x6B, 0x08);  // Alt+F4
  for (int i = 0; i < 10; ++i) application_->Step();
  EXPECT_EQ(leaves_, 2);
  Resize(80, 25);
  EXPECT_EQ(ViewNow(), view);
  EXPECT_TRUE(window_->IsOpened());
  // The keyboard is the text's again.
  Key(kKeyDown);
  EXPECT_EQ(ViewNow().cursorLine, view.cursorLine + 1);
  fit_.reset();
}

// What a program asks of its help window: whether the file loaded, a failed load's message kept
// whatever topic is asked for next, and context help that starts each time with no history.
TEST_F(HelpWindowTest, AFailedLoadKeepsItsMessage) {
  std::ofstream("bad.hlp", std::ios::binary) << "QXHLP38 and then some more bytes";
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {(dir_ / "missing.hlp").string(), "Help file not found."},
      {(dir_ / "bad.hlp").string(), "Invalid help file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    OpenWindow();
    EXPECT_FALSE(window_->LoadHelpFile(c.file));
    EXPECT_FALSE(window_->IsLoaded());
    EXPECT_FALSE(window_->ShowTopic("Contents", false));
    EXPECT_FALSE(window_->ShowTopicAfresh("OpenButton"));
    window_->ShowContents();
    EXPECT_EQ(Lines(), std::vector<std::string>{c.message});
    EXPECT_EQ(Caption(), c.file);
    // A new layout keeps it too.
    window_->Relayout(1, 1, 100, 30);
    EXPECT_FALSE(window_->ShowTopic("Contents", true));
    EXPECT_EQ(Lines(), std::vector<std::string>{c.message});
    EXPECT_EQ(Buttons(), "-----");
  }
  // A file that loads; then none at all, where a topic asked for has no help.
  EXPECT_TRUE(window_->LoadHelpFile(Compile("<Contents>Welcome\nText\n")));
  EXPECT_TRUE(window_->IsLoaded());
  window_->ResetHelp();
  EXPECT_FALSE(window_->IsLoaded());
  EXPECT_FALSE(window_->ShowTopic("Contents", false));
  EXPECT_EQ(Lines(), std::vector<std::string>{"No help available on this topic."});
}

TEST_F(HelpWindowTest, ShowTopicAfreshStartsWithNoHistory) {
  std::string source =
      "<Contents>Welcome\n[kw]welcome\nSee [..open]<Open> and [..save]<Save>.\n"
      "<Open>The Open button\nGo to [..save]<Save>.\n<Save>The Save button\n";
  for (int i = 1; i <= 60; ++i) source += "Line " + std::to_string(i) + "\n";
  OpenWindowOn(Compile(source));
  ASSERT_TRUE(window_->IsLoaded());
  // The user reads around: Back has somewhere to go.
  window_->ShowTopic("Open", true);
  window_->ShowTopic("Save", true);
  zone()->ScrollToLine(30);
  zone()->SetCursor(3, 35, false);
  ASSERT_EQ(zone()->History().size(), 2U);
  ASSERT_EQ(Buttons(), "CIB--");

  const struct {
    const char* topic;
    bool shown;
    View view;
  } cases[] = {
      // The topic shown: back to its first line.
      {"save", true, {"The Save button", 1, 1, 1, 1}},
      {"Open", true, {"The Open button", 1, 1, 1, 1}},
      {"NoSuchTopic", false, {" ", 1, 1, 1, 1}},
      {"Contents", true, {"Welcome", 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    EXPECT_EQ(window_->ShowTopicAfresh(c.topic), c.shown);
    EXPECT_EQ(ViewNow(), c.view);
    EXPECT_TRUE(zone()->History().empty());
    EXPECT_EQ(Buttons()[kHelpButtonBack], '-');
    // Following a link from there makes a history again.
    window_->ShowTopic("Save", true);
    zone()->ScrollToLine(20);
    zone()->SetCursor(2, 25, false);
  }
  // Back works as usual after a fresh start.
  window_->ShowTopicAfresh("Open");
  window_->ShowTopic("Save", true);
  window_->GoBack();
  EXPECT_EQ(Caption(), "The Open button");
  EXPECT_EQ(Buttons()[kHelpButtonBack], '-');
}

}  // namespace
}  // namespace orvex::testing
