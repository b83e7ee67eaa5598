// Searching in a help window, through the headless machine: the search window, F3 and
// Shift+F3, all topics as a generated topic with links and Back, stopping a search, and
// type-ahead in the Index. Help files are compiled by our own compiler in the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compiler/console.h"
#include "compiler/driver.h"
#include "host/speaker.h"
#include "platform_fixture.h"
#include "ui/application.h"
#include "ui/help_search_window.h"
#include "ui/help_text_zone.h"
#include "ui/help_window.h"

namespace orvex::testing {
namespace {

// Topic numbers by name: Contents 0, Index 1, Printing 2, Schools 3; in the file Contents,
// Printing, Schools, Index.
const char kSource[] =
    "<Contents>Welcome\n"
    "[kw]welcome\n"
    "See [..Printing]<Printing> for paper.\n"
    "Nothing here.\n"
    "PRINT it, then print again.\n"
    "<Printing>How to print\n"
    "[kw]printer\n"
    "[kw]Print queue\n"
    "Printers print pages.\n"
    "Line two.\n"
    "<Schools>Schools\n"
    "[kw]\x90"
    "cole\n"
    "[kw]zebra\n"
    "Une \x82"
    "cole, an ECOLE.\n";

class QuietConsole : public compiler::Console {
 public:
  void Write(std::string_view) override {}
  void WriteName(std::string_view) override {}
  void WriteError(std::string_view) override {}
  void WriteErrorName(std::string_view) override {}
  void Flush() override {}
  void ClearScreen() override {}
  int ReadKey() override { return compiler::kEscapeKey; }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HelpSearchTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The real English texts, as loose files beside the test.
    for (const char* name : {"qxvocab.eng", "vocab.eng"}) {
      const std::string bytes = ReadFile(std::string(ORVEX_SOURCE_ROOT) + "/data/vocab/" + name);
      std::string upper(name);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::ofstream(upper, std::ios::binary) << bytes;
    }
    // The texts are loaded afresh, as the language may be current from an earlier test.
    ResetLanguageForTesting();
    SetPointerMode(PointerDriver);
    application_ = std::make_unique<TApplication>(kEnglish);
    application_->Start();
    window_ = std::make_unique<THelpWindow>(1, 1, 80, 25, "ORVEX Help");
  }
  void TearDown() override {
    application_->CloseAll();
    window_.reset();
    application_.reset();
    PlatformTest::TearDown();
  }

  // Compiles source (LF line ends) and opens the window on it.
  void Open(const std::string& source) {
    std::string dos;
    for (char c : source) {
      if (c == '\n') dos += '\r';
      dos += c;
    }
    std::ofstream("help.txt", std::ios::binary) << dos;
    QuietConsole console;
    ASSERT_EQ(compiler::RunCompiler({"help.txt", "help.hlp"}, console), 0);
    ASSERT_TRUE(window_->LoadHelpFile((std::filesystem::current_path() / "help.hlp").string()));
    window_->Open();
    application_->UpdateScreen();
  }

  // A keystroke, then passes of the event loop until it is read.
  void Key(std::uint8_t character, std::uint8_t scan, std::uint8_t shift = 0) {
    headless_->TypeKey(character, scan, shift);
    Run();
  }
  void Type(std::string_view text) {
    headless_->TypeText(text);
    Run();
  }
  void Run() {
    for (int i = 0; i < 50 && KeyWaiting(); ++i) application_->Step();
    application_->Step();
  }
  void CtrlF() { Key(6, 0x21, 4); }
  void Enter() { Key(13, 0x1C); }
  void Escape() { Key(27, 0x01); }
  void F3() { Key(0, 0x3D); }
  void ShiftF3() { Key(0, 0x56, 2); }
  void AltA() { Key(0, 0x1E, 8); }

