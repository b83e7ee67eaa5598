/*
 * Builds and runs the editor: a main window holding a text zone, two buttons and a status label, a
 * three-button save question, a one-button failure message, a help window and a screen-fit
 * watcher. The free handler functions reach the one live Editor through a file-level pointer set
 * by its constructor, so every button, close box and zone notification ends in an Editor method.
 * Commands that open a question or a message leave the keys there; the others end in BackToText,
 * which gives the keys back to the zone. A resize rebuilds every window at the new size, carrying
 * over the text, the focus and whichever windows are open.
 */
#include "ui/edit/editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/dos/codepage.h"
#include "platform/colours.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "ui/help_window.h"
#include "ui/push_button.h"
#include "ui/screen_fit.h"
#include "ui/text_zone.h"
#include "ui/window.h"

namespace orvex::edit {

namespace {

constexpr int kMainColour = kBlue;
constexpr int kDialogColour = kCyan;
constexpr int kMessageColour = kRed;

// The smallest screen the editor lays itself out on: the help window's.
constexpr int kMinColumns = kHelpWindowMinWidth;
constexpr int kMinRows = kHelpWindowMinHeight;

// The live editor, set by the constructor and cleared by the destructor; the handlers below
// dereference it without a check.
Editor* editor = nullptr;

// A file name as the screen shows it: decoded from UTF-8, as the system names files.
std::string ScreenName(const std::string& name) {
  return dos::NameToScreen(name);
}

// The window's caption: the name as it is, none of its tildes a hot-key mark.
std::string Title(const std::string& name) {
  return PlainCaption(ScreenName(name));
}

// Every press, close, text and cursor callback has this signature; each one forwards to the editor
// and returns true.
bool OnSave(TObject*, const char*) {
  editor->Save();
  return true;
}

bool OnClose(TObject*, const char*) {
  editor->RequestClose();
  return true;
}

bool OnYes(TObject*, const char*) {
  editor->AnswerYes();
  return true;
}

bool OnNo(TObject*, const char*) {
  editor->AnswerNo();
  return true;
}

bool OnCancel(TObject*, const char*) {
  editor->AnswerCancel();
  return true;
}

bool OnOk(TObject*, const char*) {
  editor->CloseMessage();
  return true;
}

bool OnHelpClosed(TObject*, const char*) {
  editor->HelpClosed();
  return true;
}

bool OnTextChanged(TObject*, const char*) {
  editor->TextChanged();
  return true;
}

bool OnCursorMoved(TObject*, const char*) {
  editor->ShowStatus();
  return true;
}

// A half-open test in screen cells: a window at column 5 and width 10 covers columns 5 to 14, so
// column 15 is outside.
bool Inside(TWindow* window, int column, int row) {
  return column >= window->ScreenColumn() && column < window->ScreenColumn() + window->Width() &&
         row >= window->ScreenRow() && row < window->ScreenRow() + window->Height();
}

}  // namespace

// A line of text in its window's colour. It never takes the focus or a key.
class TLabel : public TObject {
 public:
  // SetText draws at once, but Draw returns early until the window is opened.
  TLabel(TObject* owner, int x, int y, int width, const std::string& text)
      : TObject(owner, 0, x, y, width, 1, owner->Colour(), " ", true, false, true) {
    SetText(text);
  }

  void SetText(const std::string& text) {
    text_ = text;
    Draw();
  }
  const std::string& Text() const { return text_; }

  void Draw() override {
    if (window_ == nullptr || !window_->IsOpened()) return;
    std::string shown = text_.substr(0, static_cast<std::size_t>(std::max(width_, 0)));
    shown.resize(static_cast<std::size_t>(std::max(width_, 0)), ' ');
    window_->MoveCursor(WindowX(), WindowY());
    window_->SetAttribute(TDrawingSurface::TextAttribute(colour_));
    window_->PutString(shown);
  }

