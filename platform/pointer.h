// The mouse and its pointer: the glyph pointer drawn into codes D0h-D3h, the inverted cell,
// or the mouse driver's own pointer.
#pragma once

#include <cstdint>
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
// Releases of the left button as ReadMouse took them, whoever polled: how many so far, and
// the cell (from 1) and clock time of the last one. An object that follows the mouse takes
// the release of its press; the event loop learns here that the click ended.
struct MouseRelease {
  std::uint32_t count = 0;
  int column = 1;
  int row = 1;
  std::int64_t time = 0;
};
MouseRelease LastMouseRelease();
// The next turn of the mouse wheel: the cell under it (from 1, within the screen), direction
// -1 up (away from the user) or 1 down, and the BIOS shift flags held (bit 0 and 1 Shift,
// 2 Ctrl, 3 Alt). False when no turn is waiting or there is no mouse. Turns come in with
// the polls of ReadMouse and KeyWaiting; this call does not wait.
// A sideways turn (a tilted wheel, a touchpad) comes as a turn with Shift held, -1 left or
// 1 right: what the library scrolls sideways.
bool ReadWheel(int& column, int& row, int& direction, int& shiftFlags);
// The same, telling a sideways turn apart (sideways set, shift flags as they were held).
bool ReadWheel(int& column, int& row, int& direction, int& shiftFlags, bool& sideways);

// State for diagnostics and tests.
int PointerHideLevel();
int PointerInstalled();
int PointerDrawnAt();  // byte offset in the text buffer, -1 when nothing is drawn

// "QX8x8.PTR", "QX8x14.PTR", or "QX8x16.PTR" for any other height.
std::string PointerFileName(int charHeight);

}  // namespace orvex
