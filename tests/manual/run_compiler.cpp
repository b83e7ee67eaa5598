/*
 * Runs a program as a user would: forked, moved into the given folder, with standard input from
 * /dev/null, standard output and error both written to a .report file there, and TMPDIR set to
 * tmpDir. The parent reads that file into the returned CompileRun and deletes it. TempDir supplies
 * scratch folders, and CheckResults pairs each step label of a report with its result.
 */
#include "tests/manual/run_compiler.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvex::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "orvex-manual-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the created name; on
  // failure no TempDir is made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

CompileRun RunCompilerIn(const std::string& compilerPath, const fs::path& dir,
                         const std::vector<std::string>& args, const fs::path& tmpDir) {
  const fs::path reportPath = dir / ".report";
  std::vector<std::string> owned = {compilerPath};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of owned, so owned must stay alive until execv.
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  CompileRun run;
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    int out = open(reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    // Status 127 marks a failed setup or exec; the parent reads it as exitCode 127.
    if (out < 0 || in < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setenv("TMPDIR", tmpDir.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // exitCode stays -1 if fork or waitpid fails or the child ends by a signal.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  std::ifstream in(reportPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.report = text.str();
  fs::remove(reportPath);
  return run;
}

std::vector<std::pair<std::string, std::string>> CheckResults(const std::string& report) {
  std::vector<std::pair<std::string, std::string>> results;
  std::istringstream lines(report);
  std::string line;
  const std::string step = "  \u25BA ";  // a step label: two blanks, the triangle, a blank
  while (std::getline(lines, line)) {
    if (line.rfind(step, 0) != 0) continue;
    // "Not Ok" is tried first because " Ok" also ends it. For "  ► Invalid links..... Not Ok" the
    // label after trimming is "Invalid links".
    for (const std::string result : {"Not Ok", "Ok"}) {
      const std::string tail = " " + result;
      if (line.size() > tail.size() &&
          line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
        std::string label = line.substr(step.size(), line.size() - step.size() - tail.size());
        while (!label.empty() && (label.back() == '.' || label.back() == ' ')) label.pop_back();
        results.emplace_back(label, result);
        break;
      }
    }
  }
  return results;
}

}  // namespace orvex::testing
