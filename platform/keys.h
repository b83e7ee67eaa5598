// The key codes a program compares against in HandleKey, by name.
//
// Plain keys (Enter, Tab, Backspace, Escape, the control characters, every printable key) have
// the character's code, 1 to 255. Other keys are extended: 1000h + the shift nibble x 100h +
// the key's BIOS scan code, where the shift nibble is 0 plain, 3 with Shift, 4 with Ctrl, 7 with
// Ctrl+Shift and 8 with Alt (Alt hides Shift). So 103Bh is F1, 1354h Shift+F1, 186Bh Alt+F4.
#pragma once

#include <cstdint>

namespace orvex {

// Plain keys.
inline constexpr std::int32_t kKeyBackspace = 8;
inline constexpr std::int32_t kKeyTab = 9;
inline constexpr std::int32_t kKeyCtrlEnter = 10;
inline constexpr std::int32_t kKeyEnter = 13;
inline constexpr std::int32_t kKeyEscape = 27;
inline constexpr std::int32_t kKeySpace = 32;
inline constexpr std::int32_t kKeyCtrlBackspace = 127;

// Ctrl and a letter: the control character 1 to 26. Ctrl+H, Ctrl+I and Ctrl+M are the same
// codes as Backspace, Tab and Enter.
inline constexpr std::int32_t kKeyCtrlA = 1;
inline constexpr std::int32_t kKeyCtrlB = 2;
inline constexpr std::int32_t kKeyCtrlC = 3;
inline constexpr std::int32_t kKeyCtrlD = 4;
inline constexpr std::int32_t kKeyCtrlE = 5;
inline constexpr std::int32_t kKeyCtrlF = 6;
inline constexpr std::int32_t kKeyCtrlG = 7;
inline constexpr std::int32_t kKeyCtrlH = 8;
inline constexpr std::int32_t kKeyCtrlI = 9;
inline constexpr std::int32_t kKeyCtrlJ = 10;
inline constexpr std::int32_t kKeyCtrlK = 11;
inline constexpr std::int32_t kKeyCtrlL = 12;
inline constexpr std::int32_t kKeyCtrlM = 13;
inline constexpr std::int32_t kKeyCtrlN = 14;
inline constexpr std::int32_t kKeyCtrlO = 15;
inline constexpr std::int32_t kKeyCtrlP = 16;
inline constexpr std::int32_t kKeyCtrlQ = 17;
inline constexpr std::int32_t kKeyCtrlR = 18;
inline constexpr std::int32_t kKeyCtrlS = 19;
inline constexpr std::int32_t kKeyCtrlT = 20;
inline constexpr std::int32_t kKeyCtrlU = 21;
inline constexpr std::int32_t kKeyCtrlV = 22;
inline constexpr std::int32_t kKeyCtrlW = 23;
inline constexpr std::int32_t kKeyCtrlX = 24;
inline constexpr std::int32_t kKeyCtrlY = 25;
inline constexpr std::int32_t kKeyCtrlZ = 26;

// Alt and a letter or a digit ('A' to 'Z', 'a' to 'z', '0' to '9'): 18h x 100h + the key's scan
// code (Alt+X is 182Dh); 0 for any other character. Its key event carries the upper-case
// letter or the digit as its character, which is how hot keys are matched.
constexpr std::int32_t AltKey(char key) {
  constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "1234567890"};
  constexpr int kFirstScan[] = {0x10, 0x1E, 0x2C, 0x78};
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  for (int row = 0; row < 4; ++row) {
    for (int i = 0; kRows[row][i] != '\0'; ++i) {
      if (kRows[row][i] == key) return 0x1800 + kFirstScan[row] + i;
    }
  }
  return 0;
}

