// TWindow: the top-level screen object. A group with a screen place, a frame, an optional
// title line with a close box, a drop shadow and its own cell buffer (the drawing surface)
// into which it and every object inside it draw. Windows register with the application when
// constructed; the application opens, stacks, activates and closes them.
#pragma once

#include <cstdint>

#include "platform/colours.h"
#include "platform/keyboard.h"
#include "ui/drawing_surface.h"
#include "ui/group.h"

namespace orvex {

// What a window asks of the push buttons that hold its default and cancel roles. A push
// button derives from TObject and from this.
class TWindowButton {
 public:
  // The button as a screen object.
  virtual TObject* ButtonObject() = 0;
  // Takes the default role: Enter presses it and it shows the default markers.
  virtual void MakeCurrentDefault() = 0;
  virtual void DropCurrentDefault() = 0;
  // Escape presses the button while this is set.
  virtual void SetCancelFlag(bool cancel) = 0;

 protected:
  ~TWindowButton() = default;
};

// Attributes of the title line.
inline constexpr std::uint8_t kTitleActiveAttribute = MakeAttribute(kBlue, kWhite);
inline constexpr std::uint8_t kTitleInactiveAttribute = MakeAttribute(kBlack, kLightGrey);
inline constexpr std::uint8_t kCloseBoxPressedAttribute = MakeAttribute(kBlack, kWhite);
inline constexpr std::uint8_t kCloseBoxAttribute = MakeAttribute(kWhite, kBlack);

// Frame pieces by font mode (0 ROM font, 1 own font).
struct FrameGlyphs {
  std::uint8_t topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
  std::uint8_t closeBox[2];
};
const FrameGlyphs& FrameGlyphsFor(int fontMode);

class TWindow : public TGroup, public TDrawingSurface {
 public:
  // column and row: screen cell (from 1) of the top-left frame cell; width and height include
  // the frame.
  TWindow(int colour, int column, int row, int width, int height, const char* title);
  ~TWindow() override;

  int ScreenX() override;
  int ScreenY() override;
  bool Focus() override;
  bool FocusLast() override;
  void Redraw() override;
  void DrawFocus() override;
  void Draw() override;
  void SetOpened(bool flag) override;
  void SetActive(bool flag) override;
  bool MousePress(int column, int row) override;
  bool HandleKey(int key, int character) override;

  virtual void DrawCloseBox(bool pressed);
  // Blanks in colour x 16 everywhere; the window and its shadow marked changed.
  virtual void Clear();

  // The application's OpenWindow and CloseWindow for this window.
  void Open();
  void Close();

  // Only a window with a title has a close box.
  void SetCloseHandler(ObjectHandlerRoutine routine, const char* text);
  void SetCloseHandler(ObjectHandlerFunction function);
  bool HasCloseHandler() const { return closeHandler_.IsSet(); }
  // Runs the close handler, as the close box and Alt+F4 do.
  bool CallCloseHandler();

  // Default and cancel buttons.
  void ShowAsDefault(TWindowButton* button);
  void RestoreDefault();
  void SetDefaultButton(TWindowButton* button);
  void SetCancelButton(TWindowButton* button);
  void ForgetButton(TWindowButton* button);
  TWindowButton* DefaultButton() const { return defaultButton_; }
  TWindowButton* CurrentDefault() const { return currentDefault_; }
  TWindowButton* CancelButton() const { return cancelButton_; }

  // Rectangles in window coordinates: the part of the shadow inside it darkened on the screen,
  // the part of the buffer inside it copied to the screen.
  void DrawShadow(int left, int top, int right, int bottom);
  void CopyToScreen(int left, int top, int right, int bottom);

  int ScreenColumn() const { return screenColumn_; }
  int ScreenRow() const { return screenRow_; }
  std::uint8_t TitleAttribute() const { return titleAttribute_; }
  std::uint8_t FrameAttribute() const { return frameAttribute_; }
  int WindowId() const { return windowId_; }
  bool IsActive() const { return active_; }

 protected:
  bool SurfaceOpen() const override { return opened_; }
  int SurfaceWidth() const override { return width_; }
  int SurfaceHeight() const override { return height_; }

  // Follows the mouse after a press on the close box until the button is released.
  void TrackCloseBox();
  bool OnCloseBox(int column, int row) const;

  int screenColumn_ = 1;
  int screenRow_ = 1;
  std::uint8_t titleAttribute_ = kTitleActiveAttribute;
  std::uint8_t frameAttribute_ = 0;
  int windowId_ = 0;
  bool active_ = false;
  TWindowButton* defaultButton_ = nullptr;
  TWindowButton* currentDefault_ = nullptr;
  TWindowButton* cancelButton_ = nullptr;
  Handler closeHandler_;
};

}  // namespace orvex
