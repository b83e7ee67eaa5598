// orvex-edit: a small full-screen editor of DOS text files, built only on the library. One
// window filling the terminal with an editable text zone and two push buttons; closing with
// unsaved changes asks first, and a failed save leaves the file on the disk as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/help_window.h"
#include "ui/push_button.h"
#include "ui/text_zone.h"
#include "ui/window.h"

namespace {

using orvex::TApplication;
using orvex::TObject;
using orvex::TPushButton;
using orvex::TTextZone;
using orvex::TWindow;

// Every line holds at least this many characters; a file with a longer line gets a zone as
// wide as that line, up to kLongestLine, and a file beyond that is not opened.
constexpr int kLineLength = 255;
constexpr int kLongestLine = 4096;
constexpr int kTabWidth = 8;

using orvex::kKeyEscape;
using orvex::kKeyF1;
using orvex::kKeyF2;

constexpr int kMainColour = orvex::kBlue;
constexpr int kDialogColour = orvex::kCyan;
constexpr int kMessageColour = orvex::kRed;

const char kUsage[] =
    "orvex-edit: a full-screen editor of DOS text files.\n"
    "\n"
    "Usage: orvex-edit FILE\n"
    "       orvex-edit /?     shows this page\n"
    "\n"
    "FILE is opened in a window filling the terminal. A file that does not exist opens\n"
    "empty and is created by the first save.\n"
    "\n"
    "Saved files are DOS text files: every line ends with CR LF, tabs become spaces\n"
    "(tab stops every 8 columns) and blanks at the ends of lines are dropped. A line\n"
    "holds 255 characters, or as many as the longest line of the file up to 4096; a\n"
    "file with a longer line, or with zero bytes in its text, is not opened, so that\n"
    "nothing of it is lost on saving.\n"
    "\n"
    "Keys: F1 shows the manual; F2 or Alt+S saves; Alt+C, Escape, Alt+F4 or the close box closes "
    "and asks\n"
    "whether to save unsaved changes. Shift with the moving keys selects, Ctrl+Insert\n"
    "copies, Shift+Delete cuts, Shift+Insert pastes, Insert switches between inserting\n"
    "and overwriting, Ctrl+Y deletes a line. The mouse places the cursor, selects and\n"
    "presses the buttons; its wheel scrolls. A paste from the terminal is inserted as it\n"
    "is.\n"
    "\n"
    "Exit code: 0 when the editor ends normally, 1 when the file cannot be opened or\n"
    "the command line holds more than one name.\n";

// A line of text in its window's colour. It never takes the focus or a key.
class TLabel : public TObject {
 public:
  TLabel(TObject* owner, int x, int y, int width, const std::string& text)
      : TObject(owner, 0, x, y, width, 1, owner->Colour(), " ", true, false, true) {
    SetText(text);
  }

  void SetText(const std::string& text) {
    text_ = text;
    Draw();
  }

  void Draw() override {
    if (window_ == nullptr || !window_->IsOpened()) return;
    std::string shown = text_.substr(0, static_cast<std::size_t>(std::max(width_, 0)));
    shown.resize(static_cast<std::size_t>(std::max(width_, 0)), ' ');
    window_->MoveCursor(WindowX(), WindowY());
    window_->SetAttribute(orvex::TDrawingSurface::TextAttribute(colour_));
    window_->PutString(shown);
  }

  bool Focus() override { return false; }
  bool FocusLast() override { return false; }
  bool TakesArrowFocus() override { return false; }
  bool HandleKey(int, int) override { return false; }

 private:
  std::string text_;
};

// Bytes outside printable ASCII shown as '?', so that names in any encoding stay readable.
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  return out;
}

// A caption shows "~~" as one tilde; a single one would mark a hot key.
std::string Title(const std::string& name) {
  std::string out;
  for (char c : Printable(name)) {
    out += c;
    if (c == '~') out += '~';
  }
  return out;
}

// What a file holds, as far as opening it goes.
struct FileCheck {
  bool exists = false;
  std::string error;  // empty when the file can be edited
  int longestLine = 0;
};

