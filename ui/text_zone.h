// TTextZone: a framed, optionally captioned, scrollable and editable text area inside a window.
// It keeps its text as a doubly linked list of lines (each with an optional TLineProperties),
// a cursor, a selection and a view, owns up to two scroll bars coupled to the view, edits from
// the keyboard, exchanges text with the application's clipboard, and loads and saves DOS text
// files. Every change is told through a virtual notification that also runs a handler slot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "ui/line_properties.h"
#include "ui/object.h"

namespace orvex {

class TScrollBar;

// One line of a text zone, owned by the zone.
struct TextLine {
  // One byte per screen cell; no tab and no line feed; at most the zone's maxLineLength.
  std::string text;
  TLineProperties* properties = nullptr;
  TextLine* next = nullptr;
  TextLine* previous = nullptr;
};

// scrollBars argument of the constructor.
inline constexpr int kTextZoneHorizontalBar = 1;
inline constexpr int kTextZoneVerticalBar = 2;
inline constexpr int kTextZoneBothBars = 3;

// typingMode values, shared by all zones.
inline constexpr int kTypingOverwrite = 1;
inline constexpr int kTypingInsert = 2;

class TTextZone : public TObject {
 public:
  // The most lines a zone holds.
  static constexpr int kMaxLines = 2147483646;
  // The longest line a zone can be asked for.
  static constexpr int kMaxLineLength = 1 << 24;

  // scrollBars: 1 horizontal only, 2 vertical only, 3 both, anything else none.
  TTextZone(TObject* owner, int x, int y, int width, int height, const char* caption,
            int maxLineLength, int scrollBars, bool enabled);
  ~TTextZone() override;

  void Redraw() override;
  void DrawFocus() override;
  void Draw() override;
  void LoseFocus() override;
  void TakeFocus() override;
  void SetOpened(bool flag) override;
  void SetActive(bool flag) override;
  bool MousePress(int column, int row) override;
  bool MouseDoubleClick(int column, int row) override;
  bool MouseWheel(int column, int row, int direction, int shiftFlags) override;
  bool HandleKey(int key, int character) override;

  virtual void SetEditable();
  virtual void SetReadOnly();
  // Paints the visible part of one line at the window's drawing cursor.
  virtual void DrawLine(TextLine* line, int number);
  // Paints columns first to last of a text (length characters, spaces beyond) in one
  // attribute, cut to the visible columns.
  virtual void DrawLinePart(const char* text, int length, int first, int last,
                            std::uint8_t attribute);
  virtual void LinesChanged();
  virtual void TextChanged();
  virtual void CursorLineChanged();
  virtual void CursorColumnChanged();
  virtual void CursorMoved();
  virtual void TopLineChanged();
  virtual void LeftColumnChanged();
  virtual void SelectionChanged();
  // Follows the mouse while the left button is held (screen cells from 1).
  virtual void TrackMouse(int column, int row, bool selecting);

  // The line model. LineAt stops the program for a number outside 1..LineCount().
  TextLine* LineAt(int number);
  void InsertLine(int number, std::string_view text, TLineProperties* properties);
  void InsertLine(int number, std::string_view text);
  void ReplaceLine(int number, std::string_view text, TLineProperties* properties);
  void ReplaceLine(int number, std::string_view text);
  void DeleteLine(int number);
  void ClearText();
  int LineCount() const { return lineCount_; }
  int MaxLineLength() const { return maxLineLength_; }
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int width);
  // Length up to the last non-space character; stops the program for a text longer than
  // MaxLineLength().
  int TrimmedLength(std::string_view text) const;
  int LineLength(int number);
  // The first LineLength characters; valid until the next LineText or SaveText.
  const char* LineText(int number);
  void PadLine(int number);
  void TrimLine(int number);
  bool LoadText(const char* fileName);
  bool SaveText(const char* fileName);
  // The last LoadText had to cut or shorten a line of the file.
  bool LinesCut() const { return linesCut_; }

  // The text of a zone taken out whole, to be given to another zone: a zone made again at
  // another size (a terminal that was resized) keeps its lines with their properties, its
  // cursor, its selection and its view.
  struct Text {
    Text() = default;
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text();  // frees the lines no zone took
    TextLine* first = nullptr;
    TextLine* last = nullptr;
    int count = 0;
    int cursorColumn = 1, cursorLine = 1, topLine = 1, leftColumn = 1;
    bool selecting = false;
    int selStartColumn = 0, selStartLine = 0, selEndColumn = 0, selEndLine = 0;
    int anchorColumn = 0, anchorLine = 0;
  };
  // Takes the text out, leaving one empty line (told as a change of the text).
  std::unique_ptr<Text> TakeText();
  // Replaces the text by one taken from a zone (lines longer than this zone's line length are
  // cut), with the cursor, the selection and the view; the view moves only as far as the
  // cursor needs to stay in sight.
  void PutText(std::unique_ptr<Text> text);
  bool IsEditable() const { return editable_; }

  // Cursor and view.
  void PlaceCursor(int column, int line, bool follow);
  void SetCursor(int column, int line, bool follow);
  void MoveCursorTo(bool extend, int column, int line);
  void GetCursor(int& column, int& line) const;
  void ScrollToLine(int line);
  void ScrollToColumn(int column);
  void RedrawText();
  void RedrawLines(int first, int last);

  // Selection.
  void Select(int anchorColumn, int anchorLine, int column, int line);
  void ClearSelection();
  bool HasSelection() const { return selecting_; }
  void GetSelection(int& firstColumn, int& firstLine, int& lastColumn, int& lastLine) const;
  void SelectionOnLine(int line, int& from, int& to) const;

