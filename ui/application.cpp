/*
 * Holds the single application object, which the screen layer reaches through the callbacks
 * forwarding to it. A step of the event loop turns mouse, paste, key, wheel, resize and file-watch
 * input into presses, double clicks and keys for the windows, then calls the idle handler. The
 * registry keeps every constructed window; the stack keeps the open ones bottom first, and its top
 * is the active, focused window. UpdateScreen gathers each window's dirty rectangle into one
 * screen rectangle and repaints it through the stack with Paint. The windows must be registered,
 * opened and closed through this object, and Start must come before Run.
 */
#include "ui/application.h"

#include <algorithm>
#include <new>

#include "platform/clipboard.h"
#include "platform/fatal.h"
#include "platform/pointer.h"
#include "platform/resource.h"
#include "platform/screen.h"
#include "platform/vocabulary.h"
#include "ui/window.h"

namespace orvex {

namespace {

// Module name passed with each CHECK_RULE failure, together with its code and source line.
constexpr const char* kModule = "tapplica";

// Ends the program with the given code when a rule of this file is broken.
#define CHECK_RULE(condition, code) \
  if (!(condition)) FatalError(code, kModule, __LINE__)

// The one instance, set by the constructor and cleared by the destructor; the callbacks do nothing
// while it is null.
TApplication* theApplication = nullptr;

// Installed as the new handler, so a failed allocation ends the program with a message in the
// current language instead of throwing.
void OutOfMemory() {
  FatalMessage(OutOfMemoryText(Language()));
}

void RedrawAllWindowsCallback() {
  if (theApplication != nullptr) theApplication->RedrawAllWindows();
}

void RedrawScreenCallback() {
  if (theApplication != nullptr) theApplication->RedrawScreen();
}

void ScreenRestartedCallback() {
  if (theApplication != nullptr) theApplication->ScreenRestarted();
}

// The screen cell lies within the window's rectangle.
bool Covers(const TWindow& window, int column, int row) {
  // Bounds are inclusive: a window at column 10 with width 5 covers columns 10 to 14.
  const int left = window.ScreenColumn();
  const int top = window.ScreenRow();
  return column >= left && column <= left + window.Width() - 1 && row >= top &&
         row <= top + window.Height() - 1;
}

}  // namespace

TApplication* Application() {
  return theApplication;
}

void BringScreenUpToDate() {
  if (theApplication != nullptr) theApplication->UpdateScreen();
}

// Unknown languages fall back to the English text.
const char* OutOfMemoryText(int language) {
  switch (language) {
    case kFrench:
      return "M\x82moire insuffisante !!!";
    case kGerman:
      return "Speicherkapazit\x84t zu gering !!!";
    case kItalian:
      return "Memoria insufficiente !!!";
    case kSpanish:
      return "\xAD"
             "No hay memoria suficiente!";
    case kDutch:
      return "Onvoldoende geheugen !";
    case kGreek:  // code page 737
      return "\x83\x84\x8C \x93\x8F\x80\x90\x95\x84\x88 \x80\x90\x89\x84\x92\x86 "
             "\x8B\x8C\x86\x8B\x86 !!!";
    default:
      return "Not enough memory !!!";
  }
}

TApplication::TApplication(int language) {
  // A second application while one exists is fatal (code 9).
  CHECK_RULE(theApplication == nullptr, 9);
  theApplication = this;
  std::set_new_handler(&OutOfMemory);
  // A language that cannot be set ends the program with the data file message.
  if (!SetLanguage(language)) FatalMessage(DataFileMessage());
  SetHandlersEnabled(true);
  SetScreenCallbacks({&RedrawAllWindowsCallback, &RedrawScreenCallback, &ScreenRestartedCallback});
}

TApplication::~TApplication() {
  // Destroying the application from inside Run is fatal; every window must be closed and
  // unregistered first, otherwise code 22.
  CHECK_RULE(state_ != kRunning, 21);
  ClearHandler(idleHandler_);
  ClearHandler(clipboardHandler_);
  ClearHandler(resizeHandler_);
  // Watches are stopped in the platform layer before their handlers are dropped.
  for (auto& [id, handler] : fileHandlers_) orvex::StopWatchingFile(id);
  fileHandlers_.clear();
  clipboard_.clear();
  clipboard_.shrink_to_fit();
  CHECK_RULE(openCount_ == 0, 22);
  CHECK_RULE(registry_.empty(), 22);
  FreeVocabulary();
  std::set_new_handler(nullptr);
  SetScreenCallbacks({});
  theApplication = nullptr;
}

// Life cycle.

void TApplication::Start() {
  // Start is allowed once per stop: only from kNotStarted, and Run or Quit returns the state
  // there.
  CHECK_RULE(state_ == kNotStarted, 23);
  ScreenStart();
  ClearScreen(kDesktopAttribute, ' ');
  state_ = kStarted;
}

void TApplication::Run() {
  CHECK_RULE(state_ == kStarted, 24);
  state_ = kRunning;
  // A Quit from before this Run does not end the new loop.
  quitRequested_ = false;
  while (!quitRequested_) Step();
  // The state goes back before CloseAll, so a closed handler calling Quit during CloseAll finds
  // kNotStarted and does nothing.
  state_ = kNotStarted;
  CloseAll();
}

void TApplication::Quit() {
  if (state_ == kRunning) {
    quitRequested_ = true;
  } else if (state_ == kStarted) {
    // The state goes first: a closed handler that quits does not start a second CloseAll.
    state_ = kNotStarted;
    CloseAll();
  }
}

void TApplication::CloseAll() {
  while (TWindow* top = TopWindow()) CloseWindow(top->WindowId());
  ScreenStop();
}

void TApplication::Step() {
  // Step also works in kStarted, without Run, for callers that drive the loop themselves.
  CHECK_RULE(state_ != kNotStarted, 32);
  UpdateScreen();
  DrawMemoryStatus();
  int column = 0;
  int row = 0;
  int button = 0;
  // Something came or was done in this step: the next one looks again before sleeping.
  bool busy = false;
  ReadMouse(column, row, button);
  // An object that followed the mouse took the release of its press itself; the click ended
  // there, so a press read now is a new one, not the old one still held.
  if (MouseRelease release = LastMouseRelease(); release.count != clickReleases_) {
    clickReleases_ = release.count;
    if (clickState_ == kHeld) {
      clickTime_ = release.time;
      clickColumn_ = release.column;
      clickRow_ = release.row;
      clickState_ = kReleased;
    } else if (clickState_ == kDoubleHeld) {
      clickState_ = kIdle;
    }
  }
  // Button 1 held: an idle recogniser starts a press, and a released one may turn a second press
  // into a double click; while held or double-held nothing new starts.
  if (button == 1) {
    switch (clickState_) {
      case kIdle:
        if (MousePress(column, row)) clickState_ = kHeld;
        break;
      case kReleased: {
        std::int64_t elapsed = ClockMilliseconds() - clickTime_;
        // Example: release at 1000 ms on cell (5,3); a press on (5,3) at 1150 ms is a double
        // click, at 1200 ms it is not; a negative elapsed (clock going back) never counts.
        bool doubleClick =
            column == clickColumn_ && row == clickRow_ && elapsed >= 0 && elapsed < kDoubleClickMs;
        if (doubleClick && MouseDoubleClick(column, row)) {
          clickState_ = kDoubleHeld;
        } else {
          // Not a double click, or one nothing took: the second press counts as a press.
          clickState_ = kIdle;
          if (MousePress(column, row)) clickState_ = kHeld;
        }
        break;
      }
      default:
        break;
    }
  } else {
    // Button up: a held press becomes a release at this cell and time, the start of a possible
    // double click.
    if (clickState_ == kHeld) {
      clickTime_ = ClockMilliseconds();
      clickColumn_ = column;
      clickRow_ = row;
      clickState_ = kReleased;
    } else if (clickState_ == kDoubleHeld) {
      clickState_ = kIdle;
    }
    // A paste waits for the keys typed before it, so it is taken first.
    if (std::string pasted; ReadPaste(pasted)) {
      PasteText(pasted);
      busy = true;
    } else if (KeyWaiting()) {
      KeyEvent event;
      ReadKey(event);
      KeyPress(event.code, event.character);
      busy = true;
    }
  }
  // Drains every waiting wheel event in the same step.
  for (int direction = 0, shift = 0; ReadWheel(column, row, direction, shift);) {
    MouseWheel(column, row, direction, shift);
    busy = true;
  }
  if (resized_) {
    resized_ = false;
    CallHandler(resizeHandler_);
    busy = true;
  }
  // Each changed watch id runs every handler stored under that id.
  for (int id = 0; TakeFileChange(id);) {
    for (const auto& [watch, handler] : fileHandlers_) {
      if (watch == id) CallHandler(handler);
    }
    busy = true;
  }
  CallHandler(idleHandler_);
  // Nothing happened and nothing waits to be shown: sleep until something comes (input, a
  // signal, a watched file, the earliest timer), however long that takes.
  if (button == 0 && !busy && !quitRequested_ && !SomethingToShow()) WaitForInput(-1);
}

bool TApplication::SomethingToShow() {
  // Open windows are the only ones checked, as only they are on the stack.
  if (screenDirty_) return true;
  for (const StackEntry& entry : stack_) {
    if (WindowById(entry.windowId)->Dirty()) return true;
  }
  return false;
}

// Registry.

int TApplication::RegisterWindow(TWindow* window) {
  // The new id is one more than the id of the last window in the registry, or 1 when it is empty.
  int id = registry_.empty() ? 1 : registry_.back()->WindowId() + 1;
  registry_.push_back(window);
  return id;
}

void TApplication::UnregisterWindow(int id) {
  TWindow* window = WindowById(id);
  // A window still on the stack cannot be unregistered (fatal).
  CHECK_RULE(StackIndex(id) < 0, 0);
  registry_.remove(window);
  // The active pointer must not outlive the window's registration.
  if (activeWindow_ == window) activeWindow_ = nullptr;
}

TWindow* TApplication::WindowById(int id) {
  // An unknown id or an empty registry is fatal, so callers never receive null.
  CHECK_RULE(!registry_.empty(), 26);
  for (TWindow* window : registry_) {
    if (window->WindowId() == id) return window;
  }
  FatalError(26, kModule, __LINE__);
}

// Stack.

int TApplication::StackIndex(int id) const {
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    if (stack_[i].windowId == id) return static_cast<int>(i);
  }
  return -1;
}

