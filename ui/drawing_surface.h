// TDrawingSurface: the cell buffer of a window and the primitives every object draws with: a
// drawing cursor, a current attribute, writers of characters, strings, runs, captions and
// symbols. Every write is clipped to the window and widens its changed (dirty) rectangle; the
// application copies changed areas to the screen. TWindow is a drawing surface.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvex {

// Symbols of PutSymbol, two cells each.
inline constexpr int kSymbolUpArrow = 0;
inline constexpr int kSymbolDownArrow = 1;
inline constexpr int kSymbolLeftArrow = 2;
inline constexpr int kSymbolRightArrow = 3;

class TDrawingSurface {
 public:
  virtual ~TDrawingSurface() = default;

  // Window coordinates; nothing while the window is closed.
  void MoveCursor(int column, int row);
  void SetAttribute(std::uint8_t attribute);
  void PutChar(std::uint8_t character);
  // Cells outside the window are skipped; the cursor advances by the text's length.
  void PutString(std::string_view text);
  void RepeatChar(int count, std::uint8_t character);
  // The caption centred in fieldWidth cells from the cursor; with highlight its hot-key
  // letter in red.
  void PutCaption(std::string_view text, bool highlight, int fieldWidth);
  void PutSymbol(int kind);

  // Background colour with a white foreground for colours 0-9, black for 10-15.
  static std::uint8_t TextAttribute(int colour);
  // Selected text: white on black whatever the colour.
  static std::uint8_t SelectionAttribute(int colour);

  // The buffer (null while closed), width x height cells row by row.
  const std::uint16_t* Cells() const { return cells_.empty() ? nullptr : cells_.data(); }
  std::uint16_t CellAt(int column, int row) const;
  bool Dirty() const { return dirty_; }
  int DirtyLeft() const { return dirtyLeft_; }
  int DirtyTop() const { return dirtyTop_; }
  int DirtyRight() const { return dirtyRight_; }
  int DirtyBottom() const { return dirtyBottom_; }
  int DrawColumn() const { return drawColumn_; }
  int DrawRow() const { return drawRow_; }
  std::uint8_t Attribute() const { return attribute_; }
  // The screen update took the changed area.
  void ClearDirty() { dirty_ = false; }

 protected:
  // Writers work only while this is true (the window is opened).
  virtual bool SurfaceOpen() const = 0;
  virtual int SurfaceWidth() const = 0;
  virtual int SurfaceHeight() const = 0;

  bool HasBuffer() const { return !cells_.empty(); }
  // width x height cells of blanks in the attribute; the cursor at 0, 0; nothing dirty.
  void AllocateCells(std::uint8_t attribute);
  void FreeCells();
  // Every cell a blank in the attribute; dirty from 0, 0 to right, bottom.
  void FillAll(std::uint8_t attribute, int right, int bottom);
  // Widens the dirty rectangle to include the cell (the first after an update sets it).
  void MarkDirty(int column, int row);
  // Writes one cell at the cursor when it lies inside the window; the cursor advances.
  void WriteCell(std::uint8_t character, std::uint8_t attribute);

  std::vector<std::uint16_t> cells_;
  bool dirty_ = false;
  int dirtyLeft_ = 0;
  int dirtyTop_ = 0;
  int dirtyRight_ = 0;
  int dirtyBottom_ = 0;
  int drawColumn_ = 0;
  int drawRow_ = 0;
  std::uint8_t attribute_ = 0;
};

}  // namespace orvex
