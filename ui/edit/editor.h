// The editor of orvex-edit, built only on the library: one window filling the terminal with an
// editable text zone, Save and Close buttons and a status line; the question "Save changes?",
// the message of a failed save, and the manual in a help window on F1. Whatever command the
// user gives, the keyboard then goes back to the text. The windows follow the terminal's
// size; below the smallest size a note stands in for them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/application.h"

namespace orvex {
class TPushButton;
class TScreenFit;
class TTextZone;
class TWindow;
class THelpWindow;
}  // namespace orvex

namespace orvex::edit {

// Every line holds at least this many characters; a file with a longer line gets a zone as
// wide as that line, up to kLongestLine, and a file beyond that is not opened.
inline constexpr int kLineLength = 255;
inline constexpr int kLongestLine = 4096;
inline constexpr int kTabWidth = 8;

// What a file holds, as far as opening it goes.
struct FileCheck {
  bool exists = false;
  std::string error;  // empty when the file can be edited
  int longestLine = 0;
};

// Measures the file as the zone will load it: lines end at a line feed (a carriage return
// just before it dropped), tabs expand to the next tab stop.
FileCheck CheckFile(const std::string& name);

// While a question or a message is open, the main window takes no press and Alt+F6 does not
// leave it.
class EditorApplication : public TApplication {
 public:
  using TApplication::TApplication;

  bool MousePress(int column, int row) override;
  bool MouseDoubleClick(int column, int row) override;
  bool KeyPress(int key, int character) override;
};

class EditorWindow;
class TLabel;

class Editor {
 public:
  // manualPath names the compiled manual F1 shows, asked for when F1 first needs it. One
  // editor at a time.
  Editor(EditorApplication& application, std::string fileName, int lineLength,
         std::function<std::string()> manualPath);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Builds the windows at the screen's size once the screen is taken and opens the main one;
  // from then on the application's resize handler follows the terminal's size. False when
  // the file cannot be loaded whole.
  bool Build(bool load, std::string& error);
  // Runs the application until the editor ends.
  void Run();

  // The commands.
  void Save();  // F2, Alt+S, the Save button
  // Close, the close box, Alt+F4 and Escape.
  void RequestClose();
  void AnswerYes();
  void AnswerNo();
  void AnswerCancel();
  void CloseMessage();
  void HelpClosed();
  // F1: the bundled manual in a help window over the editor.
  void ShowHelp();
  void TextChanged();
  void ShowStatus();

  // Lays the windows out again for a screen of that size (at least 40 x 10): the main window
  // fills it, the question and the message are centred; the text, cursor, view and selection
  // and whichever window is open stay.
  void Relayout(int columns, int rows);
  // Looks at the screen's size (the terminal may have been resized).
  void FollowScreen();

  bool DialogOpen() const;
  TWindow* TopDialog() const;
  bool Modified() const { return modified_; }
  // The text written beside the file, as a save writes it, under the file's name plus ".save"
  // (".save.1", ".save.2", ... when that exists), never over a file that is there: the name
  // written, or "" with errno set when it could not be.
  std::string WriteBeside();
  // When the terminal goes away: unsaved changes are written beside the file and standard
  // error says where.
  void KeepUnsavedText();

  // The pieces, for the program's tests.
  TWindow* MainWindow() const;
  TTextZone* Zone() const { return zone_.get(); }
  TPushButton* SaveButton() const { return save_.get(); }
  TPushButton* CloseButton() const { return close_.get(); }
  TWindow* Question() const { return dialog_.get(); }
  TWindow* Message() const { return message_.get(); }
  std::string MessageText() const;
  THelpWindow* Help() const { return help_.get(); }
  TScreenFit* ScreenFit() const { return fit_.get(); }

 private:
  // The windows for a screen of that size, closed; the text zone empty.
  void MakeWindows(int columns, int rows);
  void DestroyWindows();
  // Tries to save; on failure shows why and keeps the text.
  bool TrySave();
  void ShowMessage(const std::string& first, const std::string& second);
  // After a command the keyboard goes back to the text, with its cursor, selection and view,
  // unless a question, a message or the manual is in front.
  void BackToText();

  EditorApplication& application_;
  std::string fileName_;
  int lineLength_;
  std::function<std::string()> manualPath_;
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
  std::unique_ptr<THelpWindow> help_;
  std::unique_ptr<TScreenFit> fit_;
};

}  // namespace orvex::edit
