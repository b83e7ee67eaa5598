// Runs the built compiler as a user would, in a folder of its own.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvex::testing {

struct CompileRun {
  int exitCode = -1;
  std::string report;  // standard output and error, UTF-8
};

// A fresh folder under the system's temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs the compiler at compilerPath in dir with the arguments, its temporary files going to
// tmpDir, standard input empty.
CompileRun RunCompilerIn(const std::string& compilerPath, const std::filesystem::path& dir,
                         const std::vector<std::string>& args, const std::filesystem::path& tmpDir);

// The check lines of a report as (label, result): result is "Ok" or "Not Ok".
std::vector<std::pair<std::string, std::string>> CheckResults(const std::string& report);

}  // namespace orvex::testing
