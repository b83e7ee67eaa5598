// TTextZone: construction, drawing, the cursor and the view, the selection, the scroll bar
// coupling, focus and the mouse.
#include "ui/text_zone.h"

#include <algorithm>

#include "platform/pointer.h"
#include "platform/screen.h"
#include "ui/application.h"
#include "ui/scroll_bar.h"
#include "ui/window.h"

namespace orvex {

namespace {

// Typing mode shared by every zone, handed to SetTextCursor as the cursor's mode; SetTypingMode
// keeps it at one of the two constants, and it starts as insert.
int typingMode = kTypingInsert;

// Shared by all zones: they break the loops zone -> bar -> zone and notification -> handler
// -> same notification.
bool inLinesChanged = false;
bool inTopLineChanged = false;
bool inLeftColumnChanged = false;
// While VerticalBarMoved runs, a nested call for any vertical bar returns false at once instead of
// scrolling a second time.
bool inVerticalReaction = false;
bool inHorizontalReaction = false;

// Scoped flag holder: the constructor records whether the flag was clear and sets it; the
// destructor clears it only if this guard set it. For example, an outer guard sees false (entered,
// sets true), a nested one sees true (not entered), the nested destructor leaves the flag set, and
// only the outer destructor clears it.
class Guard {
 public:
  // entered_ reads the flag before the body sets it; members are initialised in declaration order,
  // so flag_ is bound first.
  explicit Guard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~Guard() {
    if (entered_) flag_ = false;
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  // False when the guarded call was already running.
  bool Entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

// Frame cell codes for a zone: the eight edge and corner pieces, plus the two cells drawn side by
// side where both scroll bars meet.
struct ZoneGlyphs {
  std::uint8_t topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
  std::uint8_t corner[2];
};

constexpr ZoneGlyphs kRomGlyphs = {218, 196, 191, 179, 179, 223, 223, 223, {193, 217}};
constexpr ZoneGlyphs kOwnGlyphs = {197, 197, 197, 180, 194, 195, 195, 195, {197, 212}};

// The second table is used when FontMode() returns 1, the first otherwise; Redraw fetches it on
// every call.
const ZoneGlyphs& Glyphs() {
  return FontMode() == 1 ? kOwnGlyphs : kRomGlyphs;
}

// Caption colours: the first while the zone has focus in the active window, the second otherwise
// (see Draw).
constexpr std::uint8_t kCaptionFocusedAttribute = MakeAttribute(kWhite, kBlue);
constexpr std::uint8_t kCaptionAttribute = MakeAttribute(kBlack, kLightGrey);
// DrawLine picks the first for selected text when focused in the active window, the second
// otherwise, so a selection stays visible but dimmed.
constexpr std::uint8_t kSelectedAttribute = MakeAttribute(kWhite, kBlack);
constexpr std::uint8_t kSelectedInactiveAttribute = MakeAttribute(kWhite, kDarkGrey);
constexpr std::uint8_t kCornerAttribute = MakeAttribute(kBlack, kLightGrey);

// Waits in milliseconds between scroll steps while a drag holds the pointer past a text edge: the
// first step waits longer, each later step in the same drag waits the shorter time.
constexpr long kFirstScrollWaitMs = 150;
constexpr long kScrollWaitMs = 70;

// Value handler of the vertical bar: the bar's owner is the zone that created it, and the zone's
// top line follows the bar's value; false means a reaction was already running.
bool VerticalBarMoved(TObject* bar, const char*) {
  Guard guard(inVerticalReaction);
  if (!guard.Entered()) return false;
  static_cast<TTextZone*>(bar->Owner())->ScrollToLine(static_cast<TScrollBar*>(bar)->Value());
  return true;
}

bool HorizontalBarMoved(TObject* bar, const char*) {
  Guard guard(inHorizontalReaction);
  if (!guard.Entered()) return false;
  static_cast<TTextZone*>(bar->Owner())->ScrollToColumn(static_cast<TScrollBar*>(bar)->Value());
  return true;
}

// Takes long long so callers can pass sums that would overflow int, and uses max(low, high) so an
// empty range yields low. Example: 3 lines in 10 rows gives high = 3 - 10 + 1 = -6, so the result
// is 1.
int Clamp(long long value, int low, int high) {
  return static_cast<int>(std::clamp<long long>(value, low, std::max(low, high)));
}

}  // namespace

int TTextZone::TypingMode() {
  return typingMode;
}

void TTextZone::SetTypingMode(int mode) {
  // Any value other than kTypingOverwrite becomes kTypingInsert.
  typingMode = mode == kTypingOverwrite ? kTypingOverwrite : kTypingInsert;
}

TTextZone::TTextZone(TObject* owner, int x, int y, int width, int height, const char* caption,
                     int maxLineLength, int scrollBars, bool enabled)
    : TObject(owner, kKindTextZone, x, y, width, height, 15, caption, enabled,
              caption != nullptr && *caption != '\0', false) {
  // A scrollBars value outside 1..3 leaves both flags false: no bars.
  const bool vertical = scrollBars == kTextZoneVerticalBar || scrollBars == kTextZoneBothBars;
  const bool horizontal = scrollBars == kTextZoneHorizontalBar || scrollBars == kTextZoneBothBars;
  textLeft_ = 1;
  // With a caption the first row holds it and text starts one row lower; without one, Redraw puts
  // the top frame above the zone.
  textTop_ = caption_.empty() ? 0 : 1;
  // A zone too small for one text cell grows to hold one.
  const int frameColumns = vertical ? 3 : 2;
  // Frame rows are the caption row, if any, plus the horizontal bar's row.
  const int frameRows = textTop_ + (horizontal ? 1 : 0);
  width_ = std::max(width_, frameColumns + 1);
  height_ = std::max(height_, frameRows + 1);
  textColumns_ = width_ - frameColumns;
  textRows_ = height_ - frameRows;
  // Kept well below the int limit, so that column arithmetic never overflows.
  maxLineLength_ = std::clamp(maxLineLength, 1, kMaxLineLength);
  if (vertical) {
    // Starts disabled with range 1..1; LinesChanged enables it once the lines outnumber the text
    // rows. A page step is one screen of rows.
    verticalBar_ = new TScrollBar(this, true, width_ - 2, textTop_, textRows_, false);
    verticalBar_->SetEnableAllowed(false);
    verticalBar_->SetRange(1, 1);
    verticalBar_->SetLineStep(1);
    verticalBar_->SetPageStep(textRows_);
  }
  if (horizontal) {
    // The cursor may stand one column past the longest line, so the view must be able to reach
    // column maxLineLength_ + 1; the bar only scrolls when that column does not fit.
    const bool scrolls = static_cast<long long>(maxLineLength_) + 1 > textColumns_;
    horizontalBar_ = new TScrollBar(this, false, 0, height_ - 1,
                                    vertical ? textColumns_ + 1 : textColumns_ + 2, scrolls);
    horizontalBar_->SetEnableAllowed(scrolls);
    horizontalBar_->SetRange(1, LastLeftColumn());
    horizontalBar_->SetLineStep(1);
    horizontalBar_->SetPageStep(textColumns_);
  }
  // Each bar's value change scrolls this zone through the handlers above.
  if (verticalBar_ != nullptr) verticalBar_->SetValueHandler(&VerticalBarMoved, "");
  if (horizontalBar_ != nullptr) horizontalBar_->SetValueHandler(&HorizontalBarMoved, "");
  // A zone always starts with one empty line, so the clamps to 1..lineCount_ used for the cursor
  // and view have a line to land on.
  InsertLine(1, "");
}

// Handler slots are cleared, the two text buffers freed and the bars created by the constructor
// deleted before the lines are freed.
TTextZone::~TTextZone() {
  for (Handler* slot :
       {&linesHandler_, &textHandler_, &cursorLineHandler_, &cursorColumnHandler_, &cursorHandler_,
        &topLineHandler_, &leftColumnHandler_, &selectionHandler_}) {
    ClearHandler(*slot);
  }
  rangeText_.clear();
  lineCopy_.clear();
  delete horizontalBar_;
  // Each check of these pointers in this file treats null as no bar.
  horizontalBar_ = nullptr;
  delete verticalBar_;
  verticalBar_ = nullptr;
  EmptyLines();
}

void TTextZone::SetEditable() {
  editable_ = true;
}

void TTextZone::SetReadOnly() {
  editable_ = false;
}

// Drawing.

void TTextZone::Redraw() {
  if (!opened_) return;
  TObject::Redraw();
  const ZoneGlyphs& glyphs = Glyphs();
  const int left = WindowX();
  const int top = WindowY();
  const int ownerColour = owner_ != nullptr ? owner_->Colour() : 0;
  // Frame cells outside the text take the owner's colour, low nibble shifted into the high nibble
  // by * 16; for example, owner colour 0x17 gives 0x70.
  window_->SetAttribute(static_cast<std::uint8_t>((ownerColour & 0x0F) * 16));
  if (caption_.empty()) {
    // textTop_ is 0 here, so the top frame row lies one row above the zone.
    window_->MoveCursor(left, top - 1);
    window_->PutChar(glyphs.topLeft);
    window_->RepeatChar(width_ - 2, glyphs.top);
    window_->PutChar(glyphs.topRight);
  }
  // The bottom frame lies just below the zone; a horizontal bar takes that place when present.
  if (horizontalBar_ == nullptr) {
    window_->MoveCursor(left, top + height_);
    window_->PutChar(glyphs.bottomLeft);
    window_->RepeatChar(width_ - 2, glyphs.bottom);
    window_->PutChar(glyphs.bottomRight);
  }
  window_->SetAttribute(TDrawingSurface::TextAttribute(colour_));
  for (int row = 0; row < textRows_; ++row) {
    window_->MoveCursor(left, top + textTop_ + row);
    window_->PutChar(glyphs.left);
    // A vertical bar replaces the right frame column.
    if (verticalBar_ == nullptr) {
      window_->MoveCursor(left + width_ - 1, top + textTop_ + row);
      window_->PutChar(glyphs.right);
    }
  }
  if (verticalBar_ != nullptr && horizontalBar_ != nullptr) {
    // The two cells at the bottom right, where the vertical and horizontal bars meet.
    window_->MoveCursor(left + width_ - 2, top + height_ - 1);
    window_->SetAttribute(kCornerAttribute);
    window_->PutChar(glyphs.corner[0]);
    window_->PutChar(glyphs.corner[1]);
  }
  RedrawText();
}

void TTextZone::Draw() {
  // Draw paints only the caption; a zone without one has nothing to show here.
  if (!opened_ || caption_.empty()) return;
  window_->MoveCursor(WindowX(), WindowY());
  window_->SetAttribute(focused_ && WindowIsActive() ? kCaptionFocusedAttribute
                                                     : kCaptionAttribute);
  window_->PutCaption(caption_, enabled_, width_);
}

void TTextZone::DrawFocus() {
  Draw();
  // Focus changes the selection colour in DrawLine, so the selected lines are repainted with it.
  if (selecting_) RedrawLines(selStartLine_, selEndLine_);
}

void TTextZone::RedrawText() {
  if (!opened_) return;
  // Walks the list from the record of the first visible line, which ChangeTopLine keeps in step
  // with topLine_; rows after the last line are blanked.
  TextLine* line = topLineRecord_;
  for (int row = 0; row < textRows_; ++row) {
    window_->MoveCursor(WindowX() + textLeft_, WindowY() + textTop_ + row);
    if (line != nullptr) {
      DrawLine(line, topLine_ + row);
      line = line->next;
    } else {
      window_->SetAttribute(TDrawingSurface::TextAttribute(colour_));
      window_->RepeatChar(textColumns_, ' ');
    }
  }
}

void TTextZone::RedrawLines(int first, int last) {
  // Requests for no lines, or for a range wholly outside 1..lineCount_, do nothing.
  if (!opened_ || first > last || last < 1 || first > lineCount_) return;
  const int from = std::max(first, topLine_);
  const int to = static_cast<int>(std::min<long long>(
      {static_cast<long long>(last), static_cast<long long>(topLine_) + textRows_ - 1,
       static_cast<long long>(lineCount_)}));
  if (from > to) return;
  TextLine* line = LineAt(from);
  for (int number = from; number <= to && line != nullptr; ++number, line = line->next) {
    window_->MoveCursor(WindowX() + textLeft_, WindowY() + textTop_ + number - topLine_);
    DrawLine(line, number);
  }
}

void TTextZone::DrawLine(TextLine* line, int number) {
  const bool bright = focused_ && WindowIsActive();
  const std::uint8_t selected = bright ? kSelectedAttribute : kSelectedInactiveAttribute;
  const std::uint8_t normal = TDrawingSurface::TextAttribute(colour_);
  int from = 0;
  int to = 0;
  // from and to stay 0 when the line holds no selection, so the last call then paints from column
  // 1.
  SelectionOnLine(number, from, to);
  const char* text = line->text.c_str();
  const int length = static_cast<int>(line->text.size());
  // Example: selection columns 3..5 on this line paints 1..2 plain, 3..5 selected, then 6 to the
  // right edge plain. A selection ending at column 1 of its last line stores end column 0, so that
  // line is painted wholly plain.
  if (to != 0) {
    DrawLinePart(text, length, 1, from - 1, normal);
    DrawLinePart(text, length, from, to, selected);
  }
  DrawLinePart(text, length, to + 1, leftColumn_ + textColumns_ - 1, normal);
}

void TTextZone::DrawLinePart(const char* text, int length, int first, int last,
                             std::uint8_t attribute) {
  // Columns are numbered from 1 and cut to leftColumn_..leftColumn_ + textColumns_ - 1; columns
  // past the text's length show spaces.
  first = std::max(first, leftColumn_);
  last = std::min(last, leftColumn_ + textColumns_ - 1);
  if (first > last) return;
  window_->SetAttribute(attribute);
  for (int column = first; column <= last; ++column) {
    window_->PutChar(column <= length ? static_cast<std::uint8_t>(text[column - 1]) : ' ');
  }
}

// Cursor and view.

void TTextZone::PlaceCursor(int column, int line, bool follow) {
  // Column maxLineLength_ + 1 is allowed so the cursor can stand just after a full line.
  column = Clamp(column, 1, maxLineLength_ + 1);
  line = Clamp(line, 1, lineCount_);
  const bool lineChanged = line != cursorLine_;
  const bool columnChanged = column != cursorColumn_;
  cursorColumn_ = column;
  // Only the focused zone keeps its cursor line padded: the line left is trimmed and the new one
  // padded. old is 0 while there was no cursor line yet.
  if (lineChanged) {
    const int old = cursorLine_;
    cursorLine_ = line;
    if (focused_) {
      if (old != 0) TrimLine(old);
      PadLine(line);
    }
  }
  // Sums done in long long, as in RedrawLines.
  auto visible = [this] {
    return cursorColumn_ >= leftColumn_ &&
           static_cast<long long>(cursorColumn_) <=
               static_cast<long long>(leftColumn_) + textColumns_ - 1 &&
           cursorLine_ >= topLine_ &&
           static_cast<long long>(cursorLine_) <= static_cast<long long>(topLine_) + textRows_ - 1;
  };
  // The view moves only when following and only as far as needed: a cursor left of or above the
  // view goes to its left or top edge, one right of or below it goes to the right or bottom edge.
  // Example: 10 columns, left column 1, cursor column 15 gives left column 6, showing 6..15.
  if (!visible() && follow) {
    // The right and bottom tests compare against the view as it was on entry.
    const int left = leftColumn_;
    const int top = topLine_;
    if (cursorColumn_ < left) {
      ChangeLeftColumn(Clamp(cursorColumn_, 1, LastLeftColumn()));
    }
    if (cursorLine_ < top) {
      ChangeTopLine(Clamp(cursorLine_, 1, lineCount_ - textRows_ + 1));
    }
    if (static_cast<long long>(cursorColumn_) > static_cast<long long>(left) + textColumns_ - 1) {
      ChangeLeftColumn(std::max(1, cursorColumn_ - textColumns_ + 1));
    }
    if (static_cast<long long>(cursorLine_) > static_cast<long long>(top) + textRows_ - 1) {
      ChangeTopLine(std::max(1, cursorLine_ - textRows_ + 1));
    }
  }
  // During a wheel turn over an inactive window the text cursor is left alone. Otherwise it is
  // shown when the window is active and the cursor either was asked to be followed or is in view,
  // and hidden elsewhere.
  if (focused_ && !keepTextCursor_) {
    if (WindowIsActive() && (follow || visible())) {
      SetTextCursor(ScreenX() + textLeft_ + cursorColumn_ - leftColumn_,
                    ScreenY() + textTop_ + cursorLine_ - topLine_, typingMode);
    } else {
      HideTextCursor();
    }
  }
  // Handlers run after the cursor and view have settled: line, then column, then the general move.
  if (lineChanged) CursorLineChanged();
  if (columnChanged) CursorColumnChanged();
  if (lineChanged || columnChanged) CursorMoved();
}

void TTextZone::ChangeTopLine(int line) {
  // Out-of-range lines are ignored here rather than clamped; callers clamp first.
  if (line == topLine_ || line < 1 || line > lineCount_) return;
  topLine_ = line;
  topLineRecord_ = nullptr;  // not a starting point for the look-up that finds it again
  topLineRecord_ = LineAt(line);
  RedrawText();
  // The cursor's screen cell moved with the view; a non-following PlaceCursor repositions the text
  // cursor without scrolling back.
  PlaceCursor(cursorColumn_, cursorLine_, false);
  TopLineChanged();
}

void TTextZone::ChangeLeftColumn(int column) {
  // No range check here: ScrollToColumn and PlaceCursor pass columns already within
  // 1..LastLeftColumn().
  if (column == leftColumn_) return;
  leftColumn_ = column;
  RedrawText();
  PlaceCursor(cursorColumn_, cursorLine_, false);
  LeftColumnChanged();
}

int TTextZone::LastLeftColumn() const {
  // Example: line length 80 and 78 text columns give 80 - 78 + 2 = 4, so columns 4..81 are in
  // view, the last being the cursor's place after a full line.
  return std::max(1, maxLineLength_ - textColumns_ + 2);
}

void TTextZone::SetCursor(int column, int line, bool follow) {
  // Drops any selection, so it is a plain move.
  ClearSelection();
  PlaceCursor(column, line, follow);
}

void TTextZone::MoveCursorTo(bool extend, int column, int line) {
  if (!extend) {
    ClearSelection();
    PlaceCursor(column, line, true);
    return;
  }
  // The first extending move anchors at the cursor; later ones keep that anchor.
  if (!selecting_) {
    anchorColumn_ = cursorColumn_;
    anchorLine_ = cursorLine_;
  }
  Select(anchorColumn_, anchorLine_, column, line);
}

void TTextZone::GetCursor(int& column, int& line) const {
  column = cursorColumn_;
  line = cursorLine_;
}

void TTextZone::ScrollToLine(int line) {
  // The highest top line still filling the view; with fewer lines than rows it is 1.
  ChangeTopLine(Clamp(line, 1, lineCount_ - textRows_ + 1));
}

void TTextZone::ScrollToColumn(int column) {
  ChangeLeftColumn(Clamp(column, 1, LastLeftColumn()));
}

// Selection.

void TTextZone::Select(int anchorColumn, int anchorLine, int column, int line) {
  anchorColumn = Clamp(anchorColumn, 1, maxLineLength_ + 1);
  column = Clamp(column, 1, maxLineLength_ + 1);
  anchorLine = Clamp(anchorLine, 1, lineCount_);
  line = Clamp(line, 1, lineCount_);
  // The anchor is kept even when the selection collapses, so a drag can continue from it.
  anchorColumn_ = anchorColumn;
  anchorLine_ = anchorLine;
  // Equal ends give an empty selection: it is cleared and the cursor just moves.
  if (anchorColumn == column && anchorLine == line) {
    ClearSelection();
    PlaceCursor(column, line, true);
    return;
  }
  const bool had = selecting_;
  // Old bounds are kept so the repaint covers lines that left the selection as well as those that
  // joined it.
  int first = selStartLine_;
  int last = selEndLine_;
  // The earlier end becomes the start; the end column is one before the later end, since the
  // cursor's own cell is not selected. Example: anchor column 3 and cursor column 7 on one line
  // select columns 3..6.
  if (anchorLine < line || (anchorLine == line && anchorColumn < column)) {
    selStartColumn_ = anchorColumn;
    selStartLine_ = anchorLine;
    selEndColumn_ = column - 1;
    selEndLine_ = line;
  } else {
    selStartColumn_ = column;
    selStartLine_ = line;
    selEndColumn_ = anchorColumn - 1;
    selEndLine_ = anchorLine;
  }
  selecting_ = true;
  first = had ? std::min(first, selStartLine_) : selStartLine_;
  last = had ? std::max(last, selEndLine_) : selEndLine_;
  RedrawLines(first, last);
  PlaceCursor(column, line, true);
  // The handler runs when a selection starts, not each time it grows.
  if (!had) SelectionChanged();
}

void TTextZone::ClearSelection() {
  if (!selecting_) return;
  selecting_ = false;
  RedrawLines(selStartLine_, selEndLine_);
  SelectionChanged();
}

void TTextZone::GetSelection(int& firstColumn, int& firstLine, int& lastColumn,
                             int& lastLine) const {
  firstColumn = selStartColumn_;
  firstLine = selStartLine_;
  lastColumn = selEndColumn_;
  lastLine = selEndLine_;
}

void TTextZone::SelectionOnLine(int line, int& from, int& to) const {
  from = 0;
  to = 0;
  if (!selecting_ || line < selStartLine_ || line > selEndLine_) return;
  from = line == selStartLine_ ? selStartColumn_ : 1;
  // Lines between the first and last are selected across the whole line length.
  to = line == selEndLine_ ? selEndColumn_ : maxLineLength_;
}

// Notifications and the scroll bars.

void TTextZone::LinesChanged() {
  Guard guard(inLinesChanged);
  if (!guard.Entered()) return;
  if (verticalBar_ != nullptr) {
    // Example: 30 lines in 10 rows gives the bar the top-line range 1..21; the bar is enabled only
    // if the zone is.
    if (lineCount_ > textRows_) {
      verticalBar_->SetRange(1, lineCount_ - textRows_ + 1);
      verticalBar_->SetEnableAllowed(true);
      if (enabled_) verticalBar_->Enable();
    } else {
      verticalBar_->SetEnableAllowed(false);
    }
  }
  CallHandler(this, linesHandler_);
}

void TTextZone::TextChanged() {
  CallHandler(this, textHandler_);
}

void TTextZone::CursorLineChanged() {
  CallHandler(this, cursorLineHandler_);
}

void TTextZone::CursorColumnChanged() {
  CallHandler(this, cursorColumnHandler_);
}

void TTextZone::CursorMoved() {
  CallHandler(this, cursorHandler_);
}

// The bar is set to the new top line, then the handler runs; a reaction that comes back here
// meanwhile returns early.
void TTextZone::TopLineChanged() {
  Guard guard(inTopLineChanged);
  if (!guard.Entered()) return;
  if (verticalBar_ != nullptr) verticalBar_->SetValue(topLine_);
  CallHandler(this, topLineHandler_);
}

void TTextZone::LeftColumnChanged() {
  Guard guard(inLeftColumnChanged);
  if (!guard.Entered()) return;
  if (horizontalBar_ != nullptr) horizontalBar_->SetValue(leftColumn_);
  CallHandler(this, leftColumnHandler_);
}

void TTextZone::SelectionChanged() {
  CallHandler(this, selectionHandler_);
}

// Focus and window state.

void TTextZone::TakeFocus() {
  if (focused_) return;
  TObject::TakeFocus();
  // The base may refuse focus; padding and the text cursor need focus actually held.
  if (!focused_) return;
  // Mirrors LoseFocus: only the focused zone's cursor line is padded.
  PadLine(cursorLine_);
  PlaceCursor(cursorColumn_, cursorLine_, false);
}

void TTextZone::LoseFocus() {
  if (!focused_) return;
  TObject::LoseFocus();
  // If focus was kept, the line stays padded and the cursor shown.
  if (focused_) return;
  TrimLine(cursorLine_);
  HideTextCursor();
}

void TTextZone::SetOpened(bool flag) {
  if (opened_ == flag) return;
  TObject::SetOpened(flag);
  // Shows or hides the text cursor for the new state, without scrolling.
  if (focused_) PlaceCursor(cursorColumn_, cursorLine_, false);
}

void TTextZone::SetActive(bool flag) {
  TObject::SetActive(flag);
  // PlaceCursor shows the text cursor in an active window and hides it otherwise.
  PlaceCursor(cursorColumn_, cursorLine_, false);
}

// The mouse.

bool TTextZone::InsideText(int column, int row) {
  // Screen cells of the text area only, frame and bars excluded.
  const int left = ScreenX() + textLeft_;
  const int top = ScreenY() + textTop_;
  return column >= left && column <= left + textColumns_ - 1 && row >= top &&
         row <= top + textRows_ - 1;
}

bool TTextZone::MousePress(int column, int row) {
  // A press that cannot take focus is not handled.
  if (!focused_ && !Focus()) return false;
  if (TObject::MousePress(column, row)) return true;
  if (InsideText(column, row)) {
    ClearSelection();
    // Screen cell to text position. Example: zone at screen column 10, textLeft_ 1, left column 5,
    // press at 14 gives column 14 - 10 - 1 + 5 = 8.
    PlaceCursor(column - ScreenX() - textLeft_ + leftColumn_, row - ScreenY() - textTop_ + topLine_,
                true);
    // The screen is updated before tracking, so the moved cursor shows while the button is held.
    if (TApplication* application = Application()) application->UpdateScreen();
    TrackMouse(column, row, false);
  }
  return true;
}

bool TTextZone::MouseDoubleClick(int column, int row) {
  if (TObject::MouseDoubleClick(column, row)) return true;
  if (!InsideText(column, row)) return false;
  ClearSelection();
  PlaceCursor(1, row - ScreenY() - textTop_ + topLine_, true);
  const int length = LineLength(cursorLine_);
  if (length != 0) {
    // End column length + 1 selects the whole line up to its last non-space character.
    Select(1, cursorLine_, length + 1, cursorLine_);
  } else {
    // An empty line selects nothing, but the anchor is set so a following drag extends from column
    // 1.
    anchorColumn_ = 1;
    anchorLine_ = cursorLine_;
  }
  if (TApplication* application = Application()) application->UpdateScreen();
  // Waits until the button is released, or the pointer leaves the clicked cell, which starts a
  // drag extending the line selection.
  for (;;) {
    int pointerColumn = 0;
    int pointerRow = 0;
    int button = 0;
    ReadMouse(pointerColumn, pointerRow, button);
    if (button != 1) return true;
    if (pointerColumn != column || pointerRow != row) {
      TrackMouse(column, row, true);
      return true;
    }
  }
}

void TTextZone::TrackMouse(int column, int row, bool selecting) {
  bool firstWait = true;
  int button = 1;
  do {
    // Recomputed each pass because the view may have scrolled.
    const int originColumn = ScreenX() + textLeft_;
    const int originRow = ScreenY() + textTop_;
    const long long targetColumn = static_cast<long long>(column) - originColumn + leftColumn_;
    const long long targetLine = static_cast<long long>(row) - originRow + topLine_;
    const long long lastVisibleColumn = static_cast<long long>(leftColumn_) + textColumns_ - 1;
    const long long lastVisibleLine = static_cast<long long>(topLine_) + textRows_ - 1;
    bool scrollStep = false;
    bool inside = true;
    long long newColumn;
    // Pointer left of the text: step one column left if there is room.
    if (column < originColumn) {
      inside = false;
      scrollStep = leftColumn_ > 1;
      newColumn = scrollStep ? leftColumn_ - 1 : leftColumn_;
    } else if (column > originColumn + textColumns_ - 1) {
      inside = false;
      // Past the right edge: when the column after the longest line is already visible, the cursor
      // goes there without scrolling.
      if (maxLineLength_ < lastVisibleColumn) {
        newColumn = static_cast<long long>(maxLineLength_) + 1;
      } else {
        scrollStep = true;
        newColumn = lastVisibleColumn + 1;
      }
    } else {
      newColumn = std::min<long long>(targetColumn, static_cast<long long>(maxLineLength_) + 1);
    }
    long long newLine;
    if (row < originRow) {
      inside = false;
      newLine = topLine_ > 1 ? topLine_ - 1 : topLine_;
      scrollStep = scrollStep || topLine_ > 1;
    } else if (row > originRow + textRows_ - 1) {
      inside = false;
      // Below the text: step one line past the last visible line if such a line exists, otherwise
      // go to the last line.
      if (lastVisibleLine + 1 <= lineCount_) {
        newLine = lastVisibleLine + 1;
        scrollStep = true;
      } else {
        newLine = lineCount_;
      }
    } else {
      newLine = std::min<long long>(targetLine, lineCount_);
    }
    const int nextColumn = Clamp(newColumn, 1, maxLineLength_ + 1);
    const int nextLine = Clamp(newLine, 1, lineCount_);
    // A press starts selecting at the first position inside the text, which is where MousePress
    // put the cursor, so movement afterwards selects from there.
    if (!selecting && inside) {
      selecting = true;
      anchorColumn_ = nextColumn;
      anchorLine_ = nextLine;
    }
    if (nextColumn != cursorColumn_ || nextLine != cursorLine_) {
      if (selecting) {
        Select(anchorColumn_, anchorLine_, nextColumn, nextLine);
      } else {
        PlaceCursor(nextColumn, nextLine, true);
      }
      if (TApplication* application = Application()) application->UpdateScreen();
      // Only scroll steps wait, the first one longer, so a held drag scrolls at a steady pace.
      if (scrollStep) {
        Delay(firstWait ? kFirstScrollWaitMs : kScrollWaitMs);
        firstWait = false;
      }
    }
    ReadMouse(column, row, button);
  } while (button == 1);
}

bool TTextZone::MouseWheel(int column, int row, int direction, int shiftFlags) {
  if (TObject::MouseWheel(column, row, direction, shiftFlags)) return true;
  constexpr int kNotches = 3;
  // Three lines or columns per turn, in the sign of direction.
  const long long step = static_cast<long long>(kNotches) * (direction < 0 ? -1 : 1);
  // Over a window that is not active the text cursor is not this zone's to move.
  keepTextCursor_ = !WindowIsActive();
  if ((shiftFlags & 0x03) != 0) {
    ScrollToColumn(Clamp(leftColumn_ + step, 1, maxLineLength_ + 1));
  } else {
    ScrollToLine(Clamp(topLine_ + step, 1, lineCount_));
  }
  // Reset, so the next cursor move places the text cursor again.
  keepTextCursor_ = false;
  return true;
}

// Handler setters.

void TTextZone::SetLinesHandler(ObjectHandlerRoutine routine, const char* text) {
  // Each setter pair fills one slot, either a routine with its text or a function; the matching
  // notification method runs it.
  SetHandler(linesHandler_, routine, text);
}

void TTextZone::SetLinesHandler(ObjectHandlerFunction function) {
  SetHandler(linesHandler_, std::move(function));
}

void TTextZone::SetTextHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(textHandler_, routine, text);
}

void TTextZone::SetTextHandler(ObjectHandlerFunction function) {
  SetHandler(textHandler_, std::move(function));
}

void TTextZone::SetCursorLineHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(cursorLineHandler_, routine, text);
}

void TTextZone::SetCursorLineHandler(ObjectHandlerFunction function) {
  SetHandler(cursorLineHandler_, std::move(function));
}

void TTextZone::SetCursorColumnHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(cursorColumnHandler_, routine, text);
}

