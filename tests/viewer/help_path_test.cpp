// Help files found by name on the help path, and the /TOPIC= option.
#include "viewer/help_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvex::viewer {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

TEST(HelpPathTest, FoldersFromTheEnvironment) {
  struct Case {
    const char* orvexHelpPath;
    const char* xdgDataHome;
    const char* xdgDataDirs;
    const char* home;
    Folders expected;
  };
  const Case cases[] = {
      // Nothing set but HOME: the defaults.
      {nullptr,
       nullptr,
       nullptr,
       "/home/u",
       {"/home/u/.local/share/orvex/help", "/usr/local/share/orvex/help", "/usr/share/orvex/help"}},
      // Empty variables count as unset; without HOME there is no user folder.
      {"", "", "", nullptr, {"/usr/local/share/orvex/help", "/usr/share/orvex/help"}},
      {nullptr,
       "/data",
       "/opt/share:/srv",
       "/home/u",
       {"/data/orvex/help", "/opt/share/orvex/help", "/srv/orvex/help"}},
      // Relative XDG folders are invalid and ignored, as are empty entries.
      {nullptr, "rel", "::share:/opt:", "/home/u", {"/opt/orvex/help"}},
      // ORVEX_HELP_PATH replaces all of them, folders as given, relative ones too.
      {"/a:b::/c/", "/data", "/opt", "/home/u", {"/a", "b", "/c/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orvexHelpPath ? c.orvexHelpPath : "(unset)");
    EXPECT_EQ(HelpPathFolders(c.orvexHelpPath, c.xdgDataHome, c.xdgDataDirs, c.home), c.expected);
  }
}

TEST(HelpPathTest, TopicOptionIsTakenOutOfTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> topic;
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {{"app.hlp", "/TOPIC=SaveDialog"}, "SaveDialog", {"app.hlp"}},
      {{"/topic=a b", "app.hlp"}, "a b", {"app.hlp"}},
      {{"/Topic=Input/Output", "/TOPIC=last", "x"}, "last", {"x"}},  // the last one wins
      {{"/TOPIC=", "x"}, "", {"x"}},
      {{"/TOPIC", "/TOPICS=a", "x"}, std::nullopt, {"/TOPIC", "/TOPICS=a", "x"}},
      {{"app.hlp"}, std::nullopt, {"app.hlp"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    EXPECT_EQ(TakeTopicOption(args), c.topic) << c.args[0];
    EXPECT_EQ(args, c.rest) << c.args[0];
  }
}

class HelpFileChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvex-helppath-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    for (const char* folder : {"work", "first", "second", "dot.d"}) {
      fs::create_directories(root_ / folder);
    }
    Write("first/guide.hlp");
    Write("second/guide.hlp");
    Write("second/ORVEX.HLP");
    Write("second/notes.txt");
    Write("dot.d/other.hlp");
    Write("work/local.hlp");
    fs::create_directories(root_ / "first" / "folder.hlp");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& name) { std::ofstream(root_ / name) << "x"; }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  std::string Work() const { return Path("work"); }

  fs::path root_;
};

TEST_F(HelpFileChoiceTest, NamesWithoutAFolderAreFoundOnTheHelpPath) {
  const Folders folders = {Path("missing"), Path("first"), "../second", Path("dot.d")};
  struct Case {
    std::string argument;
    std::string expected;  // "" for nothing found
  };
  const Case cases[] = {
      {"guide", Path("first/guide.hlp")},  // .HLP added, case ignored, first folder wins
      {"GUIDE.HLP", Path("first/guide.hlp")},
      {"orvex", Path("second/ORVEX.HLP")},      // a relative folder, taken in the current one
      {"notes.txt", Path("second/notes.txt")},  // a name with a dot is taken as it is
      {"notes", ""},
      {"other", Path("dot.d/other.hlp")},  // a dot in the folder does not stop ".HLP"
      {"folder", ""},                      // a folder is no help file
      {"sub/guide", ""},                   // a name with a folder is never looked up
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindOnHelpPath(c.argument, folders, Work()).value_or(""), c.expected) << c.argument;
  }
}

TEST_F(HelpFileChoiceTest, TheCurrentFolderComesFirst) {
  const Folders folders = {Path("first"), Path("work")};
  struct Case {
    std::string argument, fullPath, expected;
  };
  const Case cases[] = {
      // A file in the current folder is taken, whatever the help path holds.
      {"local", Path("work/local.hlp"), Path("work/local.hlp")},
      {"guide", Path("work/guide.HLP"), Path("first/guide.hlp")},
      // Found nowhere: the full path in the current folder, for the message.
      {"nowhere", Path("work/nowhere.HLP"), Path("work/nowhere.HLP")},
      // A name with a folder is only ever the file it names.
      {"./guide", Path("work/guide.HLP"), Path("work/guide.HLP")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseHelpFile(c.argument, c.fullPath, folders, Work()), c.expected) << c.argument;
  }
}

}  // namespace
}  // namespace orvex::viewer
