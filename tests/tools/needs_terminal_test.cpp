// The full-screen programs run where they have no terminal: with their output on a pipe, or
// their input on a pipe in a session without a controlling terminal, each says on standard
// error that it needs one and ends at once with exit code 1, drawing nothing. Input from a
// pipe is fine while the process still has its terminal to read the keys from. When the
// terminal goes away under a running program, it ends at once; orvex-edit first writes
// unsaved changes beside its file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// How the terminal goes away under a running program.
enum class Loss {
  kClosed,         // the terminal window is closed (its master side): a hang-up
  kClosedIgnored,  // the same under nohup: no signal, only the input ends
  kSignal,         // SIGHUP sent while the terminal is still there
};

struct Running {
  pid_t pid = -1;
  int master = -1;
  int err = -1;  // the read end of the program's standard error
};

// The program on a pseudo-terminal of its own, standard error on a pipe, once it has taken
// the screen.
Running Start(const std::vector<std::string>& argv, Loss loss) {
  Running run;
  int err[2];
  if (::pipe(err) != 0) return run;
  struct winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  run.pid = ::forkpty(&run.master, nullptr, nullptr, &size);
  if (run.pid == 0) {
    if (loss == Loss::kClosedIgnored) ::signal(SIGHUP, SIG_IGN);
    ::dup2(err[1], 2);
    ::setenv("TERM", "xterm-256color", 1);
    Exec(argv);
  }
  ::close(err[1]);
  run.err = err[0];
  std::string shown;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shown.find("\x1b[?1049h") == std::string::npos && std::chrono::steady_clock::now() < end) {
    shown += ReadAvailable(run.master);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return run;
}

// Takes the terminal away and waits (up to ten seconds) for the end: the wait status, -1 when
// the program was still running and had to be killed.
int LoseTerminal(Running& run, Loss loss) {
  if (loss == Loss::kSignal) {
    ::kill(run.pid, SIGHUP);
  } else {
    ::close(run.master);
    run.master = -1;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(run.pid, &status, WNOHANG) == run.pid) return status;
    if (run.master >= 0) ReadAvailable(run.master);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(run.pid, SIGKILL);
  ::waitpid(run.pid, nullptr, 0);
  return -1;
}

std::string Finish(Running& run) {
  std::string err = ReadAvailable(run.err);
  for (int fd : {run.master, run.err}) {
    if (fd >= 0) ::close(fd);
  }
  return err;
}

// Ends as a hang-up ends a program: by the signal, or with exit code 1 where it is ignored.
void ExpectEndOfHangUp(int status, Loss loss) {
  ASSERT_NE(status, -1) << "still running after the terminal went away";
  if (loss == Loss::kClosedIgnored) {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
  }
}

const char* Name(Loss loss) {
  return loss == Loss::kClosed ? "closed" : loss == Loss::kSignal ? "SIGHUP" : "closed, nohup";
}

TEST(LostTerminalTest, EachProgramEndsAtOnce) {
  for (const Program& program : Programs()) {
    for (const Loss loss : {Loss::kClosed, Loss::kClosedIgnored, Loss::kSignal}) {
      SCOPED_TRACE(program.name + ", " + Name(loss));
      Running run = Start(program.argv, loss);
      ASSERT_GT(run.pid, 0);
      const int status = LoseTerminal(run, loss);
      ExpectEndOfHangUp(status, loss);
      EXPECT_EQ(Finish(run), "");
    }
  }
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Unsaved text is written beside the file as NAME.save (a number added when that exists),
// never over the file, and standard error says where; without changes nothing is written.
TEST(LostTerminalTest, TheEditorKeepsUnsavedChangesBesideTheFile) {
  struct Case {
    const char* name;
    Loss loss;
    std::string typed;       // after the editor shows the file
    bool saveExists;         // a NAME.save is there already
    std::string kept;        // what the file beside holds, "" for none written
    const char* keptSuffix;  // its name after the file's
  } cases[] = {
      {"typed, closed", Loss::kClosed, "new ", false, "new first\r\nsecond\r\n", ".save"},
      {"typed, nohup", Loss::kClosedIgnored, "\x1b[B\x1b[Fer", false, "first\r\nseconder\r\n",
       ".save"},
      {"typed, signal", Loss::kSignal, "\x19", false, "second\r\n", ".save"},
      {"a NAME.save there", Loss::kClosed, "x", true, "xfirst\r\nsecond\r\n", ".save.1"},
      {"nothing typed", Loss::kClosed, "", false, "", ""},
      {"saved, then closed", Loss::kClosed, "y\x1bs", false, "", ""},
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvex-lost-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "notes.txt";
    std::ofstream(file, std::ios::binary) << "first\r\nsecond\r\n";
    if (c.saveExists) std::ofstream(folder / "notes.txt.save", std::ios::binary) << "old";

    Running run = Start({ORVEX_EDIT_PROGRAM, file.string()}, c.loss);
    ASSERT_GT(run.pid, 0);
    std::string shown;
    if (!c.typed.empty()) {
      ASSERT_EQ(::write(run.master, c.typed.data(), c.typed.size()),
                static_cast<ssize_t>(c.typed.size()));
      // The status line says "Changed" once the keys were taken; a save shows on the disk.
      const auto taken = [&] {
        shown += ReadAvailable(run.master);
        return c.kept.empty() ? Contents(file).starts_with("y")
                              : shown.find("Changed") != std::string::npos;
      };
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!taken() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ASSERT_TRUE(taken());
    }
    const int status = LoseTerminal(run, c.loss);
    ExpectEndOfHangUp(status, c.loss);
    const std::string err = Finish(run);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> want = {"notes.txt"};
    if (c.saveExists) want.push_back("notes.txt.save");
    if (!c.kept.empty() && c.saveExists) want.push_back("notes.txt.save.1");
    if (!c.kept.empty() && !c.saveExists) want.push_back("notes.txt.save");
    EXPECT_EQ(names, want);
    if (c.kept.empty()) {
      EXPECT_EQ(err, "");
    } else {
      const std::filesystem::path kept = folder / ("notes.txt" + std::string(c.keptSuffix));
      EXPECT_EQ(Contents(kept), c.kept);
      EXPECT_EQ(err, "orvex-edit: the terminal went away; the unsaved changes to \"" +
                         file.string() + "\" are in \"" + kept.string() + "\".\n");
    }
    // The file itself is as it was, or as it was saved.
    EXPECT_EQ(Contents(file),
              std::string(c.typed == "y\x1bs" ? "yfirst" : "first") + "\r\nsecond\r\n");
    if (c.saveExists) {
      EXPECT_EQ(Contents(folder / "notes.txt.save"), "old");
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
