// The full-screen programs run where they have no terminal: with their output on a pipe, or
// their input on a pipe in a session without a controlling terminal, each says on standard
// error that it needs one and ends at once with exit code 1, drawing nothing. Input from a
// pipe is fine while the process still has its terminal to read the keys from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Program {
  std::string name;  // as the message names it
  std::vector<std::string> argv;
};

std::vector<Program> Programs() {
  const std::string file =
      (std::filesystem::temp_directory_path() / "orvex-needs-terminal.txt").string();
  return {
      {"ORVIEW", {ORVIEW_PROGRAM, "manual"}},
      {"orvex-edit", {ORVEX_EDIT_PROGRAM, file}},
      {"orvex-demo", {ORVEX_DEMO_PROGRAM}},
      {"orvex-keys", {ORVEX_KEYS_PROGRAM}},
  };
}

[[noreturn]] void Exec(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Reads what is there now, without waiting.
std::string ReadAvailable(int fd) {
  std::string text;
  char buffer[4096];
  for (pollfd p{fd, POLLIN, 0}; ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Waits up to ten seconds for the child, reading `drain` meanwhile so that it never blocks on
// a full terminal; a child still running then is killed and counts as exit code -1.
int Wait(pid_t pid, int drain = -1) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    if (drain >= 0) ReadAvailable(drain);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

struct Outcome {
  int code = -3;
  std::string out, err;
};

// Standard input and error on pipes; standard output on a pipe too, or on a pseudo-terminal
// in a session of the child's own that has no controlling terminal.
Outcome RunWithoutTerminal(const Program& program, bool outputOnTerminal) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  int master = -1;
  int screen = out[1];
  if (outputOnTerminal) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    screen = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (screen < 0) return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    ::dup2(in[0], 0);
    ::dup2(screen, 1);
    ::dup2(err[1], 2);
    Exec(program.argv);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (outputOnTerminal) ::close(screen);
  Outcome run;
  run.code = Wait(pid);
  run.out = ReadAvailable(outputOnTerminal ? master : out[0]);
  run.err = ReadAvailable(err[0]);
  for (int fd : {in[1], out[0], err[0], master}) {
    if (fd >= 0) ::close(fd);
  }
  return run;
}

TEST(NeedsTerminalTest, WithoutATerminalEachProgramSaysSoAndEnds) {
  for (const Program& program : Programs()) {
    for (const bool outputOnTerminal : {false, true}) {
      SCOPED_TRACE(program.name + (outputOnTerminal ? ", output on a terminal" : ""));
      const Outcome run = RunWithoutTerminal(program, outputOnTerminal);
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(run.err,
                program.name + (outputOnTerminal ? " needs a terminal: neither its standard input "
                                                   "nor /dev/tty is one.\n"
                                                 : " needs a terminal: its standard output is not "
                                                   "one.\n"));
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Programs()[1].argv[1]));
}

// On its terminal with standard input from /dev/null, orvex-keys reads the keys from the
// terminal and two Escapes end it normally.
TEST(NeedsTerminalTest, InputFromElsewhereStillReadsTheTerminal) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    ::setenv("TERM", "xterm-256color", 1);
    Exec({ORVEX_KEYS_PROGRAM});
  }
  // The chart is drawn once the program runs.
  std::string shown;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shown.find("Escape twice ends") == std::string::npos &&
         std::chrono::steady_clock::now() < end) {
    shown += ReadAvailable(master);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(shown.find("Escape twice ends"), std::string::npos);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(::write(master, "\x1b", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ReadAvailable(master);
  }
  EXPECT_EQ(Wait(pid, master), 0);
  ::close(master);
}

}  // namespace
