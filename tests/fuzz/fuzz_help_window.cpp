// Arbitrary bytes as a help file in a help window on the headless machine: load it, show
// every topic, follow every link with Enter and come back, walk the chains and the buttons,
// search, and take new versions of the file. Nothing may crash, hang or leave the zone
// editable.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/machine.h"
#include "platform/pointer.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/help_text_zone.h"
#include "ui/help_window.h"

namespace {

constexpr int kMostTopics = 48;
constexpr int kMostLinks = 48;

// A private folder with the vocabulary and pointer shapes the library loads.
const std::string& Folder() {
  static std::string folder;
  if (folder.empty()) {
    static char templ[] = "/tmp/fuzz-help-window-XXXXXX";
    if (!::mkdtemp(templ)) std::abort();
    folder = templ;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    namespace fs = std::filesystem;
    const fs::path data = ORVEX_DATA_DIR;
    fs::copy_file(data / "vocab/qxvocab.eng", fs::path(folder) / "QXVOCAB.ENG");
    fs::copy_file(data / "vocab/vocab.eng", fs::path(folder) / "VOCAB.ENG");
    for (int h : {8, 14, 16}) {
      fs::copy_file(data / ("pointers/qx8x" + std::to_string(h) + ".ptr"),
                    fs::path(folder) / orvex::PointerFileName(h));
    }
    fs::current_path(folder);
  }
  return folder;
}

orvex::TApplication& App() {
  static orvex::TApplication* application = [] {
    Folder();
    orvex::host::TheMachine().UseHeadless();
    auto* app = new orvex::TApplication(orvex::kEnglish);
    orvex::SetPointerMode(orvex::PointerDriver);
    app->Start();
    return app;
  }();
  return *application;
}

void Check(orvex::THelpTextZone* zone) {
  if (zone->IsEditable() || zone->LineCount() < 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex;
  TApplication& application = App();
  const std::string path = Folder() + "/fuzz.hlp";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  THelpWindow window(1, 1, 80, 25, "Fuzz");
  window.Open();
  THelpTextZone* zone = window.TextZone();
  window.LoadHelpFile(path);
  Check(zone);
  const int count = std::min(zone->Access().topicCount(), kMostTopics);
  for (int topic = 0; topic < count; ++topic) {
    zone->GoToTopic(topic, true);
    Check(zone);
    int links = 0;
    for (int line = 1; line <= zone->LineCount() && links < kMostLinks; ++line) {
      for (int column = 1; column <= kHelpLineLength && links < kMostLinks; ++column) {
        const HelpLink* link = zone->LinkAt(column, line);
        if (link == nullptr || link->firstColumn != column) continue;
        ++links;
        zone->SetCursor(column, line, true);
        if (zone->SelectedLink() != link) __builtin_trap();
        application.KeyPress(13, 13);
        Check(zone);
        window.GoBack();
        Check(zone);
      }
    }
    application.KeyPress(9, 9);
    application.KeyPress(kKeyShiftTab, 0xFF);
    window.ShowNext();
    window.ShowPrevious();
    window.ShowIndex();
    window.ShowContents();
    while (!zone->History().empty()) window.GoBack();
    Check(zone);
  }
  // Searching: all topics, each result followed with F3 and Shift+F3 there and Back, then
  // type-ahead in the Index.
  if (zone->SearchAllTopics("e")) {
    Check(zone);
    const int results = std::min(zone->LineCount(), kMostLinks);
    for (int line = 1; line <= results && zone->ShowingResult(); ++line) {
      zone->SetCursor(1, line, true);
      application.KeyPress(13, 13);
      Check(zone);
      application.KeyPress(0x103D, 0xFF);  // F3
      application.KeyPress(0x1356, 0xFF);  // Shift+F3
      window.GoBack();
      Check(zone);
    }
  }
  window.ShowIndex();
  for (const int key : {int{'a'}, int{'E'}, int{'~'}, 8, int{'z'}}) application.KeyPress(key, key);
  Check(zone);
  // New versions of the file: its first half (damaged, or another file), then the whole
  // again, each taken or refused; the history walked back after each.
  for (const std::size_t length : {size / 2, size}) {
    zone->GoToTopic(std::min(1, zone->Access().topicCount() - 1), true);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    }
    window.ReloadHelpFile();
    Check(zone);
    while (!zone->History().empty()) window.GoBack();
    Check(zone);
  }
  window.Relayout(1, 1, 40, 10);
  Check(zone = window.TextZone());
  window.Close();
  return 0;
}
