// TTextZone's keyboard: the key table, typing in both modes, the line-editing keys, word
// moves, character ranges across lines and the clipboard.
#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/screen.h"
#include "platform/tune.h"
#include "ui/application.h"
#include "ui/text_zone.h"

namespace orvex {

namespace {

// Each FatalError call in this file passes this module name together with one of the numbers
// below.
constexpr const char* kModule = "ttextzn";
constexpr int kNoSecondLineLine = 873;
constexpr int kRangeSizeLine = 1017;
constexpr int kNoIndentedCharacterLine = 3192;
constexpr int kInsertCharsLine = 3739;

// Passed to PlayTune when a typed character has no room on the line.
constexpr int kRefusalTune = 1;

// The spaces a line begins with (all of it when it holds only spaces).
std::size_t LeadingSpaces(const std::string& text) {
  // For example, "   ab" gives 3, a line of four spaces gives 4, and the empty line gives 0.
  const std::size_t spaces = text.find_first_not_of(' ');
  return spaces == std::string::npos ? text.size() : spaces;
}

// True when the stored text before the column holds nothing but spaces.
bool OnlySpacesBefore(const std::string& text, int column) {
  // Column 1 always gives true. For "  x", column 3 compares 2 with 2 and gives true, while column
  // 4 compares 2 with 3 and gives false. When the column lies past the stored text, only the
  // text's own length is checked, so "  " at column 10 gives true.
  return LeadingSpaces(text) >= std::min(text.size(), static_cast<std::size_t>(column - 1));
}

}  // namespace

// Writing by index up to column maxLineLength_ is only in range after this padding. A line already
// at or beyond that length is left as it is, and the reference points into the line record itself.
std::string& TTextZone::PaddedCursorLine() {
  std::string& text = LineAt(cursorLine_)->text;
  if (static_cast<int>(text.size()) < maxLineLength_) {
    text.resize(static_cast<std::size_t>(maxLineLength_), ' ');
  }
  return text;
}

bool TTextZone::HandleKey(int key, int character) {
  // The base object sees every key first, and an unfocused zone passes on whatever that leaves.
  if (TObject::HandleKey(key, character)) return true;
  if (!focused_) return false;
  if (IsPrintableKey(key)) {
    // Only the low byte of a printable key is typed.
    TypeCharacter(static_cast<std::uint8_t>(key & 0xFF));
    return true;
  }
  // Both bits must be set. The plain and shifted key pairs below share one case and differ only in
  // whether the move extends the selection.
  const bool shift = (key & 0x300) == 0x300;
  switch (key) {
    case kKeyBackspace:
      Backspace();
      break;
    case kKeyTab:
      TabKey();
      break;
    case kKeyEnter:
      NewLine();
      break;
    case kKeyCtrlY:
      DeleteCursorLine();
      break;
    case kKeyShiftTab:
      break;  // consumed: the focus never leaves the zone this way
    case kKeyHome:
    case kKeyShiftHome:
      MoveCursorTo(shift, 1, cursorLine_);
      break;
    case kKeyUp:
    case kKeyShiftUp:
      MoveCursorTo(shift, cursorColumn_, cursorLine_ - 1);
      break;
    case kKeyPageUp:
    case kKeyShiftPageUp:
      PageUp(shift);
      break;
    case kKeyLeft:
    case kKeyShiftLeft:
      MoveCursorTo(shift, cursorColumn_ - 1, cursorLine_);
      break;
    case kKeyRight:
    case kKeyShiftRight:
      MoveCursorTo(shift, cursorColumn_ + 1, cursorLine_);
      break;
    case kKeyEnd:
    case kKeyShiftEnd:
      MoveCursorTo(shift, LineLength(cursorLine_) + 1, cursorLine_);
      break;
    case kKeyDown:
    case kKeyShiftDown:
      // Down stops at the last line, while Up hands MoveCursorTo a line one lower, which is 0 on
      // the first line.
      MoveCursorTo(shift, cursorColumn_, cursorLine_ < lineCount_ ? cursorLine_ + 1 : lineCount_);
      break;
    case kKeyPageDown:
    case kKeyShiftPageDown:
      PageDown(shift);
      break;
    case kKeyInsert:
      SetTypingMode(TypingMode() == kTypingInsert ? kTypingOverwrite : kTypingInsert);
      // A hidden text cursor stays hidden with its new shape.
      PlaceCursor(cursorColumn_, cursorLine_, false);
      break;
    case kKeyShiftInsert:
      Paste();
      break;
    case kKeyDelete:
      DeleteKey();
      break;
    case kKeyShiftDelete:
      Cut();
      break;
    case kKeyCtrlLeft:
    case kKeyCtrlShiftLeft:
      // The Ctrl keys are compared directly, as the shift test above is not used for them.
      WordLeft(key == kKeyCtrlShiftLeft);
      break;
    case kKeyCtrlRight:
    case kKeyCtrlShiftRight:
      WordRight(key == kKeyCtrlShiftRight);
      break;
    case kKeyCtrlEnd:
    case kKeyCtrlPageDown:
    case kKeyCtrlShiftEnd:
    case kKeyCtrlShiftPageDown:
      // Goes behind the last character of the last line.
      MoveCursorTo(key == kKeyCtrlShiftEnd || key == kKeyCtrlShiftPageDown,
                   LineLength(lineCount_) + 1, lineCount_);
      break;
    case kKeyCtrlHome:
    case kKeyCtrlPageUp:
    case kKeyCtrlShiftHome:
    case kKeyCtrlShiftPageUp:
      MoveCursorTo(key == kKeyCtrlShiftHome || key == kKeyCtrlShiftPageUp, 1, 1);
      break;
    case kKeyCtrlInsert:
      Copy();
      break;
    default:
      return false;
  }
  return true;
}

// Cursor moves.

void TTextZone::PageUp(bool extend) {
  ChangeTopLine(std::max(1, topLine_ - textRows_));
  MoveCursorTo(extend, cursorColumn_, std::max(1, cursorLine_ - textRows_));
}

void TTextZone::PageDown(bool extend) {
  // Counted in long long so the sums cannot overflow int. The top is held so the last page fills
  // the view: with 100 lines, 20 rows and top 90, it becomes min(110, 81) = 81. When there are
  // fewer lines than rows, the result goes below 1 and is raised to 1.
  const long long top = std::min<long long>(static_cast<long long>(topLine_) + textRows_,
                                            static_cast<long long>(lineCount_) - textRows_ + 1);
  ChangeTopLine(static_cast<int>(std::max<long long>(top, 1)));
  const long long line =
      std::min<long long>(static_cast<long long>(cursorLine_) + textRows_, lineCount_);
  MoveCursorTo(extend, cursorColumn_, static_cast<int>(line));
}

void TTextZone::WordLeft(bool extend) {
  if (cursorColumn_ == 1) {
    if (cursorLine_ == 1) return;
    // The position behind the last stored character counts as a non-space.
    const std::string& text = LineAt(cursorLine_ - 1)->text;
    // For "foo bar" the scan stops at index 4, giving column 5. For "foo " it stops at once,
    // giving column 5, behind the trailing space.
    std::size_t position = text.size();
    while (position > 0 && text[position - 1] != ' ') --position;
    MoveCursorTo(extend, static_cast<int>(position) + 1, cursorLine_ - 1);
    return;
  }
  const std::string& text = LineAt(cursorLine_)->text;
  // The cursor may stand past the stored text, so positions there read as spaces.
  auto at = [&text](long long i) {
    return i < static_cast<long long>(text.size()) ? text[i] : ' ';
  };
  // Starts at the character before the cursor, skips spaces, then skips the word. For "ab  cd"
  // with the cursor at column 7, i ends at index 3, so the cursor lands on column 5, the 'c'.
  long long i = cursorColumn_ - 2;
  while (i >= 0 && at(i) == ' ') --i;
  while (i >= 0 && at(i) != ' ') --i;
  MoveCursorTo(extend, static_cast<int>(i) + 2, cursorLine_);
}

void TTextZone::WordRight(bool extend) {
  const int length = LineLength(cursorLine_);
  // Index i is column i + 1, so the scan starts at the character after the cursor. It passes the
  // rest of the word, the space that ended it, and any further spaces. For "ab cd" at column 1,
  // the cursor lands on column 4.
  if (cursorColumn_ <= length) {
    const std::string& text = LineAt(cursorLine_)->text;
    int i = cursorColumn_;
    while (i < length && text[i] != ' ') ++i;
    if (i < length) ++i;
    while (i < length && text[i] == ' ') ++i;
    MoveCursorTo(extend, i + 1, cursorLine_);
    return;
  }
  // Behind the text of the last line there is nowhere to go. Otherwise the cursor goes to the
  // first non-space of the next line.
  if (cursorLine_ == lineCount_) return;
  const std::size_t spaces = LeadingSpaces(LineAt(cursorLine_ + 1)->text);
  MoveCursorTo(extend, static_cast<int>(spaces) + 1, cursorLine_ + 1);
}

// Typing and the editing keys.

void TTextZone::TypeCharacter(std::uint8_t character) {
  if (!editable_) return;
  if (selecting_) DeleteSelection();
  // Column maxLineLength_ + 1 is the place behind a full line, so nothing is typed there.
  if (cursorColumn_ == maxLineLength_ + 1) {
    PlayTune(kRefusalTune);
    return;
  }
  if (TypingMode() == kTypingOverwrite) {
    // Overwrite replaces the byte under the cursor in the padded line, and Insert mode goes
    // through InsertChars.
    PaddedCursorLine()[static_cast<std::size_t>(cursorColumn_ - 1)] = static_cast<char>(character);
    RedrawLines(cursorLine_, cursorLine_);
    PlaceCursor(cursorColumn_ + 1, cursorLine_, true);
    TextChanged();
    return;
  }
  InsertChars(1, character);
}

void TTextZone::InsertChars(int count, std::uint8_t character) {
  if (!editable_) return;
  // A call without the focus is a broken precondition and ends the program.
  if (!focused_) FatalError(0, kModule, kInsertCharsLine);
  if (count < 1) return;
  ClearSelection();
  std::string& text = PaddedCursorLine();
  // The stored tail from the cursor moves right by count, as far as it fits. With limit 10, column
  // 3, count 3 and "abcdef", the tail "cdef" (4) fits in 5, giving "abXXXcdef ". Whatever would
  // pass the limit is lost. copy_backward is needed because the ranges overlap.
  const long long c = cursorColumn_ - 1;
  const long long limit = maxLineLength_;
  if (c + count < limit) {
    const long long tail =
        TrimmedLength(std::string_view(text).substr(static_cast<std::size_t>(c)));
    const long long moved = std::min(tail, limit - c - count);
    std::copy_backward(text.begin() + c, text.begin() + c + moved,
                       text.begin() + c + count + moved);
  }
  // When count reaches past the limit, only the bytes up to the limit are written, and the cursor
  // stops at limit + 1.
  const long long written = std::min<long long>(count, limit - c);
  if (written > 0) std::fill_n(text.begin() + c, written, static_cast<char>(character));
  RedrawLines(cursorLine_, cursorLine_);
  PlaceCursor(static_cast<int>(std::min(c + 1 + count, limit + 1)), cursorLine_, true);
  TextChanged();
}

void TTextZone::NewLine() {
  if (!editable_) return;
  if (selecting_) DeleteSelection();
  const std::string& text = LineAt(cursorLine_)->text;
  // With the cursor inside the line's indentation, the break goes at column 1. The cursor then
  // follows the line to its first non-space, which must exist because the trimmed length is not
  // zero.
  if (TrimmedLength(text) != 0 && OnlySpacesBefore(text, cursorColumn_)) {
    // The line moves down whole, keeping its indentation.
    PlaceCursor(1, cursorLine_, false);
    InsertText("\n");
    const std::string& moved = LineAt(cursorLine_ + 1)->text;
    const std::size_t first = moved.find_first_not_of(' ');
    if (first == std::string::npos) FatalError(0, kModule, kNoIndentedCharacterLine);
    PlaceCursor(static_cast<int>(first) + 1, cursorLine_ + 1, true);
    return;
  }
  InsertText("\n");
  PlaceCursor(1, cursorLine_ + 1, true);
  // A split line's new part is indented like the nearest indented line above it.
  const int indent = IndentAbove(maxLineLength_);
  if (indent > 1) InsertChars(indent - 1, ' ');
  PlaceCursor(cursorColumn_, cursorLine_, true);
}

// Lines are searched from the nearest upwards. A line whose leading spaces reach the limit is
// skipped, and so is an empty one. With no match the result is 1.
int TTextZone::IndentAbove(int limit) {
  for (int number = cursorLine_ - 1; number >= 1; --number) {
    const std::string& text = LineAt(number)->text;
    if (text.empty()) continue;
    const long long count = std::min<long long>(static_cast<long long>(LeadingSpaces(text)), limit);
    if (count == limit) continue;
    return static_cast<int>(count) + 1;
  }
  return 1;
}

void TTextZone::Backspace() {
  if (!editable_) return;
  if (selecting_) {
    DeleteSelection();
    return;
  }
  if (cursorColumn_ == 1) {
    if (cursorLine_ == 1) return;
    const int above = cursorLine_ - 1;
    // Column 0 of the cursor line keeps nothing of it. Its text is joined behind the last
    // character of the line above.
    DeleteRange(LineLength(above) + 1, above, 0, cursorLine_);
    return;
  }
  if (OnlySpacesBefore(LineAt(cursorLine_)->text, cursorColumn_)) {
    // Inside the indentation, backspace removes spaces back to a shallower indent. With the cursor
    // at column 9, and the lines above indented 8 and then 4, the line indented 8 is skipped, so
    // columns 5 to 8 go.
    DeleteRange(IndentAbove(cursorColumn_ - 1), cursorLine_, cursorColumn_ - 1, cursorLine_);
  } else {
    DeleteRange(cursorColumn_ - 1, cursorLine_, cursorColumn_ - 1, cursorLine_);
  }
}

void TTextZone::TabKey() {
  if (!editable_) return;
  int count = 0;
  for (int number = cursorLine_ - 1; number >= 1; --number) {
    const std::string& text = LineAt(number)->text;
    const int length = TrimmedLength(text);
    if (length == 0) continue;
    // Only a line above that reaches the cursor column sets the count, and the count then lands on
    // the start of its next word. The search stops at the first non-empty line either way.
    if (length >= cursorColumn_) {
      int i = cursorColumn_ - 1;
      while (i < length && text[i] != ' ') ++i;
      while (i < length && text[i] == ' ') ++i;
      count = i + 1 - cursorColumn_;
    }
    break;
  }
  // Otherwise the cursor goes to the next tab stop: with width 4, column 6 gets 3 spaces and lands
  // on column 9.
  if (count <= 0) count = tabWidth_ - (cursorColumn_ - 1) % tabWidth_;
  InsertChars(count, ' ');
}

void TTextZone::DeleteKey() {
  if (!editable_) return;
  if (selecting_) {
    DeleteSelection();
    return;
  }
  const int length = LineLength(cursorLine_);
  if (length < cursorColumn_) {
    if (cursorLine_ == lineCount_) return;
    // Behind the text, the next line is joined onto this one.
    DeleteRange(cursorColumn_, cursorLine_, 0, cursorLine_ + 1);
    return;
  }
  std::string& text = PaddedCursorLine();
  // The bytes after the cursor shift left one place and the freed last byte becomes a space, so
  // "abcd" at column 2 becomes "acd ".
  std::copy(text.begin() + cursorColumn_, text.begin() + length, text.begin() + cursorColumn_ - 1);
  text[static_cast<std::size_t>(length - 1)] = ' ';
  RedrawLines(cursorLine_, cursorLine_);
  TextChanged();
}

void TTextZone::DeleteCursorLine() {
  if (!editable_) return;
  DeleteLine(cursorLine_);
  // When no line from the cursor down holds text, the cursor returns to column 1.
  for (int number = cursorLine_; number <= lineCount_; ++number) {
    if (LineLength(number) != 0) return;
  }
  PlaceCursor(1, cursorLine_, true);
}

// Ranges.

bool TTextZone::NormalizeRange(int& firstColumn, int& firstLine, int& lastColumn,
                               int& lastLine) const {
  // A start before the text becomes its start, and an end past it becomes the last line's last
  // column. Column 0 at the end means no byte of the last line. False means the range is empty or
  // reversed.
  if (firstLine < 1) {
    firstLine = 1;
    firstColumn = 1;
  } else {
    firstColumn = std::clamp(firstColumn, 1, maxLineLength_ + 1);
  }
  if (lastLine > lineCount_) {
    lastLine = lineCount_;
    lastColumn = maxLineLength_;
  } else {
    lastColumn = std::clamp(lastColumn, 0, maxLineLength_);
  }
  return !(lastLine < firstLine || (lastLine == firstLine && lastColumn < firstColumn));
}

void TTextZone::DeleteRange(int firstColumn, int firstLine, int lastColumn, int lastLine) {
  if (!editable_) return;
  ClearSelection();
  if (!NormalizeRange(firstColumn, firstLine, lastColumn, lastLine)) return;
  // The line is padded for the change and trimmed again unless the cursor stays on it.
  auto reshape = [this](int number) {
    if (number != cursorLine_ || !focused_) TrimLine(number);
  };
  if (firstLine == lastLine) {
    std::string& text = LineAt(firstLine)->text;
    const int length = TrimmedLength(text);
    // A start beyond the text removes nothing, yet the cursor is still placed and TextChanged
    // still runs. For "abcdef", columns 2 to 4 leave "aef".
    if (length >= firstColumn) {
      const int last = std::min(lastColumn, length);
      text.resize(static_cast<std::size_t>(maxLineLength_), ' ');
      const auto removed = static_cast<std::size_t>(last - firstColumn + 1);
      text.erase(static_cast<std::size_t>(firstColumn - 1), removed);
      text.append(removed, ' ');
      reshape(firstLine);
      RedrawLines(firstLine, firstLine);
    }
  } else {
    // opened_ is cleared so that no row is drawn while lines go, and RedrawText then paints once.
    const bool wasOpened = opened_;
    opened_ = false;
    const std::string& lastText = LineAt(lastLine)->text;
    const int lastLength = TrimmedLength(lastText);
    const int kept = std::min(lastColumn, lastLength);
    // The tail is copied before the deletions, which free the record that lastText refers to.
    // Deleting from the bottom up keeps the numbers of the lines still to go.
    const std::string tail = lastText.substr(static_cast<std::size_t>(kept),
                                             static_cast<std::size_t>(lastLength - kept));
    for (int number = lastLine; number > firstLine; --number) DeleteLine(number);
    std::string& text = LineAt(firstLine)->text;
    text.resize(static_cast<std::size_t>(maxLineLength_), ' ');
    const auto start = static_cast<std::size_t>(firstColumn - 1);
    const std::size_t room = text.size() - std::min(start, text.size());
    const std::size_t written = std::min(tail.size(), room);
    // A start at maxLineLength_ + 1 leaves no room, so the tail is lost.
    if (start < text.size()) {
      text.replace(start, written, tail, 0, written);
      std::fill(text.begin() + static_cast<long>(start + written), text.end(), ' ');
    }
    reshape(firstLine);
    opened_ = wasOpened;
    RedrawText();
  }
  PlaceCursor(firstColumn, firstLine, true);
  TextChanged();
}

void TTextZone::DeleteSelection() {
  if (!editable_ || !selecting_) return;
  DeleteRange(selStartColumn_, selStartLine_, selEndColumn_, selEndLine_);
  PlaceCursor(cursorColumn_, cursorLine_, true);
}

void TTextZone::InsertText(std::string_view text) {
  InsertText(text, false);
}

void TTextZone::InsertTyped(std::string_view text) {
  InsertText(text, true);
}

void TTextZone::InsertText(std::string_view text, bool cursorBehind) {
  if (!editable_) return;
  DeleteSelection();
  // Text from a zero byte on is dropped.
  text = text.substr(0, text.find('\0'));
  if (text.empty()) return;
  const int line = cursorLine_;
  const auto column = static_cast<std::size_t>(cursorColumn_ - 1);
  const std::string padded = PaddedCursorLine();
  const std::string left = padded.substr(0, std::min(column, padded.size()));
  // Where the inserted text ends: its tabs are expanded where they land, and what is pushed
  // past the line's end is lost.
  int endColumn = 0;
  int endLine = line;
  if (text.find('\n') == std::string_view::npos) {
    std::string joined = left;
    joined.append(text);
    // StoredForm expands tabs where they land and cuts at the line length, so the end column
    // counts them as stored.
    endColumn = static_cast<int>(StoredForm(joined).size()) + 1;
    if (column < padded.size()) joined.append(padded, column);
    ReplaceLine(line, joined, nullptr);
  } else {
    const bool wasOpened = opened_;
    opened_ = false;
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
      std::size_t end = text.find('\n', start);
      pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    const int length = TrimmedLength(padded);
    const std::string rest =
        column < static_cast<std::size_t>(length) ? padded.substr(column, length - column) : "";
    ReplaceLine(line, left + std::string(pieces.front()), nullptr);
    if (pieces.size() < 2) FatalError(0, kModule, kNoSecondLineLine);
    long long number = line;
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
      // Once the zone is full, InsertLine refuses, and the remaining pieces are lost.
      InsertLine(static_cast<int>(std::min<long long>(++number, kMaxLines)), pieces[i]);
    }
    InsertLine(static_cast<int>(std::min<long long>(++number, kMaxLines)),
               std::string(pieces.back()) + rest);
    opened_ = wasOpened;
    RedrawLines(line, lineCount_);
    // The last piece starts at column 1, so its stored length alone gives the end column. For
    // "ab\n\tc" with width 4, it stores "    c", giving column 6.
    endColumn = static_cast<int>(StoredForm(pieces.back()).size()) + 1;
    endLine = static_cast<int>(std::min<long long>(number, lineCount_));
  }
  if (cursorBehind) {
    PlaceCursor(endColumn, endLine, true);
  } else {
    PlaceCursor(cursorColumn_, cursorLine_, true);
  }
  TextChanged();
}

