// The headless front end for tests: a machine with a VGA, scripted keys, mouse, wheel and
// pastes, a virtual clock, the texts offered to the clipboard, and pictures of the screen
// drawn with the character generator's glyphs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/front_end.h"
#include "host/keyboard.h"

namespace orvex::host {

class Machine;

struct HeadlessOptions {
  bool vga = true;
  bool mouse = true;
  // Display size used by mode 3 when there is no VGA.
  int columns = 80;
  int rows = 25;
};

class Headless : public FrontEnd {
 public:
  Headless(Machine& machine, const HeadlessOptions& options);

  // Keys.
  void TypeKey(Keystroke key);
  void TypeKey(std::uint8_t character, std::uint8_t scan, std::uint8_t shift = 0);
  // Plain characters (code page 437 bytes), each with the scan code of its US key.
  void TypeText(std::string_view text);

  // Mouse, queued until the program polls: an absolute position in driver units, a move in
  // mickeys, a button change at the current position.
  void MoveMouse(int x, int y);
  void MoveMouseBy(int mickeys_x, int mickeys_y);
  void SetButtons(int buttons);
  void MouseInput(int x, int y, int buttons);

  // A wheel turn over a cell (from 0): direction -1 up, 1 down; shift flags as keys have them.
  // Sideways: -1 left, 1 right.
  void TurnWheel(int column, int row, int direction, int shift = 0, bool sideways = false);
  // A paste from the terminal, as the terminal front end delivers it (code page 437 text,
  // lines ended by a line feed).
  void Paste(std::string_view text);
  // The texts the program offered to the clipboard, oldest first.
  const std::vector<std::string>& clipboard_offers() const { return clipboard_offers_; }
  void ClearClipboardOffers() { clipboard_offers_.clear(); }

  // Virtual clock.
  void Advance(std::int64_t ms) { now_ += ms; }
  // Every pump advances the clock by this much (lets loops that wait for time end).
  void SetAutoAdvance(int ms_per_pump) { auto_advance_ = ms_per_pump; }
  // Called at every pump (scripts that react to the program's polling).
  void SetPumpHook(std::function<void()> hook) { hook_ = std::move(hook); }
  std::int64_t pumps() const { return pumps_; }
  // How long the last pump was allowed to wait (negative: no limit); the virtual clock
  // never waits.
  int last_wait_ms() const { return last_wait_ms_; }
  // Total time spent in Delay.
  std::int64_t slept_ms() const { return slept_; }

  // The screen as UTF-8 text, one line per row (code page 437 glyphs; Greek capitals at
  // 80h-97h while the machine is Greek).
  std::string ScreenText() const;
  std::string RowText(int row) const;
  // The screen as a PNG picture drawn with the glyphs of the character generator: dot width
  // by char height dots per cell, the 9th dot repeating the 8th for codes C0h-DFh.
  std::vector<std::uint8_t> RenderPng() const;
  bool WritePng(const std::string& path) const;

  // FrontEnd.
  void Pump(int wait_ms) override;
  // Counts as a pump: the script and the clock's auto advance run.
  void PollInput() override { Pump(0); }
  std::int64_t Now() override { return now_; }
  void Sleep(int ms) override;
  int BlockingRounds() const override { return 100000; }
  void OfferClipboard(std::string_view text) override { clipboard_offers_.emplace_back(text); }

 private:
  // The pump hook, then the mouse moves that came before the next button change.
  void RunScript();

  Machine& machine_;
  std::int64_t now_ = 0;
  int auto_advance_ = 0;
  std::int64_t pumps_ = 0;
  int last_wait_ms_ = 0;
  std::int64_t slept_ = 0;
  bool in_hook_ = false;
  std::function<void()> hook_;
  std::vector<std::string> clipboard_offers_;
};

}  // namespace orvex::host