  // Editing.
  void InsertText(std::string_view text);
  // InsertText, the cursor then placed behind the inserted text, as if it had been typed
  // (without the indentation Enter gives): how a paste from the terminal arrives.
  void InsertTyped(std::string_view text);
  void InsertChars(int count, std::uint8_t character);
  void DeleteRange(int firstColumn, int firstLine, int lastColumn, int lastLine);
  void DeleteSelection();
  // Lines separated by line feeds; valid until the next RangeText.
  const char* RangeText(int firstColumn, int firstLine, int lastColumn, int lastLine);
  // Bytes RangeText needs, the closing NUL included; 1 for an empty range.
  std::int64_t RangeTextSize(int firstColumn, int firstLine, int lastColumn, int lastLine);
  // Clamps a range in place; false when it is empty.
  bool NormalizeRange(int& firstColumn, int& firstLine, int& lastColumn, int& lastLine) const;
  int IndentAbove(int limit);
  void Copy();
  void Cut();
  void Paste();

  int TopLine() const { return topLine_; }
  int LeftColumn() const { return leftColumn_; }
  int TextColumns() const { return textColumns_; }
  int TextRows() const { return textRows_; }
  int TextTop() const { return textTop_; }
  int TextLeft() const { return textLeft_; }
  int RecentLine() const { return recentLine_; }
  TScrollBar* VerticalBar() const { return verticalBar_; }
  TScrollBar* HorizontalBar() const { return horizontalBar_; }

  void SetLinesHandler(ObjectHandlerRoutine routine, const char* text);
  void SetLinesHandler(ObjectHandlerFunction function);
  void SetTextHandler(ObjectHandlerRoutine routine, const char* text);
  void SetTextHandler(ObjectHandlerFunction function);
  void SetCursorLineHandler(ObjectHandlerRoutine routine, const char* text);
  void SetCursorLineHandler(ObjectHandlerFunction function);
  void SetCursorColumnHandler(ObjectHandlerRoutine routine, const char* text);
  void SetCursorColumnHandler(ObjectHandlerFunction function);
  void SetCursorHandler(ObjectHandlerRoutine routine, const char* text);
  void SetCursorHandler(ObjectHandlerFunction function);
  void SetTopLineHandler(ObjectHandlerRoutine routine, const char* text);
  void SetTopLineHandler(ObjectHandlerFunction function);
  void SetLeftColumnHandler(ObjectHandlerRoutine routine, const char* text);
  void SetLeftColumnHandler(ObjectHandlerFunction function);
  void SetSelectionHandler(ObjectHandlerRoutine routine, const char* text);
  void SetSelectionHandler(ObjectHandlerFunction function);

  // The typing mode shared by all zones: kTypingOverwrite or kTypingInsert.
  static int TypingMode();
  static void SetTypingMode(int mode);

 protected:
  // Frees every line and zeroes the line, view and cursor fields (no line left).
  void EmptyLines();
  // Stores a text into a line: a text with a line feed is stored empty, tabs are expanded,
  // the result is cut after maxLineLength characters.
  void StoreText(TextLine* line, std::string_view text);
  // A text of one line as a line stores it: tabs expanded, cut after maxLineLength.
  std::string StoredForm(std::string_view text) const;
  // Makes number and record of the first visible line agree, repaints and tells.
  void ChangeTopLine(int line);
  void ChangeLeftColumn(int column);
  // The cursor line's text, padded to maxLineLength.
  std::string& PaddedCursorLine();
  // The key table's moves: without extend a plain move, with extend the selection grows.
  void TypeCharacter(std::uint8_t character);
  void NewLine();
  void Backspace();
  void TabKey();
  void DeleteKey();
  void DeleteCursorLine();
  void PageUp(bool extend);
  void PageDown(bool extend);
  void WordLeft(bool extend);
  void WordRight(bool extend);
  bool InsideText(int column, int row);
  // The highest left column: the column after the longest line shows in the last text column.
  int LastLeftColumn() const;

  int textLeft_ = 1;
  int textTop_ = 0;
  int textColumns_ = 0;
  int textRows_ = 0;
  int maxLineLength_ = 1;
  int lineCount_ = 0;
  int tabWidth_ = 8;
  bool editable_ = true;
  TextLine* firstLine_ = nullptr;
  TextLine* topLineRecord_ = nullptr;
  TextLine* lastLine_ = nullptr;
  TextLine* recentLineRecord_ = nullptr;
  int recentLine_ = 0;
  int leftColumn_ = 0;
  int topLine_ = 0;
  bool selecting_ = false;
  int selStartLine_ = 0;
  int selStartColumn_ = 0;
  int selEndLine_ = 0;
  int selEndColumn_ = 0;
  int anchorColumn_ = 0;
  int anchorLine_ = 0;
  int cursorColumn_ = 0;
  int cursorLine_ = 0;
  TScrollBar* verticalBar_ = nullptr;
  TScrollBar* horizontalBar_ = nullptr;
  std::string lineCopy_;
  std::string rangeText_;
  Handler linesHandler_;
  Handler textHandler_;
  Handler cursorLineHandler_;
  Handler cursorColumnHandler_;
  Handler cursorHandler_;
  Handler topLineHandler_;
  Handler leftColumnHandler_;
  Handler selectionHandler_;
  bool linesCut_ = false;
  // A wheel turn over an inactive window scrolls without touching the text cursor, which
  // belongs to the active window.
  bool keepTextCursor_ = false;

 private:
  // InsertText, the cursor left at the start of the text or placed behind it.
  void InsertText(std::string_view text, bool cursorBehind);
};

}  // namespace orvex