TWindow* TApplication::TopWindow() {
  return stack_.empty() ? nullptr : WindowById(stack_.back().windowId);
}

int TApplication::OpenOrderOf(int id) const {
  int index = StackIndex(id);
  // Returns 0 for windows that are not on the stack.
  return index < 0 ? 0 : stack_[index].openOrder;
}

void TApplication::OpenWindow(int id) {
  CHECK_RULE(state_ != kNotStarted, 29);
  TWindow* window = WindowById(id);
  // Opening an open window keeps its open order and only activates and raises it.
  if (!window->IsOpened()) {
    ++openCount_;
    // Open orders run from 1 to openCount_; the newest window gets the highest.
    stack_.push_back({id, openCount_});
    window->SetOpened(true);
  }
  Activate(id);
}

bool TApplication::Activate(int id) {
  TWindow* window = WindowById(id);
  // True only when the active window changed; the active or a closed window leaves everything as
  // it was.
  if (window == activeWindow_) return false;
  if (!window->IsOpened()) return false;
  if (activeWindow_ != nullptr) {
    activeWindow_->SetActive(false);
    activeWindow_->Redraw();
  }
  // The new window gets focus before activeWindow_ points to it.
  if (!window->IsFocused()) window->Focus();
  activeWindow_ = window;
  window->SetActive(true);
  window->Redraw();
  int index = StackIndex(id);
  // Raising moves the entry to the back of stack_, the top, keeping the order of the others.
  if (index >= 0 && index + 1 < static_cast<int>(stack_.size())) {
    StackEntry entry = stack_[index];
    stack_.erase(stack_.begin() + index);
    stack_.push_back(entry);
  }
  return true;
}

