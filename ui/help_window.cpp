/*
 * Lays out and builds a help window. LayoutHelpWindow works out where the text zone and the five
 * buttons go, MakeChildren creates them, and HelpCommand turns the close action and each button's
 * text into a call on the window. The window's public calls pass straight to its text zone. A
 * change of size rebuilds every child: Relayout closes the window, takes the zone's state, deletes
 * and recreates the children, opens the window again and hands the state to the new zone, because
 * objects can be created or destroyed only while their window is closed.
 */
#include "ui/help_window.h"

#include <algorithm>
#include <utility>

#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/help_text_zone.h"
#include "ui/push_button.h"

namespace orvex {

namespace {

constexpr int kButtonShadowStyle = 3;
constexpr int kCaptionFirst = 80;  // vocabulary numbers 80-84: the button captions

}  // namespace

HelpWindowLayout LayoutHelpWindow(int width, int height, bool titled) {
  HelpWindowLayout layout;
  layout.width = std::max(width, kHelpWindowMinWidth);
  layout.height = std::max(height, kHelpWindowMinHeight);
  // A title moves the buttons and the zone one row down and takes that row from the zone's height.
  const int t = titled ? 2 : 1;
  layout.zoneX = 2;
  layout.zoneY = t + 2;
  layout.zoneWidth = layout.width - 4;
  layout.zoneHeight = layout.height - t - 3;
  // For width 40 with a title, t is 2, q = 33 / 5 = 6 and r = 3, so the buttons are 6 wide at
  // columns 3, 10, 17, 24 and 31, ending at 36 with three spare columns on each side; the zone
  // starts at row 4 and is 10 - 2 - 3 = 5 rows high.
  const int q = (layout.width - 7) / 5;
  const int r = (layout.width - 7) % 5;
  layout.buttonY = t;
  layout.buttonWidth = q;
  for (int i = 0; i < kHelpButtonCount; ++i) {
    // Five buttons and their four gaps take 5q + 4 columns, which leaves r + 3 spare; (r + 3) / 2
    // of them, rounded down, go to the left.
    layout.buttonX[static_cast<std::size_t>(i)] = (r + 3) / 2 + i * (q + 1);
  }
  return layout;
}

bool HelpCommand(TObject* object, const char* text) {
  auto* window = dynamic_cast<THelpWindow*>(object->Window());
  if (window == nullptr || text == nullptr) return false;
  // Only the first character of text is read.
  switch (text[0]) {
    case '0':
      // Returns at once, so a closed window's zone is not focused.
      window->Close();
      return true;
    case '1':
      window->ShowContents();
      break;
    case '2':
      window->ShowIndex();
      break;
    case '3':
      window->GoBack();
      break;
    case '4':
      window->ShowPrevious();
      break;
    case '5':
      window->ShowNext();
      break;
    default:
      return false;
  }
  window->TextZone()->Focus();
  return true;
}

THelpWindow::THelpWindow(int column, int row, int width, int height, const char* title)
    : TWindow(kHelpWindowColour, column, row, std::max(width, kHelpWindowMinWidth),
              std::max(height, kHelpWindowMinHeight), title) {
  // The size is clamped before TWindow gets it, so width_ and height_ already hold at least the
  // minimum when MakeChildren lays out.
  MakeChildren();
  SetCloseHandler(&HelpCommand, "0");
}

THelpWindow::~THelpWindow() {
  // The children go before the TObject destructor runs, which raises rule 2 when any child is
  // left.
  DeleteChildren();
}

bool THelpWindow::LoadHelpFile(const std::string& name) {
  return textZone_->LoadHelpFile(name);
}
bool THelpWindow::ReloadHelpFile() {
  return textZone_->ReloadHelpFile();
}
bool THelpWindow::IsLoaded() const {
  return textZone_->IsLoaded();
}
void THelpWindow::ResetHelp() {
  textZone_->ResetHelp();
}
bool THelpWindow::ShowTopic(std::string_view name, bool remember) {
  return textZone_->ShowTopic(name, remember);
}
bool THelpWindow::ShowTopicAfresh(std::string_view name) {
  return textZone_->ShowTopicAfresh(name);
}
void THelpWindow::ShowContents() {
  textZone_->ShowContents();
}
void THelpWindow::ShowIndex() {
  textZone_->ShowIndex();
}
void THelpWindow::GoBack() {
  textZone_->GoBack();
}
void THelpWindow::ShowPrevious() {
  textZone_->ShowPrevious();
}
void THelpWindow::ShowNext() {
  textZone_->ShowNext();
}

void THelpWindow::MakeChildren() {
  const HelpWindowLayout layout = LayoutHelpWindow(width_, height_, !caption_.empty());
  textZone_ =
      new THelpTextZone(this, layout.zoneX, layout.zoneY, layout.zoneWidth, layout.zoneHeight);
  // These are the texts HelpCommand switches on, one per button in the kHelpButton order.
  static constexpr const char* kCommands[kHelpButtonCount] = {"1", "2", "3", "4", "5"};
  std::array<TObject*, kHelpButtonCount> objects{};
  for (int i = 0; i < kHelpButtonCount; ++i) {
    const auto index = static_cast<std::size_t>(i);
    buttons_[index] =
        new TPushButton(this, layout.buttonX[index], layout.buttonY, layout.buttonWidth,
                        VocabularyText(kCaptionFirst + i).c_str(), 0, kButtonShadowStyle, false);
    buttons_[index]->SetPressHandler(&HelpCommand, kCommands[i]);
    objects[index] = buttons_[index];
  }
  // The zone gets the buttons so it can enable and disable them itself.
  textZone_->SetButtons(objects);
}

void THelpWindow::DeleteChildren() {
  delete textZone_;
  // Cleared so no pointer to a deleted child is left behind.
  textZone_ = nullptr;
  for (TPushButton*& button : buttons_) {
    delete button;
    button = nullptr;
  }
}

void THelpWindow::Relayout(int column, int row, int width, int height) {
  width = std::max(width, kHelpWindowMinWidth);
  height = std::max(height, kHelpWindowMinHeight);
  // Same place and the same clamped size: nothing to rebuild.
  if (column == screenColumn_ && row == screenRow_ && width == width_ && height == height_) {
    return;
  }
  const bool wasOpen = opened_;
  // Closing and opening again is how the window changes size; nobody is told.
  Handler closed = std::exchange(closedHandler_, Handler{});
  Handler opened = std::exchange(openedHandler_, Handler{});
  if (wasOpen) Close();
  // The state is taken before the old zone is deleted and given to the new zone only after it
  // exists. The window is closed at this point, because creating or deleting children needs that.
  std::unique_ptr<THelpTextZone::State> state = textZone_->TakeState();
  DeleteChildren();
  screenColumn_ = column;
  screenRow_ = row;
  width_ = width;
  height_ = height;
  MakeChildren();
  if (wasOpen) Open();
  textZone_->PutState(std::move(state));
  // Only an open window gives the keyboard back to its text.
  if (wasOpen) textZone_->Focus();
  closedHandler_ = std::move(closed);
  openedHandler_ = std::move(opened);
}

}  // namespace orvex
