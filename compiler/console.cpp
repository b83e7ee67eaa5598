/*
 * Converts code page 437 text and names to UTF-8, then either sends it to the terminal or keeps it
 * for inspection. TerminalConsole holds standard output in a buffer and writes it out before any
 * error text, screen clear or key read, so both streams appear in the order written.
 * CapturingConsole appends to strings and answers key reads from a queue. On a terminal, reading a
 * key briefly turns off line buffering and echo, and signal handlers put the saved mode back if
 * the program is ended during the read.
 */
#include "compiler/console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "host/dos/codepage.h"

namespace orvex::compiler {
namespace {

// Loops because write may accept only part of the bytes; it retries on EINTR and stops silently on
// any other error.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The terminal mode to give back if a signal ends the program during a key read.
termios saved_mode;

// Restores the mode, then reinstalls the default action and raises the signal again, so the
// program still ends the way that signal would end it.
void RestoreAndRaise(int sig) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

TerminalConsole::TerminalConsole() = default;

TerminalConsole::~TerminalConsole() {
  Flush();
}

void TerminalConsole::Write(std::string_view cp437) {
  pending_ += orvex::dos::ConsoleToUtf8(cp437);
  // Flushes once more than 65536 bytes are waiting, which keeps the buffer bounded.
  if (pending_.size() > (1 << 16)) Flush();
}

void TerminalConsole::WriteName(std::string_view name) {
  pending_ += orvex::dos::NameToUtf8(name);
  if (pending_.size() > (1 << 16)) Flush();
}

void TerminalConsole::WriteError(std::string_view cp437) {
  // Flushing first keeps earlier standard output ahead of the error text.
  Flush();
  WriteAll(STDERR_FILENO, orvex::dos::ConsoleToUtf8(cp437));
}

void TerminalConsole::WriteErrorName(std::string_view name) {
  Flush();
  WriteAll(STDERR_FILENO, orvex::dos::NameToUtf8(name));
}

void TerminalConsole::Flush() {
  WriteAll(STDOUT_FILENO, pending_);
  pending_.clear();
}

void TerminalConsole::ClearScreen() {
  // When output is not a terminal, the escape sequences would land as text in a file or pipe.
  if (!::isatty(STDOUT_FILENO)) return;
  pending_ += "\x1b[H\x1b[2J\x1b[3J";
  Flush();
}

int TerminalConsole::ReadKey() {
  Flush();
  unsigned char c;
  if (!::isatty(STDIN_FILENO)) {
    ssize_t n;
    do {
      n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? c : kEscapeKey;
  }
  termios saved;
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return kEscapeKey;
  // Set before the handlers are installed, so a signal arriving at any point restores this mode.
  saved_mode = saved;
  struct sigaction restore {
  }, old_int{}, old_term{}, old_hup{};
  restore.sa_handler = RestoreAndRaise;
  ::sigaction(SIGINT, &restore, &old_int);
  ::sigaction(SIGTERM, &restore, &old_term);
  ::sigaction(SIGHUP, &restore, &old_hup);
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  int key = kEscapeKey;
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, &c, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) {
    key = c;
    // A key that sends a sequence (arrows, function keys) is one key, not Escape: its
    // remaining bytes follow at once and are swallowed.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    bool sequence = false;
    // After Escape, waits up to 30 ms for more bytes; after any other byte, takes only the bytes
    // already waiting. For example, Escape followed by "[A" within 30 ms returns 0.
    while (::poll(&p, 1, key == kEscapeKey ? 30 : 0) > 0 && ::read(STDIN_FILENO, &c, 1) == 1) {
      sequence = true;
    }
    if (sequence && key == kEscapeKey) key = 0;
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGTERM, &old_term, nullptr);
  ::sigaction(SIGHUP, &old_hup, nullptr);
  return key;
}

void CapturingConsole::Write(std::string_view cp437) {
  output_ += orvex::dos::ConsoleToUtf8(cp437);
}

void CapturingConsole::WriteName(std::string_view name) {
  output_ += orvex::dos::NameToUtf8(name);
}

void CapturingConsole::WriteError(std::string_view cp437) {
  error_ += orvex::dos::ConsoleToUtf8(cp437);
}

void CapturingConsole::WriteErrorName(std::string_view name) {
  error_ += orvex::dos::NameToUtf8(name);
}

int CapturingConsole::ReadKey() {
  // Counted even when the queue is empty and Escape is returned.
  ++keys_read_;
  if (keys_.empty()) return kEscapeKey;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace orvex::compiler