void TApplication::CloseWindow(int id) {
  TWindow* window = WindowById(id);
  if (!window->IsOpened()) return;
  int index = StackIndex(id);
  if (index >= 0) {
    int order = stack_[index].openOrder;
    stack_.erase(stack_.begin() + index);
    --openCount_;
    for (StackEntry& entry : stack_) {
      // Later open orders shift down so they stay 1 to openCount_: closing order 2 of 1, 2, 3
      // leaves 1, 2.
      if (entry.openOrder > order) --entry.openOrder;
    }
  }
  window->SetOpened(false);
  window->SetActive(false);
  if (window->IsFocused()) window->LoseFocus();
  // Cleared first so that Activate, which ignores the active window, does not skip the new top.
  activeWindow_ = nullptr;
  if (!stack_.empty()) Activate(stack_.back().windowId);
}

int TApplication::WindowAtLevel(int level) {
  // Level 1 is the bottom of the stack and level openCount_ the top; any other level is fatal
  // (code 27).
  CHECK_RULE(level >= 1 && level <= openCount_, 27);
  return stack_[level - 1].windowId;
}

int TApplication::LevelOf(int id) {
  int index = StackIndex(id);
  // A window that is not open counts as above every open one.
  return index < 0 ? openCount_ + 1 : index + 1;
}