  THelpTextZone* zone() { return window_->TextZone(); }
  std::string Caption() { return zone()->Caption(); }
  // Cursor and selection of the zone: "column,line" and "first-last@line" or "".
  std::string Cursor() {
    int column = 0, line = 0;
    zone()->GetCursor(column, line);
    return std::to_string(column) + "," + std::to_string(line);
  }
  std::string Selection() {
    if (!zone()->HasSelection()) return "";
    int fc, fl, lc, ll;
    zone()->GetSelection(fc, fl, lc, ll);
    std::string text = std::to_string(fc) + "-" + std::to_string(lc) + "@" + std::to_string(fl);
    if (fl != ll) text.append("/").append(std::to_string(ll));
    return text;
  }
  std::string Line(int n) { return std::string(zone()->LineText(n), zone()->LineLength(n)); }
  std::vector<host::Note> Notes() { return host::TheMachine().speaker().notes(); }

  std::unique_ptr<TApplication> application_;
  std::unique_ptr<THelpWindow> window_;
};

TEST_F(HelpSearchTest, SearchWindowFindsAndOffersTheWordsAgain) {
  Open(kSource);
  ASSERT_EQ(Caption(), "Welcome");
  for (const bool slash : {false, true}) {
    SCOPED_TRACE(slash);
    if (slash) {
      Key('/', 0x35);
    } else {
      CtrlF();
    }
    THelpSearchWindow* search = zone()->SearchWindow();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsOpened());
    EXPECT_TRUE(search->IsActive());
    EXPECT_EQ(search->Caption(), "Search");
    EXPECT_EQ(search->WordsZone()->Caption(), "~Words :");
    EXPECT_EQ(search->FindButton()->Caption(), "~Find");
    EXPECT_EQ(search->AllTopicsButton()->Caption(), "~All topics");
    EXPECT_EQ(search->CancelButton()->Caption(), "Cancel");
    // The words of the last search are offered again.
    EXPECT_EQ(search->WordsZone()->Words(), slash ? "print" : "");
    if (!slash) Type("print");
    Enter();
    EXPECT_FALSE(search->IsOpened());
    EXPECT_TRUE(window_->IsActive());
  }
  // Ctrl+F found "Printing" right of the cursor, '/' and Enter the next match, "PRINT".
  EXPECT_EQ(Selection(), "1-5@3");
  EXPECT_EQ(Cursor(), "1,3");

  // Left behind the help window by a click there, it comes back to the front with what was
  // typed in it.
  CtrlF();
  Type("abc");
  // A click: pressed at the event loop's first poll, released at the next ones.
  application_->UpdateScreen();
  int polls = 0;
  headless_->SetPumpHook([&] { headless_->MouseInput(4 * 8, 21 * 8, polls++ == 0 ? 1 : 0); });
  application_->Step();
  headless_->SetPumpHook(nullptr);
  application_->Step();
  headless_->Advance(1000);
  ASSERT_TRUE(window_->IsActive());
  const std::string clicked = Cursor();
  EXPECT_TRUE(zone()->SearchWindow()->IsOpened());
  Key('/', 0x35);
  EXPECT_TRUE(zone()->SearchWindow()->IsActive());
  EXPECT_EQ(zone()->SearchWindow()->WordsZone()->Words(), "abc");
  EXPECT_FALSE(zone()->SearchWindow()->WordsZone()->HasSelection());
  Escape();
  EXPECT_EQ(Cursor(), clicked);

  // Escape cancels: nothing moves.
  CtrlF();
  Type("xyz");
  Escape();
  EXPECT_FALSE(zone()->SearchWindow()->IsOpened());
  EXPECT_EQ(Cursor(), clicked);
  EXPECT_EQ(zone()->SearchWords(), "print");
}

