/*
 * Implements the top-level window. It registers with the application on construction, gets a cell
 * buffer when opened and frees it when closed, and draws its title line, close box and frame into
 * that buffer. DrawShadow and CopyToScreen take window-relative rectangles and put the shadow and
 * the buffer onto the screen. A press on the close box or Alt+F4 runs the close handler, and only
 * when one is set. ShowAsDefault and ForgetButton keep the default, current-default and cancel
 * button pointers consistent, and a window must be closed before it is destroyed.
 */
#include "ui/window.h"

#include <algorithm>

#include "platform/fatal.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "ui/application.h"

namespace orvex {

namespace {

constexpr const char* kModule = "twindow";

// When the condition is false, calls FatalError with the code, this module's name and the failing
// line. The expansion is an unbraced if statement.
#define CHECK_RULE(condition, code) \
  if (!(condition)) FatalError(code, kModule, __LINE__)

// Two glyph sets indexed by font mode, each giving eight frame pieces and the two close-box cells.
constexpr FrameGlyphs kFrames[2] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9, {0x5B, 0x5D}},  // ROM font
    {0xD8, 0xC3, 0xC1, 0xB4, 0xC2, 0xC0, 0xC5, 0xD4, {0xC6, 0xC7}},  // own font
};

// The pause that shows the close box pressed after Alt+F4.
constexpr long kAltF4PauseMs = 75;

}  // namespace

const FrameGlyphs& FrameGlyphsFor(int fontMode) {
  // Any mode other than 1, unexpected values included, falls back to the first set.
  return kFrames[fontMode == 1 ? 1 : 0];
}

TWindow::TWindow(int colour, int column, int row, int width, int height, const char* title)
    : TGroup(nullptr, kKindWindow, 0, 0, width, height, colour, title, true,
             title != nullptr && *title != '\0') {
  // The application must already exist, because the window registers with it below.
  CHECK_RULE(Application() != nullptr, 10);
  window_ = this;
  screenColumn_ = column;
  screenRow_ = row;
  titleAttribute_ = kTitleActiveAttribute;
  // The low nibble of colour times 16, plus 15: colour 0x17 gives 7*16+15 = 127.
  frameAttribute_ = static_cast<std::uint8_t>((colour & 0x0F) * 16 + 15);
  attribute_ = TextAttribute(colour);
  // Open, Close and the destructor pass this id back to the application.
  windowId_ = Application()->RegisterWindow(this);
}

TWindow::~TWindow() {
  // Destroying an open window is fatal, so Close must have run first. The close handler and the
  // buffer are released after unregistering.
  CHECK_RULE(!opened_, 11);
  if (Application() != nullptr) Application()->UnregisterWindow(windowId_);
  ClearHandler(closeHandler_);
  FreeCells();
}

int TWindow::ScreenX() {
  return screenColumn_;
}

int TWindow::ScreenY() {
  return screenRow_;
}

void TWindow::Open() {
  Application()->OpenWindow(windowId_);
}

void TWindow::Close() {
  // Closing a window that is not open does nothing.
  if (opened_) Application()->CloseWindow(windowId_);
}

void TWindow::SetOpened(bool flag) {
  if (flag) {
    // Opening twice is fatal because a buffer must not exist yet. It is allocated with (colour &
    // 0x0F) * 16 before the base class marks the window open.
    CHECK_RULE(!HasBuffer(), 0);
    AllocateCells(static_cast<std::uint8_t>((colour_ & 0x0F) * 16));
    TObject::SetOpened(true);
    return;
  }
  CHECK_RULE(HasBuffer(), 0);
  TObject::SetOpened(false);
  FreeCells();
  // What lay under the window and its shadow shows again.
  if (TApplication* application = Application()) {
    // The right edge at width_+1 and the bottom edge at height_ past the origin reach the two
    // shadow columns and the shadow row that DrawShadow darkens.
    application->AddDirty(screenColumn_, screenRow_, screenColumn_ + width_ + 1,
                          screenRow_ + height_, application->OpenCount());
  }
}

void TWindow::SetActive(bool flag) {
  // A repeated call with the same value skips the base class.
  if (flag == active_) return;
  active_ = flag;
  TObject::SetActive(flag);
}

bool TWindow::Focus() {
  // The default button gets focus first. Failing that, focus goes into the group, and the window
  // takes it itself when nothing inside did. It always reports success.
  if (defaultButton_ != nullptr && defaultButton_->ButtonObject()->Focus()) return true;
  TGroup::Focus();
  if (!focused_) TakeFocus();
  return true;
}

bool TWindow::FocusLast() {
  TGroup::FocusLast();
  if (!focused_) TakeFocus();
  return true;
}