// Input routing.

bool TApplication::MousePress(int column, int row) {
  // Searches from the top down, so the topmost window covering the cell gets it.
  for (int index = static_cast<int>(stack_.size()) - 1; index >= 0; --index) {
    TWindow* window = WindowById(stack_[index].windowId);
    if (!Covers(*window, column, row)) continue;
    // The top window gets the press itself, and its answer is returned.
    if (index + 1 == static_cast<int>(stack_.size())) {
      CHECK_RULE(window->IsFocused(), 0);
      return window->MousePress(column, row);
    }
    // A lower window is raised and the screen repainted before it sees the press, whose answer is
    // ignored: a press on any covered cell counts as taken.
    if (Activate(window->WindowId())) {
      UpdateScreen();
      window->MousePress(column, row);
    }
    return true;
  }
  return false;
}

bool TApplication::MouseDoubleClick(int column, int row) {
  TWindow* window = TopWindow();
  if (window == nullptr) return false;
  CHECK_RULE(window->IsFocused(), 0);
  // A double click reaches only the top window, and only inside its rectangle.
  if (!Covers(*window, column, row)) return false;
  return window->MouseDoubleClick(column, row);
}

bool TApplication::MouseWheel(int column, int row, int direction, int shiftFlags) {
  for (int index = static_cast<int>(stack_.size()) - 1; index >= 0; --index) {
    TWindow* window = WindowById(stack_[index].windowId);
    if (!Covers(*window, column, row)) continue;
    return window->MouseWheel(column, row, direction, shiftFlags);
  }
  return false;
}

bool TApplication::PasteText(std::string_view text) {
  // The pasted text already is the system's clipboard: it is not offered back.
  StoreClipboard(text);
  pastingFromTerminal_ = true;
  // The key carries character 0xFF, marking a paste rather than a typed Shift+Insert.
  const bool taken = KeyPress(kKeyShiftInsert, 0xFF);
  pastingFromTerminal_ = false;
  return taken;
}

bool TApplication::KeyPress(int key, int character) {
  if (TWindow* top = TopWindow()) {
    CHECK_RULE(top->IsFocused(), 0);
    // The top window sees every key first; Alt+F6 is handled here only if it declines.
    if (top->HandleKey(key, character)) return true;
  }
  if (openCount_ >= 2 && key == kKeyAltF6) {
    // Cycles by open order: with three windows and the top opened third, next is 3 % 3 + 1 = 1;
    // from order 1 it is 2.
    int next = stack_.back().openOrder % openCount_ + 1;
    for (const StackEntry& entry : stack_) {
      if (entry.openOrder == next) {
        Activate(entry.windowId);
        break;
      }
    }
    // Alt+F6 counts as taken even when the activation changes nothing.
    return true;
  }
  return false;
}

// Screen.