  // The label refuses focus and every key, so it only displays text.
  bool Focus() override { return false; }
  bool FocusLast() override { return false; }
  bool TakesArrowFocus() override { return false; }
  bool HandleKey(int, int) override { return false; }

 private:
  std::string text_;
};

// The main window: F2 saves, F1 shows the manual, Escape closes. Ctrl+C, Ctrl+X and Ctrl+V
// copy, cut and paste as Ctrl+Insert, Shift+Delete and Shift+Insert do: many terminals keep
// those keys for their own selection.
class EditorWindow : public TWindow {
 public:
  using TWindow::TWindow;
  // Ctrl+C, Ctrl+X and Ctrl+V are rewritten before any other check, so the base window treats them
  // exactly as the Insert and Delete combinations.
  bool HandleKey(int key, int character) override {
    switch (key) {
      case kKeyCtrlC:
        return TWindow::HandleKey(kKeyCtrlInsert, 0xFF);
      case kKeyCtrlX:
        return TWindow::HandleKey(kKeyShiftDelete, 0xFF);
      case kKeyCtrlV:
        return TWindow::HandleKey(kKeyShiftInsert, 0xFF);
      default:
        break;
    }
    if (key == kKeyF2) {
      editor->Save();
      return true;
    }
    if (key == kKeyF1) {
      editor->ShowHelp();
      return true;
    }
    // Escape goes to the base window first, and a control that uses it keeps it. Only an unhandled
    // Escape asks to close.
    if (TWindow::HandleKey(key, character)) return true;
    if (key == kKeyEscape) {
      editor->RequestClose();
      return true;
    }
    return false;
  }
};

// The whole file is read and walked byte by byte. A CR directly before an LF ends the line
// together with it, and a lone CR counts as a character. A missing file returns exists false with
// no error, so main opens it empty.
FileCheck CheckFile(const std::string& name) {
  FileCheck check;
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    if (errno == ENOENT) return check;
    check.error = std::strerror(errno);
    return check;
  }
  check.exists = true;
  // exists is already true here, so a folder or device reports exists along with its error.
  if (S_ISDIR(info.st_mode)) {
    check.error = "it is a folder";
    return check;
  }
  if (!S_ISREG(info.st_mode)) {
    check.error = "it is not a regular file";
    return check;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    check.error = std::strerror(errno);
    return check;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    check.error = "it cannot be read";
    return check;
  }
  long long column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
      if (c == '\r') ++i;
      column = 0;
      continue;
    }
    if (c == '\0') {
      check.error = "it holds zero bytes, which a text line cannot keep";
      return check;
    }
    // A tab moves to the next multiple of kTabWidth, so at column 3 it reaches 8 and at column 8
    // it reaches 16.
    column += c == '\t' ? kTabWidth - column % kTabWidth : 1;
    // Fails as soon as a line passes the limit: 4096 columns pass and 4097 are refused.
    if (column > kLongestLine) {
      check.error = "a line is longer than " + std::to_string(kLongestLine) + " characters";
      return check;
    }
    // Counted in cells after tab expansion; main widens the zone's line length to this value when
    // it is above kLineLength.
    check.longestLine = std::max(check.longestLine, static_cast<int>(column));
  }
  return check;
}

// While a question or message is open, a press outside it returns false and never reaches the main
// window.
bool EditorApplication::MousePress(int column, int row) {
  if (TWindow* top = editor != nullptr ? editor->TopDialog() : nullptr) {
    if (!Inside(top, column, row)) return false;
  }
  return TApplication::MousePress(column, row);
}

bool EditorApplication::MouseDoubleClick(int column, int row) {
  if (TWindow* top = editor != nullptr ? editor->TopDialog() : nullptr) {
    if (!Inside(top, column, row)) return false;
  }
  return TApplication::MouseDoubleClick(column, row);
}