void TWindow::SetCloseHandler(ObjectHandlerRoutine routine, const char* text) {
  if (caption_.empty()) return;  // no title, no close box
  SetHandler(closeHandler_, routine, text);
  DrawCloseBox(false);
}

void TWindow::SetCloseHandler(ObjectHandlerFunction function) {
  if (caption_.empty()) return;  // no title, no close box
  SetHandler(closeHandler_, std::move(function));
  DrawCloseBox(false);
}

bool TWindow::CallCloseHandler() {
  return CallHandler(this, closeHandler_);
}

void TWindow::DrawCloseBox(bool pressed) {
  // Nothing is drawn for a closed or inactive window, or for one without a close handler.
  if (!opened_ || !active_ || !HasCloseHandler()) return;
  const FrameGlyphs& glyphs = FrameGlyphsFor(FontMode());
  MoveCursor(0, 0);
  SetAttribute(pressed ? kCloseBoxPressedAttribute : kCloseBoxAttribute);
  PutChar(glyphs.closeBox[0]);
  PutChar(glyphs.closeBox[1]);
}

void TWindow::Clear() {
  if (!HasBuffer()) return;
  FillAll(static_cast<std::uint8_t>((colour_ & 0x0F) * 16), width_ + 1, height_);
}

void TWindow::Draw() {
  if (!opened_ || caption_.empty()) return;
  MoveCursor(0, 0);
  // The active title attribute is used only when the window is both focused and active.
  SetAttribute(focused_ && active_ ? titleAttribute_ : kTitleInactiveAttribute);
  PutCaption(caption_, true, width_);
  DrawCloseBox(false);
}

void TWindow::DrawFocus() {
  Draw();
}

// Order matters here. Clear blanks the buffer, Draw puts the title line, the frame goes over them,
// and TObject::Redraw runs last.
void TWindow::Redraw() {
  if (!opened_) return;
  Clear();
  Draw();
  const FrameGlyphs& glyphs = FrameGlyphsFor(FontMode());
  SetAttribute(frameAttribute_);
  // With a title, the top row is the caption line, so only an untitled window gets a top frame
  // edge.
  if (caption_.empty()) {
    MoveCursor(0, 0);
    PutChar(glyphs.topLeft);
    RepeatChar(width_ - 2, glyphs.top);
    MoveCursor(width_ - 1, 0);
    PutChar(glyphs.topRight);
  }
  // Side pieces go on rows 1 to height_-2: height_ 5 gives rows 1 to 3, with row 4 the bottom
  // edge.
  for (int row = 1; row <= height_ - 2; ++row) {
    MoveCursor(0, row);
    PutChar(glyphs.left);
    MoveCursor(width_ - 1, row);
    PutChar(glyphs.right);
  }
  if (height_ >= 1) {
    MoveCursor(0, height_ - 1);
    PutChar(glyphs.bottomLeft);
    RepeatChar(width_ - 2, glyphs.bottom);
    MoveCursor(width_ - 1, height_ - 1);
    PutChar(glyphs.bottomRight);
  }
  TObject::Redraw();
}

bool TWindow::OnCloseBox(int column, int row) const {
  // The close box is the two leftmost cells of the top row, in screen coordinates.
  return row == screenRow_ && (column == screenColumn_ || column == screenColumn_ + 1);
}

bool TWindow::MousePress(int column, int row) {
  // Children see the press first. After that, any press on the title row is consumed even off the
  // close box, while presses on other rows pass on.
  if (TGroup::MousePress(column, row)) return true;
  if (row != screenRow_) return false;
  if (HasCloseHandler() && OnCloseBox(column, row)) TrackCloseBox();
  return true;  // a press on the title line is taken
}

// Polls the mouse while button 1 stays down, redrawing the box pressed or raised each time the
// pointer crosses its edge. Only a release on the box shows it raised and runs the close handler.
void TWindow::TrackCloseBox() {
  TApplication* application = Application();
  DrawCloseBox(true);
  application->UpdateScreen();
  bool on = true;
  int column = 0;
  int row = 0;
  int button = 0;
  for (;;) {
    ReadMouse(column, row, button);
    // The cell of the release counts too: a release away from the box closes nothing.
    bool now = OnCloseBox(column, row);
    if (now != on) {
      on = now;
      DrawCloseBox(on);
      application->UpdateScreen();
    }
    if (button != 1) break;
  }
  if (on) {
    DrawCloseBox(false);
    application->UpdateScreen();
    CallCloseHandler();
  }
}