void TApplication::AddDirty(int left, int top, int right, int bottom, int level) {
  // The screen rectangle is the union of all added ones; the level is the highest one given.
  if (!screenDirty_) {
    screenDirty_ = true;
    dirtyLeft_ = left;
    dirtyTop_ = top;
    dirtyRight_ = right;
    dirtyBottom_ = bottom;
    dirtyLevel_ = level;
    return;
  }
  dirtyLeft_ = std::min(dirtyLeft_, left);
  dirtyTop_ = std::min(dirtyTop_, top);
  dirtyRight_ = std::max(dirtyRight_, right);
  dirtyBottom_ = std::max(dirtyBottom_, bottom);
  dirtyLevel_ = std::max(dirtyLevel_, level);
}

void TApplication::UpdateScreen() {
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    TWindow* window = WindowById(stack_[i].windowId);
    if (!window->Dirty()) continue;
    // Window dirty rectangles are relative to the window, so its screen position is added; its
    // level is its stack index plus one.
    AddDirty(window->ScreenColumn() + window->DirtyLeft(), window->ScreenRow() + window->DirtyTop(),
             window->ScreenColumn() + window->DirtyRight(),
             window->ScreenRow() + window->DirtyBottom(), static_cast<int>(i) + 1);
  }
  if (!screenDirty_) return;
  // Clipped to the 1-based screen; an off-screen rectangle paints nothing but still clears the
  // dirty flags.
  int left = std::max(dirtyLeft_, 1);
  int top = std::max(dirtyTop_, 1);
  int right = std::min(dirtyRight_, ScreenColumns());
  int bottom = std::min(dirtyBottom_, ScreenRows());
  if (ScreenActive() && left <= right && top <= bottom) {
    repaintColumns_ = ScreenColumns();
    // A fresh map of the whole screen, all unpainted, for Repainted to answer during this update.
    repainted_.assign(static_cast<std::size_t>(ScreenColumns()) * ScreenRows(), 0);
    painting_ = true;
    HidePointer();
    WaitRetrace();
    // Starts at the top level so every window can take part.
    Paint(openCount_, left, top, right, bottom);
    ShowPointer();
    painting_ = false;
    repainted_.clear();
  }
  screenDirty_ = false;
  // All open windows are clean after an update, including ones clipped off screen.
  for (const StackEntry& entry : stack_) WindowById(entry.windowId)->ClearDirty();
}

void TApplication::MarkRepainted(int left, int top, int right, int bottom) {
  // Rows come from the map size: 2000 cells of 80 columns give 25 rows.
  int rows = repaintColumns_ > 0 ? static_cast<int>(repainted_.size()) / repaintColumns_ : 0;
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, repaintColumns_);
  bottom = std::min(bottom, rows);
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      repainted_[static_cast<std::size_t>(row - 1) * repaintColumns_ + column - 1] = 1;
    }
  }
}

bool TApplication::Repainted(int column, int row) const {
  // Outside an update every cell counts as painted.
  if (!painting_) return true;
  if (column < 1 || row < 1 || column > repaintColumns_) return false;
  std::size_t index = static_cast<std::size_t>(row - 1) * repaintColumns_ + column - 1;
  return index < repainted_.size() && repainted_[index] != 0;
}

// Paints the rectangle as seen through levels 1 to level: the parts outside this level's window go
// one level down as up to four strips (above, left, right, below), and the part under it is this
// window's own.
void TApplication::Paint(int level, int left, int top, int right, int bottom) {
  if (left > right || top > bottom) return;
  if (level <= 0) {
    FillCells(left, top, right, bottom, kDesktopAttribute, ' ');
    MarkRepainted(left, top, right, bottom);
    return;
  }
  TWindow* window = WindowById(WindowAtLevel(level));
  // A window of no width or height hides nothing, so the whole rectangle goes down a level.
  if (window->Width() <= 0 || window->Height() <= 0) {
    Paint(level - 1, left, top, right, bottom);
    return;
  }
  const int wl = window->ScreenColumn();
  const int wt = window->ScreenRow();
  const int wr = wl + window->Width() - 1;
  const int wb = wt + window->Height() - 1;
  // Example: window at columns 10–20, rows 5–8 and rectangle 1–30 by 1–10: rows 1–4, then columns
  // 1–9 and 21–30 of rows 5–8, then rows 9–10 go one level down.
  if (top < wt) Paint(level - 1, left, top, right, std::min(bottom, wt - 1));
  const int sharedTop = std::max(top, wt);
  const int sharedBottom = std::min(bottom, wb);
  if (sharedTop <= sharedBottom) {
    if (left < wl) Paint(level - 1, left, sharedTop, std::min(right, wl - 1), sharedBottom);
    if (right > wr) Paint(level - 1, std::max(left, wr + 1), sharedTop, right, sharedBottom);
  }
  if (bottom > wb) Paint(level - 1, left, std::max(top, wb + 1), right, bottom);
  // Windows above the highest dirty level are left as they are on screen and not copied; the
  // strips around them are still painted below.
  if (dirtyLevel_ >= level) {
    // Coordinates are relative to the window and may fall outside it, as the rectangle can be
    // larger than the window.
    window->CopyToScreen(left - wl, top - wt, right - wl, bottom - wt);
    MarkRepainted(std::max(left, wl), std::max(top, wt), std::min(right, wr), std::min(bottom, wb));
  }
  // The shadow is drawn after the copy and darkens only cells this update painted.
  window->DrawShadow(left - wl, top - wt, right - wl, bottom - wt);
}

