// A started application on the headless machine (80 x 25, block pointer kept hidden so cells
// read back as drawn), objects owned by the fixture and destroyed in reverse order after the
// windows are closed, a probe object that records what reaches it, and mouse and key scripts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/headless.h"
#include "host/machine.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/group.h"
#include "ui/object.h"
#include "ui/window.h"

namespace orvex::testing {

// What reached the probes, in order: "take A", "lose A", "press A", "double A", "key A 41".
inline std::vector<std::string> events;

inline bool LogTake(TObject* object, const char*) {
  events.push_back("take " + object->Caption());
  return true;
}
inline bool LogLose(TObject* object, const char*) {
  events.push_back("lose " + object->Caption());
  return true;
}

// A simple object that takes presses and double clicks when asked to, handles the keys it is
// given, and may refuse to give up the focus.
class Probe : public TObject {
 public:
  Probe(TObject* owner, int x, int y, int width, int height, const char* caption,
        bool enabled = true)
      : TObject(owner, kKindPushButton, x, y, width, height, owner->Colour(), caption, enabled,
                true, true) {
    SetTakeFocusHandler(&LogTake, "");
    SetLoseFocusHandler(&LogLose, "");
  }

  bool MousePress(int, int) override {
    events.push_back("press " + Caption());
    return takesPresses;
  }
  bool MouseDoubleClick(int, int) override {
    events.push_back("double " + Caption());
    return takesDoubleClicks;
  }
  bool HandleKey(int key, int character) override {
    if (key == handledKey) {
      events.push_back("key " + Caption());
      return true;
    }
    return TObject::HandleKey(key, character);
  }
  bool CanLoseFocus() override { return canLoseFocus; }

  bool takesPresses = true;
  bool takesDoubleClicks = true;
  int handledKey = -1;
  bool canLoseFocus = true;
};

// A group inside a window or another group, logging its focus changes.
class ProbeGroup : public TGroup {
 public:
  ProbeGroup(TObject* owner, int x, int y, int width, int height, const char* caption)
      : TGroup(owner, 0, x, y, width, height, owner->Colour(), caption, true, false) {
    SetTakeFocusHandler(&LogTake, "");
    SetLoseFocusHandler(&LogLose, "");
  }
};

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

class UiTest : public ::testing::Test {
 public:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    oldDir_ = std::filesystem::current_path();
    char pattern[] = "/tmp/orvex-ui-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    for (const char* ext : {"ENG", "FRE", "GER", "ITA", "SPA", "DUT", "GRK"}) {
      WriteFile(std::string("QXVOCAB.") + ext, "");
      WriteFile(std::string("VOCAB.") + ext, "");
    }
    ScreenStop();
    SetFontMode(0);
    SetRomFont(2);
    SetPointerMode(PointerBlock);
    headless_ = &host::TheMachine().UseHeadless(options_);
    events.clear();
    application_ = std::make_unique<TApplication>(kEnglish);
    application_->Start();
    HidePointer();
  }

  void TearDown() override {
    if (application_ != nullptr) {
      while (TWindow* top = application_->TopWindow()) top->Close();
      while (!objects_.empty()) objects_.pop_back();
      application_.reset();
    }
    ScreenStop();
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

  template <class T, class... Args>
  T& Make(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *object;
    objects_.push_back(std::move(object));
    return result;
  }

  TApplication& app() { return *application_; }
  host::VideoAdapter& video() { return host::TheMachine().video(); }
  // Screen cell from 1.
  std::uint16_t cell(int column, int row) { return video().Cell(column - 1, row - 1); }

  // Mouse scripts: the pointer to a screen cell (from 1), buttons down or up.
  void MoveTo(int column, int row) { headless_->MoveMouse((column - 1) * 8, (row - 1) * 8); }
  void Press(int column, int row) {
    MoveTo(column, row);
    headless_->SetButtons(1);
  }
  void Release() { headless_->SetButtons(0); }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) app().Step();
  }
  void Key(std::uint8_t character, std::uint8_t scan, std::uint8_t shift = 0) {
    headless_->TypeKey(character, scan, shift);
  }
  // One action at each input poll of the program, in order (mouse tracking loops poll).
  void Script(std::vector<std::function<void()>> actions) {
    auto queue =
        std::make_shared<std::deque<std::function<void()>>>(actions.begin(), actions.end());
    headless_->SetPumpHook([queue] {
      if (queue->empty()) return;
      auto action = std::move(queue->front());
      queue->pop_front();
      action();
    });
  }
  void AltF4() { Key(0, 0x6B, 0x08); }
  void AltF6() { Key(0, 0x6D, 0x08); }

  host::HeadlessOptions options_;
  host::Headless* headless_ = nullptr;
  std::unique_ptr<TApplication> application_;
  std::vector<std::unique_ptr<TObject>> objects_;
  std::filesystem::path oldDir_;
  std::filesystem::path dir_;
};

}  // namespace orvex::testing
