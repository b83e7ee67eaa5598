#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/terminal_output.h"

namespace orvex::host {
namespace {

// A compiled terminfo entry with only the number of colours (legacy 16-bit numbers or the
// 32-bit form).
void WriteTerminfo(const std::filesystem::path& dir, const std::string& name, int colors,
                   bool wide) {
  std::vector<std::uint8_t> data;
  auto u16 = [&](int v) {
    data.push_back(static_cast<std::uint8_t>(v));
    data.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  std::string names = name + "|test entry";
  u16(wide ? 01036 : 0432);
  u16(static_cast<int>(names.size() + 1));
  u16(1);   // booleans
  u16(14);  // numbers: max_colors is the 14th
  u16(0);   // strings
  u16(0);   // string table
  data.insert(data.end(), names.begin(), names.end());
  data.push_back(0);
  data.push_back(1);                       // one boolean
  if (data.size() & 1) data.push_back(0);  // numbers start on an even byte
  for (int i = 0; i < 14; ++i) {
    int v = i == 13 ? colors : -1;
    u16(v & 0xFFFF);
    if (wide) u16((v >> 16) & 0xFFFF);
  }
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

}  // namespace
}  // namespace orvex::host