// The words of the last search are offered selected: typing or a paste replaces them, Enter
// searches them again, Home, End and the arrows drop the selection so that they can be edited.
TEST_F(HelpSearchTest, OfferedWordsAreSelected) {
  Open(kSource);
  CtrlF();
  Type("print");
  Enter();
  ASSERT_EQ(zone()->SearchWords(), "print");
  const struct {
    const char* what;
    std::function<void()> keys;
    std::string words;
  } cases[] = {
      {"typed", [&] { Type("beta"); }, "beta"},
      {"pasted",
       [&] {
         headless_->Paste("gamma");
         Run();
       },
       "gamma"},
      {"Backspace", [&] { Key(8, 0x0E); }, ""},
      {"Home", [&] { Key(0, 0x47), Type("x"); }, "xprint"},
      {"End", [&] { Key(0, 0x4F), Type("x"); }, "printx"},
      {"Left", [&] { Key(0, 0x4B), Type("x"); }, "prinxt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CtrlF();
    TSearchWordsZone* words = zone()->SearchWindow()->WordsZone();
    ASSERT_EQ(words->Words(), "print");
    ASSERT_TRUE(words->HasSelection());
    int fc = 0, fl = 0, lc = 0, ll = 0;
    words->GetSelection(fc, fl, lc, ll);
    EXPECT_EQ(std::vector<int>({fc, fl, lc, ll}), std::vector<int>({1, 1, 5, 1}));
    int column = 0, line = 0;
    words->GetCursor(column, line);
    EXPECT_EQ(column, 6);
    c.keys();
    EXPECT_EQ(words->Words(), c.words);
    Escape();
  }
  // Enter searches the offered words again: the next match.
  const std::string before = Cursor();
  CtrlF();
  Enter();
  EXPECT_EQ(zone()->SearchWords(), "print");
  EXPECT_NE(Cursor(), before);
  EXPECT_EQ(Selection(), "1-5@3");
}

TEST_F(HelpSearchTest, F3AndShiftF3WrapWithANote) {
  Open(kSource);
  zone()->FindWords("print");
  // The link's key word "Printing" is the first match, then the two of line 3.
  EXPECT_EQ(Selection(), "5-9@1");
  struct Step {
    bool forward;
    const char* selection;
    const char* caption;
  };
  const Step steps[] = {
      {true, "1-5@3", "Welcome"},
      {true, "16-20@3", "Welcome"},
      {true, "5-9@1", "Welcome - Continued from the top"},
      {false, "16-20@3", "Welcome - Continued from the bottom"},
      {false, "1-5@3", "Welcome"},
      {false, "5-9@1", "Welcome"},
  };
  for (const Step& s : steps) {
    if (s.forward) {
      F3();
    } else {
      ShiftF3();
    }
    EXPECT_EQ(Selection(), s.selection) << s.selection;
    EXPECT_EQ(Caption(), s.caption) << s.selection;
  }
  // Words found nowhere: the refusal beep and a note; the selection stays.
  host::TheMachine().speaker().ClearNotes();
  zone()->FindWords("nowhere");
  EXPECT_EQ(Caption(), "Welcome - Not found");
  EXPECT_EQ(Notes().size(), 1u);
  Key(0, 0x50);  // Down: the note goes
  EXPECT_EQ(Caption(), "Welcome");
}

TEST_F(HelpSearchTest, MatchesIgnoreCaseAndAccentsAndRunAcrossLinks) {
  Open(kSource);
  struct Case {
    const char* words;
    const char* selection;
  };
  const Case cases[] = {
      {"see printing for", "1-16@1"},  // across the link's key word
      {"it, THEN", "7-14@3"},
      {"nothing", "1-7@2"},
  };
  for (const Case& c : cases) {
    zone()->SetCursor(1, 1, true);
    EXPECT_TRUE(zone()->FindWords(c.words)) << c.words;
    EXPECT_EQ(Selection(), c.selection) << c.words;
  }
  window_->ShowTopic("Schools", true);
  zone()->FindWords("ecole");
  EXPECT_EQ(Selection(), "5-9@1");
  F3();
  EXPECT_EQ(Selection(), "15-19@1");
}

TEST_F(HelpSearchTest, AllTopicsGivesAGeneratedTopicWithLinksAndBack) {
  Open(kSource);
  zone()->SetCursor(3, 2, true);
  CtrlF();
  Type("print");
  AltA();
  EXPECT_FALSE(zone()->SearchWindow()->IsOpened());
  ASSERT_TRUE(zone()->ShowingResult());
  EXPECT_EQ(Caption(), "\"print\": 7 matches in 3 topics");
  ASSERT_EQ(zone()->LineCount(), 3);
  EXPECT_EQ(Line(1), "Welcome       3");
  EXPECT_EQ(Line(2), "How to print  2");
  EXPECT_EQ(Line(3), "Index         2");
  EXPECT_TRUE(window_->Button(kHelpButtonBack)->IsEnabled());
  EXPECT_FALSE(window_->Button(kHelpButtonNext)->IsEnabled());

  // Following the second line's link opens the topic with the first match selected.
  Key(0, 0x50);  // Down
  ASSERT_NE(zone()->SelectedLink(), nullptr);
  Enter();
  EXPECT_EQ(Caption(), "How to print");
  EXPECT_EQ(Selection(), "1-5@1");
  F3();
  EXPECT_EQ(Selection(), "10-14@1");

  // Back to the result with its cursor, Back again to where the search started.
  window_->GoBack();
  EXPECT_TRUE(zone()->ShowingResult());
  EXPECT_EQ(Caption(), "\"print\": 7 matches in 3 topics");
  EXPECT_EQ(Cursor(), "1,2");
  window_->GoBack();
  EXPECT_EQ(Caption(), "Welcome");
  EXPECT_EQ(Cursor(), "3,2");
  EXPECT_FALSE(window_->Button(kHelpButtonBack)->IsEnabled());

  // Nothing found: one line that says so.
  zone()->SearchAllTopics("nowhere at all");
  EXPECT_EQ(Caption(), "\"nowhere at all\": 0 matches in 0 topics");
  EXPECT_EQ(Line(1), "No topic holds these words.");
}

// A terminal resized while a result is shown: the window is laid out again with it.
TEST_F(HelpSearchTest, ResultAndWordsSurviveANewLayout) {
  Open(kSource);
  ASSERT_TRUE(zone()->SearchAllTopics("print"));
  window_->Relayout(1, 1, 100, 30);
  EXPECT_TRUE(zone()->ShowingResult());
  EXPECT_EQ(Caption(), "\"print\": 7 matches in 3 topics");
  EXPECT_EQ(zone()->SearchWords(), "print");
  Key(0, 0x50);  // Down
  Enter();
  EXPECT_EQ(Caption(), "How to print");
  EXPECT_EQ(Selection(), "1-5@1");
  window_->GoBack();
  EXPECT_TRUE(zone()->ShowingResult());
  window_->GoBack();
  EXPECT_EQ(Caption(), "Welcome");
}

TEST_F(HelpSearchTest, EscapeStopsALongSearch) {
  std::string source = "<Contents>Start\nText.\n";
  for (int i = 0; i < 3000; ++i) source += "<T" + std::to_string(i) + ">Title\nSome words.\n";
  Open(source);
  const std::string caption = Caption();
  CtrlF();
  Type("words");
  // Escape typed right behind the button's key: the search sees it between two pieces.
  headless_->TypeKey(0, 0x1E, 8);
  headless_->TypeKey(27, 0x01);
  Run();
  EXPECT_FALSE(zone()->ShowingResult());
  EXPECT_EQ(Caption(), caption + " - Search stopped");
  EXPECT_FALSE(window_->Button(kHelpButtonBack)->IsEnabled());
  // The Escape went to the search, not to the help window.
  EXPECT_TRUE(window_->IsOpened());

  // Without Escape it runs to the end; a search that takes its time shows its progress
  // (each piece taking 100 ms here, so that every one is shown).
  std::vector<std::string> captions;
  headless_->SetAutoAdvance(100);
  headless_->SetPumpHook([&] { captions.push_back(Caption()); });
  EXPECT_TRUE(zone()->SearchAllTopics("words"));
  headless_->SetPumpHook(nullptr);
  headless_->SetAutoAdvance(0);
  EXPECT_EQ(Caption(), "\"words\": 3000 matches in 3000 topics");
  // Shown once the search has lasted a while, between pieces of 256 topics.
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.front(), "Start - Search stopped");
  EXPECT_EQ(captions.back(), "Searching: 2560 of 3001 topics");
}

