/*
 * Holds the emulated colour text screen: a buffer of 16-bit cells, the font slots in plane 2,
 * cursor position and shape, blink and dot width. Reset and SetMode3 fix the screen size. With a
 * VGA present it is 80 columns by 400 scan lines divided by the font height; otherwise it is the
 * display size the front end reports. Every change that can alter a glyph increments
 * glyph_generation_, so a reader can tell the font changed. The front end is told on a mode set,
 * and it presents the picture on each wait for retrace.
 */
#include "host/video.h"

#include <algorithm>
#include <cstring>

#include "host/front_end.h"

namespace orvex::host {

namespace {
// Page memory of the colour text buffer: 32 KiB, 16,384 cells.
constexpr std::size_t kPageCells = 16384;
}  // namespace

VideoAdapter::VideoAdapter() {
  Reset();
}

void VideoAdapter::Reset() {
  columns_ = 80;
  rows_ = 25;
  char_height_ = 16;
  dot_width_ = 9;
  blink_ = true;
  plane2_.assign(kGlyphSlots * kGlyphBytes, 0);
  plane2_open_ = false;
  ++glyph_generation_;
  cursor_column_ = 0;
  cursor_row_ = 0;
  cursor_shape_ = 0x0607;
  // Each cell holds the character in its low byte and the attribute in its high byte, so 0x0720 is
  // a space in light grey on black.
  cells_.assign(kPageCells, 0x0720);
  EnsureCells();
}

void VideoAdapter::EnsureCells() {
  // The buffer never shrinks and is never smaller than a page. It grows once columns times rows
  // passes 16,384: 200x60 (12,000) fits, but 250x80 (20,000) grows it.
  std::size_t need = std::max(kPageCells, cell_count());
  if (cells_.size() < need) cells_.resize(need, 0x0720);
}

void VideoAdapter::SetDisplaySize(int columns, int rows) {
  // Clamped to 1..1000, so a screen holds at most 1,000,000 cells.
  display_columns_ = std::clamp(columns, 1, 1000);
  display_rows_ = std::clamp(rows, 1, 1000);
}

void VideoAdapter::SetMode3() {
  // The front end takes the display first (and learns its current size).
  if (front_end_) front_end_->ModeSet();
  if (vga_present_) {
    columns_ = 80;
    rows_ = 25;
  } else {
    columns_ = display_columns_;
    rows_ = display_rows_;
  }
  EnsureCells();
  // The whole buffer is blanked, including the cells past the visible screen.
  std::fill(cells_.begin(), cells_.end(), 0x0720);
  dot_width_ = 9;
  blink_ = true;
  plane2_open_ = false;
  cursor_column_ = 0;
  cursor_row_ = 0;
  cursor_shape_ = 0x0607;
  LoadRomFont(16);
}

void VideoAdapter::LoadRomFont(int height) {
  // Any height other than 8 or 14 becomes 16.
  if (height != 8 && height != 14) height = 16;
  char_height_ = height;
  std::fill(plane2_.begin(), plane2_.end(), 0);
  std::span<const std::uint8_t> rom = RomFont(height);
  // A ROM font of the wrong size leaves every slot blank. Otherwise each slot gets its first
  // height rows, and the rest of the slot stays zero.
  if (rom.size() == static_cast<std::size_t>(kGlyphSlots * height)) {
    for (int code = 0; code < kGlyphSlots; ++code) {
      std::memcpy(&plane2_[code * kGlyphBytes], &rom[code * height], height);
    }
  }
  ++glyph_generation_;
  if (vga_present_) {
    // For example, 8 gives 50 rows, 14 gives 28 and 16 gives 25.
    rows_ = 400 / height;
    EnsureCells();
    // The BIOS fits the underline cursor to the new height.
    if (!cursor_hidden()) cursor_shape_ = ((height - 2) << 8) | (height - 1);
  }
}

void VideoAdapter::SetDotWidth(int dots) {
  // Any value other than 8 selects 9.
  dot_width_ = dots == 8 ? 8 : 9;
}

void VideoAdapter::SetBlink(bool on) {
  blink_ = on;
}

std::uint16_t VideoAdapter::Cell(int column, int row) const {
  // Out of range reads give 0, not a blank cell.
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return 0;
  return cells_[static_cast<std::size_t>(row) * columns_ + column];
}

void VideoAdapter::SetCell(int column, int row, std::uint16_t cell) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
  cells_[static_cast<std::size_t>(row) * columns_ + column] = cell;
}

std::span<std::uint8_t, VideoAdapter::kGlyphBytes> VideoAdapter::Glyph(int code) {
  // The generation is incremented here because the caller may write through the span.
  ++glyph_generation_;
  return std::span<std::uint8_t, kGlyphBytes>(&plane2_[(code & 0xFF) * kGlyphBytes], kGlyphBytes);
}

std::span<const std::uint8_t, VideoAdapter::kGlyphBytes> VideoAdapter::Glyph(int code) const {
  return std::span<const std::uint8_t, kGlyphBytes>(&plane2_[(code & 0xFF) * kGlyphBytes],
                                                    kGlyphBytes);
}

void VideoAdapter::WriteGlyphs(int first, int count, int height, const std::uint8_t* from) {
  // The source holds height bytes per glyph. Codes below 0 are skipped and copying stops at
  // kGlyphSlots, so first -2 with count 4 fills slots 0 and 1 from source glyphs 2 and 3.
  height = std::clamp(height, 0, kGlyphBytes);
  for (int i = 0; i < count; ++i) {
    int code = first + i;
    if (code < 0) continue;
    if (code >= kGlyphSlots) break;
    // Only the first height rows of a slot are replaced, and the rest keep their old contents.
    std::memcpy(&plane2_[code * kGlyphBytes], from + static_cast<std::size_t>(i) * height, height);
  }
  ++glyph_generation_;
}

void VideoAdapter::ReadGlyphs(int first, int count, int height, std::uint8_t* to) const {
  height = std::clamp(height, 0, kGlyphBytes);
  for (int i = 0; i < count; ++i) {
    int code = first + i;
    if (code < 0) continue;
    if (code >= kGlyphSlots) break;
    std::memcpy(to + static_cast<std::size_t>(i) * height, &plane2_[code * kGlyphBytes], height);
  }
}

// The position is stored as given, without checking it against the screen.
void VideoAdapter::SetCursorPosition(int column, int row) {
  cursor_column_ = column;
  cursor_row_ = row;
}

void VideoAdapter::SetCursorShape(std::uint16_t cx) {
  cursor_shape_ = cx;
}

bool VideoAdapter::cursor_hidden() const {
  // Bits 5-6 of the start line other than 00 turn the cursor off.
  return (cursor_shape_ & 0x6000) != 0;
}

void VideoAdapter::WaitRetrace() {
  // Without a front end, waiting for retrace does nothing.
  if (front_end_) front_end_->Present();
}

}  // namespace orvex::host
