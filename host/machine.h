// The one emulated machine of the process and the choice of its front end.
#pragma once

#include <functional>
#include <memory>

#include "host/clock.h"
#include "host/front_end.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "host/speaker.h"
#include "host/timers.h"
#include "host/video.h"

namespace orvex::host {

class Headless;
struct HeadlessOptions;

// Calls the layer above registers: restart is called after the display changed size (start
// the screen again, then repaint it); suspend and resume around a stop of the process
// (Ctrl+Z, SIGTSTP) and its continuation.
struct ScreenHooks {
  std::function<void()> restart;
  std::function<void()> suspend;
  std::function<void()> resume;
};

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  VideoAdapter& video() { return video_; }
  MouseDriver& mouse() { return mouse_; }
  Keyboard& keyboard() { return keyboard_; }
  Clock& clock() { return clock_; }
  Speaker& speaker() { return speaker_; }
  // Deadlines that the wait of Pump never sleeps past, and files whose new versions end it.
  Timers& timers() { return timers_; }
  FileWatches& watches() { return watches_; }

  // Front ends. Without a choice, the first use picks the terminal when standard output is
  // one (keys from standard input, or from the terminal itself when input is redirected),
  // else a headless machine. Choosing puts every device back to its power-on state.
  bool UseTerminal();
  Headless& UseHeadless();
  Headless& UseHeadless(const HeadlessOptions& options);
  bool is_terminal() const;
  // Input the program has yet to take: keystrokes, mouse input, and a wheel turn or a paste
  // that came a moment ago. A poll waits for more only when there is none.
  bool InputWaiting(std::int64_t now) const;
  // The headless front end, or nullptr.
  Headless* headless();

  // Input in, output out; when nothing is waiting, waits for input (or a signal, or a new
  // version of a watched file) at most wait_ms, negative for no limit, and never past the
  // earliest timer.
  void Pump(int wait_ms = 0);
  // The program gives the display back: the terminal is restored (normal screen, cursor,
  // echo). The next mode set takes it again.
  void ReleaseScreen();
  // Codes 80h-97h show as the Greek capitals while the language is Greek.
  void SetGreek(bool greek) { greek_ = greek; }
  bool greek() const { return greek_; }
  void SetScreenHooks(ScreenHooks hooks) { hooks_ = std::move(hooks); }
  const ScreenHooks& hooks() const { return hooks_; }
  // Called once when the terminal goes away (a hang-up, its input closed or failing), just
  // before the program ends: the last chance to keep the user's work. There is no screen and
  // no input any more; the hook must not wait for either.
  void SetTerminalLostHook(std::function<void()> hook) { terminal_lost_ = std::move(hook); }
  const std::function<void()>& terminal_lost_hook() const { return terminal_lost_; }

  FrontEnd& front_end();

 private:
  void Attach(std::unique_ptr<FrontEnd> front_end);

  VideoAdapter video_;
  MouseDriver mouse_;
  Keyboard keyboard_;
  Clock clock_;
  Speaker speaker_;
  Timers timers_;
  FileWatches watches_;
  std::unique_ptr<FrontEnd> front_end_;
  bool greek_ = false;
  ScreenHooks hooks_;
  std::function<void()> terminal_lost_;
};

// The machine of this process.
Machine& TheMachine();

}  // namespace orvex::host