TEST_F(HelpSearchTest, ProgressIsRedrawnNowAndThenAndKeysTypedMeanwhileWaitTheirTurn) {
  std::string source = "<Contents>Start\nText.\n";
  for (int i = 0; i < 3000; ++i) source += "<T" + std::to_string(i) + ">Title\nSome words.\n";
  Open(source);
  CtrlF();
  Type("words");
  // Each look at the keys takes 30 ms; two Downs are typed once the progress shows.
  std::vector<std::pair<std::int64_t, std::string>> shown;
  headless_->SetAutoAdvance(30);
  headless_->SetPumpHook([&] {
    const std::string caption = Caption();
    if (caption.rfind("Searching", 0) != 0) return;
    if (shown.empty()) {
      headless_->TypeKey(0, 0x50);
      headless_->TypeKey(0, 0x50);
    }
    if (shown.empty() || shown.back().second != caption) {
      shown.emplace_back(ClockMilliseconds(), caption);
    }
  });
  AltA();
  headless_->SetPumpHook(nullptr);
  headless_->SetAutoAdvance(0);
  ASSERT_GE(shown.size(), 2u);
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i].first - shown[i - 1].first, 100) << shown[i].second;
  }
  // The keys were not lost: after the result they moved the cursor down two lines.
  ASSERT_TRUE(zone()->ShowingResult());
  EXPECT_EQ(Caption(), "\"words\": 3000 matches in 3000 topics");
  EXPECT_EQ(Cursor(), "1,3");
}