// Tab, Enter, Backspace and Escape with Shift, Ctrl or Alt where they are not plain keys
// (Shift+Enter, Shift+Backspace and Shift+Escape give the plain codes).
inline constexpr std::int32_t kKeyShiftTab = 0x130F;
inline constexpr std::int32_t kKeyCtrlTab = 0x1494;
inline constexpr std::int32_t kKeyAltTab = 0x18A5;
inline constexpr std::int32_t kKeyAltEnter = 0x181C;
inline constexpr std::int32_t kKeyAltBackspace = 0x180E;
inline constexpr std::int32_t kKeyAltEscape = 0x1801;

// Function keys.
inline constexpr std::int32_t kKeyF1 = 0x103B;
inline constexpr std::int32_t kKeyF2 = 0x103C;
inline constexpr std::int32_t kKeyF3 = 0x103D;
inline constexpr std::int32_t kKeyF4 = 0x103E;
inline constexpr std::int32_t kKeyF5 = 0x103F;
inline constexpr std::int32_t kKeyF6 = 0x1040;
inline constexpr std::int32_t kKeyF7 = 0x1041;
inline constexpr std::int32_t kKeyF8 = 0x1042;
inline constexpr std::int32_t kKeyF9 = 0x1043;
inline constexpr std::int32_t kKeyF10 = 0x1044;
inline constexpr std::int32_t kKeyF11 = 0x1085;
inline constexpr std::int32_t kKeyF12 = 0x1086;
inline constexpr std::int32_t kKeyShiftF1 = 0x1354;
inline constexpr std::int32_t kKeyShiftF2 = 0x1355;
inline constexpr std::int32_t kKeyShiftF3 = 0x1356;
inline constexpr std::int32_t kKeyShiftF4 = 0x1357;
inline constexpr std::int32_t kKeyShiftF5 = 0x1358;
inline constexpr std::int32_t kKeyShiftF6 = 0x1359;
inline constexpr std::int32_t kKeyShiftF7 = 0x135A;
inline constexpr std::int32_t kKeyShiftF8 = 0x135B;
inline constexpr std::int32_t kKeyShiftF9 = 0x135C;
inline constexpr std::int32_t kKeyShiftF10 = 0x135D;
inline constexpr std::int32_t kKeyShiftF11 = 0x1387;
inline constexpr std::int32_t kKeyShiftF12 = 0x1388;
inline constexpr std::int32_t kKeyCtrlF1 = 0x145E;
inline constexpr std::int32_t kKeyCtrlF2 = 0x145F;
inline constexpr std::int32_t kKeyCtrlF3 = 0x1460;
inline constexpr std::int32_t kKeyCtrlF4 = 0x1461;
inline constexpr std::int32_t kKeyCtrlF5 = 0x1462;
inline constexpr std::int32_t kKeyCtrlF6 = 0x1463;
inline constexpr std::int32_t kKeyCtrlF7 = 0x1464;
inline constexpr std::int32_t kKeyCtrlF8 = 0x1465;
inline constexpr std::int32_t kKeyCtrlF9 = 0x1466;
inline constexpr std::int32_t kKeyCtrlF10 = 0x1467;
inline constexpr std::int32_t kKeyCtrlF11 = 0x1489;
inline constexpr std::int32_t kKeyCtrlF12 = 0x148A;
inline constexpr std::int32_t kKeyAltF1 = 0x1868;
inline constexpr std::int32_t kKeyAltF2 = 0x1869;
inline constexpr std::int32_t kKeyAltF3 = 0x186A;
inline constexpr std::int32_t kKeyAltF4 = 0x186B;
inline constexpr std::int32_t kKeyAltF5 = 0x186C;
inline constexpr std::int32_t kKeyAltF6 = 0x186D;
inline constexpr std::int32_t kKeyAltF7 = 0x186E;
inline constexpr std::int32_t kKeyAltF8 = 0x186F;
inline constexpr std::int32_t kKeyAltF9 = 0x1870;
inline constexpr std::int32_t kKeyAltF10 = 0x1871;
inline constexpr std::int32_t kKeyAltF11 = 0x188B;
inline constexpr std::int32_t kKeyAltF12 = 0x188C;