bool TWindow::HandleKey(int key, int character) {
  // Alt+F4 imitates a click: the box shows pressed for kAltF4PauseMs, then the code waits for the
  // keys to be released, shows the box raised and calls the handler. Without a handler the key
  // goes to the group.
  if (HasCloseHandler() && key == kKeyAltF4) {
    TApplication* application = Application();
    DrawCloseBox(true);
    application->UpdateScreen();
    Delay(kAltF4PauseMs);
    WaitKeysReleased();
    DrawCloseBox(false);
    application->UpdateScreen();
    CallCloseHandler();
    return true;
  }
  return TGroup::HandleKey(key, character);
}

void TWindow::ShowAsDefault(TWindowButton* button) {
  if (currentDefault_ != nullptr) {
    TWindowButton* previous = currentDefault_;
    // currentDefault_ is cleared before DropCurrentDefault runs, so anything reached from that
    // call already sees no current default.
    currentDefault_ = nullptr;
    previous->DropCurrentDefault();
  }
  if (button != nullptr) {
    currentDefault_ = button;
    button->MakeCurrentDefault();
  }
}

void TWindow::RestoreDefault() {
  // With no default button set, no button is left current.
  ShowAsDefault(defaultButton_);
}

void TWindow::SetDefaultButton(TWindowButton* button) {
  defaultButton_ = button;
  // When another button already holds the current role, the new default is only recorded and shows
  // after RestoreDefault.
  if (currentDefault_ == nullptr) ShowAsDefault(button);
}

void TWindow::SetCancelButton(TWindowButton* button) {
  // Only one button carries the cancel flag, so the previous holder loses it first.
  if (cancelButton_ != nullptr) cancelButton_->SetCancelFlag(false);
  cancelButton_ = button;
  if (button != nullptr) button->SetCancelFlag(true);
}

void TWindow::ForgetButton(TWindowButton* button) {
  // Every role the button held is cleared so the window keeps no pointer to it. The button itself
  // is not told.
  if (defaultButton_ == button) defaultButton_ = nullptr;
  if (currentDefault_ == button) currentDefault_ = nullptr;
  if (cancelButton_ == button) cancelButton_ = nullptr;
}

// The shadow is columns width_ and width_+1 beside rows 1 to height_-1, plus row height_ from
// column 2 to width_+1. Width 20 and height 10 at screen 5,3 give screen columns 25 and 26 over
// rows 4 to 12, and screen row 13 over columns 7 to 26. Runs of cells to darken become one
// ShadowColumn or ShadowRow call each.
void TWindow::DrawShadow(int left, int top, int right, int bottom) {
  TApplication* application = Application();
  // Only cells the update under way painted are darkened: a kept cell keeps its shade.
  auto shade = [&](int column, int row) {
    // Without an application, every cell is darkened.
    return application == nullptr || application->Repainted(column, row);
  };
  if (bottom > 0 && top <= height_ - 1) {
    for (int c = width_; c <= width_ + 1; ++c) {
      if (c < left || c > right) continue;
      int column = screenColumn_ + c;
      int first = screenRow_ + std::max(top, 1);
      int last = screenRow_ + std::min(bottom, height_ - 1);
      for (int r = first; r <= last;) {
        if (!shade(column, r)) {
          ++r;
          continue;
        }
        // The run grows while the next cell also needs darkening, stopping at last.
        int end = r;
        while (end + 1 <= last && shade(column, end + 1)) ++end;
        ShadowColumn(column, r, end);
        r = end + 1;
      }
    }
  }
  // The rectangle must reach row height_ and overlap columns 2 to width_+1.
  if (right > 1 && left <= width_ + 1 && top <= height_ && height_ <= bottom) {
    int row = screenRow_ + height_;
    int first = screenColumn_ + std::max(left, 2);
    int last = screenColumn_ + std::min(right, width_ + 1);
    for (int c = first; c <= last;) {
      if (!shade(c, row)) {
        ++c;
        continue;
      }
      int end = c;
      while (end + 1 <= last && shade(end + 1, row)) ++end;
      ShadowRow(c, end, row);
      c = end + 1;
    }
  }
}

void TWindow::CopyToScreen(int left, int top, int right, int bottom) {
  // The rectangle is clipped to the buffer. With width_ 20, left -3 and right 30 copy columns 0 to
  // 19. A rectangle wholly outside, or a missing buffer, copies nothing.
  if (right < 0 || bottom < 0 || left >= width_ || top >= height_ || !HasBuffer()) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_ - 1);
  bottom = std::min(bottom, height_ - 1);
  if (right < left || bottom < top) return;
  // Cells are read from column left and row top, with a stride of width_ cells per row.
  PutCells(screenColumn_ + left, screenRow_ + top, cells_.data(), left, top, right - left + 1,
           bottom - top + 1, width_);
}

}  // namespace orvex
