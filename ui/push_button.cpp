/*
 * Draws and operates a one-line command button that registers itself with its window. The
 * constructor tells the window when it is the default or cancel button, and the destructor makes
 * the window forget it. Focus changes ask the window to show the focused button as its default,
 * which turns on the marker cells in Draw. Mouse presses follow the pointer until release; key and
 * program presses go through PressSequence; each ends by drawing the released look and then
 * running the press handler.
 */
#include "ui/push_button.h"

#include "platform/fatal.h"
#include "platform/pointer.h"
#include "ui/application.h"

namespace orvex {

namespace {

constexpr const char* kModule = "tpushbut";

// Reports FatalError with the given code, this module's name and the line of the failed check.
#define CHECK_RULE(condition, code) \
  if (!(condition)) FatalError(code, kModule, __LINE__)

constexpr std::uint8_t kFocusedFace = MakeAttribute(kBlue, kWhite);
constexpr std::uint8_t kFace = MakeAttribute(kBlack, kLightGrey);
constexpr std::uint8_t kDisabledFace = MakeAttribute(kCyan, kLightGrey);
constexpr std::uint8_t kLeftMarker = 0x10;
constexpr std::uint8_t kRightMarker = 0x11;
constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kLowerHalf = 0xDC;

// A button takes its owner's colour, so it cannot stand without one.
int OwnerColour(TObject* owner) {
  // This runs as an argument of the base constructor, so a null owner fails before the TObject
  // part is built.
  CHECK_RULE(owner != nullptr, 0);
  return owner->Colour();
}

}  // namespace

TPushButton::TPushButton(TObject* owner, int x, int y, int width, const char* caption, int flags,
                         int style, bool enabled)
    : TObject(owner, kKindPushButton, x, y, width, 1, OwnerColour(owner), caption, enabled, true,
              true),
      style_(style) {
  // Without a window there is nothing to register; both flags may be set on the same button.
  if (window_ == nullptr) return;
  if ((flags & kButtonDefault) != 0) window_->SetDefaultButton(this);
  if ((flags & kButtonCancel) != 0) window_->SetCancelButton(this);
}

TPushButton::~TPushButton() {
  ClearHandler(pressHandler_);
  if (window_ != nullptr) window_->ForgetButton(this);
}

void TPushButton::SetPressHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(pressHandler_, routine, text);
}

void TPushButton::SetPressHandler(ObjectHandlerFunction function) {
  SetHandler(pressHandler_, std::move(function));
}

// The face colour and the markers depend on focus, so a focus change redraws the whole button.
void TPushButton::DrawFocus() {
  Draw();
}

void TPushButton::Draw() {
  if (window_ == nullptr || !window_->IsOpened()) return;
  TWindow& surface = *window_;
  const int x = WindowX();
  const int y = WindowY();
  // The low four bits of the owner colour move into the high nibble: colour 0x17 gives 0x70.
  const std::uint8_t shadow = ShadowAttribute();
  surface.MoveCursor(x, y);
  // The pressed look shifts the face one cell right: a shadow cell at x, then the markers and
  // caption, width+1 cells in all, covering the right-hand shadow. Styles 1 and 3 also blank the
  // shadow row below.
  if (pressed_) {
    CHECK_RULE(focused_ && isDefault_, 17);
    surface.SetAttribute(shadow);
    surface.PutChar(' ');
    surface.SetAttribute(kFocusedFace);
    surface.PutChar(kLeftMarker);
    surface.PutCaption(caption_, enabled_, width_ - 2);
    surface.PutChar(kRightMarker);
    if (style_ == 1 || style_ == 3) {
      surface.MoveCursor(x, y + 1);
      surface.SetAttribute(shadow);
      surface.RepeatChar(width_ + 1, ' ');
    }
    return;
  }
  // The focused face and the markers both need an active window. For example, an enabled default
  // button in an inactive window gets the plain face with no markers, and a disabled button never
  // shows markers.
  const bool active = WindowIsActive();
  std::uint8_t face = kDisabledFace;
  if (enabled_) face = focused_ && active ? kFocusedFace : kFace;
  const bool markers = isDefault_ && enabled_ && active;
  surface.SetAttribute(face);
  surface.PutChar(markers ? kLeftMarker : ' ');
  surface.PutCaption(caption_, enabled_, width_ - 2);
  surface.PutChar(markers ? kRightMarker : ' ');
  surface.MoveCursor(x + width_, y);
  surface.SetAttribute(shadow);
  switch (style_) {
    case 0:
      surface.PutChar(' ');
      break;
    case 1:
      surface.PutChar(' ');
      surface.MoveCursor(x, y + 1);
      surface.RepeatChar(width_, kUpperHalf);
      break;
    case 2:
      surface.PutChar(kFullBlock);
      break;
    case 3:
      surface.PutChar(kLowerHalf);
      surface.MoveCursor(x + 1, y + 1);
      surface.RepeatChar(width_, kUpperHalf);
      break;
    default:
      break;
  }
}

