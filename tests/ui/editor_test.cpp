// orvex-edit's editor on the headless machine: after every command the keyboard is the text's
// again, with its cursor, selection and view; the windows follow the terminal's size, keeping
// the text and whatever window is open; below the smallest size a note stands in for them;
// the file's name is shown as the system names it.
#include "ui/edit/editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/machine.h"
#include "platform_fixture.h"
#include "ui/help_window.h"
#include "ui/push_button.h"
#include "ui/screen_fit.h"
#include "ui/text_zone.h"
#include "ui/window.h"

namespace orvex::edit {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Public: the tables of commands below drive the fixture.
class EditorTest : public testing::PlatformTest {
 public:
  // A terminal's display, which can change size.
  EditorTest() { options_.vga = false; }

  void SetUp() override {
    PlatformTest::SetUp();
    for (const char* name : {"qxvocab.eng", "vocab.eng"}) {
      std::string upper(name);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::ofstream(upper, std::ios::binary)
          << ReadFile(std::string(ORVEX_SOURCE_ROOT) + "/data/vocab/" + name);
    }
    ResetLanguageForTesting();
    SetPointerMode(PointerDriver);
    application_ = std::make_unique<EditorApplication>(kEnglish);
    application_->Start();
  }

  void TearDown() override {
    application_->CloseAll();
    editor_.reset();
    application_.reset();
    ResetLanguageForTesting();
    PlatformTest::TearDown();
  }

  // An editor on a file that does not exist yet, with two typed lines: the text changed, the
  // cursor behind "line" and the word selected backwards, so that the cursor stands at its
  // start: "second line" with "line" (columns 8-11) selected.
  void StartTyped(const std::string& name = "text.txt") {
    editor_ = std::make_unique<Editor>(*application_, name, kLineLength,
                                       [] { return std::string("no-manual.hlp"); });
    std::string error;
    ASSERT_TRUE(editor_->Build(false, error)) << error;
    Type("hello world\rsecond line");
    for (int i = 0; i < 4; ++i) Key(0, 0x4B, 0x02);  // Shift+Left
    ASSERT_TRUE(zone()->IsFocused());
    ASSERT_EQ(State(), Expected());
  }

  TTextZone* zone() const { return editor_->Zone(); }

  // Keys as the terminal types them, then passes of the event loop until they are read.
  void Key(std::uint8_t character, std::uint8_t scan, std::uint8_t shift = 0) {
    headless_->TypeKey(character, scan, shift);
    Run();
  }
  void Type(std::string_view text) {
    headless_->TypeText(text);
    Run();
  }
  void Run() {
    for (int i = 0; i < 200 && KeyWaiting(); ++i) application_->Step();
    application_->Step();
  }
  // A click on a screen cell (from 1).
  void Click(int column, int row) {
    headless_->MouseInput((column - 1) * 8, (row - 1) * 8, 1);
    headless_->MouseInput((column - 1) * 8, (row - 1) * 8, 0);
    application_->Step();
    application_->Step();
    headless_->Advance(1000);
  }
  // The terminal takes a new size and the editor follows at its next step.
  void Resize(int columns, int rows) {
    host::TheMachine().video().SetDisplaySize(columns, rows);
    host::TheMachine().hooks().restart();
    application_->Step();
    application_->UpdateScreen();
  }

  // What the user sees of the text: cursor, selection and view.
  struct TextState {
    int column, line;
    std::vector<int> selection;
    int top, left;
    bool operator==(const TextState&) const = default;
  };
  TextState State() const {
    TextState state{};
    zone()->GetCursor(state.column, state.line);
    if (zone()->HasSelection()) {
      int fc, fl, lc, ll;
      zone()->GetSelection(fc, fl, lc, ll);
      state.selection = {fc, fl, lc, ll};
    }
    state.top = zone()->TopLine();
    state.left = zone()->LeftColumn();
    return state;
  }
  static TextState Expected() { return {8, 2, {8, 2, 11, 2}, 1, 1}; }
  std::string Line(int n) const { return zone()->LineText(n); }

