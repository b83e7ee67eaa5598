// orvex-keys: shows how the program sees this terminal. A chart of the 256 characters on the
// 16 background colours, then one line per key event, mouse button change, wheel turn and
// paste, newest at the bottom, until Escape is pressed twice in a row.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "host/dos/program_options.h"
#include "platform/clipboard.h"
#include "platform/colours.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/screen.h"

namespace {

using orvex::ScreenColumns;
using orvex::ScreenRows;

constexpr std::uint8_t kTitleAttribute = orvex::MakeAttribute(orvex::kWhite, orvex::kBlue);
constexpr std::uint8_t kTextAttribute = orvex::MakeAttribute(orvex::kLightGrey, orvex::kBlack);
constexpr std::uint8_t kLogAttribute = orvex::MakeAttribute(orvex::kYellow, orvex::kBlack);
// The row label takes 4 columns ("Axh "), then each of the 16 characters takes 2, so 36 columns in
// all.
constexpr int kChartWidth = 4 + 16 * 2;  // row label, then character and blank
// Row 1 is the title and row 2 the hex column header, so the 16 chart rows fill rows 3 to 18.
constexpr int kChartTop = 3;             // title, column header, then 16 rows

// AddLine and DrawLog share this log; DrawLog trims it to the height of the log area, so lines
// that scroll off are gone for good.
std::deque<std::string> logLines;

void PutText(int column, int row, const std::string& text, std::uint8_t attribute) {
  std::vector<std::uint16_t> cells;
  for (char ch : text) {
    // The attribute goes in the high byte and the character in the low one; the uint8_t cast keeps
    // bytes 80h and above from sign-extending into the attribute.
    cells.push_back(static_cast<std::uint16_t>(attribute << 8 | static_cast<std::uint8_t>(ch)));
  }
  // Empty text draws nothing, so PutCells never gets a width of zero.
  if (!cells.empty()) {
    orvex::PutCells(column, row, cells.data(), 0, 0, static_cast<int>(cells.size()), 1,
                    static_cast<int>(cells.size()));
  }
}

// The log sits right of the chart on a wide screen, below it otherwise.
struct LogArea {
  int left, top, right, bottom;
};

LogArea Area() {
  // With a wide screen (at least 36 + 24 = 60 columns) the log starts at column 40 from row 2.
  // Otherwise it starts at row 20, one row below the chart's last row, 18.
  if (ScreenColumns() >= kChartWidth + 24) {
    return {kChartWidth + 4, 2, ScreenColumns(), ScreenRows()};
  }
  return {1, kChartTop + 17, ScreenColumns(), ScreenRows()};
}

void DrawLog() {
  LogArea area = Area();
  // On a small screen the area can be empty; then nothing is drawn.
  if (area.bottom < area.top || area.right < area.left) return;
  orvex::FillCells(area.left, area.top, area.right, area.bottom, kTextAttribute, ' ');
  int lines = area.bottom - area.top + 1;
  while (static_cast<int>(logLines.size()) > lines) logLines.pop_front();
  // Lines are bottom-aligned, so the newest line always sits on the last row.
  int row = area.bottom - static_cast<int>(logLines.size()) + 1;
  for (const std::string& line : logLines) {
    PutText(area.left, row++, line.substr(0, area.right - area.left + 1), kLogAttribute);
  }
}

void DrawAll() {
  orvex::ClearScreen(kTextAttribute, ' ');
  std::string title = " orvex-keys: press keys, click, turn the wheel, paste; Escape twice ends ";
  orvex::FillCells(1, 1, ScreenColumns(), 1, kTitleAttribute, ' ');
  PutText(1, 1, title, kTitleAttribute);
  std::string header = "    ";
  for (int low = 0; low < 16; ++low) header += "0123456789ABCDEF"[low] + std::string(" ");
  PutText(1, kChartTop - 1, header, kTextAttribute);
  for (int background = 0; background < 16; ++background) {
    char label[8];
    // The label is the background digit followed by "xh", e.g. background 10 gives "Axh ".
    std::snprintf(label, sizeof label, "%Xxh ", background);
    PutText(1, kChartTop + background, label, kTextAttribute);
    // The foreground is 15 minus the background, so the glyphs never match their background:
    // background 1 gets foreground 14.
    std::uint8_t attribute = static_cast<std::uint8_t>(background << 4 | (15 - background));
    std::string row;
    for (int low = 0; low < 16; ++low) {
      // The row for background b holds characters b*16 to b*16+15; row 4, column 1 shows character
      // 41h.
      row += static_cast<char>(background * 16 + low);
      row += ' ';
    }
    PutText(5, kChartTop + background, row, attribute);
  }
  DrawLog();
}

void AddLine(const std::string& line) {
  logLines.push_back(line);
  DrawLog();
}

const char kUsage[] =
    "orvex-keys: shows how the programs see this terminal.\n"
    "\n"
    "Usage: orvex-keys\n"
    "       orvex-keys --help | --version\n"
    "\n"
    "Shows the 256 characters over the 16 background colours, then one line per key\n"
    "(key XXXXh char YYh: the key code and character the programs see), per mouse press\n"
    "or release (mouse C,R button B), per wheel turn (wheel C,R up|down|left|right,\n"
    "left and right for a tilted wheel or a touchpad) and per paste (paste N bytes),\n"
    "newest at the bottom. Press Escape twice to leave.\n"
    "\n"
    "Exit code: 0, or 1 when the command line holds anything else.\n";

}  // namespace

