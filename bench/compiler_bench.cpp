// Compiles generated help sources of three sizes through the compiler's in-process entry
// point, and runs `gzip -1` on the same files in the same run, so that the compiler's speed
// can be read against a fast, familiar baseline. Every compile must succeed with a clean
// report; a finding or a failure stops that benchmark with an error.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Keeps the report in code page 437 as written; nothing is converted or shown.
class QuietConsole : public orvex::compiler::Console {
 public:
  void Write(std::string_view cp437) override { text_.append(cp437); }
  void WriteName(std::string_view name) override { text_.append(name); }
  void WriteError(std::string_view cp437) override { text_.append(cp437); }
  void Flush() override {}
  void ClearScreen() override {}
  int ReadKey() override { return orvex::compiler::kEscapeKey; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

struct Times {
  double real = 0;
  double cpu = 0;  // user and system time of the work itself
};

struct Prepared {
  fs::path dir;
  std::vector<std::string> files;  // main file first
  std::size_t bytes = 0;
  int topics = 0;
  std::size_t keywords = 0;
};

std::vector<fs::path> g_dirs;
bool g_failed = false;  // a compile or gzip run failed: the program's exit code says so

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Times RunGzip(const Prepared& p) {
  std::vector<std::string> args = {"gzip", "-1", "-c"};
  for (const auto& f : p.files) args.push_back((p.dir / f).string());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = Clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "gzip", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start gzip");
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("gzip failed");
  }
  Times t;
  t.real = std::chrono::duration<double>(Clock::now() - start).count();
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
  };
  t.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return t;
}

const Prepared& Prepare(const std::string& size) {
  static std::map<std::string, Prepared> cache;
  auto it = cache.find(size);
  if (it != cache.end()) return it->second;

  auto shape = orvex::bench::ShapeByName(size);
  if (!shape) throw std::invalid_argument("unknown size " + size);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);

  Prepared p;
  p.dir = pattern;
  g_dirs.push_back(p.dir);
  {
    auto source = orvex::bench::Generate(*shape);
    orvex::bench::WriteSource(source, p.dir);
    for (const auto& f : source.files) p.files.push_back(f.name);
    p.bytes = source.totalBytes;
    p.topics = source.topics;
    p.keywords = source.keywords;
  }
  return cache.emplace(size, std::move(p)).first->second;
}

void SetRates(benchmark::State& state, const Prepared& p) {
  const auto n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  state.counters["MB"] = static_cast<double>(p.bytes) / 1e6;
  state.counters["topics/s"] = benchmark::Counter(n * p.topics, benchmark::Counter::kIsRate);
  state.counters["kw/s"] =
      benchmark::Counter(n * static_cast<double>(p.keywords), benchmark::Counter::kIsRate);
}

void BM_Compile(benchmark::State& state, const std::string& size) {
  const Prepared& p = Prepare(size);
  const fs::path previous = fs::current_path();
  // Include names are relative to the current directory.
  fs::current_path(p.dir);
  const std::vector<std::string> args = {p.files[0], "bench.hlp"};
  Times spent;
  Times best{1e300, 1e300};
  Times gzipBest{1e300, 1e300};
  for (auto _ : state) {
    QuietConsole console;
    auto start = Clock::now();
    double cpuStart = ProcessCpuSeconds();
    int rc = orvex::compiler::RunCompiler(args, console);
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double real = std::chrono::duration<double>(Clock::now() - start).count();
    spent.cpu += cpu;
    spent.real += real;
    best.cpu = std::min(best.cpu, cpu);
    best.real = std::min(best.real, real);
    // gzip -1 on the same files right after each compile, outside the timing, so that both
    // meet the same load on a shared machine.
    state.PauseTiming();
    try {
      Times t = RunGzip(p);
      gzipBest.real = std::min(gzipBest.real, t.real);
      gzipBest.cpu = std::min(gzipBest.cpu, t.cpu);
    } catch (const std::exception& e) {
      fs::current_path(previous);
      state.ResumeTiming();
      state.SkipWithError(e.what());
      g_failed = true;
      return;
    }
    state.ResumeTiming();
    if (rc != 0 || console.text().find("Not Ok") != std::string::npos) {
      fs::current_path(previous);
      std::string report = console.text();
      if (report.size() > 4000) report = report.substr(0, 4000) + "...";
      state.SkipWithError(("the compile was not clean:" + report).c_str());
      g_failed = true;
      return;
    }
  }
  fs::current_path(previous);
  SetRates(state, p);
  // Best compile against best gzip run, in elapsed and in CPU time: the best runs are the
  // ones least disturbed by whatever else the machine does.
  if (state.iterations() > 0) {
    state.counters["x_gzip1"] = best.real / gzipBest.real;
    state.counters["x_gzip1_cpu"] = best.cpu / gzipBest.cpu;
  }
}

void BM_Gzip1(benchmark::State& state, const std::string& size) {
  const Prepared& p = Prepare(size);
  double cpu = 0;
  for (auto _ : state) {
    try {
      cpu += RunGzip(p).cpu;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      g_failed = true;
      return;
    }
  }
  SetRates(state, p);
  if (state.iterations() > 0) {
    state.counters["cpu_ms"] = cpu * 1e3 / static_cast<double>(state.iterations());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sizes = {"small", "medium", "limit"};
  // A series of one density at growing sizes shows whether the compile time grows linearly;
  // it takes a while, so it runs only on request.
  if (const char* scale = std::getenv("ORVEX_BENCH_SCALE"); scale && *scale == '1') {
    sizes.insert(sizes.end(), {"2M", "5M", "10M", "20M", "30M"});
  }
  for (const std::string& size : sizes) {
    benchmark::RegisterBenchmark(("compile/" + size).c_str(), BM_Compile, size)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("gzip-1/" + size).c_str(), BM_Gzip1, size)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex-bench: %s\n", e.what());
    status = 1;
  }
  benchmark::Shutdown();
  for (const auto& dir : g_dirs) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return g_failed ? 1 : status;
}
