#include "host/terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "host/clock.h"
#include "host/machine.h"
#include "host/terminal_input.h"
#include "host/terminal_output.h"
#include "host/terminfo.h"
#include "host/timers.h"

#if ORVEX_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace orvex::host {

namespace {

constexpr const char* kRestore = kTerminalRestore;
// A key counts as held while its repeats come at most this far apart (terminals report no
// releases; key repeat comes faster than this).
constexpr int kKeyHoldMs = 60;

volatile std::sig_atomic_t g_acquired = 0;
volatile std::sig_atomic_t g_winch = 0;
volatile std::sig_atomic_t g_tstp = 0;
volatile std::sig_atomic_t g_cont = 0;
volatile std::sig_atomic_t g_hangup = 0;
// While a terminal front end runs, a hang-up is taken in its next round (where the program
// can still keep the user's work) instead of in the signal handler.
volatile std::sig_atomic_t g_defer_hangup = 0;
int g_in_fd = STDIN_FILENO;
int g_out_fd = STDOUT_FILENO;
struct termios g_saved;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,
                                 SIGFPE, SIGILL,  SIGABRT, SIGTRAP, SIGSYS};
struct sigaction g_previous[64];

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd p = {fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The console's tone generator answers on this terminal.
volatile sig_atomic_t g_tone = 0;

// What sets the scroll region back to the whole terminal and turns off the left and right
// margins where they are used, for every way out (also a program stopped in the middle of
// moving rows). Written only while no output is going out.
char g_region_reset[64];
volatile sig_atomic_t g_region_reset_size = 0;

void SetRegionReset(const std::string& reset) {
  g_region_reset_size = 0;
  if (reset.size() > sizeof g_region_reset) return;
  std::memcpy(g_region_reset, reset.data(), reset.size());
  g_region_reset_size = static_cast<sig_atomic_t>(reset.size());
}

// Async-signal-safe.
void RestoreTerminal() {
  if (!g_acquired) return;
  g_acquired = 0;
  if (const std::size_t size = static_cast<std::size_t>(g_region_reset_size); size > 0) {
    WriteAll(g_out_fd, "\x18", 1);  // a sequence cut short ends before the reset
    WriteAll(g_out_fd, g_region_reset, size);
  }
  WriteAll(g_out_fd, kRestore, std::strlen(kRestore));
  tcsetattr(g_in_fd, TCSAFLUSH, &g_saved);
}

void OnFatalSignal(int sig) {
  if (g_tone) ioctl(g_out_fd, KIOCSOUND, 0);  // a tune cut short must not go on sounding
  RestoreTerminal();
  // Then the action the signal had before (the default, or a crash reporter's).
  struct sigaction previous = g_previous[sig];
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  sigaction(sig, &previous, nullptr);
  raise(sig);
}

// The self-pipe: a signal noted by a handler also wakes the wait for input, even one that
// began just after the program last looked at the flags.
int g_wake[2] = {-1, -1};

void Wake() {
  if (g_wake[1] < 0) return;
  const int saved = errno;
  const char byte = 0;
  (void)!write(g_wake[1], &byte, 1);  // a full pipe already wakes the wait
  errno = saved;
}

void DrainWake() {
  char buffer[64];
  while (g_wake[0] >= 0 && read(g_wake[0], buffer, sizeof buffer) > 0) {
  }
}

void OnHangUp(int sig) {
  if (!g_defer_hangup) {
    OnFatalSignal(sig);
    return;
  }
  g_hangup = 1;
  Wake();
}

void OnWinch(int) {
  g_winch = 1;
  Wake();
}
void OnTstp(int) {
  g_tstp = 1;
  Wake();
}
void OnCont(int) {
  g_cont = 1;
  Wake();
}

void Install(int sig, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, previous);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
  for (int sig : kFatalSignals) {
    // A signal the program was started to ignore (nohup) stays ignored.
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    Install(sig, sig == SIGHUP ? OnHangUp : OnFatalSignal, &g_previous[sig]);
  }
  Install(SIGWINCH, OnWinch, nullptr);
  Install(SIGCONT, OnCont, nullptr);
  std::atexit(RestoreTerminal);
#if ORVEX_SANITIZED
  // A sanitizer report ends the program without a signal: give the terminal back first.
  __sanitizer_set_death_callback(RestoreTerminal);
#endif
}