// Measures the file as the zone will load it: lines end at a line feed (a carriage return
// just before it dropped), tabs expand to the next tab stop.
FileCheck CheckFile(const std::string& name) {
  FileCheck check;
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    if (errno == ENOENT) return check;
    check.error = std::strerror(errno);
    return check;
  }
  check.exists = true;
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
    column += c == '\t' ? kTabWidth - column % kTabWidth : 1;
    if (column > kLongestLine) {
      check.error = "a line is longer than " + std::to_string(kLongestLine) + " characters";
      return check;
    }
    check.longestLine = std::max(check.longestLine, static_cast<int>(column));
  }
  return check;
}

class Editor;
Editor* editor = nullptr;

// While a dialog is open, the main window takes no press and Alt+F6 does not leave the dialog.
class EditorApplication : public TApplication {
 public:
  using TApplication::TApplication;

  bool MousePress(int column, int row) override;
  bool MouseDoubleClick(int column, int row) override;
  bool KeyPress(int key, int character) override;
};

// The main window: F2 saves.
class EditorWindow : public TWindow {
 public:
  using TWindow::TWindow;
  bool HandleKey(int key, int character) override;
};

class Editor {
 public:
  Editor(EditorApplication& application, std::string fileName, int lineLength)
      : application_(application), fileName_(std::move(fileName)), lineLength_(lineLength) {}

  // Builds the windows once the screen is taken; false when the file cannot be loaded whole.
  bool Build(bool load, std::string& error);
  void Run() { application_.Run(); }

  void Save();
  // Close, the close box, Alt+F4 and Escape.
  void RequestClose();
  void AnswerYes();
  void AnswerNo();
  void AnswerCancel();
  void CloseMessage();
  void TextChanged();
  void ShowStatus();
  // F1: the bundled manual in a help window over the editor.
  void ShowHelp();

  bool DialogOpen() const {
    return (dialog_ != nullptr && dialog_->IsOpened()) ||
           (message_ != nullptr && message_->IsOpened());
  }
  TWindow* TopDialog() const {
    if (message_ != nullptr && message_->IsOpened()) return message_.get();
    if (dialog_ != nullptr && dialog_->IsOpened()) return dialog_.get();
    return nullptr;
  }

 private:
  // Tries to save; on failure shows why and keeps the text.
  bool TrySave();
  void ShowMessage(const std::string& first, const std::string& second);

  EditorApplication& application_;
  std::string fileName_;
  int lineLength_;
  bool modified_ = false;
  bool loading_ = false;
  // Destroyed in reverse order: every object before its window.
  std::unique_ptr<EditorWindow> window_;
  std::unique_ptr<TTextZone> zone_;
  std::unique_ptr<TPushButton> save_;
  std::unique_ptr<TPushButton> close_;
  std::unique_ptr<TLabel> status_;
  std::unique_ptr<TWindow> dialog_;
  std::unique_ptr<TLabel> question_;
  std::unique_ptr<TPushButton> yes_;
  std::unique_ptr<TPushButton> no_;
  std::unique_ptr<TPushButton> cancel_;
  std::unique_ptr<TWindow> message_;
  std::unique_ptr<TLabel> messageFirst_;
  std::unique_ptr<TLabel> messageSecond_;
  std::unique_ptr<TPushButton> ok_;
  std::unique_ptr<orvex::THelpWindow> help_;