void TTextZone::SetCursorColumnHandler(ObjectHandlerFunction function) {
  SetHandler(cursorColumnHandler_, std::move(function));
}

void TTextZone::SetCursorHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(cursorHandler_, routine, text);
}

void TTextZone::SetCursorHandler(ObjectHandlerFunction function) {
  SetHandler(cursorHandler_, std::move(function));
}

void TTextZone::SetTopLineHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(topLineHandler_, routine, text);
}

void TTextZone::SetTopLineHandler(ObjectHandlerFunction function) {
  // Runs from TopLineChanged, after the vertical bar has taken the new top line.
  SetHandler(topLineHandler_, std::move(function));
}

void TTextZone::SetLeftColumnHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(leftColumnHandler_, routine, text);
}

void TTextZone::SetLeftColumnHandler(ObjectHandlerFunction function) {
  // Runs from LeftColumnChanged, after the horizontal bar has taken the new left column.
  SetHandler(leftColumnHandler_, std::move(function));
}

void TTextZone::SetSelectionHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(selectionHandler_, routine, text);
}

void TTextZone::SetSelectionHandler(ObjectHandlerFunction function) {
  // Runs when a selection starts or is cleared, not while it grows.
  SetHandler(selectionHandler_, std::move(function));
}

}  // namespace orvex