// Ctrl+Z from outside (SIGTSTP) is ours only while we hold the terminal.
struct sigaction g_previous_tstp;
void CatchStops(bool catch_them) {
  if (catch_them) {
    Install(SIGTSTP, OnTstp, &g_previous_tstp);
  } else {
    sigaction(SIGTSTP, &g_previous_tstp, nullptr);
  }
}

class Terminal : public FrontEnd {
 public:
  explicit Terminal(Machine& machine)
      : machine_(machine),
        terminfo_(std::getenv("TERM")),
        mouse_(WantsMouseReports(std::getenv("STY"), std::getenv("ORVEX_MOUSE"))) {
    g_defer_hangup = 1;
    renderer_.set_color_mode(DetectColorMode(std::getenv("COLORTERM"), std::getenv("TERM"),
                                             std::getenv("NO_COLOR"), terminfo_));
    renderer_.set_scroll_capabilities(ScrollCapabilitiesOf(terminfo_));
    parser_.SetKeyStrings(KeyStringsOf(terminfo_));
    tone_ = ioctl(g_out_fd, KIOCSOUND, 0) == 0;
    g_tone = tone_;
    ReadSize();
    machine_.video().set_vga_present(false);
  }
  ~Terminal() override {
    Release();
    g_defer_hangup = 0;
  }

  void Pump(int wait_ms) override {
    // Wheel turns and pastes count only a moment after they came: a program that never
    // reads them must still idle, one that does takes them at its next step.
    Service(machine_.InputWaiting(Now()) ? 0 : wait_ms, true);
  }

  void Present() override { Service(0, false); }

  std::int64_t Now() override { return MonotonicMilliseconds(); }

  void Sleep(int ms) override {
    std::int64_t end = Now() + ms;
    Service(0, false);
    for (std::int64_t left = ms; left > 0; left = end - Now()) {
      Service(static_cast<int>(left), false);
    }
  }

  void ModeSet() override {
    ReadSize();  // a resize may have come while nobody polled
    if (!g_acquired) Acquire();
    renderer_.Invalidate();
  }

  void Release() override {
    if (!g_acquired) return;
    // A text copied just before the end still reaches the clipboard.
    WriteClipboard();
    RestoreTerminal();
    CatchStops(false);
  }

  void Sound(std::uint16_t divisor, std::uint8_t gate) override {
    if (tone_) {
      ioctl(g_out_fd, KIOCSOUND, gate == 3 ? static_cast<int>(divisor) : 0);
    } else if (gate != 0 && !sounding_) {
      WriteAll(g_out_fd, "\a", 1);  // once per tune
    }
    sounding_ = gate != 0;
  }

  int KeyHoldMs() const override { return kKeyHoldMs; }

  void OfferClipboard(std::string_view text) override {
    // Only the latest offer matters: it replaces one that has not gone out yet.
    clipboard_ = ClipboardSequence(text, machine_.greek());
    if (!g_acquired) WriteClipboard();  // no screen of ours: nothing else goes out
  }

