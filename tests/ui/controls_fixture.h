// A started application on the headless machine, objects made inside it and destroyed in
// reverse order, the mouse placed by screen cell, and the cells of a window read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform_fixture.h"
#include "ui/application.h"
#include "ui/window.h"

namespace orvex::testing {

class ControlsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The driver's own pointer reports cells straight from its position.
    SetPointerMode(PointerDriver);
    application_ = std::make_unique<TApplication>(kEnglish);
    application_->Start();
  }

  void TearDown() override {
    application_->CloseAll();
    while (!objects_.empty()) objects_.pop_back();
    application_.reset();
    PlatformTest::TearDown();
  }

  // Made now, destroyed before the application, the latest first.
  template <class T, class... Args>
  T* Make(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = object.get();
    objects_.push_back(std::unique_ptr<void, void (*)(void*)>(
        object.release(), [](void* p) { delete static_cast<T*>(p); }));
    return raw;
  }

  // The mouse at a screen cell (from 1) with the buttons, taken in at the next poll.
  void Mouse(int column, int row, int buttons) {
    headless_->MouseInput((column - 1) * 8, (row - 1) * 8, buttons);
  }

  // One pass of the event loop.
  void Step() { application_->Step(); }

  // The mouse at each cell with its buttons, one per poll of the program (the last one stays),
  // through one pass of the event loop; watch runs first at every poll.
  struct MouseState {
    int column, row, buttons;
  };
  void Play(const std::vector<MouseState>& states, const std::function<void()>& watch = {}) {
    // Nothing left to paint: the pass's first poll is its mouse read.
    application_->UpdateScreen();
    std::size_t next = 0;
    headless_->SetPumpHook([&] {
      if (watch) watch();
      const MouseState& s = states[next < states.size() ? next++ : states.size() - 1];
      Mouse(s.column, s.row, s.buttons);
    });
    Step();
    headless_->SetPumpHook(nullptr);
    // The release seen by the event loop, and no double click with the next press.
    Mouse(states.back().column, states.back().row, 0);
    Step();
    headless_->Advance(1000);
  }

  // Cells of a window row as "cc/aa" pairs in hexadecimal, from column for count cells.
  static std::string Cells(const TWindow& window, int column, int row, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      std::uint16_t cell = window.CellAt(column + i, row);
      char text[8];
      std::snprintf(text, sizeof text, "%02X/%02X ", cell & 0xFF, cell >> 8);
      out += text;
    }
    return out;
  }

  // The expected form of Cells: pairs of character and attribute.
  static std::string Expect(const std::vector<std::pair<int, int>>& cells) {
    std::string out;
    for (auto [character, attribute] : cells) {
      char text[8];
      std::snprintf(text, sizeof text, "%02X/%02X ", character & 0xFF, attribute & 0xFF);
      out += text;
    }
    return out;
  }

  std::unique_ptr<TApplication> application_;
  std::vector<std::unique_ptr<void, void (*)(void*)>> objects_;
};

}  // namespace orvex::testing
