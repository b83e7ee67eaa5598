// The orview program as a process whose standard output is a pipe: the usage page, --help and
// --version, the refused name and the message that it needs a terminal, with their exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "host/dos/program_options.h"
#include "viewer/command_line.h"

namespace orvex::viewer {
namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(fd);
  return text;
}

Outcome RunOrview(std::vector<std::string> args) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    std::vector<char*> argv{const_cast<char*>(ORVIEW_PROGRAM)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome run;
  // Small outputs: one pipe cannot fill while the other is read.
  run.out = ReadAll(out[0]);
  run.err = ReadAll(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(OrviewTest, ConsoleAnswersAndExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {{}, 0, UsageText(), ""},
      {{"/?"}, 0, UsageText(), ""},
      {{"a", "/?"}, 0, UsageText(), ""},
      // Shown because the command line is wrong: a failure. /LANG= is no argument.
      {{"a", "b"}, 1, UsageText(), ""},
      {{"a", "/LANG=fr", "b"}, 1, UsageText(), ""},
      {{"/LANG=de"}, 0, UsageText(), ""},
      {{"--help"}, 0, UsageText(), ""},
      {{"a", "b", "--help"}, 0, UsageText(), ""},
      {{"--version", "x"}, 0, dos::VersionText("orview"), ""},
      {{std::string(PATH_MAX + 10, 'n')}, 1, std::string(kInvalidFileName), ""},
      // A name the viewer would show: the screen is not taken without a terminal.
      {{"manual"}, 1, "", "ORVIEW needs a terminal: its standard output is not one.\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunOrview(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.size();
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace orvex::viewer
