// What connects the emulated machine to the world: a terminal or a headless test harness.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvex::host {

// How long an input poll that finds nothing waiting may wait for input, per round: short
// enough that the program still polls, long enough that polling loops stay idle.
inline constexpr int kIdleWaitMs = 8;
// A wheel turn or a paste younger than this counts as input waiting, so the program's next
// polls do not wait before it takes it; an older one no longer does, so a program that never
// reads the wheel or pastes still idles.
inline constexpr int kFreshInputMs = 100;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // An input poll of the program: bring input into the keyboard buffer and the mouse driver
  // and output to the display; when nothing is waiting, wait for input at most wait_ms
  // milliseconds (negative: until something comes). A signal or a new version of a watched
  // file ends the wait too. Only here do the screen hooks (resize, suspend) run, since the
  // program is between two steps of its own.
  virtual void Pump(int wait_ms) = 0;
  // Output to the display (and input into the buffers) in the middle of the program's work:
  // no hooks run.
  virtual void Present() {}
  // A look at the input in the middle of the program's work: input into the buffers, output
  // to the display, never a wait and no hooks (a resize waits for the next Pump).
  virtual void PollInput() { Present(); }
  virtual std::int64_t Now() = 0;
  // Block for ms milliseconds while input keeps arriving; no hooks run.
  virtual void Sleep(int ms) = 0;
  // A video mode is being set: the program takes the display.
  virtual void ModeSet() {}
  // The program gives the display back (the terminal restored).
  virtual void Release() {}
  // The speaker changed: sounding with this divisor, or silent (gate 0).
  virtual void Sound(std::uint16_t divisor, std::uint8_t gate) {
    (void)divisor;
    (void)gate;
  }
  // The program offers a code page 437 text (lines ended by a line feed) to the system's
  // clipboard; it goes out with the next output.
  virtual void OfferClipboard(std::string_view text) { (void)text; }
  // How long a key counts as held after its input (no key releases are reported).
  virtual int KeyHoldMs() const { return 0; }
  // Rounds a blocking read pumps before it gives up with an empty keystroke; -1 never
  // (headless scripts that forgot a key end instead of hanging).
  virtual int BlockingRounds() const { return -1; }
};

}  // namespace orvex::host
