/*
 * Builds the base of a tree of screen objects. Each object keeps its owner, a doubly linked list
 * of child links and an id among its siblings, and takes its window from its owner. Enabling,
 * focus, opening and activity travel through the tree: Enable goes up to the owners first and then
 * down, focus requests climb the owner chain, TakeFocus and LoseFocus reach children before the
 * object itself, and SetOpened does the same before each object's Opened or Closed hook. Mouse and
 * key events go to enabled children in list order until one takes them. A broken rule ends in
 * FatalError with its code.
 */
#include "ui/object.h"

#include "platform/fatal.h"
#include "ui/group.h"
#include "ui/window.h"

namespace orvex {

namespace {

constexpr const char* kModule = "tobject";

// Calls FatalError with the rule's code and the source line when condition is false.
#define CHECK_RULE(condition, code) \
  if (!(condition)) FatalError(code, kModule, __LINE__)

// Only ASCII a to z are raised; every other byte comes back unchanged.
std::uint8_t UpperCase(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace

// The hot key is the character after the first '~' that is not part of a "~~" pair, upper-cased.
// For example, "~~a~Bc" skips the pair and yields 'B'. A caption with no such '~', or ending in a
// lone '~', yields 0, which IsHotKey never matches.
std::uint8_t CaptionHotKey(const std::string& caption) {
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '~') continue;
    if (i + 1 >= caption.size()) return 0;
    if (caption[i + 1] == '~') {
      ++i;  // "~~" shows a tilde
      continue;
    }
    return UpperCase(static_cast<std::uint8_t>(caption[i + 1]));
  }
  return 0;
}

// Doubles every '~' so the text shows as it is and has no hot key: "a~b" becomes "a~~b".
std::string PlainCaption(std::string_view text) {
  std::string caption;
  for (char c : text) {
    caption += c;
    if (c == '~') caption += '~';
  }
  return caption;
}

TObject::TObject(TObject* owner, int kind, int x, int y, int width, int height, int colour,
                 const char* caption, bool enabled, bool showsFocus, bool noChildren)
    : owner_(owner),
      kind_(kind),
      x_(x),
      y_(y),
      width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      colour_(colour),
      noChildren_(noChildren),
      showsFocus_(showsFocus) {
  // A new object shares its owner's window, which must not be open yet (rule 1).
  if (owner_ != nullptr) {
    window_ = owner_->window_;
    CHECK_RULE(window_ == nullptr || !window_->IsOpened(), 1);
  }
  caption_ = caption != nullptr ? caption : "";
  hotKey_ = CaptionHotKey(caption_);
  // An object under a disabled owner starts disabled, whatever enabled says.
  enabled_ = enabled && (owner_ == nullptr || owner_->enabled_);
  // AddChild hands out the id; an object with no owner takes 1.
  id_ = owner_ != nullptr ? owner_->AddChild(this) : 1;
}

TObject::~TObject() {
  // A window is its own window; its window part is already gone here.
  const TObject* window = owner_ != nullptr ? static_cast<const TObject*>(window_) : this;
  // Destroying an object while its window is open is fatal (rule 4).
  CHECK_RULE(window == nullptr || !window->opened_, 4);
  if (owner_ != nullptr) owner_->RemoveChild(id_);
  ClearHandler(loseFocusHandler_);
  ClearHandler(takeFocusHandler_);
  ClearHandler(openedHandler_);
  ClearHandler(closedHandler_);
  caption_.clear();
  // All children must be gone already (rule 2). Each child unlinks itself from its owner in its
  // own destructor, so a derived class has to delete its children first.
  CHECK_RULE(childCount_ == 0, 2);
}

int TObject::WindowX() const {
  int sum = 0;
  // Adds x_ of this object and of each owner, but not of the top one that has no owner. A button
  // at 3 inside a group at 2 in a window gives 5.
  for (const TObject* o = this; o->owner_ != nullptr; o = o->owner_) sum += o->x_;
  return sum;
}

int TObject::WindowY() const {
  int sum = 0;
  for (const TObject* o = this; o->owner_ != nullptr; o = o->owner_) sum += o->y_;
  return sum;
}

int TObject::ScreenX() {
  return WindowX() + (window_ != nullptr ? window_->ScreenX() : 0);
}

int TObject::ScreenY() {
  return WindowY() + (window_ != nullptr ? window_->ScreenY() : 0);
}

bool TObject::Contains(int column, int row) {
  int left = owner_ != nullptr ? owner_->ScreenX() + x_ : ScreenX();
  int top = owner_ != nullptr ? owner_->ScreenY() + y_ : ScreenY();
  // Both edges count: left 10 and width 5 cover columns 10 to 14, and a width or height of 0
  // covers nothing.
  return column >= left && column <= left + width_ - 1 && row >= top && row <= top + height_ - 1;
}

void TObject::SetCaption(const char* text) {
  CHECK_RULE(text != nullptr, 0);
  if (caption_.empty()) return;  // an object created without caption keeps none
  // An empty text becomes one space, so the caption never turns empty and later SetCaption calls
  // still take effect.
  std::string copy = *text != '\0' ? text : " ";
  caption_ = std::move(copy);
  hotKey_ = CaptionHotKey(caption_);
  Draw();
}

void TObject::Enable() {
  // An object that is not allowed stays disabled and does not enable its owners.
  if (!enableAllowed_) return;
  if (owner_ != nullptr && !owner_->enabled_) {
    owner_->Enable();
    // No enabled object ever stands under a disabled owner.
    if (!owner_->enabled_) return;
  }
  if (!enabled_) {
    enabled_ = true;
    // Only this object is redrawn here; each child redraws itself as it is enabled below.
    redrawChildren_ = false;
    Redraw();
    redrawChildren_ = true;
  }
  // Every child is asked, so descendants disabled on their own come back too, unless they are not
  // allowed.
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) link->object->Enable();
}

