// The colour text screen: taking it over and giving it back, the character set and the
// program's own font, cell output, window shadows, the text cursor and the memory status line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvex {

// Screen control.
void ScreenStart();
void ScreenStop();
void ScreenSuspend();
void ScreenResume();
int ScreenActive();
int ScreenColumns();
int ScreenRows();
int CharHeight();
int CharWidth();
int ScreenVgaPresent();

// 1: the program's own font; 0: the ROM character set.
void SetFontMode(int mode);
int FontMode();
// ROM character set kinds 1-6 (0 is taken as 2); kind 0 with a hook lets the hook set the mode.
void SetRomFont(int kind);
int RomFont();
using VideoModeHook = void (*)();
void SetVideoModeHook(VideoModeHook hook);

// Name of the font file for a dot width and char height in the current language.
std::string FontFileName(int charWidth, int charHeight);

// Copies count glyphs (char-height bytes each) into (write != 0) or out of the character
// generator from code firstCode.
void TransferGlyphs(int write, int count, int firstCode, std::uint8_t* buffer);
void WaitRetrace();

// Output; coordinates are screen cells from 1, source positions in the buffer from 0.
void PutCells(int column, int row, const std::uint16_t* cells, int fromColumn, int fromRow,
              int width, int height, int cellsPerRow);
void FillCells(int left, int top, int right, int bottom, std::uint8_t attribute,
               std::uint8_t character);
void ClearScreen(std::uint8_t attribute, std::uint8_t character);
void ShadowColumn(int column, int top, int bottom);
void ShadowRow(int left, int right, int row);
// One cell as a shadow shows it.
std::uint16_t ShadowCell(std::uint16_t cell);

// Hardware text cursor. Shapes: 0 hidden, 1 solid block, 2 underline.
void SetTextCursor(int column, int row, int shape);
void MoveTextCursor(int column, int row);
void SetTextCursorShape(int shape);
void HideTextCursor();
void RestoreTextCursor();
int TextCursorColumn();
int TextCursorRow();
int TextCursorShape();
int TextCursorVisible();

// Diagnostic line of free memory at the top of the screen.
void DrawMemoryStatus();
void MemoryStatusOn();
void MemoryStatusOff();
int MemoryStatusShown();

// The application's repaint operations, registered by the layer above (no-ops until then).
struct ScreenCallbacks {
  void (*redrawAllWindows)() = nullptr;  // every open window redraws into its buffer
  void (*redrawScreen)() = nullptr;      // the whole screen repainted from the buffers
  void (*restarted)() = nullptr;         // the screen was started again at the display's size
};
void SetScreenCallbacks(const ScreenCallbacks& callbacks);

// Called once when the terminal goes away (a hang-up, its input closed or failing), just
// before the program ends: the last chance to keep the user's work, with no screen and no
// input. An empty function removes it.
void SetTerminalLostHandler(std::function<void()> handler);

}  // namespace orvex
