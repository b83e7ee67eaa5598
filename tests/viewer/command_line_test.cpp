// The viewer's command line: when the usage page shows, and the help file's full path.
#include "viewer/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace orvex::viewer {
namespace {

// WantsUsage is true with no argument, exactly "/?", or two arguments; one file name, or "/?x",
// gives false.
TEST(CommandLineTest, UsageForNoneTwoOrQuestionMark) {
  struct Case {
    std::vector<const char*> argv;
    bool usage;
  };
  const std::vector<Case> cases = {
      {{"orview"}, true},           {{"orview", "/?"}, true},   {{"orview", "a", "b"}, true},
      {{"orview", "a.hlp"}, false}, {{"orview", "/?x"}, false},
  };
  for (const Case& c : cases) {
    // argc is the vector's size, so the program name counts; the failure message prints that count
    // to tell the cases apart.
    EXPECT_EQ(WantsUsage(static_cast<int>(c.argv.size()), c.argv.data()), c.usage) << c.argv.size();
  }
}

TEST(CommandLineTest, FullPathOfTheArgument) {
  struct Case {
    std::string argument, expected;
  };
  // .HLP is added only when the last component has no dot; "." and ".." are resolved and ".."
  // stops at the root; double slashes collapse; a backslash is an ordinary character.
  const std::vector<Case> cases = {
      {"help", "/home/u/help.HLP"},
      {"help.hlp", "/home/u/help.hlp"},
      {"../doc.d/help", "/home/doc.d/help"},  // a dot in a folder name counts
      {"./a/./b/../help", "/home/u/a/help.HLP"},
      {"/abs//x/../help.txt", "/abs/help.txt"},
      {"../../../../help", "/help.HLP"},
      {"dir/", "/home/u/dir/.HLP"},
      {"back\\slash", "/home/u/back\\slash.HLP"},
  };
  for (const Case& c : cases) {
    // "(none)" stands for an empty optional, so a missing path fails with readable text.
    EXPECT_EQ(HelpFilePath(c.argument, "/home/u").value_or("(none)"), c.expected) << c.argument;
  }
  // An empty argument, or one PATH_MAX characters long, gives no path.
  EXPECT_FALSE(HelpFilePath("", "/home/u"));
  EXPECT_FALSE(HelpFilePath(std::string(PATH_MAX, 'a'), "/home/u"));
  // The limit applies to the resolved path.
  EXPECT_TRUE(HelpFilePath(std::string(PATH_MAX - 20, 'a') + "/../x.hlp", "/"));
}

TEST(CommandLineTest, UsageText) {
  EXPECT_EQ(UsageText(),
            "\nORVEX Help File Viewer for ORVEX 4.0k\nBy the ORVEX Help team, 28-NOV-1998\n"
            "Displays a ORVEX hypertext help file.\n\n"
            "Usage : ORVIEW <Help File> [/?]\n\n"
            "        Help File : ORVEX Help file to view (default extension : .HLP)\n"
            "        /?        : Displays this help\n\n");
}

}  // namespace
}  // namespace orvex::viewer