void TObject::Disable() {
  if (enabled_) {
    enabled_ = false;
    redrawChildren_ = false;
    Redraw();
    redrawChildren_ = true;
  }
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) link->object->Disable();
  if (focused_ && window_ != nullptr) {
    CHECK_RULE(window_->Focus(), 15);
    // Nothing else took the focus: the disabled object gives it up and its owner keeps it
    // with no current child.
    if (focused_ && owner_ != nullptr) {
      if (auto* group = dynamic_cast<TGroup*>(owner_);
          group != nullptr && group->current_ != nullptr && group->current_->object == this) {
        group->DropCurrent();
      } else {
        LoseFocus();
      }
    }
  }
}

void TObject::SetEnableAllowed(bool allowed) {
  // Disables while enabling is still allowed; allowing again does not enable the object.
  if (!allowed && enabled_) Disable();
  enableAllowed_ = allowed;
}

bool TObject::CanLoseFocus() {
  // An unfocused object never refuses; otherwise each focused child is asked in turn, recursively,
  // and one refusal is enough.
  if (!focused_) return true;
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    if (link->object->focused_ && !link->object->CanLoseFocus()) return false;
  }
  return true;
}

bool TObject::Focus() {
  if (!enabled_) return false;
  if (focused_) return true;
  // A child asks its owner. The base FocusChild ignores the id and focuses the owner, so with it
  // the request climbs to the root, whose TakeFocus then reaches every enabled descendant.
  if (owner_ != nullptr) return owner_->FocusChild(id_);
  TakeFocus();
  return true;
}

bool TObject::FocusLast() {
  // The qualified call binds to TObject::Focus itself.
  return TObject::Focus();
}

bool TObject::FocusChild(int id) {
  (void)id;
  return Focus();
}

void TObject::TakeFocus() {
  // A disabled object is skipped together with its whole subtree. Children take the focus before
  // their owner, and the take-focus handler runs last.
  if (focused_ || !enabled_) return;
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    link->object->TakeFocus();
  }
  focused_ = true;
  if (showsFocus_ && WindowIsActive()) DrawFocus();
  CallHandler(this, takeFocusHandler_);
}

void TObject::LoseFocus() {
  if (!focused_) return;
  // Only focused children are told, deepest first; the object's own handler runs after its subtree
  // has let go.
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    if (link->object->focused_) link->object->LoseFocus();
  }
  focused_ = false;
  if (showsFocus_ && WindowIsActive()) DrawFocus();
  CallHandler(this, loseFocusHandler_);
}

bool TObject::TakesArrowFocus() {
  return true;
}

void TObject::SetOpened(bool flag) {
  // An object already in that state returns at once, without reaching its children or running its
  // hook. Children change first, so opened and closed handlers run from the leaves up.
  if (opened_ == flag) return;
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    link->object->SetOpened(flag);
  }
  opened_ = flag;
  if (flag) {
    Opened();
  } else {
    Closed();
  }
}

void TObject::Opened() {
  CallHandler(this, openedHandler_);
}

void TObject::Closed() {
  CallHandler(this, closedHandler_);
}

void TObject::SetActive(bool flag) {
  // The base keeps no active state; it only passes the flag down.
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    link->object->SetActive(flag);
  }
}

