#include "host/headless.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/machine.h"
#include "host/palette.h"
#include "host/png.h"

namespace orvex::host {
namespace {

TEST(PngTest, ChecksumsMatchKnownValues) {
  std::string text = "123456789";
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  EXPECT_EQ(Crc32(bytes), 0xCBF43926u);
  EXPECT_EQ(Adler32(bytes), 0x091E01DEu);
}

std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Reads back a PNG as EncodePng writes it (checking every chunk's CRC, the stored blocks
// and the Adler-32): width, height and the RGB pixels.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
  }
};

Picture Decode(const std::vector<std::uint8_t>& png) {
  Picture picture;
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
  std::vector<std::uint8_t> z;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    std::uint32_t length = Be32(png, at);
    std::string type(png.begin() + at + 4, png.begin() + at + 8);
    std::span<const std::uint8_t> typed(png.data() + at + 4, length + 4);
    EXPECT_EQ(Crc32(typed), Be32(png, at + 8 + length)) << type;
    if (type == "IHDR") {
      picture.width = static_cast<int>(Be32(png, at + 8));
      picture.height = static_cast<int>(Be32(png, at + 12));
    } else if (type == "IDAT") {
      z.insert(z.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    }
    at += 12 + length;
  }
  std::vector<std::uint8_t> raw;
  std::size_t p = 2;
  while (p < z.size()) {
    bool last = z[p] & 1;
    std::size_t n = z[p + 1] | z[p + 2] << 8;
    EXPECT_EQ(n ^ 0xFFFF, std::size_t(z[p + 3] | z[p + 4] << 8));
    raw.insert(raw.end(), z.begin() + p + 5, z.begin() + p + 5 + n);
    p += 5 + n;
    if (last) break;
  }
  EXPECT_EQ(Adler32(raw), Be32(z, p));
  std::size_t row = static_cast<std::size_t>(picture.width) * 3;
  for (int y = 0; y < picture.height; ++y) {
    EXPECT_EQ(raw[y * (row + 1)], 0);
    picture.rgb.insert(picture.rgb.end(), raw.begin() + y * (row + 1) + 1,
                       raw.begin() + (y + 1) * (row + 1));
  }
  return picture;
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_ = &TheMachine().UseHeadless();
    video().SetMode3();
    video().SetBlink(false);
  }
  VideoAdapter& video() { return TheMachine().video(); }
  Headless* headless_ = nullptr;
};

TEST_F(HeadlessTest, PictureUsesTheCharacterGeneratorGlyphs) {
  // Two own glyphs: a full top line and the rightmost dot on every line.
  std::array<std::uint8_t, 16> top{}, right{};
  top[0] = 0xFF;
  right.fill(0x01);
  video().WriteGlyphs(0x41, 1, 16, top.data());    // 'A': the 9th column stays background
  video().WriteGlyphs(0xC4, 1, 16, right.data());  // line-drawing range: 9th repeats 8th
  video().WriteGlyphs(0xD0, 1, 16, right.data());
  video().SetCell(0, 0, 0x1E41);  // yellow on blue
  video().SetCell(1, 0, 0xC4C4);  // red on light red
  video().SetCell(2, 0, 0x07D0);
  Picture picture = Decode(headless_->RenderPng());
  ASSERT_EQ(picture.width, 80 * 9);
  ASSERT_EQ(picture.height, 25 * 16);
  EXPECT_EQ(picture.At(0, 0), kVgaPalette[14]);
  EXPECT_EQ(picture.At(7, 0), kVgaPalette[14]);
  EXPECT_EQ(picture.At(8, 0), kVgaPalette[1]);  // 9th dot
  EXPECT_EQ(picture.At(0, 1), kVgaPalette[1]);
  EXPECT_EQ(picture.At(9 + 7, 5), kVgaPalette[4]);
  EXPECT_EQ(picture.At(9 + 8, 5), kVgaPalette[4]);  // C4h: 9th dot repeats the 8th
  EXPECT_EQ(picture.At(9 + 6, 5), kVgaPalette[12]);
  EXPECT_EQ(picture.At(18 + 7, 5), kVgaPalette[7]);
  EXPECT_EQ(picture.At(18 + 8, 5), kVgaPalette[7]);  // D0h is in C0h-DFh too

  video().SetDotWidth(8);
  video().LoadRomFont(8);  // 50 rows of 8 lines, glyphs reloaded
  Picture narrow = Decode(headless_->RenderPng());
  EXPECT_EQ(narrow.width, 80 * 8);
  EXPECT_EQ(narrow.height, 50 * 8);
}

TEST_F(HeadlessTest, BlinkingTakesTheBackgroundIntensityBit) {
  video().SetCell(0, 0, 0x9F20);  // bright blue background when blinking is off
  EXPECT_EQ(Decode(headless_->RenderPng()).At(0, 0), kVgaPalette[9]);
  video().SetBlink(true);
  EXPECT_EQ(Decode(headless_->RenderPng()).At(0, 0), kVgaPalette[1]);
}

TEST_F(HeadlessTest, ScreenTextShowsGlyphsAndGreekCapitals) {
  video().SetCell(0, 0, 0x0701);
  video().SetCell(1, 0, 0x0780);
  video().SetCell(2, 0, 0x07C9);
  EXPECT_EQ(headless_->RowText(0).substr(0, 8), "☺Ç╔");
  TheMachine().SetGreek(true);
  EXPECT_EQ(headless_->RowText(0).substr(0, 8), "☺Α╔");
  TheMachine().SetGreek(false);
  std::string text = headless_->ScreenText();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

TEST_F(HeadlessTest, PumpHookAndAutoAdvanceLetWaitingLoopsEnd) {
  // A loop that polls the mouse until the button is released 150 ms later, as a control
  // that repeats while held does.
  MouseDriver& mouse = TheMachine().mouse();
  Clock& clock = TheMachine().clock();
  mouse.Reset();
  headless_->SetButtons(kLeftButton);
  headless_->SetAutoAdvance(10);
  std::int64_t start = clock.Milliseconds();
  headless_->SetPumpHook([&] {
    if (clock.Milliseconds() - start >= 150) headless_->SetButtons(0);
  });
  ASSERT_EQ(mouse.State().buttons, kLeftButton);
  int polls = 0;
  while (mouse.State().buttons != 0) ++polls;
  EXPECT_EQ(clock.Milliseconds() - start, 150);  // the poll whose pump queued the release
  EXPECT_GT(polls, 10);
}

}  // namespace
}  // namespace orvex::host

namespace orvex::host {
namespace {

TEST(RomFontTest, ModeSetsLoadTheEmbeddedCharacterSets) {
  for (int height : {8, 14, 16}) {
    std::span<const std::uint8_t> rom = RomFont(height);
    if (rom.empty()) GTEST_SKIP() << "built without data/rom";
    ASSERT_EQ(rom.size(), 256u * height);
    TheMachine().UseHeadless();
    VideoAdapter& video = TheMachine().video();
    video.SetMode3();
    video.Glyph('A')[0] = 0x5A;  // changed glyphs are wiped by the next load
    video.LoadRomFont(height);
    for (int code : {0x41, 0xC9, 0xDB}) {
      auto glyph = video.Glyph(code);
      EXPECT_TRUE(std::equal(glyph.begin(), glyph.begin() + height, rom.begin() + code * height))
          << height << " " << code;
      EXPECT_TRUE(std::all_of(glyph.begin() + height, glyph.end(), [](auto b) { return b == 0; }));
    }
    EXPECT_NE(video.Glyph(0xDB)[height / 2], 0);  // the full block has dots
  }
}

}  // namespace
}  // namespace orvex::host
