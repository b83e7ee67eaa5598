// A private working folder with its own TMPDIR for compiler runs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "compiler/driver.h"

namespace orvex::compiler {

inline const std::string kBanner =
    "\nORVEX Help Compiler for ORVEX 4.0k\nBy the ORVEX Help team, 28-NOV-1998\n"
    "Generates an hypertext help file for use with ORVEX.\n\n";

// CR LF line ends, as a DOS editor writes them.
inline std::string Dos(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class CompilerTest : public ::testing::Test {
 protected:
  // Each test runs in a fresh folder made by mkdtemp, which becomes the working directory. Its
  // "tmp" subfolder becomes TMPDIR, so TempFiles can count what a run leaves behind.
  void SetUp() override {
    char templ[] = "/tmp/orvcomp-test-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directory("tmp");
    // The old TMPDIR is copied into old_tmpdir_ before setenv replaces it, and had_tmpdir_ records
    // whether it was set at all, so TearDown can restore it exactly.
    const char* old = ::getenv("TMPDIR");
    had_tmpdir_ = old != nullptr;
    if (old) old_tmpdir_ = old;
    ::setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
  }
  void TearDown() override {
    // The working directory is restored before remove_all, so the folder being deleted is no
    // longer the current one.
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
    if (had_tmpdir_) {
      ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  struct Result {
    int code;
    std::string out;
  };
  // The keys are queued for the console to hand out as key presses. After the run, its clear and
  // key-read counts and its error text are copied into the last_* fields, next to the code and
  // output returned.
  Result Run(std::vector<std::string> args, std::deque<int> keys = {}) {
    CapturingConsole console(std::move(keys));
    const int code = RunCompiler(args, console);
    last_clears_ = console.clears();
    last_keys_read_ = console.keys_read();
    last_error_ = console.error();
    return {code, console.output()};
  }

  static void Write(const std::string& name, std::string_view bytes) {
    // Binary mode writes the bytes unchanged, so line ends come only from the text itself, for
    // example after Dos().
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  static std::size_t TempFiles() {
    std::size_t n = 0;
    // The "tmp" path is relative to the working directory, so this only counts correctly between
    // SetUp and TearDown.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("tmp")) ++n;
    return n;
  }

  std::string dir_;
  int last_clears_ = 0;
  int last_keys_read_ = 0;
  // What the last run wrote on the standard error stream.
  std::string last_error_;

 private:
  std::filesystem::path old_cwd_;
  std::string old_tmpdir_;
  bool had_tmpdir_ = false;
};

}  // namespace orvex::compiler