 public:
  ~Editor() {
    help_.reset();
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
};

bool EditorApplication::MousePress(int column, int row) {
  if (TWindow* top = editor != nullptr ? editor->TopDialog() : nullptr) {
    const bool inside = column >= top->ScreenColumn() &&
                        column < top->ScreenColumn() + top->Width() && row >= top->ScreenRow() &&
                        row < top->ScreenRow() + top->Height();
    if (!inside) return false;
  }
  return TApplication::MousePress(column, row);
}

bool EditorApplication::MouseDoubleClick(int column, int row) {
  if (editor != nullptr && editor->DialogOpen()) {
    TWindow* top = editor->TopDialog();
    const bool inside = column >= top->ScreenColumn() &&
                        column < top->ScreenColumn() + top->Width() && row >= top->ScreenRow() &&
                        row < top->ScreenRow() + top->Height();
    if (!inside) return false;
  }
  return TApplication::MouseDoubleClick(column, row);
}

bool EditorApplication::KeyPress(int key, int character) {
  if (key == orvex::kKeyAltF6 && editor != nullptr && editor->DialogOpen()) return true;
  return TApplication::KeyPress(key, character);
}

bool EditorWindow::HandleKey(int key, int character) {
  if (key == kKeyF2) {
    editor->Save();
    return true;
  }
  if (key == kKeyF1) {
    editor->ShowHelp();
    return true;
  }
  if (TWindow::HandleKey(key, character)) return true;
  if (key == kKeyEscape) {
    editor->RequestClose();
    return true;
  }
  return false;
}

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

bool OnTextChanged(TObject*, const char*) {
  editor->TextChanged();
  return true;
}

bool OnCursorMoved(TObject*, const char*) {
  editor->ShowStatus();
  return true;
}

bool Editor::Build(bool load, std::string& error) {
  const int columns = orvex::ScreenColumns();
  const int rows = orvex::ScreenRows();
  window_ =
      std::make_unique<EditorWindow>(kMainColour, 1, 1, columns, rows, Title(fileName_).c_str());
  zone_ = std::make_unique<TTextZone>(window_.get(), 1, 2, columns - 2, rows - 4, nullptr,
                                      lineLength_, orvex::kTextZoneBothBars, true);
  save_ = std::make_unique<TPushButton>(window_.get(), 2, rows - 2, 10, "~Save", 0, 0, true);
  close_ = std::make_unique<TPushButton>(window_.get(), 14, rows - 2, 11, "~Close",
                                         orvex::kButtonCancel, 0, true);
  status_ = std::make_unique<TLabel>(window_.get(), 27, rows - 2, std::max(columns - 29, 1), "");
  save_->SetPressHandler(&OnSave, "");
  close_->SetPressHandler(&OnClose, "");
  window_->SetCloseHandler(&OnClose, "");
  zone_->SetTabWidth(kTabWidth);
  if (load) {
    loading_ = true;
    errno = 0;
    const bool loaded = zone_->LoadText(fileName_.c_str());
    loading_ = false;
    if (!loaded) {
      error = errno != 0 ? std::strerror(errno) : "it cannot be read";
      return false;
    }
    if (zone_->LinesCut()) {
      error = "its lines would be cut";
      return false;
    }
    zone_->SetCursor(1, 1, true);
  }
  zone_->SetTextHandler(&OnTextChanged, "");
  zone_->SetCursorHandler(&OnCursorMoved, "");
  modified_ = false;

  // The unsaved-changes question.
  const int dialogWidth = std::min(46, columns);
  const int dialogColumn = std::max((columns - dialogWidth) / 2 + 1, 1);
  const int dialogRow = std::max((rows - 7) / 2 + 1, 1);
  dialog_ = std::make_unique<TWindow>(kDialogColour, dialogColumn, dialogRow, dialogWidth, 7,
                                      "Save changes?");
  question_ = std::make_unique<TLabel>(dialog_.get(), 2, 2, dialogWidth - 4,
                                       "The text has changes that are not saved.");
  yes_ = std::make_unique<TPushButton>(dialog_.get(), 3, 4, 10, "~Yes", orvex::kButtonDefault, 0,
                                       true);
  no_ = std::make_unique<TPushButton>(dialog_.get(), 17, 4, 10, "~No", 0, 0, true);
  cancel_ = std::make_unique<TPushButton>(dialog_.get(), 31, 4, 10, "~Cancel", orvex::kButtonCancel,
                                          0, true);
  yes_->SetPressHandler(&OnYes, "");
  no_->SetPressHandler(&OnNo, "");
  cancel_->SetPressHandler(&OnCancel, "");
  dialog_->SetCloseHandler(&OnCancel, "");

  // The message of a failed save.
  const int messageWidth = std::min(60, columns);
  message_ =
      std::make_unique<TWindow>(kMessageColour, std::max((columns - messageWidth) / 2 + 1, 1),
                                dialogRow, messageWidth, 8, "Not saved");
  messageFirst_ = std::make_unique<TLabel>(message_.get(), 2, 2, messageWidth - 4, "");
  messageSecond_ = std::make_unique<TLabel>(message_.get(), 2, 3, messageWidth - 4, "");
  ok_ = std::make_unique<TPushButton>(message_.get(), (messageWidth - 10) / 2, 5, 10, "~OK",
                                      orvex::kButtonDefault | orvex::kButtonCancel, 0, true);
  ok_->SetPressHandler(&OnOk, "");
  message_->SetCloseHandler(&OnOk, "");

  // The manual, loaded when F1 first asks for it.
  help_ = std::make_unique<orvex::THelpWindow>(1, 1, columns, rows, "ORVEX Help");

  window_->Open();
  ShowStatus();
  return true;
}

// The compiled manual: beside the program, else in the build tree above its bin folder, else
// where an install puts it (share/orvex/help beside the program's bin folder).
std::string ManualPath() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  std::string folder = n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : "";
  folder.erase(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/') + 1);
  if (folder.empty()) folder = "./";
  for (const std::string& candidate : {folder + "manual.hlp", folder + "../manual.hlp",
                                       folder + "../share/orvex/help/orvex.hlp"}) {
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return candidate;
  }
  return folder + "manual.hlp";
}

void Editor::ShowHelp() {
  if (DialogOpen() || help_->IsOpened()) return;
  if (!help_->IsLoaded()) help_->LoadHelpFile(ManualPath());
  help_->Open();
}

void Editor::TextChanged() {
  if (loading_) return;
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

bool Editor::TrySave() {
  errno = 0;
  if (zone_->SaveText(fileName_.c_str())) {
    modified_ = false;
    ShowStatus();
    return true;
  }
  std::string reason = errno != 0 ? std::strerror(errno) : "the file cannot be replaced";
  std::string quoted = Printable(fileName_);
  quoted.insert(0, 1, '"').append("\" was not saved:");
  ShowMessage(quoted, reason + ".");
  return false;
}

void Editor::Save() {
  if (DialogOpen()) return;
  TrySave();
}

void Editor::ShowMessage(const std::string& first, const std::string& second) {
  messageFirst_->SetText(first);
  messageSecond_->SetText(second);
  message_->Open();
}

void Editor::CloseMessage() {
  message_->Close();
}

void Editor::RequestClose() {
  if (DialogOpen()) return;
  if (!modified_) {
    application_.Quit();
    return;
  }
  dialog_->Open();
}

void Editor::AnswerYes() {
  dialog_->Close();
  if (TrySave()) application_.Quit();
}

void Editor::AnswerNo() {
  dialog_->Close();
  application_.Quit();
}

void Editor::AnswerCancel() {
  dialog_->Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "/?") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const std::string fileName = argv[1];
  const FileCheck check = CheckFile(fileName);
  if (!check.error.empty()) {
    std::fprintf(stderr, "orvex-edit: \"%s\" cannot be opened: %s.\n", Printable(fileName).c_str(),
                 check.error.c_str());
    return 1;
  }
  EditorApplication application(orvex::kEnglish);
  application.Start();
  std::string error;
  bool built = false;
  {
    Editor instance(application, fileName, std::max(kLineLength, check.longestLine));
    editor = &instance;
    built = instance.Build(check.exists, error);
    if (built) {
      instance.Run();
    } else {
      application.Quit();
    }
    editor = nullptr;
  }
  if (!built) {
    std::fprintf(stderr, "orvex-edit: \"%s\" cannot be opened: %s.\n", Printable(fileName).c_str(),
                 error.c_str());
    return 1;
  }
  return 0;
}
