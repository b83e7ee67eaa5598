// A small full-screen program on the terminal front end, to look at it by eye (tmux) and to
// drive it from the pseudo-terminal tests: every code in colour, the last keystrokes with
// their scan codes and shift flags, wheel turns and pastes, the mouse. q ends it; k crashes
// it on purpose (the terminal must come back); b rings a tune; c offers the last paste (or
// a fixed text) to the clipboard, x offers it and ends at once. --greek shows codes 80h-97h
// as Greek capitals; --keys-only leaves wheel turns and pastes unread.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "host/machine.h"

using namespace orvex::host;

namespace {

std::deque<std::string> g_log;

void Text(int column, int row, const std::string& text, std::uint8_t attribute) {
  VideoAdapter& video = TheMachine().video();
  for (std::size_t i = 0; i < text.size(); ++i) {
    video.SetCell(column + static_cast<int>(i), row,
                  static_cast<std::uint16_t>(attribute << 8 | static_cast<std::uint8_t>(text[i])));
  }
}

void Draw() {
  VideoAdapter& video = TheMachine().video();
  for (int row = 0; row < video.rows(); ++row) {
    for (int column = 0; column < video.columns(); ++column) video.SetCell(column, row, 0x1720);
  }
  char size[64];
  std::snprintf(size, sizeof size, " terminal demo %dx%d ", video.columns(), video.rows());
  Text(0, 0, size, 0x70);
  for (int code = 0; code < 256; ++code) {
    int attribute = (code / 32) * 0x10 + 0x0F - (code % 16);
    video.SetCell(2 + code % 32, 2 + code / 32,
                  static_cast<std::uint16_t>((attribute & 0xFF) << 8 | code));
  }
  for (std::size_t i = 0; i < g_log.size(); ++i) {
    Text(40, 2 + static_cast<int>(i), g_log[i], 0x1E);
  }
}

void Log(const std::string& line) {
  g_log.push_back(line);
  if (g_log.size() > 8) g_log.pop_front();
  Draw();
}

void ShowMouse(const MouseState& s) {
  char line[64];
  std::snprintf(line, sizeof line, "mouse %3d %3d %d ", s.x / 8 + 1, s.y / 8 + 1, s.buttons);
  Text(2, 11, line, 0x1F);
}

}  // namespace

int main(int argc, char** argv) {
  bool greek = argc > 1 && std::strcmp(argv[1], "--greek") == 0;
  // As a program that knows nothing of the wheel and of pastes.
  bool keys_only = argc > 1 && std::strcmp(argv[1], "--keys-only") == 0;
  Machine& machine = TheMachine();
  if (!machine.UseTerminal()) {
    std::fprintf(stderr, "not a terminal\n");
    return 2;
  }
  machine.SetGreek(greek);
  auto start = [] {
    TheMachine().video().SetMode3();
    TheMachine().video().SetBlink(false);
    TheMachine().video().SetCursorPosition(2, 13);
    TheMachine().mouse().Reset();
    Draw();
  };
  machine.SetScreenHooks({start, [] { TheMachine().ReleaseScreen(); }, start});
  start();
  Keyboard& keyboard = machine.keyboard();
  std::string clipboard = "Hi\n\x82\x01";
  while (true) {
    ShowMouse(machine.mouse().State());
    WheelTurn turn;
    while (!keys_only && machine.mouse().TakeWheel(turn)) {
      char line[40];
      std::snprintf(line, sizeof line, "wheel %d %d %+d %X", turn.column + 1, turn.row + 1,
                    turn.direction, turn.shift);
      Log(line);
    }
    std::string pasted;
    while (!keys_only && keyboard.TakePaste(pasted)) {
      Log("paste " + std::to_string(pasted.size()) + " " + pasted.substr(0, 20));
      clipboard = pasted;
    }
    if (!keyboard.Waiting()) continue;
    Keystroke k = keyboard.Read();
    if (k.character == 'q') break;
    if (k.character == 'x') {
      machine.front_end().OfferClipboard(clipboard);
      break;
    }
    if (k.character == 'k') {
      // A wild store (not a null pointer, which the sanitizers would catch before the fault).
      volatile std::uintptr_t address = 16;
      *reinterpret_cast<volatile int*>(address) = 1;
    }
    if (k.character == 'b') {
      Speaker& speaker = machine.speaker();
      speaker.SetDivisor(596);
      speaker.SetGate(3);
      machine.clock().Delay(100);
      speaker.SetDivisor(1193);
      machine.clock().Delay(100);
      speaker.SetGate(0);
    }
    if (k.character == 'c') machine.front_end().OfferClipboard(clipboard);
    char line[40];
    std::snprintf(line, sizeof line, "key %02X %02X %X", k.character, k.scan, k.shift);
    Log(line);
  }
  machine.ReleaseScreen();
  std::printf("demo ended\n");
  return 0;
}