bool EditorApplication::KeyPress(int key, int character) {
  // Alt+F6 is swallowed while a question or message is open, so the focus stays on it.
  if (key == kKeyAltF6 && editor != nullptr && editor->DialogOpen()) return true;
  return TApplication::KeyPress(key, character);
}

Editor::Editor(EditorApplication& application, std::string fileName, int lineLength,
               std::function<std::string()> manualPath)
    : application_(application),
      fileName_(std::move(fileName)),
      lineLength_(lineLength),
      manualPath_(std::move(manualPath)) {
  // Registering here is what lets the free handlers reach this instance.
  editor = this;
  // A terminal that goes away (a dropped connection) loses no typed text.
  SetTerminalLostHandler([this] { KeepUnsavedText(); });
}

// The terminal-lost, resize and help-closed callbacks are unhooked before the objects they call
// are freed. The pointer is cleared only if it still names this instance.
Editor::~Editor() {
  SetTerminalLostHandler(nullptr);
  if (fit_ != nullptr) application_.SetResizeHandler(nullptr, "");
  fit_.reset();
  if (help_ != nullptr) {
    help_->SetClosedHandler(nullptr, "");
    help_->Close();
  }
  help_.reset();
  DestroyWindows();
  if (editor == this) editor = nullptr;
}

// Coordinates are 1-based inside the window. The zone covers rows 2 to rows-3, and the buttons and
// status sit on row rows-2. The status starts at column 27, after Close, and keeps at least one
// cell.
void Editor::MakeWindows(int columns, int rows) {
  window_ =
      std::make_unique<EditorWindow>(kMainColour, 1, 1, columns, rows, Title(fileName_).c_str());
  zone_ = std::make_unique<TTextZone>(window_.get(), 1, 2, columns - 2, rows - 4, nullptr,
                                      lineLength_, kTextZoneBothBars, true);
  save_ = std::make_unique<TPushButton>(window_.get(), 2, rows - 2, 10, "~Save", 0, 0, true);
  close_ = std::make_unique<TPushButton>(window_.get(), 14, rows - 2, 11, "~Close", kButtonCancel,
                                         0, true);
  status_ = std::make_unique<TLabel>(window_.get(), 27, rows - 2, std::max(columns - 29, 1), "");
  save_->SetPressHandler(&OnSave, "");
  close_->SetPressHandler(&OnClose, "");
  window_->SetCloseHandler(&OnClose, "");
  zone_->SetTabWidth(kTabWidth);
  zone_->SetTextHandler(&OnTextChanged, "");
  zone_->SetCursorHandler(&OnCursorMoved, "");

  // The unsaved-changes question, centred.
  const int dialogWidth = std::min(46, columns);
  const int dialogColumn = std::max((columns - dialogWidth) / 2 + 1, 1);
  const int dialogRow = std::max((rows - 7) / 2 + 1, 1);
  dialog_ = std::make_unique<TWindow>(kDialogColour, dialogColumn, dialogRow, dialogWidth, 7,
                                      "Save changes?");
  question_ = std::make_unique<TLabel>(dialog_.get(), 2, 2, dialogWidth - 4,
                                       "The text has changes that are not saved.");
  yes_ = std::make_unique<TPushButton>(dialog_.get(), 3, 4, 10, "~Yes", kButtonDefault, 0, true);
  no_ = std::make_unique<TPushButton>(dialog_.get(), 17, 4, 10, "~No", 0, 0, true);
  cancel_ =
      std::make_unique<TPushButton>(dialog_.get(), 31, 4, 10, "~Cancel", kButtonCancel, 0, true);
  yes_->SetPressHandler(&OnYes, "");
  no_->SetPressHandler(&OnNo, "");
  cancel_->SetPressHandler(&OnCancel, "");
  dialog_->SetCloseHandler(&OnCancel, "");

  // The message of a failed save, centred.
  const int messageWidth = std::min(60, columns);
  // Shares the question's row; at 80 columns the 60-wide message starts at column 11.
  message_ =
      std::make_unique<TWindow>(kMessageColour, std::max((columns - messageWidth) / 2 + 1, 1),
                                dialogRow, messageWidth, 8, "Not saved");
  messageFirst_ = std::make_unique<TLabel>(message_.get(), 2, 2, messageWidth - 4, "");
  messageSecond_ = std::make_unique<TLabel>(message_.get(), 2, 3, messageWidth - 4, "");
  // (messageWidth - 10) / 2 centres the 10-wide button, at column 25 when the message is 60 wide.
  // It is flagged both default and cancel.
  ok_ = std::make_unique<TPushButton>(message_.get(), (messageWidth - 10) / 2, 5, 10, "~OK",
                                      kButtonDefault | kButtonCancel, 0, true);
  ok_->SetPressHandler(&OnOk, "");
  message_->SetCloseHandler(&OnOk, "");
}

