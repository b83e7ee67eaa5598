// The mouse and its pointer: the glyph pointer drawn into codes D0h-D3h, the inverted cell,
// or the mouse driver's own pointer.
#pragma once

#include <string>

namespace orvex {

enum PointerMode : int {
  PointerGlyph = 0,
  PointerBlock = 1,
  PointerDriver = 2,
};

// Sets up the mouse for the current mode; false when the screen is not active or there is no
// mouse. The pointer stays hidden (level -1).
bool MouseStart();
void SetPointerMode(int mode);
int PointerModeNow();
void SetPointerShape(int index);
int PointerShape();
// Pointer cell from 1 and button: 1 left, else 2 right, else 0.
void ReadMouse(int& column, int& row, int& button);
void HidePointer();
void ShowPointer();
void RemovePointer();
void WaitMouseRelease();

// State for diagnostics and tests.
int PointerHideLevel();
int PointerInstalled();
int PointerDrawnAt();  // byte offset in the text buffer, -1 when nothing is drawn

// "QX8x8.PTR", "QX8x14.PTR", or "QX8x16.PTR" for any other height.
std::string PointerFileName(int charHeight);

}  // namespace orvex