  std::unique_ptr<EditorApplication> application_;
  std::unique_ptr<Editor> editor_;
};

// Whatever command is given, the keys typed after it go to the text: "xy" replaces the
// selected word, and the cursor, selection and view are as they were before the command.
TEST_F(EditorTest, AfterEveryCommandTheKeysGoToTheText) {
  const struct {
    const char* what;
    std::string file = "text.txt";
    std::function<void(EditorTest&)> command;
    bool saved = false;
  } cases[] = {
      {"Alt+S", "text.txt", [](EditorTest& t) { t.Key(0, 0x1F, 0x08); }, true},
      {"F2", "text.txt", [](EditorTest& t) { t.Key(0, 0x3C); }, true},
      {"a click on Save", "text.txt", [](EditorTest& t) { t.Click(5, 24); }, true},
      {"Alt+C, then Cancel by Escape", "text.txt",
       [](EditorTest& t) {
         t.Key(0, 0x2E, 0x08);
         ASSERT_TRUE(t.editor_->Question()->IsOpened());
         t.Key(27, 0x01);
       }},
      {"Escape, then Alt+C on Cancel", "text.txt",
       [](EditorTest& t) {
         t.Key(27, 0x01);
         ASSERT_TRUE(t.editor_->Question()->IsOpened());
         t.Key(0, 0x2E, 0x08);
       }},
      {"a click on Close, then the question's close box", "text.txt",
       [](EditorTest& t) {
         t.Click(16, 24);
         TWindow* question = t.editor_->Question();
         ASSERT_TRUE(question->IsOpened());
         t.Click(question->ScreenColumn(), question->ScreenRow());
       }},
      {"a failed save, its message closed by Enter", "nowhere/text.txt",
       [](EditorTest& t) {
         t.Key(0, 0x1F, 0x08);
         ASSERT_TRUE(t.editor_->Message()->IsOpened());
         t.Key(13, 0x1C);
       }},
      {"a failed save, its message closed by its close box", "nowhere/text.txt",
       [](EditorTest& t) {
         t.Key(0, 0x3C);
         TWindow* message = t.editor_->Message();
         ASSERT_TRUE(message->IsOpened());
         t.Click(message->ScreenColumn(), message->ScreenRow());
       }},
      {"Alt+C, Yes, a failed save and its message closed", "nowhere/text.txt",
       [](EditorTest& t) {
         t.Key(0, 0x2E, 0x08);
         t.Key(13, 0x1C);
         ASSERT_TRUE(t.editor_->Message()->IsOpened());
         t.Key(13, 0x1C);
       }},
      {"F1, the manual closed by Escape", "text.txt",
       [](EditorTest& t) {
         t.Key(0, 0x3B);
         ASSERT_TRUE(t.editor_->Help()->IsActive());
         t.Key(27, 0x01);
       }},
      {"F1, the manual closed by its close box", "text.txt",
       [](EditorTest& t) {
         t.Key(0, 0x3B);
         ASSERT_TRUE(t.editor_->Help()->IsActive());
         t.Click(1, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartTyped(c.file);
    c.command(*this);
    EXPECT_FALSE(editor_->DialogOpen());
    EXPECT_FALSE(editor_->Help()->IsOpened());
    EXPECT_TRUE(editor_->MainWindow()->IsActive());
    EXPECT_TRUE(zone()->IsFocused());
    EXPECT_FALSE(editor_->SaveButton()->IsFocused());
    EXPECT_FALSE(editor_->CloseButton()->IsFocused());
    EXPECT_EQ(State(), Expected());
    EXPECT_EQ(editor_->Modified(), !c.saved);
    if (c.saved) {
      EXPECT_EQ(ReadFile(c.file), "hello world\r\nsecond line\r\n");
    }
    // Typing right after the command: the text takes it, nothing else does.
    Type("xy");
    EXPECT_FALSE(application_->QuitRequested());
    EXPECT_EQ(Line(2), "second xy");
    EXPECT_TRUE(editor_->Modified());
    application_->CloseAll();
    editor_.reset();
    std::filesystem::remove(c.file);
  }
}

// Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste exactly as Ctrl+Insert, Shift+Delete and
// Shift+Insert do: the cursor stays before a pasted text. A paste from the terminal is typed
// text: the cursor ends behind it.
TEST_F(EditorTest, TheClipboardKeysAndTheirCtrlLetterTwins) {
  const auto ctrlC = [](EditorTest& t) { t.Key(0x03, 0x2E, 0x04); };
  const auto ctrlInsert = [](EditorTest& t) { t.Key(0, 0x92, 0x04); };
  const auto end = [](EditorTest& t) { t.Key(0, 0x4F); };
  const struct {
    const char* what;
    std::function<void(EditorTest&)> keys;
    std::string line;
    int column;
    bool selected;
    bool modified;  // by the keys, not by the typing that made the text
  } cases[] = {
      {"Ctrl+C", ctrlC, "second line", 8, true, false},
      {"Ctrl+Insert", ctrlInsert, "second line", 8, true, false},
      {"Ctrl+X", [](EditorTest& t) { t.Key(0x18, 0x2D, 0x04); }, "second", 8, false, true},
      {"Shift+Delete", [](EditorTest& t) { t.Key(0, 0x53, 0x02); }, "second", 8, false, true},
      {"Ctrl+C, End, Ctrl+V",
       [&](EditorTest& t) {
         ctrlC(t);
         end(t);
         t.Key(0x16, 0x2F, 0x04);
       },
       "second lineline", 12, false, true},
      {"Ctrl+Insert, End, Shift+Insert",
       [&](EditorTest& t) {
         ctrlInsert(t);
         end(t);
         t.Key(0, 0x52, 0x02);
       },
       "second lineline", 12, false, true},
      {"Ctrl+C, End, a paste from the terminal",
       [&](EditorTest& t) {
         ctrlC(t);
         end(t);
         headless_->Paste("line");
         t.Run();
       },
       "second lineline", 16, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    application_->SetClipboard("old");
    StartTyped();
    // The text as typed counts as a change; saving makes the keys' own changes show.
    Key(0, 0x3C);
    ASSERT_FALSE(editor_->Modified());
    c.keys(*this);
    EXPECT_EQ(application_->Clipboard(), "line");
    EXPECT_EQ(Line(1), "hello world");
    EXPECT_EQ(Line(2), c.line);
    int column = 0, line = 0;
    zone()->GetCursor(column, line);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(zone()->HasSelection(), c.selected);
    EXPECT_EQ(editor_->Modified(), c.modified);
    EXPECT_TRUE(zone()->IsFocused());
    application_->CloseAll();
    editor_.reset();
    std::filesystem::remove("text.txt");
  }
}

// The windows fill the terminal at every size (at least 40 x 10); the text, cursor, view and
// selection stay, and so does a question, a message or the manual that was open, centred.
TEST_F(EditorTest, TheWindowsFollowTheTerminalsSize) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  std::ofstream("long.txt", std::ios::binary) << text;
  editor_ = std::make_unique<Editor>(*application_, "long.txt", kLineLength,
                                     [] { return std::string("no-manual.hlp"); });
  std::string error;
  ASSERT_TRUE(editor_->Build(true, error)) << error;
  zone()->ScrollToLine(40);
  zone()->Select(3, 50, 6, 50);
  const TextState before = State();
  ASSERT_EQ(before.top, 40);

  const struct {
    int columns, rows;
    int top;  // the view: the cursor line 50 stays in sight
  } sizes[] = {{120, 40, 40}, {50, 12, 44}, {40, 10, 46}, {80, 25, 46}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    Resize(size.columns, size.rows);
    TWindow* main = editor_->MainWindow();
    EXPECT_EQ(main->Width(), size.columns);
    EXPECT_EQ(main->Height(), size.rows);
    EXPECT_EQ(zone()->Width(), size.columns - 2);
    EXPECT_EQ(zone()->Height(), size.rows - 4);
    EXPECT_EQ(editor_->SaveButton()->Y(), size.rows - 2);
    EXPECT_EQ(zone()->LineCount(), 100);
    EXPECT_EQ(Line(77), "line 77");
    TextState now = State();
    EXPECT_EQ(now.top, size.top);
    now.top = before.top;
    EXPECT_EQ(now, before);
    EXPECT_TRUE(zone()->IsFocused());
    EXPECT_FALSE(editor_->Modified());
    const std::string status = std::string("Line 50  Column 6").substr(0, size.columns - 29);
    EXPECT_NE(headless_->ScreenText().find(status), std::string::npos);
  }

  // An open question stays open and centred, with the button that has the focus.
  Type("z");
  Key(27, 0x01);
  ASSERT_TRUE(editor_->Question()->IsOpened());
  Key(0, 0x4D);  // Right: the focus to No
  Resize(100, 30);
  TWindow* question = editor_->Question();
  EXPECT_TRUE(question->IsOpened());
  EXPECT_TRUE(question->IsActive());
  EXPECT_EQ(question->ScreenColumn(), (100 - question->Width()) / 2 + 1);
  EXPECT_EQ(question->ScreenRow(), (30 - 7) / 2 + 1);
  EXPECT_TRUE(editor_->Modified());
  Key(27, 0x01);  // Cancel
  EXPECT_FALSE(question->IsOpened());
  EXPECT_TRUE(zone()->IsFocused());
  EXPECT_EQ(Line(50), "liz50");  // the selection replaced

  // The manual too.
  Key(0, 0x3B);
  ASSERT_TRUE(editor_->Help()->IsActive());
  Resize(90, 28);
  EXPECT_TRUE(editor_->Help()->IsActive());
  EXPECT_EQ(editor_->Help()->Width(), 90);
  EXPECT_EQ(editor_->Help()->Height(), 28);
  Key(27, 0x01);
  EXPECT_TRUE(zone()->IsFocused());
  EXPECT_EQ(editor_->MainWindow()->Width(), 90);
}

TEST_F(EditorTest, AFailedSavesMessageStaysThroughAResize) {
  StartTyped("nowhere/text.txt");
  Key(0, 0x3C);
  ASSERT_TRUE(editor_->Message()->IsOpened());
  const std::string message = editor_->MessageText();
  EXPECT_EQ(message, "\"nowhere/text.txt\" was not saved:\nNo such file or directory.");
  Resize(70, 20);
  TWindow* window = editor_->Message();
  EXPECT_TRUE(window->IsActive());
  EXPECT_EQ(window->ScreenColumn(), (70 - window->Width()) / 2 + 1);
  EXPECT_EQ(editor_->MessageText(), message);
  EXPECT_NE(headless_->ScreenText().find("was not saved:"), std::string::npos);
  Key(13, 0x1C);
  EXPECT_EQ(State(), Expected());
}

// Below 40 x 10 a note with the size needed stands in for the windows; keys reach nothing
// behind it but Escape, which asks to close as always; large enough again, all is back.
TEST_F(EditorTest, BelowTheSmallestSizeANoteStandsInForTheWindows) {
  StartTyped();
  Resize(30, 8);
  ASSERT_TRUE(editor_->ScreenFit()->NoteShown());
  const std::string screen = headless_->ScreenText();
  EXPECT_NE(screen.find("Terminal too small"), std::string::npos) << screen;
  EXPECT_NE(screen.find("at least 40 x 10"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("hello"), std::string::npos) << screen;
  Type("abc");
  Key(0, 0x1F, 0x08);  // Alt+S
  EXPECT_EQ(Line(2), "second line");
  EXPECT_FALSE(std::filesystem::exists("text.txt"));
  // Escape asks, as the text changed.
  Key(27, 0x01);
  EXPECT_TRUE(editor_->Question()->IsOpened());
  EXPECT_FALSE(application_->QuitRequested());
  Resize(80, 25);
  EXPECT_FALSE(editor_->ScreenFit()->NoteShown());
  EXPECT_TRUE(editor_->Question()->IsActive());
  Key(27, 0x01);
  EXPECT_EQ(State(), Expected());
  EXPECT_NE(headless_->ScreenText().find("second line"), std::string::npos);
}

// The title and the message show the file's name as the system names it (UTF-8 decoded into
// the screen's code page), while the file itself keeps its name's bytes.
TEST_F(EditorTest, TheFilesNameIsShownAsTheSystemNamesIt) {
  std::filesystem::create_directory("\xC3\xBCmlaut dir");
  StartTyped("\xC3\xBCmlaut dir/caf\xC3\xA9~1.txt");
  EXPECT_EQ(editor_->MainWindow()->Caption(), "\x81mlaut dir/caf\x82~~1.txt");
  EXPECT_NE(headless_->ScreenText().find("ümlaut dir/café~1.txt"), std::string::npos);
  Key(0, 0x3C);
  EXPECT_EQ(ReadFile("\xC3\xBCmlaut dir/caf\xC3\xA9~1.txt"), "hello world\r\nsecond line\r\n");
  application_->CloseAll();
  editor_.reset();
  StartTyped("missing \xC3\xBC/x.txt");
  Key(0, 0x3C);
  EXPECT_EQ(editor_->MessageText().substr(0, 21), "\"missing \x81/x.txt\" was");
}

}  // namespace
}  // namespace orvex::edit
