// TApplication: the window manager and event loop. The registry of constructed windows, the
// stack of open ones and the active window; input turned into presses, double clicks and keys
// for the active window; the changed parts of all windows copied to the screen with their
// overlaps and shadows; the text clipboard; the out-of-memory handler.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/colours.h"
#include "platform/keyboard.h"

namespace orvex {

class TWindow;
class TApplication;

// The application object, or null while there is none.
TApplication* Application();
// Brings the screen up to date with the windows, when there is an application.
void BringScreenUpToDate();

// The out-of-memory text of a language (code page bytes).
const char* OutOfMemoryText(int language);

class TApplication {
 public:
  enum State : int { kNotStarted = 0, kStarted = 1, kRunning = 2 };
  enum ClickState : int { kIdle = 0, kHeld = 1, kReleased = 2, kDoubleHeld = 3 };

  // A double click: a second press on the same cell within this many ms of the release.
  static constexpr std::int64_t kDoubleClickMs = 200;
  // The desktop: blanks in dark grey.
  static constexpr std::uint8_t kDesktopAttribute = MakeAttribute(kBlack, kDarkGrey);

  explicit TApplication(int language);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  virtual bool MousePress(int column, int row);
  virtual bool MouseDoubleClick(int column, int row);
  virtual bool KeyPress(int key, int character);
  // A wheel turn goes to the window under the pointer without raising or activating it.
  virtual bool MouseWheel(int column, int row, int direction, int shiftFlags);
  // A text pasted into the terminal: the clipboard's text, then Shift+Insert for the active
  // window. While that key is handled PastingFromTerminal() is true, so that a text zone takes
  // the text as typed, the cursor ending behind it.
  virtual bool PasteText(std::string_view text);
  bool PastingFromTerminal() const { return pastingFromTerminal_; }

  // Life cycle.
  void Start();
  void Run();
  // One pass of the event loop.
  void Step();
  void Quit();
  void CloseAll();

  // Registry.
  int RegisterWindow(TWindow* window);
  void UnregisterWindow(int id);
  TWindow* WindowById(int id);

  // Stack.
  void OpenWindow(int id);
  bool Activate(int id);
  void CloseWindow(int id);
  int WindowAtLevel(int level);
  int LevelOf(int id);

  // Screen.
  void AddDirty(int left, int top, int right, int bottom, int level);
  void UpdateScreen();
  void RedrawScreen();
  void RedrawAllWindows();
  // During an update: the screen cell was painted by it (shadows darken only such cells).
  bool Repainted(int column, int row) const;

  // Clipboard and application handlers. SetClipboard also offers the text to the system's
  // clipboard.
  void SetClipboard(std::string_view text);
  const std::string& Clipboard() const { return clipboard_; }
  void SetIdleHandler(AppHandlerRoutine routine, const char* text);
  void SetIdleHandler(AppHandlerFunction function);
  void SetClipboardHandler(AppHandlerRoutine routine, const char* text);
  void SetClipboardHandler(AppHandlerFunction function);
  // Called in the step after the screen was started again at the terminal's size (a resize,
  // or a continue after a stop), once it is repainted: the place to lay windows out anew.
  void SetResizeHandler(AppHandlerRoutine routine, const char* text);
  void SetResizeHandler(AppHandlerFunction function);
  // Calls the routine in a step after the file got a new version (written again and closed,
  // or renamed into place); the id of the watch, 0 when the file cannot be watched.
  int WatchFile(const std::string& path, AppHandlerRoutine routine, const char* text);
  int WatchFile(const std::string& path, AppHandlerFunction function);
  void StopWatchingFile(int id);
  // The screen was started again (called by the screen; the handler runs in the next step).
  void ScreenRestarted() { resized_ = true; }

  int WindowCount() const { return static_cast<int>(registry_.size()); }
  TWindow* ActiveWindow() const { return activeWindow_; }
  int OpenCount() const { return openCount_; }
  // The window at the top of the stack, or null.
  TWindow* TopWindow();
  // Open order of an open window, 0 for one that is not open.
  int OpenOrderOf(int id) const;
  int GetState() const { return state_; }
  bool QuitRequested() const { return quitRequested_; }
  int GetClickState() const { return clickState_; }
  bool ScreenDirty() const { return screenDirty_; }
  int DirtyLevel() const { return dirtyLevel_; }

 private:
  // The watch of WatchFile with its handler.
  int AddFileWatch(const std::string& path, AppHandler handler);

  struct StackEntry {
    int windowId;
    int openOrder;
  };

  // Repaints the screen rectangle as seen through windows 1 to level.
  void Paint(int level, int left, int top, int right, int bottom);
  void MarkRepainted(int left, int top, int right, int bottom);
  // Some window or screen area changed since the last update.
  bool SomethingToShow();
  // Stores a copy of the text (empty when it cannot be allocated); true when stored.
  bool StoreClipboard(std::string_view text);
  // Index in stack_ (bottom first) of the window's entry, -1 when it is not open.
  int StackIndex(int id) const;

  std::list<TWindow*> registry_;
  int lastId_ = 0;
  TWindow* activeWindow_ = nullptr;
  int openCount_ = 0;
  std::vector<StackEntry> stack_;  // bottom first
  int state_ = kNotStarted;
  bool quitRequested_ = false;
  int clickState_ = kIdle;
  std::int64_t clickTime_ = 0;
  int clickColumn_ = 0;
  int clickRow_ = 0;
  // LastMouseRelease's count when the recogniser last looked.
  std::uint32_t clickReleases_ = 0;
  bool screenDirty_ = false;
  int dirtyLeft_ = 0;
  int dirtyTop_ = 0;
  int dirtyRight_ = 0;
  int dirtyBottom_ = 0;
  int dirtyLevel_ = -1;
  std::string clipboard_;
  bool pastingFromTerminal_ = false;
  AppHandler idleHandler_;
  AppHandler clipboardHandler_;
  AppHandler resizeHandler_;
  bool resized_ = false;
  std::vector<std::pair<int, AppHandler>> fileHandlers_;
  // Cells painted by the update under way, row by row over the screen; empty outside one.
  std::vector<std::uint8_t> repainted_;
  int repaintColumns_ = 0;
  bool painting_ = false;
};

}  // namespace orvex