// The count includes the terminating zero, so an empty range gives 1. One line counts every
// column, padded: columns 3 to 5 give 4. Across lines it counts the trimmed text, one line feed
// per line break, and lastColumn bytes of the last line.
std::int64_t TTextZone::RangeTextSize(int firstColumn, int firstLine, int lastColumn,
                                      int lastLine) {
  if (!NormalizeRange(firstColumn, firstLine, lastColumn, lastLine)) return 1;
  if (firstLine == lastLine) return static_cast<std::int64_t>(lastColumn) - firstColumn + 2;
  std::int64_t size = std::max(0, LineLength(firstLine) - firstColumn + 1) + 1;
  for (int number = firstLine + 1; number < lastLine; ++number) size += LineLength(number) + 1;
  return size + lastColumn + 1;
}

const char* TTextZone::RangeText(int firstColumn, int firstLine, int lastColumn, int lastLine) {
  // The buffer is emptied and released first. The pointer returned stays valid only until the next
  // call.
  rangeText_.clear();
  rangeText_.shrink_to_fit();
  if (!NormalizeRange(firstColumn, firstLine, lastColumn, lastLine)) return rangeText_.c_str();
  const std::int64_t size = RangeTextSize(firstColumn, firstLine, lastColumn, lastLine);
  // A text too big for memory gives the empty text instead of ending the program.
  std::new_handler handler = std::set_new_handler(nullptr);
  bool reserved = false;
  try {
    rangeText_.reserve(static_cast<std::size_t>(size));
    reserved = true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // The earlier handler is restored whether or not the reserve succeeded.
  std::set_new_handler(handler);
  if (!reserved) return rangeText_.c_str();
  auto columns = [this](const std::string& text, int from, int to) {
    for (int column = from; column <= to; ++column) {
      // Columns past the stored text come out as spaces.
      rangeText_.push_back(column <= static_cast<int>(text.size()) ? text[column - 1] : ' ');
    }
  };
  if (firstLine == lastLine) {
    columns(LineAt(firstLine)->text, firstColumn, lastColumn);
  } else {
    // The lines are walked through next pointers, not by calling LineAt for each one. After the
    // loop, line->next is the last line of the range.
    TextLine* line = LineAt(firstLine);
    columns(line->text, firstColumn, TrimmedLength(line->text));
    rangeText_.push_back('\n');
    for (int number = firstLine + 1; number < lastLine; ++number) {
      line = line->next;
      rangeText_.append(line->text, 0, static_cast<std::size_t>(TrimmedLength(line->text)));
      rangeText_.push_back('\n');
    }
    columns(line->next->text, 1, lastColumn);
  }
  // The text built must match RangeTextSize exactly, or the program ends.
  if (static_cast<std::int64_t>(rangeText_.size()) + 1 != size) {
    FatalError(0, kModule, kRangeSizeLine);
  }
  return rangeText_.c_str();
}

// The clipboard.

void TTextZone::Copy() {
  TApplication* application = Application();
  if (!selecting_ || application == nullptr) return;
  RangeText(selStartColumn_, selStartLine_, selEndColumn_, selEndLine_);
  // The buffer is released again once the clipboard holds the text.
  application->SetClipboard(rangeText_);
  rangeText_.clear();
  rangeText_.shrink_to_fit();
}

void TTextZone::Cut() {
  TApplication* application = Application();
  if (!editable_ || !selecting_ || application == nullptr) return;
  Copy();
  // A copy that could not be made keeps the selected text.
  if (!application->Clipboard().empty()) DeleteSelection();
}

void TTextZone::Paste() {
  TApplication* application = Application();
  if (!editable_ || application == nullptr) return;
  // A copy of the clipboard is held, so the insertion works on fixed text.
  const std::string text = application->Clipboard();
  // A paste from the terminal is typed text: the cursor ends behind it.
  if (application->PastingFromTerminal()) {
    InsertTyped(text);
  } else {
    InsertText(text);
  }
}

}  // namespace orvex
