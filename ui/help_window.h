// THelpWindow: a window with a row of five push buttons (Contents, Index, Back, Previous, Next)
// above a hypertext text zone. Any program built on the library can open one to show a help
// file. It can be laid out again at another size (a terminal that was resized) and keeps what
// it shows: the topic, the history, the view and the cursor.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ui/help_text_zone.h"
#include "ui/push_button.h"
#include "ui/window.h"

namespace orvex {

// The colour of a help window.
inline constexpr int kHelpWindowColour = 2;
// The smallest help window.
inline constexpr int kHelpWindowMinWidth = 40;
inline constexpr int kHelpWindowMinHeight = 10;

// Where the pieces of a help window of that size go (positions inside the window).
struct HelpWindowLayout {
  int width = 0;
  int height = 0;
  int zoneX = 0, zoneY = 0, zoneWidth = 0, zoneHeight = 0;
  int buttonY = 0, buttonWidth = 0;
  std::array<int, kHelpButtonCount> buttonX{};
};
HelpWindowLayout LayoutHelpWindow(int width, int height, bool titled);

class THelpWindow : public TWindow {
 public:
  THelpWindow(int column, int row, int width, int height, const char* title);
  ~THelpWindow() override;

  bool LoadHelpFile(const std::string& name) { return textZone_->LoadHelpFile(name); }
  bool ReloadHelpFile() { return textZone_->ReloadHelpFile(); }
  void ResetHelp() { textZone_->ResetHelp(); }
  bool ShowTopic(std::string_view name, bool remember) {
    return textZone_->ShowTopic(name, remember);
  }
  void ShowContents() { textZone_->ShowContents(); }
  void ShowIndex() { textZone_->ShowIndex(); }
  void GoBack() { textZone_->GoBack(); }
  void ShowPrevious() { textZone_->ShowPrevious(); }
  void ShowNext() { textZone_->ShowNext(); }

  // Places the window anew at that size (at least 40 x 10), laid out by the same rules, with
  // the same topic, history, view and cursor. An open window stays open; its close and
  // closed handlers do not run.
  void Relayout(int column, int row, int width, int height);

  THelpTextZone* TextZone() const { return textZone_; }
  TPushButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }

 private:
  void MakeChildren();
  void DeleteChildren();

  THelpTextZone* textZone_ = nullptr;
  std::array<TPushButton*, kHelpButtonCount> buttons_{};
};

// The handler of the window's close action and of its buttons: "0" closes the window, "1" to
// "5" are Contents, Index, Back, Previous and Next, after which the text has the keyboard.
bool HelpCommand(TObject* object, const char* text);

}  // namespace orvex
