/*
 * Checks how the colour mode, the choice of mouse reports and the terminfo capabilities come from
 * the environment and from terminfo entries. Each terminfo test writes its entries into a folder
 * of its own under the temporary directory, points TERMINFO there with setenv, and at the end
 * unsets it and removes the folder. WriteTerminfo builds compiled entries byte by byte, holding
 * only max_colors, while TerminfoTest has tic compile a source description in SetUp. COLORTERM,
 * TERM, NO_COLOR, STY and the ORVEX_MOUSE setting go to the detection functions as arguments, not
 * through the environment.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/terminal_output.h"
#include "host/terminfo.h"

namespace orvex::host {
namespace {

// A compiled terminfo entry with only the number of colours (legacy 16-bit numbers or the
// 32-bit form).
void WriteTerminfo(const std::filesystem::path& dir, const std::string& name, int colors,
                   bool wide) {
  // The bytes come in order: six 16-bit header words, the names and a terminating zero, the
  // booleans, a pad byte if needed, then the numbers.
  std::vector<std::uint8_t> data;
  auto u16 = [&](int v) {
    data.push_back(static_cast<std::uint8_t>(v));
    data.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  std::string names = name + "|test entry";
  // The magic word tells a reader whether each number takes two bytes or four. The 1 << 24 colours
  // of orvex-rgb do not fit in 16 bits, so that entry is written wide.
  u16(wide ? 01036 : 0432);
  u16(static_cast<int>(names.size() + 1));
  u16(1);   // booleans
  u16(14);  // numbers: max_colors is the 14th
  u16(0);   // strings
  u16(0);   // string table
  data.insert(data.end(), names.begin(), names.end());
  data.push_back(0);
  data.push_back(1);                       // one boolean
  // Example: 12 header bytes, 20 name bytes and 1 boolean make 33, so one zero is added. For
  // orvex-256 the names take 21 bytes, the total is 34, and nothing is added.
  if (data.size() & 1) data.push_back(0);  // numbers start on an even byte
  for (int i = 0; i < 14; ++i) {
    // Every number except the 14th is -1, which marks it absent. In the wide form, -1 goes out as
    // two 0xFFFF halves.
    int v = i == 13 ? colors : -1;
    u16(v & 0xFFFF);
    if (wide) u16((v >> 16) & 0xFFFF);
  }
  // Entries sit in a subfolder named by the terminal's first letter, for example dir/o/orvex-88.
  std::filesystem::create_directories(dir / name.substr(0, 1));
  std::ofstream(dir / name.substr(0, 1) / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

TEST(ColorModeTest, EnvironmentAndTerminfoChooseTheColours) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orvex-terminfo-" + std::to_string(::getpid()));
  WriteTerminfo(dir, "orvex-88", 88, false);
  WriteTerminfo(dir, "orvex-256", 256, false);
  WriteTerminfo(dir, "orvex-rgb", 1 << 24, true);
  ::setenv("TERMINFO", dir.c_str(), 1);
  EXPECT_EQ(TerminfoColors("orvex-88"), 88);
  EXPECT_EQ(TerminfoColors("orvex-rgb"), 1 << 24);
  EXPECT_EQ(TerminfoColors("../orvex-88"), -1);  // a name is not a path
  // A COLORTERM of truecolor or 24bit wins even over an 88-colour entry. Without it, the entry's
  // count decides, and 88 falls back to 16. With no entry, a name ending in -256color or -direct
  // still picks the mode, and an empty COLORTERM acts as if unset.
  struct {
    const char* colorterm;
    const char* term;
    ColorMode mode;
  } cases[] = {
      {"truecolor", "orvex-88", ColorMode::kTrueColor},
      {"24bit", nullptr, ColorMode::kTrueColor},
      {nullptr, "orvex-rgb", ColorMode::kTrueColor},
      {nullptr, "orvex-256", ColorMode::k256},
      {nullptr, "orvex-88", ColorMode::k16},
      {"", "no-such-terminal-256color", ColorMode::k256},
      {nullptr, "no-such-terminal-direct", ColorMode::kTrueColor},
      {nullptr, "no-such-terminal", ColorMode::k16},
      {nullptr, nullptr, ColorMode::k16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectColorMode(c.colorterm, c.term), c.mode)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
  }
  ::unsetenv("TERMINFO");
  std::filesystem::remove_all(dir);
}

// GNU screen (STY) holds a lone Escape while the mouse is reported: no reports there unless
// ORVEX_MOUSE asks for them.
TEST(MouseChoiceTest, ScreenAndTheUsersSetting) {
  // STY counts only when it is non-empty. Inside screen, only on, YES and 1 turn reports on.
  // Outside it, off, No and 0 turn them off, and an empty setting keeps reports on.
  struct {
    const char* sty;
    const char* setting;
    bool reports;
  } cases[] = {
      {nullptr, nullptr, true},
      {"", nullptr, true},
      {"4242.pts-1.host", nullptr, false},
      {"4242.pts-1.host", "on", true},
      {"4242.pts-1.host", "YES", true},
      {"4242.pts-1.host", "1", true},
      {"4242.pts-1.host", "maybe", false},
      {nullptr, "off", false},
      {nullptr, "No", false},
      {nullptr, "0", false},
      {nullptr, "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WantsMouseReports(c.sty, c.setting), c.reports)
        << (c.sty ? c.sty : "-") << " " << (c.setting ? c.setting : "-");
  }
}

}  // namespace
}  // namespace orvex::host

namespace orvex::host {
namespace {

// Terminals described in terminfo's source form and compiled by the library's own compiler
// into a folder that TERMINFO names.
class TerminfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("orvex-tic-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // orvex-mono has csr, ind and ri but no colours. orvex-colour has bce, 256 colours and every
    // scroll string. orvex-flat has only 8 colours.
    std::ofstream(dir_ / "test.src")
        << "orvex-mono|a terminal without colours,\n"
           "\tcols#80, lines#24, csr=\\E[%i%p1%d;%p2%dr, ind=\\n, ri=\\EM$<5>,\n"
           "orvex-colour|a terminal with colours and all ways to scroll,\n"
           "\tbce, colors#256, csr=\\E[%i%p1%d;%p2%dr, ind=\\n, indn=\\E[%p1%dS, ri=\\EM,\n"
           "\trin=\\E[%p1%dT, il=\\E[%p1%dL, il1=\\E[L, dl=\\E[%p1%dM, dl1=\\E[M,\n"
           "orvex-flat|colours and no way to scroll,\n"
           "\tcolors#8,\n";
    // The -x flag keeps extended capabilities, and stderr is discarded. A non-zero exit fails the
    // test before TERMINFO is set.
    std::string command =
        "tic -x -o '" + dir_.string() + "' '" + (dir_ / "test.src").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ::setenv("TERMINFO", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TERMINFO");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

// Missing numbers read -1, missing flags false and missing strings empty. A \E in the source comes
// back as the Escape byte.
TEST_F(TerminfoTest, CapabilitiesAreReadByName) {
  Terminfo colour("orvex-colour");
  ASSERT_TRUE(colour.known());
  EXPECT_EQ(colour.Number("colors"), 256);
  EXPECT_EQ(colour.Number("no-such-number"), -1);
  EXPECT_TRUE(colour.Flag("bce"));
  EXPECT_EQ(colour.String("indn"), "\x1b[%p1%dS");
  EXPECT_EQ(colour.String("no-such-string"), "");
  Terminfo mono("orvex-mono");
  EXPECT_EQ(mono.Number("colors"), -1);
  EXPECT_FALSE(mono.Flag("bce"));
  EXPECT_EQ(mono.String("ri"), "\x1bM");  // padding left out
  EXPECT_EQ(mono.String("indn"), "");
  // Moved entries keep answering; unknown ones say nothing.
  Terminfo moved = std::move(colour);
  EXPECT_EQ(moved.Number("colors"), 256);
  // Empty, relative, dot and null names are refused, just like names with no entry.
  for (const char* unknown :
       {"no-such-terminal", "", "../orvex-mono", ".", static_cast<const char*>(nullptr)}) {
    Terminfo none(unknown);
    EXPECT_FALSE(none.known()) << (unknown ? unknown : "null");
    EXPECT_EQ(none.Number("colors"), -1);
    EXPECT_EQ(none.String("csr"), "");
  }
}

TEST_F(TerminfoTest, ParametersAreFilledIn) {
  // %i adds one to the first two parameters before %p1%d and %p2%d print them, so 0 and 24 become
  // 1;25. A $<5> padding request is dropped.
  EXPECT_EQ(Terminfo::Format("\x1b[%i%p1%d;%p2%dr", 0, 24), "\x1b[1;25r");
  EXPECT_EQ(Terminfo::Format("\x1b[%p1%dS", 3), "\x1b[3S");
  EXPECT_EQ(Terminfo::Format("\x1bM$<5>", 0), "\x1bM");
  EXPECT_EQ(Terminfo::Format("", 1), "");
}

TEST_F(TerminfoTest, ScrollingComesFromTheEntry) {
  ScrollCapabilities colour = ScrollCapabilitiesOf(Terminfo("orvex-colour"));
  EXPECT_TRUE(colour.usable());
  EXPECT_TRUE(colour.bce);
  EXPECT_EQ(colour.rin, "\x1b[%p1%dT");
  EXPECT_EQ(colour.dl1, "\x1b[M");
  // A scroll region with ind and ri is enough to be usable. orvex-flat and an unknown terminal
  // have neither.
  ScrollCapabilities mono = ScrollCapabilitiesOf(Terminfo("orvex-mono"));
  EXPECT_TRUE(mono.usable());  // a region scrolled a line at a time
  EXPECT_EQ(mono.ri, "\x1bM");
  EXPECT_FALSE(ScrollCapabilitiesOf(Terminfo("orvex-flat")).usable());
  EXPECT_FALSE(ScrollCapabilitiesOf(Terminfo("no-such-terminal")).usable());
  // A fresh renderer has no csr, so RegionReset gives nothing. Once the colour entry's
  // capabilities are set, RegionReset formats csr over all 25 rows.
  ScreenRenderer renderer;
  EXPECT_EQ(renderer.RegionReset(25), "");  // nothing to reset without a region
  renderer.set_scroll_capabilities(colour);
  EXPECT_EQ(renderer.RegionReset(25), "\x1b[1;25r");
}

// A known entry without colours gives monochrome even against COLORTERM, and any non-empty
// NO_COLOR gives monochrome for every terminal. An unknown terminal instead keeps 16 colours, or
// 256 if its name ends in -256color. orvex-flat's 8 colours give 16.
TEST_F(TerminfoTest, NoColoursWhenTheEntryOrTheUserSaysSo) {
  struct {
    const char* colorterm;
    const char* term;
    const char* no_color;
    ColorMode mode;
  } cases[] = {
      {nullptr, "orvex-mono", nullptr, ColorMode::kMonochrome},
      {"truecolor", "orvex-mono", nullptr, ColorMode::kMonochrome},  // the entry knows better
      {nullptr, "orvex-colour", "1", ColorMode::kMonochrome},
      {"truecolor", "orvex-colour", "yes", ColorMode::kMonochrome},
      {nullptr, "no-such-terminal", "1", ColorMode::kMonochrome},
      {nullptr, "orvex-colour", "", ColorMode::k256},  // empty: as if not set
      {nullptr, "orvex-flat", nullptr, ColorMode::k16},
      {nullptr, "no-such-terminal", nullptr, ColorMode::k16},  // unknown: as before
      {nullptr, "no-such-terminal-256color", nullptr, ColorMode::k256},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectColorMode(c.colorterm, c.term, c.no_color), c.mode)
        << (c.colorterm ? c.colorterm : "-") << " " << c.term << " "
        << (c.no_color ? c.no_color : "-");
  }
}

}  // namespace
}  // namespace orvex::host