void TPushButton::MakeCurrentDefault() {
  if (isDefault_) return;
  isDefault_ = true;
  Redraw();
}

void TPushButton::DropCurrentDefault() {
  if (!isDefault_) return;
  isDefault_ = false;
  Redraw();
}

// focused_ is checked again after the base call, so the window is asked to show this button as
// default only if it really holds the focus now.
void TPushButton::TakeFocus() {
  if (focused_) return;
  TObject::TakeFocus();
  if (focused_ && !isDefault_ && window_ != nullptr) window_->ShowAsDefault(this);
}

// The window restores its own default only when focus has really left a button that was shown as
// default.
void TPushButton::LoseFocus() {
  if (!focused_) return;
  TObject::LoseFocus();
  if (!focused_ && isDefault_ && window_ != nullptr) window_->RestoreDefault();
}

bool TPushButton::OnFace(int column, int row) {
  const int left = ScreenX();
  const int top = ScreenY();
  return column >= left && column <= left + width_ - 1 && row >= top && row <= top + height_ - 1;
}

bool TPushButton::MousePress(int column, int row) {
  // A button that cannot take the focus leaves the press untaken. From here on the press counts as
  // taken, even if the release lands off the face.
  if (!focused_ && !Focus()) return false;
  pressed_ = true;
  Redraw();
  BringScreenUpToDate();
  int button = 1;
  for (;;) {
    ReadMouse(column, row, button);
    // The cell of the release counts too: a release away from the face is no press.
    const bool on = OnFace(column, row);
    if (on != pressed_) {
      pressed_ = on;
      Redraw();
      BringScreenUpToDate();
    }
    if (button != 1) break;
  }
  // Only a release over the face runs the handler, and only after the released look is on screen.
  if (pressed_) {
    pressed_ = false;
    Redraw();
    BringScreenUpToDate();
    CallHandler(this, pressHandler_);
  }
  return true;
}

bool TPushButton::HandleKey(int key, int character) {
  // Enter counts only for the current default button, Escape only for the cancel button, and Space
  // only for the focused one.
  const bool forButton = (key == kKeyEnter && isDefault_) || (key == kKeyEscape && isCancel_) ||
                         (key == kKeySpace && focused_) || IsHotKey(character);
  if (!forButton) return false;
  // The key is still consumed, so nothing else gets it, but no press happens; the same holds when
  // the focus cannot be moved here.
  if (!enabled_) return true;
  if (!focused_ && !Focus()) return true;
  PressSequence(true);
  return true;
}

void TPushButton::Press() {
  if (!enabled_) return;
  if (!focused_ && !Focus()) return;
  PressSequence(false);
}

void TPushButton::PressSequence(bool byKey) {
  pressed_ = true;
  Redraw();
  BringScreenUpToDate();
  // The screen is brought up to date before the delay, so the pressed look stays visible for
  // kKeyPressMs.
  Delay(kKeyPressMs);
  if (byKey) WaitKeysReleased();
  pressed_ = false;
  Redraw();
  BringScreenUpToDate();
  CallHandler(this, pressHandler_);
}

}  // namespace orvex
