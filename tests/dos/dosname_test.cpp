/*
 * Tests FindDosName, which maps a path written the DOS way (backslashes, any ASCII case) to the
 * spelling found on disk, and EqualsIgnoreAsciiCase. The fixture builds a small tree under the
 * temp folder before each test and removes it afterwards.
 */
#include "host/dos/dosname.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace orvex::dos {
namespace {

class DosNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps the trees of concurrent test processes apart.
    root_ = fs::temp_directory_path() / ("dosname-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Sub" / "Deeper");
    std::ofstream(root_ / "Sub" / "Deeper" / "Help.Txt") << "x";
    std::ofstream(root_ / "plain.txt") << "x";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(DosNameTest, FindsNamesWrittenTheDosWay) {
  const std::string base = root_.string();
  struct Case {
    std::string asked;
    std::string found;
  } cases[] = {
      {base + "/plain.txt", base + "/plain.txt"},
      {base + "/PLAIN.TXT", base + "/plain.txt"},
      {base + "\\SUB\\deeper\\HELP.TXT", base + "/Sub/Deeper/Help.Txt"},
      {base + "/sub/./DEEPER/../Deeper/help.txt", base + "/Sub/./Deeper/../Deeper/Help.Txt"},
      {base + "/missing.txt", base + "/missing.txt"},
      {base + "/nothere/help.txt", base + "/nothere/help.txt"},
  };
  // Expected: backslashes become slashes, each part takes its case on disk, . and .. stay as
  // written, and from the first part not found on, the rest is returned as asked.
  for (const auto& c : cases) EXPECT_EQ(FindDosName(c.asked), c.found) << c.asked;
}

TEST(DosName, AsciiCaseOnly) {
  EXPECT_TRUE(EqualsIgnoreAsciiCase("Contents", "cONTENTS"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase("\x82", "\x90"));  // é and É are different names
  // Names of different lengths never match.
  EXPECT_FALSE(EqualsIgnoreAsciiCase("ab", "abc"));
}

}  // namespace
}  // namespace orvex::dos