int main(int argc, char** argv) {
  if (orvex::dos::AnswerStandardOption(argc, argv, "orvex-keys", kUsage)) return 0;
  if (argc > 1) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (const std::string missing = orvex::dos::MissingTerminal("orvex-keys"); !missing.empty()) {
    std::fputs(missing.c_str(), stderr);
    return 1;
  }
  orvex::SetPointerMode(orvex::PointerDriver);  // needs no data files
  // DrawAll is handed to the screen layer as well, so the screen layer can call it to draw the
  // whole screen again.
  orvex::SetScreenCallbacks({nullptr, &DrawAll});
  orvex::ScreenStart();
  DrawAll();

  // A mouse line is written only when the button state changes; movement with the same buttons
  // logs nothing.
  int lastButton = 0;
  int escapes = 0;
  while (escapes < 2) {
    bool seen = false;
    int column, row, button;
    orvex::ReadMouse(column, row, button);
    if (button != lastButton) {
      seen = true;
      lastButton = button;
      char line[64];
      std::snprintf(line, sizeof line, "mouse %d,%d button %d", column, row, button);
      AddLine(line);
    }
    int direction, shift;
    bool sideways = false;
    // All pending wheel turns are drained in one pass.
    while (orvex::ReadWheel(column, row, direction, shift, sideways)) {
      seen = true;
      char line[64];
      std::snprintf(line, sizeof line, "wheel %d,%d %s%s%s%s", column, row,
                    sideways ? (direction < 0 ? "left" : "right") : (direction < 0 ? "up" : "down"),
                    (shift & 3) ? " +Shift" : "", (shift & 4) ? " +Ctrl" : "",
                    (shift & 8) ? " +Alt" : "");
      AddLine(line);
    }
    // Pastes before keys, so that keys typed after a paste come after it.
    std::string pasted;
    while (orvex::ReadPaste(pasted)) {
      seen = true;
      AddLine("paste " + std::to_string(pasted.size()) + " bytes");
      // A paste breaks the run of Escapes, so Escape, paste, Escape does not end the program.
      escapes = 0;
    }
    if (orvex::KeyWaiting()) {
      orvex::KeyEvent event;
      orvex::ReadKey(event);
      char line[64];
      std::snprintf(line, sizeof line, "key %04Xh char %02Xh", static_cast<unsigned>(event.code),
                    event.character);
      AddLine(line);
      // Only two Escape key events in a row end the loop; any other key sets the count back to
      // zero.
      escapes = event.code == orvex::kKeyEscape ? escapes + 1 : 0;
      seen = true;
    }
    // Nothing came: sleep until something does.
    if (!seen) orvex::WaitForInput(-1);
  }
  orvex::ScreenStop();
  return 0;
}