 private:
  void ReadSize() {
    struct winsize ws;
    if (ioctl(g_out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      columns_ = ws.ws_col;
      rows_ = ws.ws_row;
    }
    SetRegionReset(renderer_.ExitReset(rows_));
    machine_.video().SetDisplaySize(columns_, rows_);
  }

  void Acquire() {
    InstallHandlers();
    if (tcgetattr(g_in_fd, &g_saved) != 0) return;
    struct termios raw = g_saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw_ = raw;
    g_acquired = 1;
    CatchStops(true);
    WriteAll(g_out_fd, kTerminalSaveModes, std::strlen(kTerminalSaveModes));
    TakeOver();
    // Only a terminal whose entry has left and right margins is asked to confirm them: some
    // that lack them (the Linux console) show part of the question as text. The answer comes
    // with the input, some time later: the screen is painted as without margins until then.
    if (!asked_margins_ && !terminfo_.String("smglr").empty()) {
      WriteAll(g_out_fd, kTerminalAskMargins, std::strlen(kTerminalAskMargins));
      asked_margins_ = true;
    }
  }

  void TakeOver() {
    tcsetattr(g_in_fd, TCSAFLUSH, &raw_);
    const char* take_over = mouse_ ? kTerminalTakeOver : kTerminalTakeOverWithoutMouse;
    WriteAll(g_out_fd, take_over, std::strlen(take_over));
    // A region left behind by a program stopped before it could reset it.
    const std::string reset = renderer_.RegionReset(rows_);
    WriteAll(g_out_fd, reset.data(), reset.size());
    renderer_.Invalidate();
  }

  void Flush() {
    if (!g_acquired) return;
    out_.clear();
    renderer_.Render(machine_.video(), machine_.greek(), columns_, rows_, out_);
    out_ += clipboard_;
    clipboard_.clear();
    if (!out_.empty()) WriteAll(g_out_fd, out_.data(), out_.size());
  }

  void WriteClipboard() {
    if (!clipboard_.empty() && !hung_up_) WriteAll(g_out_fd, clipboard_.data(), clipboard_.size());
    clipboard_.clear();
  }

  // Signals noted since the last round, handled where the program can take them.
  void HandleSignals() {
    if (in_hooks_) return;
    in_hooks_ = true;
    if (g_tstp) {
      g_tstp = 0;
      Suspend();
    }
    if (g_cont) {
      // Stopped and continued behind our back: the terminal may have been reset.
      g_cont = 0;
      if (g_acquired) TakeOver();
      g_winch = 1;
    }
    if (g_winch) {
      g_winch = 0;
      ReadSize();
      const ScreenHooks& hooks = machine_.hooks();
      if (hooks.restart && g_acquired) hooks.restart();
      renderer_.Invalidate();
    }
    in_hooks_ = false;
  }

  void Suspend() {
    const ScreenHooks& hooks = machine_.hooks();
    bool was_acquired = g_acquired;
    if (hooks.suspend) hooks.suspend();
    Release();
    raise(SIGTSTP);  // the default action now: stops here until continued
    g_cont = 0;
    ReadSize();
    if (hooks.resume) {
      hooks.resume();
    } else if (was_acquired) {
      Acquire();
    }
    renderer_.Invalidate();
  }

  // One wait over everything that can wake the program: the terminal's input (when
  // terminal is true), the self-pipe of the signals and the watched files (their events are
  // read by the caller). Answers what the terminal's poll reported (0 when it was not polled
  // or had nothing).
  short Wait(bool terminal, int timeout_ms) {
    struct pollfd fds[3];
    nfds_t count = 0;
    if (terminal) fds[count++] = {g_in_fd, POLLIN, 0};
    int wake = -1;
    if (g_wake[0] >= 0) {
      wake = static_cast<int>(count);
      fds[count++] = {g_wake[0], POLLIN, 0};
    }
    if (machine_.watches().fd() >= 0) fds[count++] = {machine_.watches().fd(), POLLIN, 0};
    if (count == 0) {
      if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
      return 0;
    }
    if (poll(fds, count, timeout_ms) <= 0) return 0;
    if (wake >= 0 && fds[wake].revents != 0) DrainWake();
    return terminal ? fds[0].revents : 0;
  }

  // The terminal went away (a hang-up, its input closed or failing): the program's hook keeps
  // what it can, then the program ends as a hang-up ends it (by the signal, or with exit
  // code 1 where hang-ups are ignored). Nothing returns from here.
  [[noreturn]] void TerminalLost() {
    hung_up_ = true;
    RestoreTerminal();  // still there when only the signal came
    static bool ending = false;
    if (!ending) {
      ending = true;
      if (const std::function<void()>& hook = machine_.terminal_lost_hook()) hook();
    }
    std::fflush(nullptr);
    struct sigaction current;
    if (sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      struct sigaction previous = g_previous[SIGHUP];
      if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
      sigaction(SIGHUP, &previous, nullptr);
      raise(SIGHUP);
    }
    _exit(1);
  }

  // Ends the program once the terminal is gone, at a moment the program is between two
  // steps of its own, after the keys that came before the end were read (a line typed just
  // before the connection dropped is kept), or after many rounds of a program that does
  // not read them.
  void EndIfLost(bool hooks) {
    if (!g_hangup) return;
    hung_up_ = true;
    if (!hooks || in_hooks_) return;
    const Keyboard& keyboard = machine_.keyboard();
    if ((keyboard.waiting_count() == 0 && !keyboard.PasteWaiting()) ||
        ++lost_rounds_ > kLostRounds) {
      TerminalLost();
    }
  }

  void Service(int timeout_ms, bool hooks) {
    EndIfLost(hooks);
    if (hung_up_) timeout_ms = 0;  // nothing to wait for: the program reads what came, then ends
    if (hooks) HandleSignals();
    Flush();
    if (!g_acquired || hung_up_) {
      // Not our screen (input stays in the terminal for whoever reads it), or no terminal:
      // only signals and watched files end the wait.
      if (timeout_ms != 0) Wait(false, timeout_ms);
      machine_.watches().TakeEvents();
      if (hooks) HandleSignals();
      return;
    }
    parser_.set_greek(machine_.greek());
    std::int64_t now = Now();
    timeout_ms = EarlierWait(timeout_ms, parser_.PendingWait(now));
    const short revents = Wait(true, timeout_ms);
    machine_.watches().TakeEvents();
    if (revents & POLLIN) {
      char buffer[4096];
      for (int round = 0; round < 16; ++round) {
        ssize_t n = read(g_in_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) g_hangup = 1;  // the input fails
        if (n == 0 && round == 0 && ++empty_reads_ >= kEmptyReadsLost) g_hangup = 1;
        if (n <= 0) break;
        empty_reads_ = 0;
        parser_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), Now());
        if (n < static_cast<ssize_t>(sizeof buffer)) break;
      }
    }
    // The terminal went away (it may still report itself readable, at its end).
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) g_hangup = 1;
    now = Now();
    parser_.Expire(g_hangup ? now + TerminalInputParser::kPasteWaitMs : now);
    bool suspend = false;
    TerminalEvent event;
    while (parser_.Next(event)) {
      if (event.kind == TerminalEvent::Kind::kMouse) {
        machine_.mouse().Queue(
            MouseInput{false, event.mouse.column * 8, event.mouse.row * 8, event.mouse.buttons});
      } else if (event.kind == TerminalEvent::Kind::kWheel) {
        const TerminalWheel& w = event.wheel;
        machine_.mouse().QueueWheel(WheelTurn{w.column, w.row, w.direction, w.shift, w.sideways});
      } else if (event.kind == TerminalEvent::Kind::kPaste) {
        machine_.keyboard().PushPaste(std::move(event.text));
      } else if (event.key.character == 0x1A && event.key.shift == kCtrl) {
        suspend = true;  // Ctrl+Z
      } else {
        machine_.keyboard().Push(event.key);
      }
    }
    machine_.mouse().TakeInput(0);
    ModeReport report;
    while (parser_.NextModeReport(report)) {
      // Left and right margins, where the terminal has them (set now, or reset).
      if (report.private_mode && report.mode == 69) {
        renderer_.set_margins(report.state == 1 || report.state == 2, report.state == 1);
        SetRegionReset(renderer_.ExitReset(rows_));
      }
    }
    if (suspend) g_tstp = 1;
    // Signals that came during the wait are taken now, not at the next poll.
    if (hooks) HandleSignals();
    EndIfLost(hooks);
  }

  // Rounds of a program that leaves keys unread after its terminal went away.
  static constexpr int kLostRounds = 1000;

  // Input said to be waiting that reads as nothing, this many times in a row, is an input
  // that was closed.
  static constexpr int kEmptyReadsLost = 3;

  Machine& machine_;
  Terminfo terminfo_;  // what the terminal can do, by its TERM
  TerminalInputParser parser_;
  ScreenRenderer renderer_;
  std::string out_;
  std::string clipboard_;  // an offer waiting for the next output
  int columns_ = 80;
  int rows_ = 25;
  bool tone_ = false;
  bool sounding_ = false;
  bool in_hooks_ = false;
  bool hung_up_ = false;
  bool mouse_ = true;  // mouse reports asked for
  bool asked_margins_ = false;
  int empty_reads_ = 0;
  int lost_rounds_ = 0;
  struct termios raw_ = {};
};

}  // namespace

std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(Machine& machine) {
  if (!isatty(g_out_fd)) return nullptr;
  if (!isatty(g_in_fd)) {
    // Standard input redirected: the keys still come from the terminal we draw on.
    static int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0 || !isatty(tty)) return nullptr;
    g_in_fd = tty;
  }
  return std::make_unique<Terminal>(machine);
}

}  // namespace orvex::host