// The cursor keys and the four above them.
inline constexpr std::int32_t kKeyHome = 0x1047;
inline constexpr std::int32_t kKeyUp = 0x1048;
inline constexpr std::int32_t kKeyPageUp = 0x1049;
inline constexpr std::int32_t kKeyLeft = 0x104B;
inline constexpr std::int32_t kKeyRight = 0x104D;
inline constexpr std::int32_t kKeyEnd = 0x104F;
inline constexpr std::int32_t kKeyDown = 0x1050;
inline constexpr std::int32_t kKeyPageDown = 0x1051;
inline constexpr std::int32_t kKeyInsert = 0x1052;
inline constexpr std::int32_t kKeyDelete = 0x1053;

inline constexpr std::int32_t kKeyShiftHome = 0x1347;
inline constexpr std::int32_t kKeyShiftUp = 0x1348;
inline constexpr std::int32_t kKeyShiftPageUp = 0x1349;
inline constexpr std::int32_t kKeyShiftLeft = 0x134B;
inline constexpr std::int32_t kKeyShiftRight = 0x134D;
inline constexpr std::int32_t kKeyShiftEnd = 0x134F;
inline constexpr std::int32_t kKeyShiftDown = 0x1350;
inline constexpr std::int32_t kKeyShiftPageDown = 0x1351;
inline constexpr std::int32_t kKeyShiftInsert = 0x1352;
inline constexpr std::int32_t kKeyShiftDelete = 0x1353;

inline constexpr std::int32_t kKeyCtrlHome = 0x1477;
inline constexpr std::int32_t kKeyCtrlUp = 0x148D;
inline constexpr std::int32_t kKeyCtrlPageUp = 0x1484;
inline constexpr std::int32_t kKeyCtrlLeft = 0x1473;
inline constexpr std::int32_t kKeyCtrlRight = 0x1474;
inline constexpr std::int32_t kKeyCtrlEnd = 0x1475;
inline constexpr std::int32_t kKeyCtrlDown = 0x1491;
inline constexpr std::int32_t kKeyCtrlPageDown = 0x1476;
inline constexpr std::int32_t kKeyCtrlInsert = 0x1492;
inline constexpr std::int32_t kKeyCtrlDelete = 0x1493;

inline constexpr std::int32_t kKeyCtrlShiftHome = 0x1777;
inline constexpr std::int32_t kKeyCtrlShiftUp = 0x178D;
inline constexpr std::int32_t kKeyCtrlShiftPageUp = 0x1784;
inline constexpr std::int32_t kKeyCtrlShiftLeft = 0x1773;
inline constexpr std::int32_t kKeyCtrlShiftRight = 0x1774;
inline constexpr std::int32_t kKeyCtrlShiftEnd = 0x1775;
inline constexpr std::int32_t kKeyCtrlShiftDown = 0x1791;
inline constexpr std::int32_t kKeyCtrlShiftPageDown = 0x1776;
inline constexpr std::int32_t kKeyCtrlShiftInsert = 0x1792;
inline constexpr std::int32_t kKeyCtrlShiftDelete = 0x1793;

inline constexpr std::int32_t kKeyAltHome = 0x1897;
inline constexpr std::int32_t kKeyAltUp = 0x1898;
inline constexpr std::int32_t kKeyAltPageUp = 0x1899;
inline constexpr std::int32_t kKeyAltLeft = 0x189B;
inline constexpr std::int32_t kKeyAltRight = 0x189D;
inline constexpr std::int32_t kKeyAltEnd = 0x189F;
inline constexpr std::int32_t kKeyAltDown = 0x18A0;
inline constexpr std::int32_t kKeyAltPageDown = 0x18A1;
inline constexpr std::int32_t kKeyAltInsert = 0x18A2;
inline constexpr std::int32_t kKeyAltDelete = 0x18A3;

}  // namespace orvex
