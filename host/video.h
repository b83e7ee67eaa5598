// The emulated colour video adapter: the text buffer, the BIOS geometry, the character
// generator's plane 2 (256 glyph slots of 32 bytes), dot width, blink and the hardware
// text cursor. Operations stand for the BIOS services and register sequences that set them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvex::host {

class FrontEnd;

class VideoAdapter {
 public:
  static constexpr int kGlyphSlots = 256;
  static constexpr int kGlyphBytes = 32;
  // BIOS cursor shape value that hides the cursor (CX = 2000h).
  static constexpr std::uint16_t kCursorHidden = 0x2000;

  VideoAdapter();

  // A VGA is there (headless) or not (terminal: a colour text display only).
  bool vga_present() const { return vga_present_; }

  // BIOS mode 3: 80 x 25 colour text (without a VGA: the display's own size), 8x16 ROM
  // character set, 9 dots, blinking on, underline cursor at the top left, screen blanked
  // with 0720h.
  void SetMode3();
  // Load and activate the ROM character set of this height (8, 14 or 16; others as 16) into
  // all 256 slots. With a VGA the BIOS adjusts the rows to 400 / height (50, 28, 25).
  void LoadRomFont(int height);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int char_height() const { return char_height_; }
  // 8 or 9 dots per character cell (sequencer clocking mode).
  int dot_width() const { return dot_width_; }
  void SetDotWidth(int dots);
  // Attribute bit 7: blinking (true) or bright background (false).
  bool blink() const { return blink_; }
  void SetBlink(bool on);

  // Text buffer page 0: cell (column, row), both from 0, at index row * columns + column;
  // low byte the character, high byte the attribute. Holds at least columns * rows cells.
  std::uint16_t* cells() { return cells_.data(); }
  const std::uint16_t* cells() const { return cells_.data(); }
  std::size_t cell_count() const { return static_cast<std::size_t>(columns_) * rows_; }
  // Cells off the screen read as 0 and are not written.
  std::uint16_t Cell(int column, int row) const;
  void SetCell(int column, int row, std::uint16_t cell);

  // Plane 2 of the character generator. Open/Close stand for the register sequences that
  // map it; glyph access works either way, the flag lets tests check the sequence is paired.
  void OpenPlane2() { plane2_open_ = true; }
  void ClosePlane2() { plane2_open_ = false; }
  bool plane2_open() const { return plane2_open_; }
  // The 32-byte slot of one code (code taken modulo 256).
  std::span<std::uint8_t, kGlyphBytes> Glyph(int code);
  std::span<const std::uint8_t, kGlyphBytes> Glyph(int code) const;
  // Copy count glyphs of height bytes each between a buffer and the slots from code first;
  // codes past 255 are left out.
  void WriteGlyphs(int first, int count, int height, const std::uint8_t* from);
  void ReadGlyphs(int first, int count, int height, std::uint8_t* to) const;
  // Bumped on every glyph change (lets a front end know when to redraw).
  std::uint64_t glyph_generation() const { return glyph_generation_; }

  // Hardware text cursor: place (INT 10h AH=02h, from 0) and shape (AH=01h, CX: start line
  // in the high byte, end line in the low byte, 2000h hidden).
  void SetCursorPosition(int column, int row);
  void SetCursorShape(std::uint16_t cx);
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }
  std::uint16_t cursor_shape() const { return cursor_shape_; }
  bool cursor_hidden() const;
  int cursor_start_line() const { return (cursor_shape_ >> 8) & 0x1F; }
  int cursor_end_line() const { return cursor_shape_ & 0x1F; }

  // Vertical retrace: output reaches the display here as well as when input is polled.
  void WaitRetrace();

  // For the machine and its front ends.
  void set_vga_present(bool present) { vga_present_ = present; }
  // Size of the display used by mode 3 without a VGA (the terminal's size).
  void SetDisplaySize(int columns, int rows);
  int display_columns() const { return display_columns_; }
  int display_rows() const { return display_rows_; }
  void set_front_end(FrontEnd* front_end) { front_end_ = front_end; }
  // Power-on state (no mode set yet: mode 3 geometry, blank glyphs).
  void Reset();

 private:
  void EnsureCells();

  FrontEnd* front_end_ = nullptr;
  bool vga_present_ = true;
  int columns_ = 80;
  int rows_ = 25;
  int char_height_ = 16;
  int dot_width_ = 9;
  bool blink_ = true;
  int display_columns_ = 80;
  int display_rows_ = 25;
  std::vector<std::uint16_t> cells_;
  std::vector<std::uint8_t> plane2_;
  bool plane2_open_ = false;
  std::uint64_t glyph_generation_ = 0;
  int cursor_column_ = 0;
  int cursor_row_ = 0;
  std::uint16_t cursor_shape_ = 0x0607;
};

// The ROM character set of a height (8, 14 or 16): 256 glyphs of height bytes, or empty
// when the build had none (the glyphs are then blank).
std::span<const std::uint8_t> RomFont(int height);

}  // namespace orvex::host