// The three windows are closed first, then every owned object is freed before its window, in
// reverse order of creation.
void Editor::DestroyWindows() {
  for (TWindow* window : {message_.get(), dialog_.get(), static_cast<TWindow*>(window_.get())}) {
    if (window != nullptr) window->Close();
  }
  ok_.reset();
  messageSecond_.reset();
  messageFirst_.reset();
  message_.reset();
  cancel_.reset();
  no_.reset();
  yes_.reset();
  question_.reset();
  dialog_.reset();
  status_.reset();
  close_.reset();
  save_.reset();
  zone_.reset();
  window_.reset();
}

bool Editor::Build(bool load, std::string& error) {
  // The layout is never smaller than the minimum, even on a smaller screen.
  const int columns = std::max(ScreenColumns(), kMinColumns);
  const int rows = std::max(ScreenRows(), kMinRows);
  MakeWindows(columns, rows);
  if (load) {
    // loading_ makes TextChanged ignore the zone's notifications during the load, so a freshly
    // opened file is not marked changed.
    loading_ = true;
    // errno is cleared so a failure without a system error reports the generic reason rather than
    // a stale one.
    errno = 0;
    const bool loaded = zone_->LoadText(fileName_.c_str());
    loading_ = false;
    if (!loaded) {
      error = errno != 0 ? std::strerror(errno) : "it cannot be read";
      return false;
    }
    // A load that cut any line is refused, because saving it would lose the cut characters.
    if (zone_->LinesCut()) {
      error = "its lines would be cut";
      return false;
    }
    zone_->SetCursor(1, 1, true);
  }
  modified_ = false;

  // The manual, loaded when F1 first asks for it.
  help_ = std::make_unique<THelpWindow>(1, 1, columns, rows, "ORVEX Help");
  help_->SetClosedHandler(&OnHelpClosed, "");

  window_->Open();
  ShowStatus();
  // The windows fill the terminal; below the smallest size a note says what size is needed.
  // Escape and Alt+F4 still close from the note.
  fit_ = std::make_unique<TScreenFit>(
      kMinColumns, kMinRows, [this](int c, int r) { Relayout(c, r); }, [this] { RequestClose(); });
  fit_->Follow();
  application_.SetResizeHandler([this] {
    FollowScreen();
    return true;
  });
  return true;
}

void Editor::Run() {
  application_.Run();
}

void Editor::FollowScreen() {
  if (fit_ != nullptr) fit_->Follow();
}

TWindow* Editor::MainWindow() const {
  return window_.get();
}

std::string Editor::MessageText() const {
  return messageFirst_->Text() + "\n" + messageSecond_->Text();
}

bool Editor::DialogOpen() const {
  return (dialog_ != nullptr && dialog_->IsOpened()) ||
         (message_ != nullptr && message_->IsOpened());
}

// When both are open, the message is returned.
TWindow* Editor::TopDialog() const {
  if (message_ != nullptr && message_->IsOpened()) return message_.get();
  if (dialog_ != nullptr && dialog_->IsOpened()) return dialog_.get();
  return nullptr;
}

