// TPushButton: a one-line command button, its caption between two marker cells, with an
// optional shadow. Pressed with the left mouse button, with Space while focused, with Enter
// while it is its window's current default button, with Escape while it is the cancel
// button, or with its hot key; a press shows it pressed, then released, then runs the press
// handler. The focused button is always the one Enter presses.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"
#include "ui/object.h"
#include "ui/window.h"

namespace orvex {

// Constructor flags.
inline constexpr int kButtonDefault = 1;  // the window's default button
inline constexpr int kButtonCancel = 2;   // the window's cancel button

class TPushButton : public TObject, public TWindowButton {
 public:
  // How long a key press shows the button pressed.
  static constexpr long kKeyPressMs = 75;

  // style 0-3: the shadow (0 a blank to the right, 1 also a half-block row below, 2 a full
  // block to the right, 3 a lower half block to the right and a half-block row below shifted
  // by one). The owner is required.
  TPushButton(TObject* owner, int x, int y, int width, const char* caption, int flags, int style,
              bool enabled);
  ~TPushButton() override;

  void DrawFocus() override;
  void Draw() override;
  void LoseFocus() override;
  void TakeFocus() override;
  bool MousePress(int column, int row) override;
  bool HandleKey(int key, int character) override;

  // TWindowButton.
  TObject* ButtonObject() override { return this; }
  void MakeCurrentDefault() override;
  void DropCurrentDefault() override;
  void SetCancelFlag(bool cancel) override { isCancel_ = cancel; }

  void SetPressHandler(ObjectHandlerRoutine routine, const char* text);
  void SetPressHandler(ObjectHandlerFunction function);
  // A press from program code: nothing on a disabled button or one that cannot take the focus.
  void Press();

  int Style() const { return style_; }
  bool IsPressed() const { return pressed_; }
  bool IsDefault() const { return isDefault_; }
  bool IsCancel() const { return isCancel_; }

 protected:
  // Shown pressed for a moment, released, then the handler; a press by key also waits until
  // the keys are released.
  void PressSequence(bool byKey);
  // The screen cell lies on the face (where the button stands released).
  bool OnFace(int column, int row);
  std::uint8_t ShadowAttribute() const { return static_cast<std::uint8_t>((colour_ & 0x0F) * 16); }

  int style_ = 0;
  bool pressed_ = false;
  bool isDefault_ = false;
  bool isCancel_ = false;
  Handler pressHandler_;
};

}  // namespace orvex
