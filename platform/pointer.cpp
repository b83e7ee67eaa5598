// The glyph pointer merges the pointer image into the glyphs of the up to four cells under it,
// written as codes D0h-D3h; the cells keep their attributes, so the pointer takes their colours.
#include "pointer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "host/machine.h"
#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "platform/resource.h"
#include "platform/screen.h"

namespace orvex {

namespace {

// Keeps one pointer state, shared by every function here, and shows the mouse pointer in text mode
// in one of three ways: an image merged into the glyphs of codes D0h-D3h, a cell with its colours
// inverted, or the mouse driver's own pointer. MouseStart sets up the driver, the geometry and the
// shapes, and leaves the pointer hidden at level -1. HidePointer and ShowPointer step that level,
// and only the steps between -1 and 0 take a drawn pointer off or put it on. The driver reports
// moves through MovementHandler, which redraws a shown pointer. TakeOff writes back the characters
// saved at drawing time, so code that writes screen cells hides the pointer around the write.
constexpr int kShapeTableSize = 68;  // two shapes of the tallest cell (16 lines)
// One code per cell, in the order top-left, top-right, bottom-left, bottom-right, which is also
// the order of CellsPresent and CellOffsets.
constexpr std::uint8_t kPointerCodes[4] = {0xD0, 0xD1, 0xD2, 0xD3};

// x and y are in dots for the glyph pointer (the image's top-left dot) and in cells for the block
// pointer. Driver coordinates are eight times either. A hideLevel of -1 means hidden, and 0 or
// more means shown.
struct PointerState {
  bool present = false;
  bool installed = false;
  int mode = PointerGlyph;
  int shapeIndex = 0;
  int shapeOffset = 0;
  int hotColumn = 0;
  int hotRow = 0;
  int x = 0;
  int y = 0;
  int cellColumn = 0;
  int cellRow = 0;
  // TakeOff reads this together with the cellColumn and cellRow from the time of drawing, so all
  // three describe the pointer now on screen.
  int drawnAt = -1;
  int hideLevel = -1;
  // Characters of the up to four cells before the glyph pointer replaced them, in CellOffsets
  // order.
  std::array<std::uint8_t, 4> saved{};
  int columns = 80;
  int rows = 25;
  int h = 16;
  // Two shapes of 2 + 2h bytes each: hot-spot column and row, h set-mask lines, then h clear-mask
  // lines. For h = 14 the file is 60 bytes and shape 1 starts at 30.
  std::array<std::uint8_t, kShapeTableSize> shapes{};
  // Keeps MovementHandler from running inside itself.
  bool inHandler = false;
  // Left button state at the last ReadMouse, so a release is counted once, on the poll that first
  // sees the button up.
  bool leftDown = false;
  MouseRelease lastRelease;
};

PointerState pointer;

host::Machine& Machine() {
  return host::TheMachine();
}
host::MouseDriver& Driver() {
  return host::TheMachine().mouse();
}

// Character byte of the cell at a text buffer byte offset; offsets beyond the adapter's
// buffer (a mode set since the pointer was drawn) are left alone.
std::uint16_t* CellAt(int byteOffset) {
  host::VideoAdapter& video = Machine().video();
  if (byteOffset < 0) return nullptr;
  // Each cell is two bytes, with the character in the low byte and the attribute in the high byte,
  // so byte offset 322 is cell 161.
  std::size_t index = static_cast<std::size_t>(byteOffset) / 2;
  if (index >= video.cell_count()) return nullptr;
  return video.cells() + index;
}

std::uint8_t CharacterAt(int byteOffset) {
  std::uint16_t* cell = CellAt(byteOffset);
  // A cell outside the buffer reads as a space (20h).
  return cell ? static_cast<std::uint8_t>(*cell & 0xFF) : 0x20;
}

void SetCharacterAt(int byteOffset, std::uint8_t character) {
  if (std::uint16_t* cell = CellAt(byteOffset)) {
    *cell = static_cast<std::uint16_t>((*cell & 0xFF00) | character);
  }
}

// Which of the four cells from the top-left one exist on the screen.
std::array<bool, 4> CellsPresent() {
  // A pointer in the last column has no right-hand cells, and one in the last row has no lower
  // cells. With 80 columns, cellColumn 79 leaves only cells 0 and 2.
  bool right = pointer.cellColumn < pointer.columns - 1;
  bool below = pointer.cellRow < pointer.rows - 1;
  return {true, right, below, right && below};
}

std::array<int, 4> CellOffsets() {
  int rowBytes = pointer.columns * 2;
  return {pointer.drawnAt, pointer.drawnAt + 2, pointer.drawnAt + rowBytes,
          pointer.drawnAt + rowBytes + 2};
}

void TakeOff() {
  if (pointer.drawnAt == -1) return;
  if (pointer.mode == PointerBlock) {
    // XOR of the attribute byte with FFh undoes the same XOR done by DrawBlockPointer.
    if (std::uint16_t* cell = CellAt(pointer.drawnAt)) *cell ^= 0xFF00;
  } else if (pointer.mode == PointerGlyph) {
    std::array<bool, 4> present = CellsPresent();
    std::array<int, 4> offsets = CellOffsets();
    for (int i = 0; i < 4; ++i) {
      // Only the characters are put back; the glyphs of D0h-D3h stay as they were drawn.
      if (present[i]) SetCharacterAt(offsets[i], pointer.saved[i]);
    }
  }
  pointer.drawnAt = -1;
}

void DrawGlyphPointer() {
  // The old pointer comes off first, while drawnAt and the cell position still describe it,
  // because both are replaced below.
  TakeOff();
  const int h = pointer.h;
  pointer.cellRow = pointer.y / h;
  pointer.cellColumn = pointer.x / 8;
  pointer.drawnAt = (pointer.cellRow * pointer.columns + pointer.cellColumn) * 2;
  // dx and dy are the image's offset within its top-left cell. For example, x = 83 and y = 37 with
  // h = 16 give cell column 10, cell row 2, dx 3 and dy 5.
  const int dx = pointer.x % 8;
  const int dy = pointer.y % h;

  std::array<bool, 4> present = CellsPresent();
  std::array<int, 4> offsets = CellOffsets();
  for (int i = 0; i < 4; ++i) {
    // The saved characters serve twice: their glyphs are the background of the image, and TakeOff
    // restores them.
    if (present[i]) pointer.saved[i] = CharacterAt(offsets[i]);
  }

  host::VideoAdapter& video = Machine().video();
  video.OpenPlane2();
  // Zeroed, so a cell off the screen still gets a blank glyph written to its code.
  std::uint8_t work[4][16] = {};
  for (int i = 0; i < 4; ++i) {
    if (present[i]) video.ReadGlyphs(pointer.saved[i], 1, h, work[i]);
  }
  // The + 2 skips the selected shape's hot-spot bytes.
  const std::uint8_t* setMask = pointer.shapes.data() + pointer.shapeOffset + 2;
  const std::uint8_t* clearMask = setMask + h;
  for (int i = 0; i < h; ++i) {
    // Shifting a mask line left by 8 - dx moves it dx dots right across a pair of cells. With dx =
    // 3, FFh becomes 1FE0h: 1Fh goes to the left cell and E0h to the right one. With dx = 0 the
    // whole line lands in the left cell.
    std::uint16_t set = static_cast<std::uint16_t>(setMask[i] << (8 - dx));
    // Dots set in the clear mask are zeros here and are erased from the glyph; everywhere else
    // there are ones, so the glyph's dots stay. The set mask is then ORed in.
    std::uint16_t clear = static_cast<std::uint16_t>(~(clearMask[i] << (8 - dx)));
    int line = dy + i;
    std::uint8_t* left = work[0];
    std::uint8_t* right = work[1];
    if (line >= h) {
      line -= h;
      left = work[2];
      right = work[3];
    }
    left[line] = static_cast<std::uint8_t>((left[line] & (clear >> 8)) | (set >> 8));
    right[line] = static_cast<std::uint8_t>((right[line] & (clear & 0xFF)) | (set & 0xFF));
  }
  // All four codes are rewritten each time, including codes of cells that are off the screen.
  for (int i = 0; i < 4; ++i) video.WriteGlyphs(kPointerCodes[i], 1, h, work[i]);
  video.ClosePlane2();

  for (int i = 0; i < 4; ++i) {
    // The cells switch to the pointer codes only after those glyphs hold the merged image.
    if (present[i]) SetCharacterAt(offsets[i], kPointerCodes[i]);
  }
}

void DrawBlockPointer() {
  TakeOff();
  // In block mode x and y are a cell column and row, and the whole cell's colours are inverted.
  pointer.cellColumn = pointer.x;
  pointer.cellRow = pointer.y;
  pointer.drawnAt = (pointer.y * pointer.columns + pointer.x) * 2;
  if (std::uint16_t* cell = CellAt(pointer.drawnAt)) *cell ^= 0xFF00;
}

void Draw() {
  if (pointer.mode == PointerGlyph) {
    DrawGlyphPointer();
  } else if (pointer.mode == PointerBlock) {
    DrawBlockPointer();
  }
}

void LowerLevel() {
  --pointer.hideLevel;
  // In driver mode every call is passed on to the driver. The drawn pointers act only on the
  // change from 0 to -1, so nested Hide/Show pairs take the pointer off once.
  if (pointer.mode == PointerDriver) {
    Driver().HidePointer();
  } else if (pointer.hideLevel == -1) {
    TakeOff();
  }
}

void RaiseLevel() {
  ++pointer.hideLevel;
  if (pointer.mode == PointerDriver) {
    Driver().ShowPointer();
  } else if (pointer.hideLevel == 0) {
    Draw();
  }
}

// Called by the driver when the pointer moved (from the input pump).
void MovementHandler(int /*condition*/, int /*buttons*/, int x, int y) {
  // Ignored while the pointer is not installed or while an earlier call is still running.
  if (pointer.inHandler || !pointer.installed) return;
  pointer.inHandler = true;
  // The driver works in eight units per dot (glyph mode) or per cell (block mode), so y = 300
  // becomes 37.
  int newX = x / 8;
  int newY = y / 8;
  // Moves within the same eight units change nothing and draw nothing.
  if (newX != pointer.x || newY != pointer.y) {
    pointer.x = newX;
    pointer.y = newY;
    // While the pointer is hidden, only the position is kept; the next Draw uses it.
    if (pointer.hideLevel >= 0 && pointer.mode != PointerDriver) Draw();
  }
  pointer.inHandler = false;
}

void SelectShape(int index) {
  // Each shape takes 2h + 2 bytes, so with h = 16 shape 1 starts at byte 34.
  pointer.shapeOffset = (2 * pointer.h + 2) * index;
  // The hot-spot bytes are read as signed, so values of 80h and above give negative offsets.
  pointer.hotColumn = static_cast<std::int8_t>(pointer.shapes[pointer.shapeOffset]);
  pointer.hotRow = static_cast<std::int8_t>(pointer.shapes[pointer.shapeOffset + 1]);
}

}  // namespace

std::string PointerFileName(int charHeight) {
  if (charHeight == 8) return "QX8x8.PTR";
  if (charHeight == 14) return "QX8x14.PTR";
  return "QX8x16.PTR";
}

bool MouseStart() {
  if (!ScreenActive()) return false;
  // A repeated start first takes down the pointer that is already installed.
  if (pointer.installed) RemovePointer();
  host::MouseDriver& driver = Driver();
  if (!driver.Reset()) {
    // With no mouse, present stays false, and ReadMouse and ReadWheel then report nothing.
    pointer.present = false;
    return false;
  }
  pointer.present = pointer.installed = true;
  // The driver keeps the buttons held over a reset; a release is one the program reads.
  pointer.leftDown = (driver.buttons() & host::kLeftButton) != 0;
  pointer.shapeIndex = 0;
  pointer.hideLevel = -1;
  pointer.drawnAt = -1;
  // The driver's own pointer needs no geometry or shapes.
  if (pointer.mode == PointerDriver) return true;

  pointer.columns = ScreenColumns();
  pointer.rows = ScreenRows();
  pointer.h = CharHeight();
  if (pointer.mode == PointerGlyph) {
    std::string name = PointerFileName(pointer.h);
    auto file = LoadResource(name);
    // Shapes are read with the true cell height; the file is named after 8, 14 or 16.
    if (!file || pointer.h < 1 || pointer.h > 16 ||
        file->size() != static_cast<std::size_t>(4 * pointer.h + 4)) {
      pointer.installed = false;
      FatalMessage(DataFileMessage());
    }
    // The table is cleared first, and the copy fits because the largest valid file, 4 * 16 + 4
    // bytes, is exactly the 68-byte table.
    pointer.shapes.fill(0);
    std::copy(file->begin(), file->end(), pointer.shapes.begin());
    driver.SetMickeyRatio(1, 1);
    // installed is already true here, which SetPointerShape requires; the call also sets the
    // driver's ranges for the image.
    SetPointerShape(0);
    pointer.x = pointer.columns * 8 / 2 - 1 - pointer.hotColumn;
    pointer.y = pointer.rows * pointer.h / 2 - 1 - pointer.hotRow;
  } else {
    // The range covers cells 0 to columns - 1 at eight units each, so 80 columns give 0 to 632.
    driver.SetHorizontalRange(0, (pointer.columns - 1) * 8);
    driver.SetVerticalRange(0, (pointer.rows - 1) * 8);
    pointer.x = pointer.columns / 2 - 1;
    pointer.y = pointer.rows / 2 - 1;
  }
  pointer.drawnAt = -1;
  driver.SetPosition(pointer.x * 8, pointer.y * 8);
  // From here on, moves reach MovementHandler; the pointer stays hidden until ShowPointer.
  driver.SetHandler(host::kMouseMoved, &MovementHandler);
  return true;
}

void SetPointerMode(int mode) {
  if (mode < PointerGlyph || mode > PointerDriver) return;
  // The glyph pointer is refused on an active screen that has no VGA.
  if (mode == PointerGlyph && ScreenActive() && !ScreenVgaPresent()) return;
  if (mode == pointer.mode) return;
  // Before the mouse is started, only the mode is recorded for the next MouseStart.
  if (!pointer.installed) {
    pointer.mode = mode;
    return;
  }
  // The restart resets the hide level to -1. The old level is stepped back afterwards, so the
  // program's open Hide/Show pairs still balance.
  int level = pointer.hideLevel;
  Driver().Reset();
  // The drawn pointer has to come off while the old mode is still set, because TakeOff acts by
  // mode.
  if (pointer.mode != PointerDriver) TakeOff();
  pointer.installed = false;
  pointer.mode = mode;
  if (!MouseStart()) return;
  while (pointer.hideLevel < level) RaiseLevel();
  while (pointer.hideLevel > level) LowerLevel();
}

int PointerModeNow() {
  return pointer.mode;
}

void SetPointerShape(int index) {
  if (!pointer.installed) return;
  // Only two shapes exist; another index would read past the shape table.
  if (index != 0 && index != 1) return;
  pointer.shapeIndex = index;
  if (pointer.mode != PointerGlyph) return;
  LowerLevel();
  // Adding the old hot spot and subtracting the new one keeps the hot spot on the same dot. Going
  // from hot column 0 to hot column 3 at x = 100 moves x to 97.
  pointer.x += pointer.hotColumn;
  pointer.y += pointer.hotRow;
  SelectShape(index);
  host::MouseDriver& driver = Driver();
  // The largest top-left dot that keeps the hot spot on the screen: 80 columns with hot column 3
  // give 636.
  int maxX = pointer.columns * 8 - pointer.hotColumn - 1;
  int maxY = pointer.rows * pointer.h - pointer.hotRow - 1;
  driver.SetHorizontalRange(0, maxX * 8);
  driver.SetVerticalRange(0, maxY * 8);
  // The image's top-left dot stays within the ranges, as the driver keeps it.
  pointer.x = std::clamp(pointer.x - pointer.hotColumn, 0, std::max(maxX, 0));
  pointer.y = std::clamp(pointer.y - pointer.hotRow, 0, std::max(maxY, 0));
  driver.SetPosition(pointer.x * 8, pointer.y * 8);
  RaiseLevel();
}

int PointerShape() {
  return pointer.shapeIndex;
}

void ReadMouse(int& column, int& row, int& button) {
  column = 1;
  row = 1;
  button = 0;
  if (!pointer.present) return;
  host::MouseState state = Driver().State();
  if (pointer.mode == PointerGlyph && pointer.installed) {
    // Gives the cell under the hot spot, counted from 1: x = 97 with hot column 3 gives column 13.
    column = (pointer.x + pointer.hotColumn) / 8 + 1;
    row = (pointer.y + pointer.hotRow) / pointer.h + 1;
  } else {
    // Other modes take the driver's position at eight units per cell.
    column = state.x / 8 + 1;
    row = state.y / 8 + 1;
  }
  // If both buttons are down, left wins.
  if (state.buttons & 1) {
    button = 1;
  } else if (state.buttons & 2) {
    button = 2;
  }
  const bool leftDown = (state.buttons & 1) != 0;
  // A change of the left button from down to up is recorded with the cell just computed and the
  // current clock time.
  if (pointer.leftDown && !leftDown) {
    ++pointer.lastRelease.count;
    pointer.lastRelease.column = column;
    pointer.lastRelease.row = row;
    pointer.lastRelease.time = ClockMilliseconds();
  }
  pointer.leftDown = leftDown;
}

void HidePointer() {
  if (pointer.installed) LowerLevel();
}

void ShowPointer() {
  if (pointer.installed) RaiseLevel();
}

void RemovePointer() {
  if (!pointer.installed) return;
  Driver().Reset();
  // The drawn pointer's characters are put back; nothing is drawn again until a new MouseStart.
  if (pointer.mode != PointerDriver) TakeOff();
  pointer.installed = false;
}

void WaitMouseRelease() {
  // Busy-polls the mouse; each poll also records a release for LastMouseRelease. It returns at
  // once when only the right button is held.
  if (!pointer.installed) return;
  int column, row, button;
  do {
    ReadMouse(column, row, button);
  } while (button == 1);
}

bool ReadWheel(int& column, int& row, int& direction, int& shiftFlags) {
  bool sideways = false;
  if (!ReadWheel(column, row, direction, shiftFlags, sideways)) return false;
  if (sideways) shiftFlags |= 0x02;  // left Shift
  return true;
}

bool ReadWheel(int& column, int& row, int& direction, int& shiftFlags, bool& sideways) {
  host::WheelTurn turn;
  if (!pointer.present || !Driver().TakeWheel(turn)) return false;
  const host::VideoAdapter& video = Machine().video();
  // The driver counts cells from 0. The result is moved into 1 to columns and 1 to rows of the
  // adapter, and stays at least 1 even on an empty screen.
  column = std::clamp(turn.column + 1, 1, std::max(video.columns(), 1));
  row = std::clamp(turn.row + 1, 1, std::max(video.rows(), 1));
  // Only the sign of the turn is kept.
  direction = turn.direction < 0 ? -1 : 1;
  // Keeps only the four low shift bits.
  shiftFlags = turn.shift & 0x0F;
  sideways = turn.sideways;
  return true;
}

MouseRelease LastMouseRelease() {
  return pointer.lastRelease;
}

int PointerHideLevel() {
  return pointer.hideLevel;
}
int PointerInstalled() {
  return pointer.installed;
}
int PointerDrawnAt() {
  return pointer.drawnAt;
}

}  // namespace orvex
