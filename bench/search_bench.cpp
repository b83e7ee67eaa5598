// The all-topics search on a compiled help file: the generated source of a given size
// compiled once, then every topic decoded and searched for words as the viewer does it.
// Beside it, in the same run, the same topics only decoded (no matching), so the cost of
// the matching itself can be read off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/gensrc.h"
#include "compiler/console.h"
#include "compiler/driver.h"
#include "helpfile/topic_search.h"

namespace {

namespace fs = std::filesystem;

struct Prepared {
  fs::path dir;
  fs::path helpFile;
  std::uintmax_t helpBytes = 0;
  int topics = 0;
};

std::vector<fs::path> g_dirs;
bool g_failed = false;

// Generates and compiles the source of that size once per run.
const Prepared& Prepare(const std::string& size) {
  static std::map<std::string, Prepared> cache;
  if (auto it = cache.find(size); it != cache.end()) return it->second;
  auto shape = orvex::bench::ShapeByName(size);
  if (!shape) throw std::invalid_argument("unknown size " + size);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-search-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
  Prepared p;
  p.dir = pattern;
  g_dirs.push_back(p.dir);
  std::string mainFile;
  {
    const auto source = orvex::bench::Generate(*shape);
    orvex::bench::WriteSource(source, p.dir);
    mainFile = source.files[0].name;
  }
  const fs::path previous = fs::current_path();
  fs::current_path(p.dir);
  orvex::compiler::CapturingConsole console;
  const int rc = orvex::compiler::RunCompiler({mainFile, "bench.hlp"}, console);
  fs::current_path(previous);
  if (rc != 0) throw std::runtime_error("the " + size + " source did not compile");
  p.helpFile = p.dir / "bench.hlp";
  p.helpBytes = fs::file_size(p.helpFile);
  // The sources are not needed any more.
  for (const auto& entry : fs::directory_iterator(p.dir)) {
    if (entry.path() != p.helpFile) fs::remove(entry.path());
  }
  return cache.emplace(size, std::move(p)).first->second;
}

void SetRates(benchmark::State& state, const Prepared& p) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["topics/s"] = benchmark::Counter(n * p.topics, benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(p.helpBytes) / 1e6;
}

void BM_Search(benchmark::State& state, const std::string& size, const std::string& words) {
  Prepared p = Prepare(size);
  orvex::helpfile::HelpAccess help;
  if (!help.ReadHelpIndex(p.helpFile.string())) {
    state.SkipWithError("the help file does not load");
    g_failed = true;
    return;
  }
  p.topics = help.topicCount();
  const orvex::helpfile::WordMatcher matcher(words);
  orvex::helpfile::AllTopicsResult result;
  for (auto _ : state) {
    // The progress call of the viewer, which looks at the keyboard, is part of the cost.
    int reports = 0;
    if (!orvex::helpfile::SearchAllTopics(help, matcher, result, [&](int, int) {
          ++reports;
          return true;
        })) {
      state.SkipWithError("the search failed");
      g_failed = true;
      return;
    }
    benchmark::DoNotOptimize(reports);
  }
  SetRates(state, p);
  state.counters["matching_topics"] = static_cast<double>(result.topics.size());
  state.counters["matches"] = static_cast<double>(result.matches);
}

void BM_DecodeOnly(benchmark::State& state, const std::string& size) {
  Prepared p = Prepare(size);
  orvex::helpfile::HelpAccess help;
  if (!help.ReadHelpIndex(p.helpFile.string())) {
    state.SkipWithError("the help file does not load");
    g_failed = true;
    return;
  }
  p.topics = help.topicCount();
  std::vector<int> all(static_cast<std::size_t>(p.topics));
  for (int i = 0; i < p.topics; ++i) all[static_cast<std::size_t>(i)] = i;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    help.ReadTopics(all, [&](int, const orvex::helpfile::HelpTopicText& text) {
      for (const auto& line : text.lines) bytes += line.text.size() + 1;
      return true;
    });
  }
  SetRates(state, p);
  state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string size = "limit";
  benchmark::RegisterBenchmark("decode_all_topics/limit", BM_DecodeOnly, size)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  // A word of many topics, a rare one with an accent, and one found nowhere.
  for (const char* words : {"printer",
                            "\x82"
                            "cole",
                            "no such words"}) {
    benchmark::RegisterBenchmark(("search_all_topics/limit/" + std::string(words)).c_str(),
                                 BM_Search, size, std::string(words))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex-search-bench: %s\n", e.what());
    status = 1;
  }
  benchmark::Shutdown();
  for (const auto& dir : g_dirs) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return g_failed ? 1 : status;
}
