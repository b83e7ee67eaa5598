/*
 * TGroup records in current_ which child link holds the focus and moves the focus between its
 * children. FocusChild makes its own owner focus this group first, so focus requests climb the
 * chain up to the root group. LoseFocus and DropCurrent take the focus away from the child before
 * the group gives it up. Presses and keys go to the current child first, then to the other
 * children in order of creation. Tab and the arrow keys move the focus between children, and Tab
 * can hand the move on to the owner.
 */
#include "ui/group.h"

#include "platform/fatal.h"

namespace orvex {

namespace {

constexpr const char* kModule = "tgroup";

}  // namespace

TGroup::TGroup(TObject* owner, int kind, int x, int y, int width, int height, int colour,
               const char* caption, bool enabled, bool showsFocus)
    : TObject(owner, kind, x, y, width, height, colour, caption, enabled, showsFocus, false) {}

TGroup::~TGroup() = default;

TObject* TGroup::CurrentChild() {
  return current_ != nullptr ? current_->object : nullptr;
}

bool TGroup::CanLoseFocus() {
  // A group that is not focused, or has no current child, can always give up the focus; otherwise
  // the current child decides, so a refusing child keeps the whole group focused.
  if (!focused_ || current_ == nullptr) return true;
  return current_->object->CanLoseFocus();
}

// A nested group is skipped by its owner's FocusNext and FocusPrevious, which only try children
// that answer true here.
bool TGroup::TakesArrowFocus() {
  return false;
}

void TGroup::RemoveChild(int id) {
  // Forgets the link before the base class removes the child, so current_ never names a removed
  // child; the child is not told it lost the focus.
  if (current_ != nullptr && current_->object->Id() == id) current_ = nullptr;
  TObject::RemoveChild(id);
}

void TGroup::TakeFocus() {
  // Already focused or disabled: nothing is drawn and the take-focus handler is not called again.
  if (focused_ || !enabled_) return;
  focused_ = true;
  if (showsFocus_ && WindowIsActive()) DrawFocus();
  CallHandler(this, takeFocusHandler_);
}

void TGroup::LoseFocus() {
  if (!focused_) return;
  // The child gives up the focus before the group does, so the child's lose-focus handler runs
  // before the group's.
  DropCurrent();
  focused_ = false;
  if (showsFocus_ && WindowIsActive()) DrawFocus();
  CallHandler(this, loseFocusHandler_);
}

void TGroup::DropCurrent() {
  if (current_ == nullptr) return;
  TObject* child = current_->object;
  child->LoseFocus();
  current_ = nullptr;
}

bool TGroup::Focus() {
  if (!enabled_) return false;
  // The result is the group's own focus state after the attempts, not a child's answer, so an
  // already focused group reports true even when no child took the focus.
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    if (link->object->Focus()) break;
  }
  return focused_;
}

bool TGroup::FocusLast() {
  if (!enabled_) return false;
  // The mirror of Focus, from the last child backwards, so Shift+Tab entering a group lands on its
  // last focusable child.
  for (ChildLink* link = lastChild_; link != nullptr; link = link->previous) {
    if (link->object->FocusLast()) break;
  }
  return focused_;
}

bool TGroup::FocusChild(int id) {
  if (current_ != nullptr) {
    if (current_->object->Id() == id) return true;
    // A current child that refuses to let go blocks the change; nothing is altered.
    if (!current_->object->CanLoseFocus()) return false;
  }
  if (!focused_) {
    if (owner_ != nullptr) {
      // The owner must first make this group its current child; that call climbs recursively, and
      // a refusal anywhere above aborts this request.
      if (!owner_->FocusChild(id_)) return false;
    } else {
      TakeFocus();
    }
  }
  DropCurrent();
  ChildLink* link = LinkOfChild(id);
  // Focusing a disabled child breaks this method's rule and stops the program through FatalError.
  if (!link->object->IsEnabled()) FatalError(6, kModule, __LINE__);
  // current_ is set before the child's TakeFocus, so the child's handlers already see it as
  // current.
  current_ = link;
  link->object->TakeFocus();
  return true;
}