// Same-size calls return early. Otherwise it records which windows are open, the focused question
// button and the message lines, and unhooks help's closed handler so closing help does not call
// BackToText. Then it moves the text out, rebuilds everything and restores it in stacking order:
// main, question, message, help.
void Editor::Relayout(int columns, int rows) {
  columns = std::max(columns, kMinColumns);
  rows = std::max(rows, kMinRows);
  if (window_ == nullptr || (columns == window_->Width() && rows == window_->Height())) return;
  // What shows, to show it again: the main window, the question or the message over it (with
  // the button that has the focus), or the manual over everything.
  const bool mainOpen = window_->IsOpened();
  const bool dialogOpen = dialog_->IsOpened();
  const bool messageOpen = message_->IsOpened();
  const bool helpOpen = help_->IsOpened();
  // 0, 1 or 2 for Yes, No or Cancel; Cancel is the fallback when neither Yes nor No has the focus.
  const int dialogFocus = yes_->IsFocused() ? 0 : no_->IsFocused() ? 1 : 2;
  const std::string first = messageFirst_->Text();
  const std::string second = messageSecond_->Text();
  help_->SetClosedHandler(nullptr, "");
  help_->Close();

  // Moving the text is no change of it.
  loading_ = true;
  // The text is taken out so it survives DestroyWindows, then handed to the new zone.
  std::unique_ptr<TTextZone::Text> text = zone_->TakeText();
  DestroyWindows();
  MakeWindows(columns, rows);
  zone_->PutText(std::move(text));
  loading_ = false;
  messageFirst_->SetText(first);
  messageSecond_->SetText(second);

  if (mainOpen) {
    window_->Open();
    zone_->Focus();
  }
  if (dialogOpen) {
    dialog_->Open();
    (dialogFocus == 0 ? yes_ : dialogFocus == 1 ? no_ : cancel_)->Focus();
  }
  if (messageOpen) message_->Open();
  help_->Relayout(1, 1, columns, rows);
  if (helpOpen) help_->Open();
  help_->SetClosedHandler(&OnHelpClosed, "");
  ShowStatus();
}

void Editor::BackToText() {
  // The main window must be open and no question or message shown. The help window is not checked
  // here.
  if (window_ != nullptr && window_->IsOpened() && !DialogOpen()) zone_->Focus();
}

void Editor::ShowHelp() {
  if (DialogOpen() || help_->IsOpened()) return;
  // manualPath_ is called only on first use.
  if (!help_->IsLoaded()) help_->LoadHelpFile(manualPath_());
  help_->Open();
}

void Editor::HelpClosed() {
  BackToText();
}

void Editor::TextChanged() {
  if (loading_) return;
  // Only the first change after a load or save redraws the status, adding "Changed".
  if (!modified_) {
    modified_ = true;
    ShowStatus();
  }
}

void Editor::ShowStatus() {
  if (status_ == nullptr || zone_ == nullptr) return;
  int column = 0;
  int line = 0;
  zone_->GetCursor(column, line);
  std::string text = "Line " + std::to_string(line) + "  Column " + std::to_string(column);
  if (modified_) text += "  Changed";
  status_->SetText(text);
}

// On success, modified_ is cleared and "Changed" goes away. On failure the text and modified_
// stay, and the message gives the system reason, or a generic one when errno stayed 0.
bool Editor::TrySave() {
  errno = 0;
  if (zone_->SaveText(fileName_.c_str())) {
    modified_ = false;
    ShowStatus();
    return true;
  }
  std::string reason = errno != 0 ? std::strerror(errno) : "the file cannot be replaced";
  std::string first = "\"";
  first += ScreenName(fileName_);
  first += "\" was not saved:";
  ShowMessage(first, reason + ".");
  return false;
}

