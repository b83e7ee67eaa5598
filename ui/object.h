// TObject: the base of every screen object. Its place in the object tree (window, owner,
// children with their ids), its rectangle, its caption with a hot key, the opened, focused and
// enabled flags, four handler slots, and the virtual interface through which presses, double
// clicks and keys are delivered, the focus moves and objects draw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace orvex {

class TObject;
class TWindow;

// Class codes given to the constructor.
inline constexpr int kKindPushButton = 9;
inline constexpr int kKindScrollBar = 10;
inline constexpr int kKindTextZone = 13;
inline constexpr int kKindWindow = 14;

// One entry of an owner's child list, in order of creation.
struct ChildLink {
  TObject* object = nullptr;
  ChildLink* next = nullptr;
  ChildLink* previous = nullptr;
};

// The hot key of a caption: the character that PutCaption shows in red (the first "~c" that is
// not a "~~" pair), upper-cased; 0 when there is none.
std::uint8_t CaptionHotKey(const std::string& caption);
// A text that a caption shows as it is: every tilde doubled, so that none marks a hot key.
std::string PlainCaption(std::string_view text);

class TObject {
 public:
  // owner is null only for a window; a null caption is the empty caption.
  TObject(TObject* owner, int kind, int x, int y, int width, int height, int colour,
          const char* caption, bool enabled, bool showsFocus, bool noChildren);
  virtual ~TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // Absolute screen cell (from 1) of the object's top-left cell.
  virtual int ScreenX();
  virtual int ScreenY();
  virtual void SetCaption(const char* text);
  virtual void Enable();
  virtual void Disable();
  virtual bool CanLoseFocus();
  virtual bool Focus();
  virtual bool FocusLast();
  virtual int AddChild(TObject* object);
  virtual void RemoveChild(int id);
  virtual void Redraw();
  virtual void DrawFocus();
  virtual void Draw();
  virtual bool FocusChild(int id);
  virtual void LoseFocus();
  virtual void TakeFocus();
  virtual void SetOpened(bool flag);
  virtual void SetActive(bool flag);
  virtual void Opened();
  virtual void Closed();
  // Screen cells from 1.
  virtual bool MousePress(int column, int row);
  virtual bool MouseDoubleClick(int column, int row);
  // Only the low 8 bits of character count.
  virtual bool HandleKey(int key, int character);
  virtual bool TakesArrowFocus();
  // A turn of the mouse wheel over the object (screen cells from 1, direction -1 up or 1 down,
  // BIOS shift flags); false when nothing took it.
  virtual bool MouseWheel(int column, int row, int direction, int shiftFlags);

  // Position relative to the window's origin (0 for a window).
  int WindowX() const;
  int WindowY() const;
  // The child contains the screen cell (its owner's screen origin plus its rectangle).
  bool Contains(int column, int row);

  void SetEnableAllowed(bool allowed);
  // Every handler setter of the library takes a routine and a text (the routine gets the
  // object and the text), or one function that gets the object: a lambda may capture what
  // it needs, such as the program's own state.
  void SetLoseFocusHandler(ObjectHandlerRoutine routine, const char* text);
  void SetLoseFocusHandler(ObjectHandlerFunction function);
  void SetTakeFocusHandler(ObjectHandlerRoutine routine, const char* text);
  void SetTakeFocusHandler(ObjectHandlerFunction function);
  void SetOpenedHandler(ObjectHandlerRoutine routine, const char* text);
  void SetOpenedHandler(ObjectHandlerFunction function);
  void SetClosedHandler(ObjectHandlerRoutine routine, const char* text);
  void SetClosedHandler(ObjectHandlerFunction function);

  // The child with that id, or null.
  TObject* ChildById(int id) const;

  TWindow* Window() const { return window_; }
  TObject* Owner() const { return owner_; }
  int Id() const { return id_; }
  int Kind() const { return kind_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Colour() const { return colour_; }
  const std::string& Caption() const { return caption_; }
  std::uint8_t HotKey() const { return hotKey_; }
  bool IsOpened() const { return opened_; }
  bool IsFocused() const { return focused_; }
  bool IsEnabled() const { return enabled_; }
  bool NoChildren() const { return noChildren_; }
  int ChildCount() const { return childCount_; }
  ChildLink* FirstChild() const { return firstChild_; }
  ChildLink* LastChild() const { return lastChild_; }
  bool EnableAllowed() const { return enableAllowed_; }
  bool ShowsFocus() const { return showsFocus_; }
  bool RedrawChildren() const { return redrawChildren_; }

 protected:
  // The link of the child with that id; fatal error 30 (module "tobject") when absent.
  ChildLink* LinkOfChild(int id) const;
  // The object's window is the application's active window.
  bool WindowIsActive() const;
  // The hot key of a key event's character: never the characters 0 and FFh.
  bool IsHotKey(int character) const;

  TWindow* window_ = nullptr;
  TObject* owner_ = nullptr;
  int id_ = 1;
  int kind_ = 0;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  int colour_ = 0;
  std::string caption_;
  std::uint8_t hotKey_ = 0;
  bool opened_ = false;
  bool focused_ = false;
  bool enabled_ = false;
  bool noChildren_ = false;
  int childCount_ = 0;
  ChildLink* firstChild_ = nullptr;
  ChildLink* lastChild_ = nullptr;
  bool enableAllowed_ = true;
  bool showsFocus_ = false;
  bool redrawChildren_ = true;
  Handler loseFocusHandler_;
  Handler takeFocusHandler_;
  Handler openedHandler_;
  Handler closedHandler_;
};

}  // namespace orvex