void TApplication::RedrawScreen() {
  // Dirty at the top level, so every window is copied again.
  AddDirty(1, 1, ScreenColumns(), ScreenRows(), openCount_);
  UpdateScreen();
}

void TApplication::RedrawAllWindows() {
  for (TWindow* window : registry_) {
    if (window->IsOpened()) window->Redraw();
  }
}

// Clipboard and handlers.

void TApplication::SetClipboard(std::string_view text) {
  // Only a stored text is offered to the system clipboard.
  if (StoreClipboard(text)) OfferSystemClipboard(clipboard_);
}

bool TApplication::StoreClipboard(std::string_view text) {
  // The old text is freed first, so its memory is available for the copy.
  clipboard_.clear();
  clipboard_.shrink_to_fit();
  // The one allocation that may fail without ending the program.
  std::new_handler handler = std::set_new_handler(nullptr);
  bool stored = false;
  try {
    // A text that cannot fit in a string is treated as a failed allocation.
    if (text.size() >= clipboard_.max_size()) throw std::bad_alloc();
    std::string copy(text);
    clipboard_ = std::move(copy);
    stored = true;
  } catch (const std::bad_alloc&) {
  }
  std::set_new_handler(handler);
  // On failure the clipboard is left empty and the clipboard handler is not called.
  if (!stored) {
    clipboard_ = std::string();
    return false;
  }
  CallHandler(clipboardHandler_);
  return true;
}

void TApplication::SetIdleHandler(AppHandlerRoutine routine, const char* text) {
  SetHandler(idleHandler_, routine, text);
}

void TApplication::SetIdleHandler(AppHandlerFunction function) {
  SetHandler(idleHandler_, std::move(function));
}

void TApplication::SetClipboardHandler(AppHandlerRoutine routine, const char* text) {
  SetHandler(clipboardHandler_, routine, text);
}

void TApplication::SetClipboardHandler(AppHandlerFunction function) {
  SetHandler(clipboardHandler_, std::move(function));
}

void TApplication::SetResizeHandler(AppHandlerRoutine routine, const char* text) {
  SetHandler(resizeHandler_, routine, text);
}

void TApplication::SetResizeHandler(AppHandlerFunction function) {
  SetHandler(resizeHandler_, std::move(function));
}

int TApplication::WatchFile(const std::string& path, AppHandlerRoutine routine, const char* text) {
  AppHandler handler;
  SetHandler(handler, routine, text);
  return AddFileWatch(path, std::move(handler));
}

int TApplication::WatchFile(const std::string& path, AppHandlerFunction function) {
  AppHandler handler;
  SetHandler(handler, std::move(function));
  return AddFileWatch(path, std::move(handler));
}

int TApplication::AddFileWatch(const std::string& path, AppHandler handler) {
  const int id = orvex::WatchFile(path);
  // A watch the platform refuses (id 0) stores no handler.
  if (id == 0) return 0;
  fileHandlers_.emplace_back(id, std::move(handler));
  return id;
}

void TApplication::StopWatchingFile(int id) {
  orvex::StopWatchingFile(id);
  // Removes every handler stored under the id.
  std::erase_if(fileHandlers_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace orvex
