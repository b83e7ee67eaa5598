// The bundled manual must compile with a clean report at the default width, stay a DOS text
// file, and let the reader reach every topic from Contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/manual/run_compiler.h"
#ifdef ORVEX_HAVE_HELPFILE
#include "helpfile/helpfile.h"
#endif

namespace fs = std::filesystem;
using orvex::testing::CheckResults;
using orvex::testing::RunCompilerIn;
using orvex::testing::TempDir;

namespace {

// Reads the file as raw bytes, so CR LF pairs and any Ctrl+Z reach the DOS checks unchanged; a
// file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Only the .txt files of the manual's folder, sorted by path so every run checks and copies them
// in the same order.
std::vector<fs::path> ManualFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(ORVEX_MANUAL_DIR)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

#ifdef ORVCOMP_PATH
// Compiles a copy of the manual as the build does, plus the text help file.
class CompiledManual : public ::testing::Test {
 protected:
  // Each test starts from a fresh copy of the manual, compiled into manual.hlp plus a text copy in
  // manual.doc, with intermediate files sent to tmp(); the tests only read run_.
  void SetUp() override {
    // The folder must exist before the compiler runs, and EveryCheckSaysOk requires it to be empty
    // afterwards.
    fs::create_directory(tmp());
    for (const auto& f : ManualFiles()) fs::copy_file(f, dir_.path() / f.filename());
    run_ = RunCompilerIn(ORVCOMP_PATH, dir_.path(),
                         {"manual.txt", "manual.hlp", "/TEXT=manual.doc", "/UTF8"}, tmp());
  }
  fs::path tmp() const { return dir_.path() / "tmp"; }

  TempDir dir_;
  orvex::testing::CompileRun run_;
};

TEST_F(CompiledManual, EveryCheckSaysOk) {
  ASSERT_EQ(run_.exitCode, 0) << run_.report;
  // Searched for apart from the list below, so a failing check the list does not name still fails
  // the test.
  EXPECT_EQ(run_.report.find("Not Ok"), std::string::npos) << run_.report;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Suspicious source file lines", "Ok"},
      {"Topic name length", "Ok"},
      {"Special topics", "Ok"},
      {"Duplicate topics", "Ok"},
      {"Invalid previous/next topics", "Ok"},
      {"Invalid links", "Ok"},
      {"Help window size", "Ok"}};
  // The comparison is element by element, so the seven labels must appear in the report in this
  // order.
  EXPECT_EQ(CheckResults(run_.report), expected) << run_.report;
  EXPECT_NE(run_.report.find("Hypertext help file 'manual.hlp' generated..."), std::string::npos);
  EXPECT_GT(fs::file_size(dir_.path() / "manual.hlp"), 0u);
  EXPECT_GT(fs::file_size(dir_.path() / "manual.doc"), 0u);
  EXPECT_TRUE(fs::is_empty(tmp())) << "intermediate files were left behind";
}

#ifdef ORVEX_HAVE_HELPFILE
// Reference targets of one decoded line: the four hex digits of each complete reference.
std::vector<int> LinkTargets(const std::string& line) {
  // A reference counts only when the first '<' after its ']' is closed by '>' exactly five
  // characters later, leaving four hex digits: "[..see]<001F>" gives 31.
  std::vector<int> targets;
  std::size_t pos = 0;
  while ((pos = line.find("[..", pos)) != std::string::npos) {
    std::size_t close = line.find(']', pos + 3);
    std::size_t open = close == std::string::npos ? close : line.find('<', close);
    std::size_t end = open == std::string::npos ? open : line.find('>', open);
    // An unclosed or differently sized target is skipped by moving just past its "[..", so a later
    // reference on the same line is still found.
    if (end == std::string::npos || end != open + 5) {
      pos += 3;
      continue;
    }
    targets.push_back(std::stoi(line.substr(open + 1, 4), nullptr, 16));
    pos = end + 1;
  }
  return targets;
}

TEST_F(CompiledManual, EveryTopicIsReachableAndIndexed) {
  ASSERT_EQ(run_.exitCode, 0) << run_.report;
  orvex::helpfile::HelpFile help;
  ASSERT_EQ(orvex::helpfile::HelpFile::Open((dir_.path() / "manual.hlp").string(), help),
            orvex::helpfile::Error::kNone);
  const auto& topics = help.topics();
  const int contents = help.FindTopic("Contents");
  const int index = help.FindTopic("Index");
  ASSERT_GE(contents, 0);
  ASSERT_GE(index, 0);

  std::vector<std::set<int>> links(topics.size());
  for (std::size_t t = 0; t < topics.size(); ++t) {
    std::string title;
    std::vector<std::string> lines;
    ASSERT_TRUE(help.ReadTopic(topics[t], title, lines)) << topics[t].name;
    // The Index alone may have an empty title.
    if (static_cast<int>(t) != index) {
      EXPECT_FALSE(title.empty()) << topics[t].name;
    }
    for (const auto& line : lines) {
      for (int target : LinkTargets(line)) links[t].insert(target);
    }
  }

  // Every topic is reached from Contents by links and chains alone, without the Index.
  std::set<int> seen = {contents};
  // A breadth-first walk from Contents over link targets and previous/next chains; the Index is
  // never entered, so a topic reached only through it is reported as unreachable.
  std::deque<int> todo = {contents};
  while (!todo.empty()) {
    int t = todo.front();
    todo.pop_front();
    std::set<int> next = links[static_cast<std::size_t>(t)];
    // A missing previous or next is -1 here; the n >= 0 test below drops it.
    next.insert(topics[static_cast<std::size_t>(t)].next);
    next.insert(topics[static_cast<std::size_t>(t)].previous);
    for (int n : next) {
      if (n >= 0 && n != index && seen.insert(n).second) todo.push_back(n);
    }
  }
  // The Index's own links stand for its key words: each other topic must be one of its targets.
  for (std::size_t t = 0; t < topics.size(); ++t) {
    if (static_cast<int>(t) == index) continue;
    EXPECT_TRUE(seen.count(static_cast<int>(t))) << topics[t].name << " cannot be reached";
    // Every topic declares key words, so the Index leads to it.
    EXPECT_TRUE(links[static_cast<std::size_t>(index)].count(static_cast<int>(t)))
        << topics[t].name << " has no key word";
  }
}
#endif
#endif

TEST(ManualSource, IsDosTextWithIncludes) {
  const auto files = ManualFiles();
  ASSERT_GE(files.size(), 2u);
  bool includes = false;
  for (const auto& f : files) {
    const std::string text = ReadFile(f);
    SCOPED_TRACE(f.filename().string());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        // A line feed must follow a CR and a CR must precede a line feed, so a lone one of either
        // fails at its byte offset.
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
      } else if (c == '\r') {
        ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
      } else {
        // A Ctrl+Z ends a DOS text file: whatever follows would be lost.
        ASSERT_NE(c, 0x1A) << "Ctrl+Z at byte " << i;
        ASSERT_NE(c, 0) << "NUL at byte " << i;
      }
    }
    // Only a directive at the start of a line after the first one counts, because the search
    // includes the preceding CR LF.
    if (f.filename() == "manual.txt") includes = text.find("\r\n[@include(") != std::string::npos;
  }
  EXPECT_TRUE(includes) << "manual.txt includes no file";
}

#ifndef ORVCOMP_PATH
// Carries the fixture's suite name so a build without the compiler reports a skip instead of
// silently running nothing.
TEST(CompiledManual, Skipped) {
  GTEST_SKIP() << "orvcomp is not part of this build";
}
#endif

}  // namespace
