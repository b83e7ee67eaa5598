// A started application on the headless machine with one window (not yet open) that holds
// the text zone under test, helpers to fill it, type into it and read it back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/machine.h"
#include "platform/pointer.h"
#include "platform_fixture.h"
#include "ui/application.h"
#include "ui/scroll_bar.h"
#include "ui/text_zone.h"
#include "ui/window.h"

namespace orvex::testing {

// Calls of handlers set with RecordCall, by the handler's text.
inline std::map<std::string, int>& Calls() {
  static std::map<std::string, int> calls;
  return calls;
}
inline bool RecordCall(TObject*, const char* text) {
  ++Calls()[text];
  return true;
}

class TextZoneTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Calls().clear();
    // Driver units of eight per cell.
    SetPointerMode(PointerDriver);
    TTextZone::SetTypingMode(kTypingInsert);
    application_ = std::make_unique<TApplication>(kEnglish);
    application_->Start();
    window_ = std::make_unique<TWindow>(1, 1, 1, 60, 20, "Edit");
  }

  void TearDown() override {
    application_->CloseAll();
    for (auto& zone : zones_) zone.reset();
    window_.reset();
    application_.reset();
    PlatformTest::TearDown();
  }

  // A zone in the window at (x, y); created before the window opens.
  TTextZone* MakeZone(int x, int y, int width, int height, const char* caption, int maxLineLength,
                      int scrollBars, bool enabled = true) {
    zones_.push_back(std::make_unique<TTextZone>(window_.get(), x, y, width, height, caption,
                                                 maxLineLength, scrollBars, enabled));
    return zones_.back().get();
  }
  // The usual zone: 40 x 10 cells with a caption and both bars at (2, 2).
  TTextZone* MakeZone(int maxLineLength = 80) {
    return MakeZone(2, 2, 40, 10, "Text", maxLineLength, kTextZoneBothBars);
  }

  void OpenFocused(TTextZone* zone) {
    window_->Open();
    ASSERT_TRUE(zone->Focus());
  }

  static void SetLines(TTextZone* zone, const std::vector<std::string>& lines) {
    zone->ClearText();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == 0) {
        zone->ReplaceLine(1, lines[i]);
      } else {
        zone->InsertLine(static_cast<int>(i) + 1, lines[i]);
      }
    }
  }

  static std::vector<std::string> Lines(TTextZone* zone) {
    std::vector<std::string> lines;
    for (int n = 1; n <= zone->LineCount(); ++n) lines.emplace_back(zone->LineText(n));
    return lines;
  }

  // A key as the keyboard delivers it: printable keys carry their upper case as character.
  static bool Key(TTextZone* zone, int code) {
    int character = code > 255 ? 0xFF : (code >= 'a' && code <= 'z' ? code - 32 : code);
    return zone->HandleKey(code, character);
  }

  // The mouse at a screen cell (from 1) with its buttons, taken in at the next poll.
  void Mouse(int column, int row, int buttons) {
    headless_->MouseInput((column - 1) * 8, (row - 1) * 8, buttons);
  }

  // The text of a window row as it is drawn: the low bytes of its cells.
  std::string WindowRow(int column, int row, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text.push_back(static_cast<char>(window_->CellAt(column + i, row) & 0xFF));
    }
    return text;
  }
  int AttributeAt(int column, int row) const { return window_->CellAt(column, row) >> 8; }

  std::unique_ptr<TApplication> application_;
  std::unique_ptr<TWindow> window_;
  std::vector<std::unique_ptr<TTextZone>> zones_;
};

}  // namespace orvex::testing
