// The hypertext text zone in its help window: the first topic, the three messages, links drawn
// and followed by keyboard and mouse, Tab and Shift+Tab, the chains, Index and Contents, Back
// with exact positions and the enabling of the five buttons.
#include <string>
#include <vector>

#include "help_fixture.h"
#include "ui/scroll_bar.h"

namespace orvex::testing {
namespace {

std::string Numbered(const std::string& prefix, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

const std::string kLong(400, 'x');

// Topic numbers: Contents 0, Index 1, Second 2, Third 3.
const std::string kSource =
    "<Contents>Welcome\n"
    "[>>]<Second>\n"
    "See [..Second]<Second> and [..]<Third>.\n"
    "[..Gone]<Nowhere> leads nowhere.\n" +
    Numbered("Contents line ", 3, 60) +
    "Far [..Second]<Second>\n"
    "<Second>Second topic\n"
    "[<<]<>\n"
    "[>>]<>\n"
    "[kw]second\n" +
    Numbered("Second line ", 1, 39) + "Go to [..Third]<Third> now\n" +
    Numbered("Second line ", 41, 50) +
    "<Third>Third topic\n"
    "[<<]<>\n"
    "[kw]third\n" +
    kLong + "\nafter [..home]<Contents>\n" + std::string(130, '-') + "[..cut]<Contents>" +
    std::string(10, '-') + "[..gone]<Contents>\n";

class HelpTextZoneTest : public HelpTest {
 protected:
  void Open() { OpenWindowOn(Compile(kSource)); }
  // The cursor to a place of the zone, as a click would put it.
  void Cursor(int column, int line) { zone()->SetCursor(column, line, true); }
};

TEST_F(HelpTextZoneTest, FirstTopicIsContentsElseIndexElseNothing) {
  struct Case {
    std::string source, caption, buttons, firstLine;
  };
  const std::vector<Case> cases = {
      {kSource, "Welcome", "CI--N", "See Second and Third topic."},
      {"<Alpha>Alpha title\n[kw]alpha\nText\n", "Index", "-I---", ""},
      {"<Alpha>Alpha title\nText\n", " ", "-----", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    OpenWindow();
    EXPECT_TRUE(window_->LoadHelpFile(Compile(c.source)));
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(Buttons(), c.buttons);
    ASSERT_GE(zone()->LineCount(), 1);
    if (!c.firstLine.empty()) {
      EXPECT_EQ(Lines()[0], c.firstLine);
    }
    EXPECT_FALSE(zone()->IsEditable());
    window_->Close();
    window_.reset();
  }
}

TEST_F(HelpTextZoneTest, MessagesShowInTheZone) {
  // 120: no such file; 121: not a help file; 122: a link to no topic.
  OpenWindow();
  const std::string missing = (dir_ / "missing.hlp").string();
  EXPECT_FALSE(window_->LoadHelpFile(missing));
  EXPECT_EQ(Lines(), std::vector<std::string>{"Help file not found."});
  EXPECT_EQ(Caption(), missing);
  EXPECT_EQ(Buttons(), "-----");

  std::ofstream("bad.hlp", std::ios::binary) << "QXHLP38 and then some more bytes";
  EXPECT_FALSE(window_->LoadHelpFile((dir_ / "bad.hlp").string()));
  EXPECT_EQ(Lines(), std::vector<std::string>{"Invalid help file."});
  EXPECT_EQ(Buttons(), "-----");

  EXPECT_TRUE(window_->LoadHelpFile(Compile(kSource)));
  Cursor(2, 2);  // on "Gone"
  Key(13);
  EXPECT_EQ(Lines(), std::vector<std::string>{"No help available on this topic."});
  EXPECT_EQ(Caption(), " ");
  EXPECT_EQ(zone()->CurrentTopic(), -1);
  EXPECT_EQ(Buttons(), "CIB--");
  // Back returns to the topic with the link, where the cursor stood.
  Alt(0x30);
  EXPECT_EQ((ViewNow()), (View{"Welcome", 1, 1, 2, 2}));
  EXPECT_EQ(Buttons(), "CI--N");
  // A name without topic.
  EXPECT_FALSE(window_->ShowTopic("No such topic", true));
  EXPECT_EQ(Lines(), std::vector<std::string>{"No help available on this topic."});
}

// The file's name in the caption is shown as the system names it: UTF-8 decoded into the
// screen's code page, a tilde as a tilde; the file is still opened by its own bytes.
TEST_F(HelpTextZoneTest, FileNamesInTheCaptionAreShownAsTheSystemNamesThem) {
  OpenWindow();
  const struct {
    std::string name;
    std::string caption;  // as stored: a tilde doubled
    std::string shown;    // on the screen, UTF-8
  } cases[] = {
      {"\xC3\xBCmlaut dir/nothere.HLP", "\x81mlaut dir/nothere.HLP", "ümlaut dir/nothere.HLP"},
      {"a~b \xE2\x82\xAC/x.hlp", "a~~b ?/x.hlp", "a~b ?/x.hlp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_FALSE(window_->LoadHelpFile(c.name));
    EXPECT_EQ(Caption(), c.caption);
    application_->UpdateScreen();
    EXPECT_NE(headless_->ScreenText().find(c.shown), std::string::npos) << headless_->ScreenText();
  }
  std::filesystem::create_directory("\xC3\xBCmlaut dir");
  std::filesystem::copy_file(Compile(kSource), "\xC3\xBCmlaut dir/help.hlp");
  EXPECT_TRUE(window_->LoadHelpFile("\xC3\xBCmlaut dir/help.hlp"));
  EXPECT_EQ(Caption(), "Welcome");
}

TEST_F(HelpTextZoneTest, FileReplacedAfterLoadingShowsItsMessage) {
  const std::string path = Compile(kSource);
  OpenWindowOn(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "garbage";
  Alt(0x31);  // Next
  EXPECT_EQ(Lines(), std::vector<std::string>{"Invalid help file."});
  std::filesystem::remove(path);
  Alt(0x30);  // Back: the Contents topic was pushed once
  EXPECT_EQ(Lines(), std::vector<std::string>{"Help file not found."});
  EXPECT_EQ(zone()->History().size(), 0u);
}

TEST_F(HelpTextZoneTest, LinesAreCutAndLinksConverted) {
  Open();
  EXPECT_EQ(Lines()[1], "Gone leads nowhere.");
  window_->ShowTopic("third", true);
  EXPECT_EQ(Caption(), "Third topic");
  // The 400-character line keeps 132 characters; the next line is read whole.
  EXPECT_EQ(zone()->LineText(1), std::string(132, 'x'));
  EXPECT_EQ(Lines()[1], "after home");
  EXPECT_EQ(Lines()[2], std::string(130, '-') + "cu");
  // A link cut at column 132 ends there; one that starts beyond is dropped.
  const HelpLink* cut = zone()->LinkAt(131, 3);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->lastColumn, 132);
  EXPECT_EQ(zone()->LinkAt(133, 3), nullptr);
  ASSERT_NE(zone()->LinkAt(7, 2), nullptr);
  EXPECT_EQ(zone()->LinkAt(7, 2)->topic, 0);
  // The key word of an empty reference is the target's title, a link like the others.
  window_->ShowContents();
  const HelpLink* third = zone()->LinkAt(16, 1);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->firstColumn, 16);
  EXPECT_EQ(third->lastColumn, 26);
  EXPECT_EQ(third->topic, 3);
  EXPECT_EQ(zone()->LinkAt(1, 2)->topic, -1);
  EXPECT_EQ(zone()->LinkAt(4, 1), nullptr);
}

TEST_F(HelpTextZoneTest, LinksAreDrawnInTheirAttributes) {
  Open();
  // The zone's text starts at window cell (3, 5): "See Second and Third topic."
  auto row = [&](int first, int count) {
    std::vector<int> attributes;
    for (int i = 0; i < count; ++i) attributes.push_back(AttributeAt(2 + first + i, 5));
    return attributes;
  };
  EXPECT_EQ(WindowText(3, 5, 10), "See Second");
  EXPECT_EQ(row(1, 6), (std::vector<int>{0xF0, 0xF0, 0xF0, 0xF0, 0xF2, 0xF2}));
  Key(9);  // Tab: the cursor to "Second", now the selected link
  EXPECT_EQ(zone()->SelectedLink(), zone()->LinkAt(5, 1));
  EXPECT_EQ(row(4, 8), (std::vector<int>{0xF0, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0xF0}));
  // Columns 9 to 11 selected, the cursor behind them: "Second" is no longer selected.
  zone()->Select(9, 1, 12, 1);
  EXPECT_EQ(zone()->SelectedLink(), nullptr);
  EXPECT_EQ(row(8, 6), (std::vector<int>{0xF2, 0x02, 0x02, 0x0F, 0xF0, 0xF0}));
  // Columns 15 and 16 selected, the cursor on "Third topic", its first cell in the selection.
  zone()->Select(15, 1, 17, 1);
  EXPECT_EQ(zone()->SelectedLink(), zone()->LinkAt(16, 1));
  EXPECT_EQ(row(14, 5), (std::vector<int>{0xF0, 0x0F, 0x0E, 0x2E, 0x2E}));
  // The window inactive: the dim selection attributes.
  TWindow other(1, 50, 20, 20, 5, "Other");
  other.Open();
  EXPECT_EQ(row(14, 5), (std::vector<int>{0xF0, 0x8F, 0x8E, 0x2E, 0x2E}));
  zone()->Select(9, 1, 12, 1);
  EXPECT_EQ(row(8, 6), (std::vector<int>{0xF2, 0x82, 0x82, 0x8F, 0xF0, 0xF0}));
  other.Close();
}

TEST_F(HelpTextZoneTest, TabAndShiftTabWalkTheLinksAndWrap) {
  Open();
  struct Case {
    int column, line, key, toColumn, toLine;
  };
  // Links: line 1 at 5 and 16, line 2 at 1, line 61 at 5 (the last line).
  const std::vector<Case> cases = {
      {1, 1, 9, 5, 1},              // Tab to the first link of the line
      {10, 1, 9, 16, 1},            // Tab past the cursor on its line
      {16, 1, 9, 1, 2},             // the line's last link: the next line with links
      {5, 61, 9, 5, 1},             // the last link of all: wraps to line 1
      {1, 30, 9, 5, 61},            // a line without links: the next line that has some
      {16, 1, kKeyShiftTab, 5, 1},  // Shift+Tab to the link before
      {1, 1, kKeyShiftTab, 5, 61},  // first line with links, column 1: the last of all
      {1, 2, kKeyShiftTab, 16, 1},  // the previous line's last link
      {30, 2, kKeyShiftTab, 1, 2},  // behind the line's only link: that link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.line) + " key " +
                 std::to_string(c.key));
    Cursor(c.column, c.line);
    EXPECT_TRUE(Key(c.key));
    int column = 0;
    int line = 0;
    zone()->GetCursor(column, line);
    EXPECT_EQ(column, c.toColumn);
    EXPECT_EQ(line, c.toLine);
    EXPECT_EQ(zone()->SelectedLink(), zone()->LinkAt(c.toColumn, c.toLine));
  }
}

TEST_F(HelpTextZoneTest, TabOnTheOnlyLineWithLinksWrapsToItsFirstLink) {
  OpenWindowOn(Compile("<Contents>Only\nplain\n[..a]<Contents> and [..b]<Contents>\nplain\n"));
  Cursor(7, 2);
  Key(9);
  int column = 0;
  int line = 0;
  zone()->GetCursor(column, line);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(line, 2);
  Cursor(1, 2);
  Key(kKeyShiftTab);
  zone()->GetCursor(column, line);
  EXPECT_EQ(column, 7);
  // Without links Tab does nothing, and is taken.
  OpenWindowOn(Compile("<Contents>None\nplain\n"));
  Cursor(3, 1);
  EXPECT_TRUE(Key(9));
  zone()->GetCursor(column, line);
  EXPECT_EQ(column, 3);
}

TEST_F(HelpTextZoneTest, BackThreeTimesRestoresEveryPosition) {
  Open();
  std::vector<View> left;
  // Contents, scrolled: its last line's link to Second.
  Key(kKeyCtrlEnd);
  zone()->ScrollToLine(30);
  Cursor(6, 61);
  left.push_back(ViewNow());
  Key(13);
  // Second, scrolled to its link to Third.
  Cursor(8, 40);
  zone()->ScrollToLine(25);
  left.push_back(ViewNow());
  Key(13);
  // Third, scrolled sideways: its link home.
  EXPECT_EQ(Caption(), "Third topic");
  zone()->ScrollToColumn(4);
  Cursor(8, 2);
  zone()->ScrollToColumn(3);
  left.push_back(ViewNow());
  Key(13);
  EXPECT_EQ(Caption(), "Welcome");
  EXPECT_EQ(zone()->History().size(), 3u);
  for (int i = 2; i >= 0; --i) {
    EXPECT_EQ(Buttons()[2], 'B');
    Alt(0x30);
    EXPECT_EQ(ViewNow(), left[static_cast<std::size_t>(i)]);
    EXPECT_EQ(zone()->SelectedLink(), zone()->LinkAt(left[i].cursorColumn, left[i].cursorLine));
  }
  EXPECT_EQ(Buttons()[2], '-');
  Alt(0x30);  // nothing left
  EXPECT_EQ(ViewNow(), left[0]);
}

TEST_F(HelpTextZoneTest, ShowingTheShownTopicPushesNothing) {
  Open();
  Alt(0x2E);  // Alt+C on Contents
  EXPECT_FALSE(window_->ShowTopic("CONTENTS", true));
  EXPECT_TRUE(zone()->History().empty());
  EXPECT_EQ(Buttons(), "CI--N");
  window_->ShowTopic("Second", true);
  Cursor(8, 40);
  Key(13);  // to Third
  window_->ShowTopic("third", true);
  EXPECT_EQ(zone()->History().size(), 2u);
}

TEST_F(HelpTextZoneTest, ChainsIndexAndContentsByButtons) {
  Open();
  struct Step {
    std::uint8_t scan;
    std::string caption, buttons;
  };
  const std::vector<Step> steps = {
      {0x31, "Second topic", "CIBPN"},  // Alt+N
      {0x31, "Third topic", "CIBP-"},   // Alt+N
      {0x31, "Third topic", "CIBP-"},   // the chain ends: a disabled button does nothing
      {0x19, "Second topic", "CIBPN"},  // Alt+P
      {0x17, "Index", "CIB--"},         // Alt+I
      {0x2E, "Welcome", "CIB-N"},       // Alt+C
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.caption);
    Alt(s.scan);
    EXPECT_EQ(Caption(), s.caption);
    EXPECT_EQ(Buttons(), s.buttons);
    // The keyboard is back with the text.
    EXPECT_TRUE(zone()->IsFocused());
  }
  EXPECT_EQ(zone()->History().size(), 5u);
}

TEST_F(HelpTextZoneTest, IndexCaptionIsInTheCurrentLanguage) {
  ASSERT_TRUE(SetLanguage(kFrench));
  const std::string french = VocabularyText(kIndexCaption);
  ASSERT_NE(french, "(?)");
  OpenWindowOn(Compile("<Alpha>Alpha title\n[kw]alpha\nText\n"));
  EXPECT_EQ(Caption(), french);
  window_->ShowTopic("alpha", true);
  EXPECT_EQ(Caption(), "Alpha title");
}

TEST_F(HelpTextZoneTest, DoubleClickFollowsALinkAndNothingElse) {
  Open();
  // Text line 1 is screen row 6 from column 4: "See Second": Second at 8-13.
  DoubleClick(7, 6);  // a blank: taken, nothing happens
  EXPECT_EQ(Caption(), "Welcome");
  headless_->Advance(500);
  DoubleClick(77, 6);  // the vertical scroll bar, beside the link's row: never a link
  EXPECT_EQ(Caption(), "Welcome");
  headless_->Advance(500);
  DoubleClick(9, 6);
  EXPECT_EQ(Caption(), "Second topic");
  EXPECT_EQ(zone()->History().size(), 1u);
  // A single click only selects the link under it.
  headless_->Advance(500);
  Cursor(1, 40);
  zone()->ScrollToLine(30);
  Click(10, 6 + 40 - 30);
  EXPECT_EQ(Caption(), "Second topic");
  EXPECT_EQ(zone()->SelectedLink(), zone()->LinkAt(7, 40));
}

TEST_F(HelpTextZoneTest, WheelScrollsTheTopic) {
  Open();
  int column = 0;
  int line = 0;
  zone()->GetCursor(column, line);
  headless_->TurnWheel(20, 10, 1);  // cells from 0
  headless_->TurnWheel(20, 10, 1);
  application_->Step();
  EXPECT_EQ(zone()->TopLine(), 7);
  headless_->TurnWheel(20, 10, -1);
  application_->Step();
  EXPECT_EQ(zone()->TopLine(), 4);
  int after = 0;
  zone()->GetCursor(after, line);
  EXPECT_EQ(after, column);
  EXPECT_EQ(Caption(), "Welcome");
}

TEST_F(HelpTextZoneTest, EscapeClosesTheWindowAndTextKeysChangeNothing) {
  Open();
  const std::vector<std::string> before = Lines();
  for (int key : {int{'a'}, 8, int{kKeyDelete}, 13}) Key(key);  // Enter off a link: nothing
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(Caption(), "Welcome");
  EXPECT_TRUE(Key(27));
  EXPECT_FALSE(window_->IsOpened());
}

// Ctrl+C copies the selection as Ctrl+Insert does; nothing is copied without one, and the
// keys that would change the text change nothing.
TEST_F(HelpTextZoneTest, CtrlCCopiesTheSelection) {
  const struct {
    const char* what;
    std::uint8_t character, scan, shift;
    bool selected;
    std::string clipboard;
  } cases[] = {
      {"Ctrl+C", 0x03, 0x2E, 0x04, true, "See Second"},
      {"Ctrl+Insert", 0x00, 0x92, 0x04, true, "See Second"},
      {"Ctrl+C without a selection", 0x03, 0x2E, 0x04, false, "old"},
      {"Ctrl+X", 0x18, 0x2D, 0x04, true, "old"},
      {"Ctrl+V", 0x16, 0x2F, 0x04, true, "old"},
  };
  Open();
  const std::vector<std::string> before = Lines();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    application_->SetClipboard("old");
    zone()->ClearSelection();
    if (c.selected) zone()->Select(1, 1, 11, 1);
    headless_->TypeKey(c.character, c.scan, c.shift);
    for (int i = 0; i < 3; ++i) application_->Step();
    EXPECT_EQ(application_->Clipboard(), c.clipboard);
    EXPECT_EQ(zone()->HasSelection(), c.selected);
    EXPECT_EQ(Lines(), before);
    EXPECT_TRUE(window_->IsOpened());
  }
}

TEST_F(HelpTextZoneTest, LoadingAnotherFileForgetsTheFirst) {
  Open();
  Alt(0x31);
  EXPECT_EQ(zone()->History().size(), 1u);
  EXPECT_TRUE(window_->LoadHelpFile(Compile("<Contents>Other\nText\n", "other.hlp")));
  EXPECT_EQ(Caption(), "Other");
  EXPECT_TRUE(zone()->History().empty());
  EXPECT_EQ(Buttons(), "C----");
  window_->ResetHelp();
  EXPECT_EQ(Caption(), " ");
  EXPECT_EQ(Buttons(), "-----");
  EXPECT_EQ(zone()->LineCount(), 1);
}

// The zone with its internal steps in reach.
class ProbeZone : public THelpTextZone {
 public:
  using THelpTextZone::THelpTextZone;
  void ShowTopicTextOf(int topic) {
    currentTopic_ = topic;
    ShowTopicText();
  }
};

TEST_F(HelpTextZoneTest, TopicTextWithoutOpenFileStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string path = Compile(kSource);
  TWindow owner(2, 1, 1, 80, 25, "Probe");
  ProbeZone probe(&owner, 2, 4, 76, 20);
  ASSERT_TRUE(probe.LoadHelpFile(path));
  // Loading closed the file again: reading a topic now is the caller's fault.
  ASSERT_FALSE(probe.Access().isOpen());
  EXPECT_EXIT(probe.ShowTopicTextOf(2), ::testing::ExitedWithCode(1), "thelptz \\(981\\)");
  ASSERT_TRUE(probe.Access().OpenHelpFile(path));
  probe.ShowTopicTextOf(2);
  probe.Access().CloseHelpFile();
  EXPECT_EQ(probe.Caption(), "Second topic");
}

}  // namespace
}  // namespace orvex::testing
