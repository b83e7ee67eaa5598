// A help window takes a new version of its help file: the same topic by name at the same view
// and cursor, else Contents, else Index; the history by names; a damaged version refused and
// the next good one taken; a file that comes back after it was removed, or that was missing
// at the start; a search window and a search's result kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help_fixture.h"
#include "ui/help_search_window.h"

namespace orvex::testing {
namespace {

class HelpReloadTest : public HelpTest {
 protected:
  // A source with Contents (when asked), topics named as given, each of lines lines of 100
  // characters that name the version, and a link to the next topic.
  static std::string Source(const std::vector<std::string>& topics, int lines,
                            const std::string& version, bool contents = true) {
    std::string source;
    if (contents) source += "<Contents>Welcome\nStart [..first]<" + topics.front() + ">\n";
    for (std::size_t t = 0; t < topics.size(); ++t) {
      source += "<" + topics[t] + ">Title " + topics[t] + "\n[kw]" + topics[t] + "\n";
      const std::string next = topics[(t + 1) % topics.size()];
      for (int i = 1; i <= lines; ++i) {
        source += version + " line " + std::to_string(i) + " [..next]<" + next + "> " +
                  std::string(80, '.') + "\n";
      }
    }
    return source;
  }
  // The zone at topic B, scrolled and with the cursor inside the text.
  void PlaceInB() {
    window_->ShowTopic("B", true);
    zone()->ScrollToLine(20);
    zone()->ScrollToColumn(4);
    zone()->SetCursor(7, 30, false);
  }
};

TEST_F(HelpReloadTest, SameTopicAndPlaceElseContentsElseIndex) {
  struct Case {
    const char* name;
    std::vector<std::string> topics;  // of the new version
    int lines;
    bool contents;
    // What shows after the reload: caption, top line, left column, cursor; its first line.
    const char* caption;
    int top, left, column, line;
    const char* first;
  };
  const std::vector<Case> cases = {
      {"same topic, same place",
       {"A", "B", "C"},
       60,
       true,
       "Title B - Help file reloaded",
       20,
       4,
       7,
       30,
       "new line 1 next"},
      {"a topic added before it in name order",
       {"A", "AA", "B", "C"},
       60,
       true,
       "Title B - Help file reloaded",
       20,
       4,
       7,
       30,
       "new line 1 next"},
      {"its text shorter: the cursor clamped",
       {"A", "B", "C"},
       12,
       true,
       "Title B - Help file reloaded",
       1,
       4,
       7,
       12,
       "new line 1 next"},
      {"the topic gone: Contents",
       {"A", "C"},
       60,
       true,
       "Welcome - Help file reloaded",
       1,
       1,
       1,
       1,
       "Start first"},
      {"the topic and Contents gone: Index",
       {"A", "C"},
       60,
       false,
       "Index - Help file reloaded",
       1,
       1,
       1,
       1,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Compile(Source({"A", "B", "C"}, 60, "old"));
    OpenWindowOn(path);
    PlaceInB();
    ASSERT_EQ(ViewNow(), (View{"Title B", 20, 4, 7, 30}));
    Compile(Source(c.topics, c.lines, "new", c.contents));
    EXPECT_TRUE(window_->ReloadHelpFile());
    EXPECT_EQ(ViewNow(), (View{c.caption, c.top, c.left, c.column, c.line}));
    const std::string first = c.first;
    EXPECT_EQ(Lines().front().substr(0, first.size()), first);
    // The note lasts until the next key.
    Key(kKeyDown);
    EXPECT_EQ(Caption().find(" - Help file reloaded"), std::string::npos);
  }
}

TEST_F(HelpReloadTest, HistoryIsKeptByNames) {
  const std::string path = Compile(Source({"A", "B", "C"}, 60, "old"));
  OpenWindowOn(path);
  window_->ShowTopic("A", true);
  zone()->SetCursor(3, 5, false);
  window_->ShowTopic("C", true);
  PlaceInB();
  // Back would go: C, A, Contents. C goes, and topics before it change their numbers.
  Compile(Source({"0", "A", "B"}, 60, "new"));
  ASSERT_TRUE(window_->ReloadHelpFile());
  ASSERT_EQ(zone()->History().size(), 2u);
  EXPECT_EQ(Buttons(), "CIB--");
  window_->GoBack();
  EXPECT_EQ(ViewNow(), (View{"Title A", 1, 1, 3, 5}));
  window_->GoBack();
  EXPECT_EQ(Caption(), "Welcome");
  EXPECT_EQ(Buttons(), "CI---");
  // Links of the new version lead where they say.
  Key(9);
  Key(13);
  EXPECT_EQ(Caption(), "Title 0");
}

TEST_F(HelpReloadTest, ADamagedVersionIsRefusedAndTheNextGoodOneTaken) {
  const std::string path = Compile(Source({"A", "B", "C"}, 60, "old"));
  OpenWindowOn(path);
  PlaceInB();
  const std::vector<std::string> lines = Lines();
  for (const char* bytes : {"QXHLP39 but not a help file", ""}) {
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_FALSE(window_->ReloadHelpFile());
    EXPECT_EQ(ViewNow(), (View{"Title B - Help file could not be reloaded", 20, 4, 7, 30}));
    EXPECT_EQ(Lines(), lines);
  }
  Compile(Source({"A", "B", "C"}, 60, "mended"));
  EXPECT_TRUE(window_->ReloadHelpFile());
  EXPECT_EQ(ViewNow(), (View{"Title B - Help file reloaded", 20, 4, 7, 30}));
  EXPECT_EQ(Lines().front().substr(0, 6), "mended");
}

bool ReloadWindow(const char* text) {
  (void)text;
  THelpWindow* window = static_cast<THelpWindow*>(Application()->TopWindow());
  if (auto* help = dynamic_cast<THelpWindow*>(window)) help->ReloadHelpFile();
  return true;
}

TEST_F(HelpReloadTest, TheWatchedFileRemovedAndCreatedAgainOrMissingAtTheStart) {
  // As the viewer does: the window reloads when the application sees a new version.
  const std::string path = (dir_ / "late.hlp").string();
  OpenWindowOn(path);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Help file not found."});
  ASSERT_NE(application_->WatchFile(path, &ReloadWindow, ""), 0);
  Compile(Source({"A", "B"}, 5, "first"), "late.hlp");
  application_->Step();
  EXPECT_EQ(Caption(), "Welcome - Help file reloaded");
  EXPECT_EQ(Buttons(), "CI---");
  window_->ShowTopic("B", true);
  std::filesystem::remove(path);
  application_->Step();
  EXPECT_EQ(Caption(), "Title B") << "nothing to take while it is gone";
  Compile(Source({"A", "B"}, 5, "second"), "late.hlp");
  application_->Step();
  EXPECT_EQ(Caption(), "Title B - Help file reloaded");
  EXPECT_EQ(Lines().front().substr(0, 6), "second");
}

TEST_F(HelpReloadTest, SearchWindowAndResultStay) {
  const std::string path = Compile(Source({"A", "B", "C"}, 3, "old"));
  OpenWindowOn(path);
  zone()->Focus();
  ASSERT_TRUE(zone()->SearchAllTopics("line 2"));
  const std::vector<std::string> result = Lines();
  ASSERT_EQ(result.size(), 3u);
  zone()->OpenSearch();
  THelpSearchWindow* search = zone()->SearchWindow();
  ASSERT_TRUE(search->IsOpened());
  // B goes: its line of the result stays, its link leads nowhere; A moves in the order.
  Compile(Source({"0", "A", "C"}, 3, "new"));
  ASSERT_TRUE(window_->ReloadHelpFile());
  EXPECT_TRUE(search->IsOpened());
  EXPECT_EQ(search->WordsZone()->Words(), "line 2");
  EXPECT_TRUE(zone()->ShowingResult());
  EXPECT_EQ(Lines(), result);
  search->Close();
  zone()->Focus();
  zone()->SetCursor(1, 1, true);
  Key(13);
  EXPECT_EQ(Caption(), "Title A");
  window_->GoBack();
  zone()->SetCursor(1, 2, true);
  Key(13);
  EXPECT_EQ(Lines(), std::vector<std::string>{"No help available on this topic."});
}

}  // namespace
}  // namespace orvex::testing