std::string Editor::WriteBeside() {
  struct stat original {};
  // The original's read and write bits are kept, or 0666 when it cannot be examined.
  const mode_t mode = ::stat(fileName_.c_str(), &original) == 0 ? (original.st_mode & 0666) : 0666;
  const std::string base = fileName_ + ".save";
  // Tries name.save, then name.save.1 through name.save.999. O_EXCL makes creation fail rather
  // than overwrite, and EEXIST moves on to the next number.
  for (int number = 0; number < 1000; ++number) {
    const std::string name = number == 0 ? base : base + "." + std::to_string(number);
    const int descriptor =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      // Any other open error returns "" with open's errno.
      return {};
    }
    bool ok = true;
    // Loops until every byte is written, retrying on EINTR. The first error or zero-byte write
    // leaves ok false, and the remaining puts do nothing.
    const auto put = [&](const char* data, std::size_t size) {
      while (ok && size > 0) {
        const ssize_t n = ::write(descriptor, data, size);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
          data += n;
          size -= static_cast<std::size_t>(n);
        }
      }
    };
    // Lines are 1-based and go out as the zone holds them, each ending in CR LF.
    for (int line = 1; ok && line <= zone_->LineCount(); ++line) {
      const int length = zone_->LineLength(line);
      put(zone_->LineText(line), static_cast<std::size_t>(length));
      put("\r\n", 2);
    }
    ok = ok && ::fsync(descriptor) == 0;
    // errno is kept before close can change it.
    const int saved = errno;
    // close runs even after a failure so the descriptor is released. A failed file is then
    // unlinked, and errno set to the saved value or EIO.
    ok = ::close(descriptor) == 0 && ok;
    if (ok) return name;
    ::unlink(name.c_str());
    errno = saved != 0 ? saved : EIO;
    return {};
  }
  errno = EEXIST;
  return {};
}

void Editor::KeepUnsavedText() {
  // Without unsaved changes nothing is written. The note goes to standard error, since the
  // terminal is gone, and is flushed at once.
  if (!modified_ || zone_ == nullptr) return;
  errno = 0;
  const std::string name = WriteBeside();
  const std::string file = dos::NameToUtf8(fileName_);
  if (!name.empty()) {
    std::fprintf(stderr,
                 "orvex-edit: the terminal went away; the unsaved changes to \"%s\" are in "
                 "\"%s\".\n",
                 file.c_str(), dos::NameToUtf8(name).c_str());
  } else {
    std::fprintf(stderr,
                 "orvex-edit: the terminal went away; the unsaved changes to \"%s\" could not "
                 "be written beside it: %s.\n",
                 file.c_str(), std::strerror(errno != 0 ? errno : EIO));
  }
  std::fflush(stderr);
}

void Editor::Save() {
  // Ignored while a question or message is open. Afterwards BackToText keeps the keys on a failure
  // message if one just opened.
  if (DialogOpen()) return;
  TrySave();
  BackToText();
}

void Editor::ShowMessage(const std::string& first, const std::string& second) {
  messageFirst_->SetText(first);
  messageSecond_->SetText(second);
  message_->Open();
}

void Editor::CloseMessage() {
  message_->Close();
  BackToText();
}

void Editor::RequestClose() {
  if (DialogOpen()) return;
  // Without changes the editor quits at once; with changes the question's buttons finish the
  // close.
  if (!modified_) {
    application_.Quit();
    return;
  }
  dialog_->Open();
}

void Editor::AnswerYes() {
  // The question closes before the save, so a failure message never opens over it. The editor
  // quits only when the save worked; otherwise the message stays and the text is kept.
  dialog_->Close();
  if (TrySave()) application_.Quit();
}

void Editor::AnswerNo() {
  dialog_->Close();
  // Quits without saving; the unsaved changes are dropped.
  application_.Quit();
}

void Editor::AnswerCancel() {
  dialog_->Close();
  BackToText();
}

}  // namespace orvex::edit
