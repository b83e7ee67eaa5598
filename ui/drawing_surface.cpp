/*
 * Keeps an off-screen grid of 16-bit cells, attribute in the high byte and character in the low
 * one, with a write cursor, a current attribute and a dirty rectangle. Writes go at the cursor and
 * advance it one column; cells outside the surface are skipped but still advance it, and cells
 * written grow the dirty rectangle in surface coordinates. Drawing is ignored while SurfaceOpen()
 * is false. AllocateCells must come before any cell is stored; FreeCells drops the buffer.
 */
#include "ui/drawing_surface.h"

#include <algorithm>

#include "platform/screen.h"
#include "platform/text_helpers.h"

namespace orvex {

namespace {

// Two cells per symbol: ROM font, own font.
constexpr std::uint8_t kSymbols[4][2][2] = {
    {{0x18, 0x18}, {0xC8, 0xC9}},  // up arrow
    {{0x19, 0x19}, {0xCA, 0xCB}},  // down arrow
    {{0x1B, 0x1B}, {0xCE, 0xCF}},  // left arrow
    {{0x1A, 0x1A}, {0xCC, 0xCD}},  // right arrow
};

}  // namespace

std::uint8_t TDrawingSurface::TextAttribute(int colour) {
  colour &= 0x0F;
  // Colours 0 to 9 give colour × 16 + 15, e.g. 3 → 63; colours 10 to 15 give colour × 16, e.g. 12
  // → 192. Only the low four bits of colour count.
  return static_cast<std::uint8_t>(colour <= 9 ? colour * 16 + 15 : colour * 16);
}

std::uint8_t TDrawingSurface::SelectionAttribute(int colour) {
  (void)colour;
  // The same attribute for every colour.
  return 0x0F;
}

std::uint16_t TDrawingSurface::CellAt(int column, int row) const {
  if (cells_.empty() || column < 0 || row < 0 || column >= SurfaceWidth() ||
      row >= SurfaceHeight()) {
    // Outside the surface or without a buffer, the cell reads as 0.
    return 0;
  }
  return cells_[static_cast<std::size_t>(row) * SurfaceWidth() + column];
}

void TDrawingSurface::AllocateCells(std::uint8_t attribute) {
  std::size_t count = static_cast<std::size_t>(SurfaceWidth()) * SurfaceHeight();
  // A window of no cells still owns a buffer, so that opened and closed stay told apart.
  cells_.assign(std::max<std::size_t>(count, 1), static_cast<std::uint16_t>(attribute << 8 | ' '));
  // A fresh buffer is all blanks, the cursor at 0,0 and nothing dirty.
  drawColumn_ = 0;
  drawRow_ = 0;
  dirty_ = false;
}

void TDrawingSurface::FreeCells() {
  cells_.clear();
  cells_.shrink_to_fit();
}

void TDrawingSurface::FillAll(std::uint8_t attribute, int right, int bottom) {
  std::size_t count = static_cast<std::size_t>(SurfaceWidth()) * SurfaceHeight();
  std::fill_n(cells_.begin(), std::min(count, cells_.size()),
              static_cast<std::uint16_t>(attribute << 8 | ' '));
  dirty_ = true;
  dirtyLeft_ = 0;
  dirtyTop_ = 0;
  // The dirty rectangle is taken from the arguments, not from the surface size.
  dirtyRight_ = right;
  dirtyBottom_ = bottom;
}

void TDrawingSurface::MarkDirty(int column, int row) {
  if (!dirty_) {
    dirty_ = true;
    dirtyLeft_ = dirtyRight_ = column;
    dirtyTop_ = dirtyBottom_ = row;
    return;
  }
  dirtyLeft_ = std::min(dirtyLeft_, column);
  dirtyTop_ = std::min(dirtyTop_, row);
  dirtyRight_ = std::max(dirtyRight_, column);
  dirtyBottom_ = std::max(dirtyBottom_, row);
}

void TDrawingSurface::WriteCell(std::uint8_t character, std::uint8_t attribute) {
  if (drawColumn_ >= 0 && drawColumn_ < SurfaceWidth() && drawRow_ >= 0 &&
      drawRow_ < SurfaceHeight() && !cells_.empty()) {
    cells_[static_cast<std::size_t>(drawRow_) * SurfaceWidth() + drawColumn_] =
        static_cast<std::uint16_t>(attribute << 8 | character);
    MarkDirty(drawColumn_, drawRow_);
  }
  // The cursor advances even for a clipped cell, so the visible part of a text stays in its
  // columns.
  ++drawColumn_;
}

void TDrawingSurface::MoveCursor(int column, int row) {
  if (!SurfaceOpen()) return;
  drawColumn_ = column;
  drawRow_ = row;
}

void TDrawingSurface::SetAttribute(std::uint8_t attribute) {
  attribute_ = attribute;
}

void TDrawingSurface::PutChar(std::uint8_t character) {
  if (!SurfaceOpen()) return;
  WriteCell(character, attribute_);
}

void TDrawingSurface::PutString(std::string_view text) {
  if (!SurfaceOpen()) return;
  for (char c : text) {
    // A NUL ends the text early.
    if (c == '\0') break;
    WriteCell(static_cast<std::uint8_t>(c), attribute_);
  }
}

void TDrawingSurface::RepeatChar(int count, std::uint8_t character) {
  if (!SurfaceOpen()) return;
  for (int i = 0; i < count; ++i) WriteCell(character, attribute_);
}

void TDrawingSurface::PutCaption(std::string_view text, bool highlight, int fieldWidth) {
  if (!SurfaceOpen() || fieldWidth <= 0) return;
  if (auto end = text.find('\0'); end != std::string_view::npos) text = text.substr(0, end);
  const std::uint8_t normal = attribute_;
  const int free = fieldWidth - LabelLength(text);
  // Centres the label: a free width of 9 gives 4 blanks before and 5 after; a label wider than the
  // field gets no padding and is cut at fieldWidth.
  const int before = free >= 0 ? free / 2 : 0;
  const int after = free >= 0 ? free - free / 2 : 0;
  int written = 0;
  auto write = [&](std::uint8_t c, std::uint8_t attribute) {
    WriteCell(c, attribute);
    ++written;
  };
  for (int i = 0; i < before; ++i) write(' ', normal);
  bool marked = false;
  for (std::size_t i = 0; i < text.size() && written < fieldWidth; ++i) {
    auto c = static_cast<std::uint8_t>(text[i]);
    if (c != '~') {
      write(c, normal);
      continue;
    }
    if (i + 1 >= text.size()) {
      write('~', normal);  // a tilde at the very end is shown
      continue;
    }
    auto next = static_cast<std::uint8_t>(text[++i]);
    // A doubled tilde writes one tilde; a tilde followed by another character writes that
    // character and marks it.
    if (next == '~') {
      write('~', normal);
    } else if (highlight && !marked) {
      // Only the first marked character is highlighted: the upper five bits of the attribute are
      // kept and the low three set to 4.
      write(next, static_cast<std::uint8_t>((normal & 0xF8) | 4));
      marked = true;
    } else {
      write(next, normal);
      marked = true;
    }
  }
  // Trailing blanks do not count toward written, so the caption's width is before + written +
  // after.
  for (int i = 0; i < after; ++i) WriteCell(' ', normal);
  attribute_ = normal;
}

void TDrawingSurface::PutSymbol(int kind) {
  if (kind < 0 || kind > 3) return;
  // The second entry of a symbol is used in font mode 1, the first otherwise; kinds outside 0 to 3
  // write nothing.
  const std::uint8_t* cells = kSymbols[kind][FontMode() == 1 ? 1 : 0];
  const char text[3] = {static_cast<char>(cells[0]), static_cast<char>(cells[1]), '\0'};
  PutString(std::string_view(text, 2));
}

}  // namespace orvex
