// The viewer on the limit help file (32,767 topics, hundreds of thousands of key words),
// headless: loading the file and showing its largest topic, the generated Index, against
// decoding that topic's bits alone in the same run; and single steps in that file (Page Down
// in the Index, following a link in an ordinary topic and coming back).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/gensrc.h"
#include "compiler/console.h"
#include "compiler/driver.h"
#include "helpfile/help_access.h"
#include "helpfile/helpfile.h"
#include "host/machine.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/help_text_zone.h"
#include "ui/help_window.h"

namespace {

namespace fs = std::filesystem;

// The limit help file compiled once in a private folder that also holds the vocabulary and
// pointer shapes; the library started on the headless machine.
struct Setup {
  fs::path dir;
  std::string help;
  std::string image;  // the file's bytes
  orvex::helpfile::HelpFile file;
  int index = -1;
  orvex::TApplication* application = nullptr;
  orvex::THelpWindow* window = nullptr;
};

Setup& TheSetup() {
  static Setup* setup = [] {
    auto* s = new Setup;
    char templ[] = "/tmp/orvex-viewer-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) std::abort();
    s->dir = templ;
    const fs::path data = ORVEX_DATA_DIR;
    fs::copy_file(data / "vocab/qxvocab.eng", s->dir / "QXVOCAB.ENG");
    fs::copy_file(data / "vocab/vocab.eng", s->dir / "VOCAB.ENG");
    for (int h : {8, 14, 16}) {
      fs::copy_file(data / ("pointers/qx8x" + std::to_string(h) + ".ptr"),
                    s->dir / orvex::PointerFileName(h));
    }
    fs::current_path(s->dir);
    std::fprintf(stderr, "Compiling the limit source...\n");
    orvex::bench::WriteSource(orvex::bench::Generate(orvex::bench::LimitShape()), s->dir);
    orvex::compiler::CapturingConsole console;
    if (orvex::compiler::RunCompiler({"help.txt", "limit.hlp"}, console) != 0) std::abort();
    s->help = (s->dir / "limit.hlp").string();
    std::ifstream in(s->help, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    s->image = bytes.str();
    if (orvex::helpfile::HelpFile::FromBytes(s->image, s->file) != orvex::helpfile::Error::kNone) {
      std::abort();
    }
    for (std::size_t i = 0; i < s->file.topics().size(); ++i) {
      if (s->file.topics()[i].name == "Index") s->index = static_cast<int>(i);
    }
    orvex::host::TheMachine().UseHeadless();
    s->application = new orvex::TApplication(orvex::kEnglish);
    orvex::SetPointerMode(orvex::PointerDriver);
    s->application->Start();
    s->window = new orvex::THelpWindow(1, 1, 80, 25, "ORVEX Help");
    s->window->Open();
    s->window->LoadHelpFile(s->help);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(TheSetup().dir, ignored);
    });
    return s;
  }();
  return *setup;
}

// Decoding the Index topic's bits alone: every line up to the next marker, from memory.
void BM_DecodeIndexBits(benchmark::State& state) {
  Setup& s = TheSetup();
  const orvex::helpfile::TopicEntry& entry = s.file.topics()[static_cast<std::size_t>(s.index)];
  std::size_t lines = 0;
  for (auto _ : state) {
    orvex::helpfile::BitReader reader(s.file.tree(), s.image);
    reader.Seek(entry.offset, entry.bit_count);
    std::string line;
    lines = 0;
    while (reader.DecodeLine(line) && !orvex::helpfile::IsMarkerLine(line)) ++lines;
    benchmark::DoNotOptimize(line);
  }
  state.counters["lines"] = static_cast<double>(lines);
}

// Loading the file (header, tree, whole index) and showing the Index: read from the file,
// references turned into links, every line put into the zone, the screen brought up to date.
void BM_LoadAndShowIndex(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    s.window->LoadHelpFile(s.help);
    s.window->ShowIndex();
    s.application->UpdateScreen();
  }
  state.counters["lines"] = s.window->TextZone()->LineCount();
}

// Showing the Index alone, coming from another topic of the loaded file (leaving the Index,
// which frees its lines, is not timed).
void BM_ShowIndex(benchmark::State& state) {
  Setup& s = TheSetup();
  s.window->LoadHelpFile(s.help);
  for (auto _ : state) {
    state.PauseTiming();
    s.window->TextZone()->GoToTopic(0, false);
    state.ResumeTiming();
    s.window->ShowIndex();
    s.application->UpdateScreen();
  }
}

// Reading the Index from the file as the zone gets it: decoded, references made links.
void BM_ReadIndex(benchmark::State& state) {
  Setup& s = TheSetup();
  orvex::helpfile::HelpAccess access;
  access.ReadHelpIndex(s.help);
  orvex::helpfile::HelpTopicText text;
  for (auto _ : state) {
    access.LoadTopic(s.index, text);
    benchmark::DoNotOptimize(text);
  }
}

// One Page Down in the Index, drawn; back at the top when the end is reached (not timed).
void BM_PageDownInIndex(benchmark::State& state) {
  Setup& s = TheSetup();
  s.window->LoadHelpFile(s.help);
  s.window->ShowIndex();
  orvex::THelpTextZone* zone = s.window->TextZone();
  for (auto _ : state) {
    s.application->KeyPress(orvex::kKeyPageDown, 0xFF);
    s.application->UpdateScreen();
    if (zone->TopLine() + zone->TextRows() > zone->LineCount()) {
      state.PauseTiming();
      zone->SetCursor(1, 1, true);
      state.ResumeTiming();
    }
  }
}

// Enter on the first link of an ordinary topic, then Back: two steps per iteration.
void BM_FollowLinkAndBack(benchmark::State& state) {
  Setup& s = TheSetup();
  s.window->LoadHelpFile(s.help);
  orvex::THelpTextZone* zone = s.window->TextZone();
  int topic = 0;
  // The first topic (after a few) that has a link to another topic.
  for (topic = 100; topic < zone->Access().topicCount(); ++topic) {
    zone->GoToTopic(topic, false);
    s.window->TextZone()->SetCursor(1, 1, true);
    s.application->KeyPress(9, 9);
    if (zone->SelectedLink() != nullptr && zone->SelectedLink()->topic != topic) break;
  }
  int column = 0;
  int line = 0;
  zone->GetCursor(column, line);
  for (auto _ : state) {
    s.application->KeyPress(13, 13);
    s.application->UpdateScreen();
    s.window->GoBack();
    s.application->UpdateScreen();
  }
  state.SetItemsProcessed(2 * state.iterations());
  state.counters["topic"] = topic;
  state.counters["us_per_step"] =
      benchmark::Counter(2 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_DecodeIndexBits)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoadAndShowIndex)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadIndex)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ShowIndex)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PageDownInIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FollowLinkAndBack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