// The press goes first to the current child, then to the others in order of creation; the
// first that takes it ends the search.
bool TGroup::DeliverPress(bool (TObject::*press)(int, int), int column, int row) {
  // The link is saved before any press runs, so the child tried first is skipped by the loop even
  // if the press changes current_.
  ChildLink* current = current_;
  auto takes = [&](TObject* child) {
    return child->IsEnabled() && child->Contains(column, row) && (child->*press)(column, row);
  };
  if (current != nullptr && takes(current->object)) return true;
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    if (link != current && takes(link->object)) return true;
  }
  return false;
}

bool TGroup::MousePress(int column, int row) {
  return DeliverPress(&TObject::MousePress, column, row);
}

bool TGroup::MouseDoubleClick(int column, int row) {
  return DeliverPress(&TObject::MouseDoubleClick, column, row);
}

bool TGroup::MouseWheel(int column, int row, int direction, int shiftFlags) {
  // Unlike presses, the wheel gives the current child no precedence: only creation order counts.
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    TObject* child = link->object;
    if (child->IsEnabled() && child->Contains(column, row) &&
        child->MouseWheel(column, row, direction, shiftFlags)) {
      return true;
    }
  }
  return false;
}

bool TGroup::HandleKey(int key, int character) {
  ChildLink* current = current_;
  if (current != nullptr && current->object->IsEnabled() &&
      current->object->HandleKey(key, character)) {
    return true;
  }
  // A hot key makes the group take the focus through its first child that accepts it.
  if (IsHotKey(character) && Focus()) return true;
  // Example: an inner group focused on its last child gets Tab, and its TabNext returns false
  // because it has an owner; the outer group, whose current child is that inner group, then runs
  // its own TabNext.
  if (focused_) {
    switch (key) {
      case kKeyTab:
        return TabNext();
      case kKeyShiftTab:
        return TabPrevious();
      case kKeyUp:
      case kKeyLeft:
        return FocusPrevious();
      case kKeyRight:
      case kKeyDown:
        return FocusNext();
      default:
        break;
    }
  }
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    if (link == current) continue;
    if (link->object->IsEnabled() && link->object->HandleKey(key, character)) return true;
  }
  return false;
}

bool TGroup::TabNext() {
  ChildLink* start = current_;
  if (start == nullptr) return false;
  // A child that will not let go keeps the focus, and the key is still reported as handled.
  if (!start->object->CanLoseFocus()) return true;
  for (ChildLink* link = start->next; link != nullptr; link = link->next) {
    if (link->object->Focus()) return true;
  }
  if (owner_ != nullptr) return false;  // the owner moves on to its own next child
  // Only the root group wraps around to its first child, stopping before the one it started from.
  for (ChildLink* link = firstChild_; link != nullptr && link != start; link = link->next) {
    if (link->object->Focus()) return true;
  }
  return false;
}

bool TGroup::TabPrevious() {
  ChildLink* start = current_;
  if (start == nullptr) return false;
  // FocusLast rather than Focus, so a nested group is entered at its end when moving backwards.
  if (!start->object->CanLoseFocus()) return true;
  for (ChildLink* link = start->previous; link != nullptr; link = link->previous) {
    if (link->object->FocusLast()) return true;
  }
  if (owner_ != nullptr) return false;
  for (ChildLink* link = lastChild_; link != nullptr && link != start; link = link->previous) {
    if (link->object->FocusLast()) return true;
  }
  return false;
}

bool TGroup::FocusNext() {
  ChildLink* start = current_;
  if (start == nullptr) return false;
  if (!start->object->CanLoseFocus()) return true;
  for (ChildLink* link = start->next; link != nullptr; link = link->next) {
    if (link->object->TakesArrowFocus() && link->object->Focus()) return true;
  }
  // Arrows wrap inside the group whether or not it has an owner.
  for (ChildLink* link = firstChild_; link != nullptr && link != start; link = link->next) {
    if (link->object->TakesArrowFocus() && link->object->Focus()) return true;
  }
  return true;  // arrows never leave the group that holds the focus
}

bool TGroup::FocusPrevious() {
  ChildLink* start = current_;
  if (start == nullptr) return false;
  if (!start->object->CanLoseFocus()) return true;
  for (ChildLink* link = start->previous; link != nullptr; link = link->previous) {
    if (link->object->TakesArrowFocus() && link->object->Focus()) return true;
  }
  for (ChildLink* link = lastChild_; link != nullptr && link != start; link = link->previous) {
    if (link->object->TakesArrowFocus() && link->object->Focus()) return true;
  }
  return true;
}

}  // namespace orvex