int TObject::AddChild(TObject* object) {
  // Adding to an object made with noChildren, or while the window is open, is fatal (rule 3).
  CHECK_RULE(!noChildren_ && (window_ == nullptr || !window_->IsOpened()), 3);
  auto* link = new ChildLink{object, nullptr, lastChild_};
  // Ids increase along the list, so the last child's id plus one is unused: children 1, 2 and 3
  // give 4, but after 3 is removed the next child gets 3 again.
  int id = lastChild_ != nullptr ? lastChild_->object->id_ + 1 : 1;
  if (lastChild_ != nullptr) {
    lastChild_->next = link;
  } else {
    firstChild_ = link;
  }
  lastChild_ = link;
  ++childCount_;
  return id;
}

ChildLink* TObject::LinkOfChild(int id) const {
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    if (link->object->id_ == id) return link;
  }
  // An id that no child has is fatal (code 30); ChildById returns null instead.
  FatalError(30, kModule, __LINE__);
}

TObject* TObject::ChildById(int id) const {
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    if (link->object->id_ == id) return link->object;
  }
  return nullptr;
}

void TObject::RemoveChild(int id) {
  ChildLink* link = LinkOfChild(id);
  TObject* child = link->object;
  (link->previous != nullptr ? link->previous->next : firstChild_) = link->next;
  (link->next != nullptr ? link->next->previous : lastChild_) = link->previous;
  delete link;
  --childCount_;
  // When the removed child held the focus, window_->Focus() must succeed (rule 15).
  if (child->focused_ && window_ != nullptr) CHECK_RULE(window_->Focus(), 15);
}

void TObject::Draw() {}

void TObject::DrawFocus() {}

void TObject::Redraw() {
  // A closed object draws nothing. With redrawChildren_ false, as Enable and Disable set it, the
  // redraw stops at this object.
  if (!opened_) return;
  Draw();
  if (!redrawChildren_) return;
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) link->object->Redraw();
}

bool TObject::IsHotKey(int character) const {
  auto c = static_cast<std::uint8_t>(character);
  // 0 and 0xFF never match. The byte is compared unchanged with the upper-cased hot key, so 's'
  // does not match hot key 'S'.
  return c != 0 && c != 0xFF && c == hotKey_;
}

bool TObject::MousePress(int column, int row) {
  // The first enabled child that covers the point and takes the press wins, in list order; the
  // base object handles no press itself.
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    TObject* child = link->object;
    if (child->enabled_ && child->Contains(column, row) && child->MousePress(column, row)) {
      return true;
    }
  }
  return false;
}

bool TObject::MouseDoubleClick(int column, int row) {
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    TObject* child = link->object;
    if (child->enabled_ && child->Contains(column, row) && child->MouseDoubleClick(column, row)) {
      return true;
    }
  }
  return false;
}

bool TObject::MouseWheel(int column, int row, int direction, int shiftFlags) {
  (void)column;
  (void)row;
  (void)direction;
  (void)shiftFlags;
  return false;
}

bool TObject::HandleKey(int key, int character) {
  // A hot key focuses this object. When the object already has the focus, the key comes back
  // unhandled and does not reach the children.
  if (IsHotKey(character)) return focused_ ? false : Focus();
  for (ChildLink* link = firstChild_; link != nullptr; link = link->next) {
    // Disabled children never see keys.
    if (link->object->enabled_ && link->object->HandleKey(key, character)) return true;
  }
  return false;
}

bool TObject::WindowIsActive() const {
  const TWindow* window = window_;
  return window != nullptr && window->IsActive();
}

// Each handler takes either a routine with a text argument or a function object; both forms fill
// the same field.
void TObject::SetLoseFocusHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(loseFocusHandler_, routine, text);
}

void TObject::SetLoseFocusHandler(ObjectHandlerFunction function) {
  SetHandler(loseFocusHandler_, std::move(function));
}

void TObject::SetTakeFocusHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(takeFocusHandler_, routine, text);
}

void TObject::SetTakeFocusHandler(ObjectHandlerFunction function) {
  SetHandler(takeFocusHandler_, std::move(function));
}

void TObject::SetOpenedHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(openedHandler_, routine, text);
}

void TObject::SetOpenedHandler(ObjectHandlerFunction function) {
  SetHandler(openedHandler_, std::move(function));
}

void TObject::SetClosedHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(closedHandler_, routine, text);
}

void TObject::SetClosedHandler(ObjectHandlerFunction function) {
  SetHandler(closedHandler_, std::move(function));
}

}  // namespace orvex
