// A started application on the headless machine with the English vocabulary, help files
// compiled by our own compiler in the test's folder, and a help window made on demand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "compiler/driver.h"
#include "platform/keyboard.h"
#include "platform/vocabulary.h"
#include "platform_fixture.h"
#include "ui/application.h"
#include "ui/help_text_zone.h"
#include "ui/help_window.h"
#include "ui/push_button.h"

namespace orvex::testing {

// What the zone shows: caption, view and cursor.
struct View {
  std::string caption;
  int topLine, leftColumn, cursorColumn, cursorLine;
  bool operator==(const View&) const = default;
};

class HelpTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    for (const char* ext : {"eng", "fre"}) {
      std::string upper = ext;
      for (char& c : upper) c = static_cast<char>(c - 32);
      std::filesystem::copy_file(std::string(ORVEX_VOCAB_DIR) + "/qxvocab." + ext,
                                 "QXVOCAB." + upper,
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::copy_file(std::string(ORVEX_VOCAB_DIR) + "/vocab." + ext, "VOCAB." + upper,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    ResetLanguageForTesting();
    SetPointerMode(PointerDriver);
    application_ = std::make_unique<TApplication>(kEnglish);
    application_->Start();
  }

  void TearDown() override {
    application_->CloseAll();
    window_.reset();
    application_.reset();
    ResetLanguageForTesting();
    PlatformTest::TearDown();
  }

  // CR LF line ends, as a DOS editor writes them.
  static std::string Dos(std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }

  // Compiles a help source with orvcomp's driver; the help file's full path.
  std::string Compile(const std::string& source, const std::string& name = "test.hlp") {
    std::ofstream("source.txt", std::ios::binary) << Dos(source);
    compiler::CapturingConsole console;
    EXPECT_EQ(compiler::RunCompiler({"source.txt", name}, console), 0) << console.output();
    return (dir_ / name).string();
  }

  // The help window (at least 40 x 10), opened, its zone focused.
  THelpWindow* OpenWindow(int width = 80, int height = 25, const char* title = "ORVEX Help") {
    if (window_ != nullptr) window_->Close();
    window_.reset();
    window_ = std::make_unique<THelpWindow>(1, 1, width, height, title);
    window_->Open();
    return window_.get();
  }
  THelpWindow* OpenWindowOn(const std::string& path) {
    OpenWindow();
    window_->LoadHelpFile(path);
    return window_.get();
  }

  THelpTextZone* zone() const { return window_->TextZone(); }

  // A key through the application, as the event loop hands it on.
  bool Key(int code) {
    const int character = code > 255 ? 0xFF : (code >= 'a' && code <= 'z' ? code - 32 : code);
    return application_->KeyPress(code, character);
  }
  // Alt and a letter key (its BIOS scan code).
  bool Alt(std::uint8_t scan) {
    const KeyEvent event = MakeKeyEvent(0, scan, 0x08);
    return application_->KeyPress(event.code, event.character);
  }

  // A left click on a screen cell (from 1): press and release wait for the program's polls,
  // then a pass of the event loop takes the press (which follows the mouse until the release)
  // and another sees the button up.
  void Click(int column, int row) {
    headless_->MouseInput((column - 1) * 8, (row - 1) * 8, 1);
    headless_->MouseInput((column - 1) * 8, (row - 1) * 8, 0);
    application_->Step();
    application_->Step();
  }
  void DoubleClick(int column, int row) {
    Click(column, row);
    Click(column, row);
  }

  // The text of the zone's lines.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int n = 1; n <= zone()->LineCount(); ++n) {
      std::string text = zone()->LineText(n);
      text.erase(text.find_last_not_of(' ') + 1);
      lines.push_back(text);
    }
    return lines;
  }

  // Which buttons are enabled, as "CIBPN" with '-' for a disabled one.
  std::string Buttons() const {
    std::string out;
    for (int i = 0; i < kHelpButtonCount; ++i) {
      out += window_->Button(i)->IsEnabled() ? "CIBPN"[i] : '-';
    }
    return out;
  }

  std::string Caption() const { return zone()->Caption(); }

  View ViewNow() const {
    int column = 0;
    int line = 0;
    zone()->GetCursor(column, line);
    return {Caption(), zone()->TopLine(), zone()->LeftColumn(), column, line};
  }

  // The window's cells from column for count cells of a row: characters only.
  std::string WindowText(int column, int row, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text.push_back(static_cast<char>(window_->CellAt(column + i, row) & 0xFF));
    }
    return text;
  }
  int AttributeAt(int column, int row) const { return window_->CellAt(column, row) >> 8; }

  std::unique_ptr<TApplication> application_;
  std::unique_ptr<THelpWindow> window_;
};

inline std::ostream& operator<<(std::ostream& out, const View& v) {
  return out << "{" << v.caption << ", top " << v.topLine << ", left " << v.leftColumn
             << ", cursor " << v.cursorColumn << "," << v.cursorLine << "}";
}

}  // namespace orvex::testing
