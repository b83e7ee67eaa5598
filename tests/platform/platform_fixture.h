// A headless machine and a temporary current directory holding the loose data files the
// platform loads (pointer shapes, empty vocabularies), so no test depends on the container.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/machine.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/vocabulary.h"

namespace orvex::testing {

inline void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Two shapes for cells of height h. Shape 0: hot spot (1, 1), set mask C0h on lines 0-3,
// clear mask E0h on lines 0-4. Shape 1: hot spot (3, h / 2 - 1), set mask 18h on every line.
inline std::vector<std::uint8_t> PointerShapes(int h) {
  std::vector<std::uint8_t> bytes(4 * h + 4, 0);
  bytes[0] = 1;
  bytes[1] = 1;
  for (int i = 0; i < 4; ++i) bytes[2 + i] = 0xC0;
  for (int i = 0; i < 5; ++i) bytes[2 + h + i] = 0xE0;
  std::size_t second = 2 * h + 2;
  bytes[second] = 3;
  bytes[second + 1] = static_cast<std::uint8_t>(h / 2 - 1);
  for (int i = 0; i < h; ++i) bytes[second + 2 + i] = 0x18;
  return bytes;
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = std::filesystem::current_path();
    char pattern[] = "/tmp/orvex-platform-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    for (int h : {8, 14, 16}) WriteFile("QX8x" + std::to_string(h) + ".PTR", PointerShapes(h));
    for (const char* name : {"QXVOCAB.ENG", "VOCAB.ENG", "QXVOCAB.GRK", "VOCAB.GRK"}) {
      WriteFile(name, {});
    }
    ResetPlatform();
    headless_ = &host::TheMachine().UseHeadless(options_);
  }

  void TearDown() override {
    ResetPlatform();
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

  // Platform settings back to their defaults while the screen is stopped.
  static void ResetPlatform() {
    ScreenStop();
    SetPointerMode(PointerGlyph);
    SetFontMode(0);
    SetRomFont(2);
    if (Language() != kEnglish && Language() != -1) SetLanguage(kEnglish);
    SetScreenCallbacks({});
    MemoryStatusOff();
  }

  host::VideoAdapter& video() { return host::TheMachine().video(); }
  host::MouseDriver& mouse() { return host::TheMachine().mouse(); }
  std::uint16_t cell(int column, int row) { return video().Cell(column - 1, row - 1); }

  host::HeadlessOptions options_;
  host::Headless* headless_ = nullptr;
  std::filesystem::path oldDir_;
  std::filesystem::path dir_;
};

}  // namespace orvex::testing