TEST_F(HelpSearchTest, TypeAheadInTheIndex) {
  Open(kSource);
  window_->ShowIndex();
  ASSERT_EQ(Caption(), "Index");
  host::TheMachine().speaker().ClearNotes();
  struct Step {
    const char* keys;
    int pauseBefore;  // milliseconds
    const char* keyWord;
    std::size_t beeps;
  };
  const Step steps[] = {
      {"p", 0, "Print queue", 0},
      {"RI", 0, "Print queue", 0},
      {"nte", 0, "printer", 0},
      {"e", 1000,
       "\x90"
       "cole",
       0},  // a second's pause starts again; accents ignored
      {"x", 0,
       "\x90"
       "cole",
       1},  // nothing begins "ex": a beep, the letter dropped
      {"c", 0,
       "\x90"
       "cole",
       1},
      {"z", 1500, "zebra", 1},
  };
  for (const Step& s : steps) {
    headless_->Advance(s.pauseBefore);
    Type(s.keys);
    int column = 0, line = 0;
    zone()->GetCursor(column, line);
    EXPECT_EQ(column, 1) << s.keys;
    ASSERT_NE(zone()->SelectedLink(), nullptr) << s.keys;
    EXPECT_EQ(Line(line), s.keyWord) << s.keys;
    EXPECT_EQ(Notes().size(), s.beeps) << s.keys;
  }
  // Backspace starts again at once.
  Key(8, 0x0E);
  Type("w");
  int column = 0, line = 0;
  zone()->GetCursor(column, line);
  EXPECT_EQ(Line(line), "welcome");
  // Outside the Index letters do nothing.
  window_->ShowContents();
  const std::string cursor = Cursor();
  Type("pr");
  EXPECT_EQ(Cursor(), cursor);
}

}  // namespace
}  // namespace orvex::testing
