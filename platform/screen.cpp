/*
 * Owns the text screen. ScreenStart takes the display, programs the character set and font, reads
 * the geometry into state shared by every function here, hides the text cursor and starts the
 * mouse pointer. ScreenStop and ScreenSuspend undo it through StopSteps, and ScreenResume runs
 * ScreenStart again. Settings that change the mode or font suspend and resume an active screen so
 * they take effect. Functions that write cells clip to the geometry ScreenStart read and hide the
 * pointer around the write, so the glyph pointer later restores the new characters, not the old
 * ones. Host hooks restart, suspend and resume the screen and keep the pointer's hide level across
 * these.
 */
#include "screen.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "host/machine.h"
#include "platform/fatal.h"
#include "platform/pointer.h"
#include "platform/resource.h"
#include "platform/vocabulary.h"

namespace orvex {

namespace {

struct ScreenState {
  int columns = 80;
  int rows = 25;
  int charHeight = 16;
  // Dots per cell across, 8 or 9, as the adapter reports it.
  int charWidth = 9;
  int vgaPresent = 0;
  int active = 0;
  int suspended = 0;
  int cursorShownAtSuspend = 0;
  // 1 loads the font file for the cell size; any other value uses the ROM font.
  int fontMode = 0;
  // Kinds 1-6 pick a ROM font, 8 dots wide for odd kinds and 9 for even ones. Kind 0 hands the
  // mode to the video-mode hook.
  int romFont = 2;
  VideoModeHook hook = nullptr;
  int memoryStatusShown = 0;
  // The terminal has been taken at least once and must be given back at the end.
  bool taken = false;
};

struct TextCursor {
  int column = 1;
  int row = 1;
  // 1 and 2 are the shown shapes; any other shape hides the cursor.
  int shape = 2;
  // Stays 1 while the cursor is off the screen, so it reappears when it is moved back.
  int visible = 1;
};

ScreenState screen;
TextCursor cursor;
ScreenCallbacks callbacks;

host::VideoAdapter& Video() {
  return host::TheMachine().video();
}

void RedrawAllWindows() {
  if (callbacks.redrawAllWindows) callbacks.redrawAllWindows();
}

void RedrawScreen() {
  if (callbacks.redrawScreen) callbacks.redrawScreen();
}

int RomHeightOfKind(int kind) {
  // Kinds 3-4 give 14 lines and kinds 5-6 give 8; any other kind gives 16.
  if (kind == 3 || kind == 4) return 14;
  if (kind == 5 || kind == 6) return 8;
  return 16;
}

// BIOS cursor shape values (INT 10h AH=01h).
std::uint16_t CursorShapeValue(int shape) {
  if (shape == 1) return 0x0007;
  if (shape == 2) return 0x0607;
  return host::VideoAdapter::kCursorHidden;
}

bool OnScreen(int column, int row) {
  return column >= 1 && column <= screen.columns && row >= 1 && row <= screen.rows;
}

// The screen as the last ScreenStart read it, cut to the adapter's buffer (a mode set since
// may have changed the geometry); stride is the adapter's row length.
bool CellRange(int& columns, int& rows, int& stride) {
  host::VideoAdapter& video = Video();
  // For example, a geometry read as 80 x 50 followed by a switch to 80 x 25 gives 25 rows, so
  // writes stay inside the buffer.
  columns = std::min(screen.columns, video.columns());
  rows = std::min(screen.rows, video.rows());
  stride = video.columns();
  return columns > 0 && rows > 0;
}

void ProgramCharacterSet() {
  if (screen.romFont == 0) {
    // Kind 0 leaves the mode to the hook; without a hook the mode is not touched.
    if (screen.hook) screen.hook();
    return;
  }
  host::VideoAdapter& video = Video();
  // Mode 3 comes first, then the ROM font of the kind's height and its dot width.
  video.SetMode3();
  video.LoadRomFont(RomHeightOfKind(screen.romFont));
  video.SetDotWidth(screen.romFont % 2 == 1 ? 8 : 9);
}

void WriteGlyphs(int first, int count, const std::uint8_t* from) {
  host::VideoAdapter& video = Video();
  video.WaitRetrace();
  video.OpenPlane2();
  video.WriteGlyphs(first, count, screen.charHeight, from);
  video.ClosePlane2();
}

void LoadScreenFont() {
  host::VideoAdapter& video = Video();
  if (screen.fontMode != 1) {
    // Only 8, 14 and 16 exist as ROM heights; any other height falls back to 16.
    int height = screen.charHeight == 8 || screen.charHeight == 14 ? screen.charHeight : 16;
    video.LoadRomFont(height);
    return;
  }
  std::string name = FontFileName(screen.charWidth, screen.charHeight);
  auto font = LoadResource(name);
  // A font holds one glyph of charHeight bytes for each of the 256 codes, so 4096 bytes for 16
  // lines.
  if (!font || font->size() != static_cast<std::size_t>(screen.charHeight) * 256) {
    font.reset();
    FatalMessage(DataFileMessage());
  }
  // Glyphs are written only on an active VGA screen.
  if (screen.active && screen.vgaPresent) WriteGlyphs(0, 256, font->data());
}

void StopSteps() {
  host::VideoAdapter& video = Video();
  video.SetMode3();
  ClearScreen(0x07, 0x20);
  HidePointer();
  // Puts back what ScreenStart changed: a visible cursor in the top-left corner, blinking on and
  // the 16-line ROM font.
  video.SetCursorShape(CursorShapeValue(2));
  video.SetCursorPosition(0, 0);
  RemovePointer();
  video.SetBlink(true);
  video.LoadRomFont(16);
  screen.active = 0;
}

// The host runs its hooks from wherever the program pumps input, possibly between a
// HidePointer and its ShowPointer; the pointer's hide level is put back so the pairs still match.
void StepHideLevelTo(int level) {
  if (!PointerInstalled()) return;
  while (PointerHideLevel() < level) ShowPointer();
  while (PointerHideLevel() > level) HidePointer();
}

// Hide level saved by the suspend hook for the resume hook.
int hookHideLevel = 0;

void RegisterHostHooks() {
  host::ScreenHooks hooks;
  // Only a screen the program owns is restarted or suspended: after ScreenStop a resize or
  // Ctrl+Z must not take the display again.
  hooks.restart = [] {
    if (!screen.active) return;
    // ScreenStart leaves the pointer at level 0, so the program's level is saved here and stepped
    // back afterwards.
    int level = PointerHideLevel();
    // ScreenStart hides the text cursor; a resize must not lose it, as a resume does not.
    bool cursorShown = cursor.visible != 0;
    ScreenStart();
    StepHideLevelTo(level);
    RedrawScreen();
    if (cursorShown) RestoreTextCursor();
    if (callbacks.restarted) callbacks.restarted();
  };
  hooks.suspend = [] {
    if (!screen.active) return;
    // StopSteps removes the pointer and the restart sets its level to 0, so the program's level is
    // kept for the resume hook.
    hookHideLevel = PointerHideLevel();
    ScreenSuspend();
  };
  hooks.resume = [] {
    // Only a screen that a suspend stopped is resumed.
    if (!screen.suspended) return;
    ScreenResume();
    StepHideLevelTo(hookHideLevel);
  };
  host::TheMachine().SetScreenHooks(std::move(hooks));
}

}  // namespace

void ScreenStart() {
  host::Machine& machine = host::TheMachine();
  host::VideoAdapter& video = machine.video();
  // Set first, so ScreenStop gives the terminal back even if the screen never became active.
  screen.taken = true;
  RegisterHostHooks();
  machine.SetGreek(Language() == kGreek);
  if (!video.vga_present()) {
    screen.vgaPresent = 0;
    // Font files need VGA. An active screen is stopped, the font mode is set to ROM, windows are
    // redrawn (their frames depend on the font mode) and the screen is started again; the pointer
    // switches to the driver's own.
    bool wasActive = screen.active != 0;
    if (wasActive) ScreenSuspend();
    screen.fontMode = 0;
    RedrawAllWindows();
    if (wasActive) ScreenResume();
    SetPointerMode(PointerDriver);
  } else {
    screen.vgaPresent = 1;
  }
  // Set before the font and cursor calls, which do nothing on an inactive screen.
  screen.active = 1;
  ProgramCharacterSet();
  // The geometry is read after the character set is programmed, because the mode determines it.
  screen.columns = video.columns();
  screen.rows = video.rows();
  screen.charHeight = video.char_height();
  screen.charWidth = video.dot_width();
  LoadScreenFont();
  HideTextCursor();
  // With blinking off, attribute bit 7 selects a bright background; StopSteps turns blinking back
  // on.
  video.SetBlink(false);
  // MouseStart leaves the pointer at level -1; ShowPointer raises it to 0, which draws it.
  MouseStart();
  ShowPointer();
}

void ScreenStop() {
  // A suspended screen is already stopped, but it still has a terminal to give back.
  if (screen.active) StopSteps();
  if (screen.taken) {
    screen.taken = false;
    host::TheMachine().ReleaseScreen();
  }
}

void ScreenSuspend() {
  if (screen.suspended) return;
  // The cursor's visibility is kept because ScreenStart hides the cursor; ScreenResume shows it
  // again if it was visible.
  screen.cursorShownAtSuspend = cursor.visible;
  if (screen.active) StopSteps();
  // Set even when the screen was not active, so a later ScreenResume starts it.
  screen.suspended = 1;
}

void ScreenResume() {
  if (!screen.suspended) return;
  // The screen is started before suspended is cleared, then redrawn through the callback.
  ScreenStart();
  RedrawScreen();
  if (screen.cursorShownAtSuspend) RestoreTextCursor();
  screen.suspended = 0;
}

int ScreenActive() {
  return screen.active;
}
int ScreenColumns() {
  return screen.columns;
}
int ScreenRows() {
  return screen.rows;
}
int CharHeight() {
  return screen.charHeight;
}
int CharWidth() {
  return screen.charWidth;
}
int ScreenVgaPresent() {
  return screen.vgaPresent;
}

void SetFontMode(int mode) {
  // Font-file mode is refused on an active screen without VGA.
  if (screen.active && !screen.vgaPresent && mode == 1) return;
  bool wasActive = screen.active != 0;
  if (wasActive) ScreenSuspend();
  screen.fontMode = mode;
  RedrawAllWindows();  // frame characters depend on the font mode
  if (wasActive) ScreenResume();
}

int FontMode() {
  return screen.fontMode;
}

void SetRomFont(int kind) {
  // Out-of-range kinds become 2, the 9-dot, 16-line ROM font.
  if (kind < 1 || kind > 6) kind = 2;
  bool wasActive = screen.active != 0;
  if (wasActive) ScreenSuspend();
  screen.romFont = kind;
  // Choosing a ROM font drops the hook; SetVideoModeHook does the reverse by setting kind 0.
  screen.hook = nullptr;
  if (wasActive) ScreenResume();
}

int RomFont() {
  return screen.romFont;
}

void SetVideoModeHook(VideoModeHook hook) {
  bool wasActive = screen.active != 0;
  if (wasActive) ScreenSuspend();
  screen.romFont = 0;
  screen.hook = hook;
  if (wasActive) ScreenResume();
}

std::string FontFileName(int charWidth, int charHeight) {
  char name[40];
  // For example, width 9 and height 16 give QX9x16.FNT, or QX9x16.GRK for Greek.
  std::snprintf(name, sizeof name, "QX%1dx%d%s", charWidth, charHeight,
                Language() == kGreek ? ".GRK" : ".FNT");
  return name;
}

void TransferGlyphs(int write, int count, int firstCode, std::uint8_t* buffer) {
  if (!screen.active || !screen.vgaPresent || count < 1 || buffer == nullptr) return;
  // Codes outside 0-255 have no slot: they are left out, the buffer keeps its layout.
  int first = std::max(firstCode, 0);
  // For example, firstCode -2 with count 5 transfers codes 0-2, and firstCode 254 with count 4
  // transfers codes 254-255.
  int last = std::min(firstCode + count - 1, 255);
  if (last < first) return;
  // The buffer holds charHeight bytes per code from firstCode, so skipped codes move the start:
  // with firstCode -2, the data starts 2 * charHeight bytes in.
  std::uint8_t* at = buffer + static_cast<std::size_t>(first - firstCode) * screen.charHeight;
  host::VideoAdapter& video = Video();
  video.WaitRetrace();
  video.OpenPlane2();
  if (write) {
    video.WriteGlyphs(first, last - first + 1, screen.charHeight, at);
  } else {
    video.ReadGlyphs(first, last - first + 1, screen.charHeight, at);
  }
  video.ClosePlane2();
}

void WaitRetrace() {
  Video().WaitRetrace();
}

void PutCells(int column, int row, const std::uint16_t* cells, int fromColumn, int fromRow,
              int width, int height, int cellsPerRow) {
  int columns, rows, stride;
  if (!CellRange(columns, rows, stride) || cells == nullptr) return;
  if (column > columns || row > rows) return;
  // Clipped at the right and bottom: column 75 with width 10 on 80 columns leaves width 6.
  if (column + width > columns + 1) width = columns - column + 1;
  if (row + height > rows + 1) height = rows - row + 1;
  // Cells left of column 1 or above row 1 are not on the screen: skip them in the source.
  if (column < 1) {
    // Column -1 skips 2 source cells and takes 2 off the width.
    fromColumn += 1 - column;
    width -= 1 - column;
    column = 1;
  }
  if (row < 1) {
    fromRow += 1 - row;
    height -= 1 - row;
    row = 1;
  }
  if (width <= 0 || height <= 0) return;
  // The pointer is hidden first, so the glyph pointer saves the new characters when it is drawn
  // again.
  HidePointer();
  std::uint16_t* screenCells = Video().cells();
  // Source and screen have separate strides: cellsPerRow for the source and the adapter's columns
  // for the screen.
  const std::uint16_t* from =
      cells + static_cast<std::ptrdiff_t>(fromRow) * cellsPerRow + fromColumn;
  for (int r = 0; r < height; ++r) {
    std::uint16_t* to = screenCells + static_cast<std::size_t>(row - 1 + r) * stride + column - 1;
    std::memcpy(to, from, static_cast<std::size_t>(width) * sizeof(std::uint16_t));
    from += cellsPerRow;
  }
  ShowPointer();
}

void FillCells(int left, int top, int right, int bottom, std::uint8_t attribute,
               std::uint8_t character) {
  int columns, rows, stride;
  if (!CellRange(columns, rows, stride)) return;
  // A rectangle entirely off the screen, or given inverted, is dropped; the rest is clipped to the
  // screen.
  if (left > columns || top > rows || right <= 0 || bottom <= 0 || right < left || bottom < top) {
    return;
  }
  right = std::min(right, columns);
  left = std::max(left, 1);
  bottom = std::min(bottom, rows);
  top = std::max(top, 1);
  std::uint16_t cell = static_cast<std::uint16_t>(attribute << 8 | character);
  HidePointer();
  std::uint16_t* screenCells = Video().cells();
  for (int r = top; r <= bottom; ++r) {
    std::uint16_t* at = screenCells + static_cast<std::size_t>(r - 1) * stride;
    std::fill(at + left - 1, at + right, cell);
  }
  ShowPointer();
}

void ClearScreen(std::uint8_t attribute, std::uint8_t character) {
  int columns, rows, stride;
  if (!CellRange(columns, rows, stride)) return;
  FillCells(1, 1, columns, rows, attribute, character);
}

std::uint16_t ShadowCell(std::uint16_t cell) {
  // The foreground loses its intensity bit. The background keeps its low three bits only when bit
  // 15 is set, and otherwise becomes 0. For example, 1F41h becomes 0741h.
  cell &= (cell & 0x8000) ? 0x77FF : 0x07FF;
  int foreground = (cell >> 8) & 0x0F;
  int background = (cell >> 12) & 0x0F;
  // Text that would vanish becomes a blank with the opposite foreground: 9941h masks to 1141h,
  // then becomes 1E20h.
  if (foreground == background) {
    cell = static_cast<std::uint16_t>(background << 12 | (15 - background) << 8 | 0x20);
  }
  return cell;
}

void ShadowColumn(int column, int top, int bottom) {
  int columns, rows, stride;
  if (!CellRange(columns, rows, stride)) return;
  // The top row has to be on the screen; a bottom row past the screen is cut.
  if (column < 1 || column > columns || bottom < top || top > rows) return;
  bottom = std::min(bottom, rows);
  top = std::max(top, 1);
  if (bottom < top) return;
  HidePointer();
  std::uint16_t* screenCells = Video().cells();
  for (int r = top; r <= bottom; ++r) {
    std::uint16_t& cell = screenCells[static_cast<std::size_t>(r - 1) * stride + column - 1];
    cell = ShadowCell(cell);
  }
  ShowPointer();
}

void ShadowRow(int left, int right, int row) {
  int columns, rows, stride;
  if (!CellRange(columns, rows, stride)) return;
  if (row < 1 || row > rows || right < left || left > columns) return;
  right = std::min(right, columns);
  left = std::max(left, 1);
  if (right < left) return;
  HidePointer();
  std::uint16_t* at = Video().cells() + static_cast<std::size_t>(row - 1) * stride;
  for (int c = left; c <= right; ++c) at[c - 1] = ShadowCell(at[c - 1]);
  ShowPointer();
}

// The text cursor belongs to the program only while it has the screen: before ScreenStart,
// while suspended and after ScreenStop the cursor operations leave everything alone.
void SetTextCursor(int column, int row, int shape) {
  if (!screen.active) return;
  cursor.column = column;
  cursor.row = row;
  cursor.shape = shape;
  cursor.visible = 1;
  host::VideoAdapter& video = Video();
  // An off-screen position hides the hardware cursor but leaves it marked visible.
  if (OnScreen(column, row)) {
    video.SetCursorPosition(column - 1, row - 1);
    video.SetCursorShape(CursorShapeValue(shape));
  } else {
    video.SetCursorShape(host::VideoAdapter::kCursorHidden);
  }
}

void MoveTextCursor(int column, int row) {
  if (!screen.active) return;
  cursor.column = column;
  cursor.row = row;
  // For a hidden cursor only the position is stored, for RestoreTextCursor.
  if (cursor.visible) SetTextCursor(column, row, cursor.shape);
}

void SetTextCursorShape(int shape) {
  if (!screen.active) return;
  SetTextCursor(cursor.column, cursor.row, shape);
}

void HideTextCursor() {
  if (!screen.active) return;
  Video().SetCursorShape(host::VideoAdapter::kCursorHidden);
  cursor.visible = 0;
}

void RestoreTextCursor() {
  if (!screen.active) return;
  SetTextCursor(cursor.column, cursor.row, cursor.shape);
}

int TextCursorColumn() {
  return cursor.column;
}
int TextCursorRow() {
  return cursor.row;
}
int TextCursorShape() {
  return cursor.shape;
}
int TextCursorVisible() {
  return cursor.visible;
}

namespace {

// Free physical memory and the memory the system could still hand out, in bytes.
void FreeMemory(long& freeBytes, long& availableBytes) {
  freeBytes = 0;
  struct sysinfo info;
  // freeram counts in units of mem_unit bytes. If sysinfo fails, free memory stays 0.
  if (sysinfo(&info) == 0) freeBytes = static_cast<long>(info.freeram) * info.mem_unit;
  // Falls back to the free memory when /proc/meminfo has no MemAvailable line.
  availableBytes = freeBytes;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long value;
  std::string unit;
  while (meminfo >> key >> value >> unit) {
    if (key == "MemAvailable:") {
      // MemAvailable is given in kB.
      availableBytes = value * 1024;
      break;
    }
  }
}

}  // namespace

void DrawMemoryStatus() {
  if (!screen.memoryStatusShown) return;
  int columns, rows, stride;
  if (!CellRange(columns, rows, stride)) return;
  long freeBytes, availableBytes;
  FreeMemory(freeBytes, availableBytes);
  char text[64];
  int length = std::snprintf(text, sizeof text, " %li/%li", freeBytes, availableBytes);
  // snprintf returns the full length of a text such as " 123456/789012", which is capped here at
  // the screen width.
  length = std::min(length, columns);
  HidePointer();
  // The status overwrites the whole first row, blanks after the text, in attribute CFh.
  std::uint16_t* row = Video().cells();
  for (int c = 0; c < columns; ++c) {
    std::uint8_t ch = c < length ? static_cast<std::uint8_t>(text[c]) : 0x20;
    row[c] = static_cast<std::uint16_t>(0xCF00 | ch);
  }
  ShowPointer();
}

void MemoryStatusOn() {
  screen.memoryStatusShown = 1;
}

void MemoryStatusOff() {
  if (!screen.memoryStatusShown) return;
  screen.memoryStatusShown = 0;
  // Redrawn so the program's content covers the status row again.
  RedrawScreen();
}

int MemoryStatusShown() {
  return screen.memoryStatusShown;
}

void SetScreenCallbacks(const ScreenCallbacks& newCallbacks) {
  callbacks = newCallbacks;
}

void SetTerminalLostHandler(std::function<void()> handler) {
  host::TheMachine().SetTerminalLostHook(std::move(handler));
}

}  // namespace orvex
