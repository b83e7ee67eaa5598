// TGroup: an object that keeps track of which child holds the focus, gives that child the
// first look at presses and keys, and moves the focus with Tab, Shift+Tab and the arrows.
#pragma once

#include "ui/object.h"

namespace orvex {

class TGroup : public TObject {
 public:
  TGroup(TObject* owner, int kind, int x, int y, int width, int height, int colour,
         const char* caption, bool enabled, bool showsFocus);
  ~TGroup() override;

  bool CanLoseFocus() override;
  bool Focus() override;
  bool FocusLast() override;
  void RemoveChild(int id) override;
  bool FocusChild(int id) override;
  void LoseFocus() override;
  void TakeFocus() override;
  bool MousePress(int column, int row) override;
  bool MouseDoubleClick(int column, int row) override;
  bool HandleKey(int key, int character) override;
  bool TakesArrowFocus() override;
  // Goes to the enabled child under the pointer.
  bool MouseWheel(int column, int row, int direction, int shiftFlags) override;

  // The child that holds the focus inside this group, or null.
  virtual TObject* CurrentChild();
  // Up and Left.
  virtual bool FocusPrevious();
  // Right and Down.
  virtual bool FocusNext();
  // Tab.
  virtual bool TabNext();
  // Shift+Tab.
  virtual bool TabPrevious();

  ChildLink* Current() const { return current_; }

 protected:
  // The focused child gives the focus up without another taking it: the group keeps the focus
  // with no current child.
  void DropCurrent();
  // A press or double click at a screen cell, delivered to the children.
  bool DeliverPress(bool (TObject::*press)(int, int), int column, int row);

  ChildLink* current_ = nullptr;

  friend class TObject;
};

}  // namespace orvex
