// THelpWindow: a window with a row of five push buttons (Contents, Index, Back, Previous, Next)
// above a hypertext text zone. Any program built on the library can open one to show a help
// file. It can be laid out again at another size (a terminal that was resized) and keeps what
// it shows: the topic, the history, the view and the cursor. This header is what a program
// needs; the text zone and the help file reader behind it are in help_text_zone.h.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ui/window.h"

namespace orvex {

class THelpTextZone;
class TPushButton;

// The buttons of a help window, in this order.
inline constexpr int kHelpButtonContents = 0;
inline constexpr int kHelpButtonIndex = 1;
inline constexpr int kHelpButtonBack = 2;
inline constexpr int kHelpButtonPrevious = 3;
inline constexpr int kHelpButtonNext = 4;
inline constexpr int kHelpButtonCount = 5;

// The colour of a help window.
inline constexpr int kHelpWindowColour = kGreen;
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

  // Loads a help file and shows its Contents topic (else its Index). A name without '/' is
  // looked for beside the program. False when the file is missing or damaged: the window then
  // shows "Help file not found." or "Invalid help file.", and keeps showing it.
  bool LoadHelpFile(const std::string& name);
  // A help file is loaded (the last LoadHelpFile succeeded, and no ResetHelp came since).
  bool IsLoaded() const;
  // Loads the file of the last LoadHelpFile again, keeping the topic, the view and the history
  // where it can (help_text_zone.h tells how).
  bool ReloadHelpFile();
  void ResetHelp();
  // Shows the topic of that name (letter case ignored); with remember, Back returns to the
  // topic left. A name the file lacks shows "No help available on this topic.". False when the
  // topic was not shown, also when it is shown already or when no file is loaded.
  bool ShowTopic(std::string_view name, bool remember);
  // Shows the topic from its first line with an empty history, as context help does each time
  // it opens the window: Back stays disabled until a link is followed. False when the topic
  // cannot be shown.
  bool ShowTopicAfresh(std::string_view name);
  void ShowContents();
  void ShowIndex();
  void GoBack();
  void ShowPrevious();
  void ShowNext();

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
