/*
 * Implements a scroll bar whose value in minimum..maximum is drawn as a thumb offset along a track
 * between two end arrows. OffsetOf and ValueAt convert between a value and a thumb offset.
 * SetValue and every mouse action change the value through ChangeValue, which clamps it, redraws
 * the track and runs the value handler. A mouse press is routed by where it lands: an arrow steps
 * by lineStep_ while held, the track pages by pageStep_ towards the pointer, and the thumb drags.
 */
#include "ui/scroll_bar.h"

#include <algorithm>

#include "platform/pointer.h"
#include "platform/screen.h"
#include "ui/application.h"
#include "ui/window.h"

namespace orvex {

namespace {

constexpr std::uint8_t kArrowAttribute = MakeAttribute(kBlack, kWhite);
constexpr std::uint8_t kDisabledArrowAttribute = MakeAttribute(kBlack, kLightGrey);
constexpr std::uint8_t kTrackAttribute = MakeAttribute(kBlack, kLightGrey);
constexpr std::uint8_t kThumbAttribute = MakeAttribute(kBlack, kWhite);

// Track and thumb cells by font mode (0 ROM font, 1 own font).
struct BarGlyphs {
  // A vertical bar is two columns wide, so each track or thumb row takes two character codes.
  std::uint8_t verticalTrack[2];
  std::uint8_t verticalThumb[2];
  std::uint8_t horizontalTrack;
  std::uint8_t horizontalThumb;
};
constexpr BarGlyphs kGlyphs[2] = {
    {{179, 179}, {176, 176}, 196, 176},
    {{180, 194}, {180, 194}, 215, 215},
};

const BarGlyphs& Glyphs() {
  return kGlyphs[FontMode() == 1 ? 1 : 0];
}

bool TowardsMinimum(int direction) {
  return direction == kKeyUp || direction == kKeyLeft;
}

}  // namespace

TScrollBar::TScrollBar(TObject* owner, bool vertical, int x, int y, int length, bool enabled)
    : TObject(owner, kKindScrollBar, x, y, vertical ? 2 : length, vertical ? length : 1, 0, "",
              enabled, false, true),
      vertical_(vertical) {
  // Thumb offsets run over the track less the thumb's own length.
  const int highest = vertical ? height_ - 3 : width_ - 6;
  // A vertical track has height-2 rows and a one-row thumb, so offsets run up to height-3. A
  // horizontal track loses two columns to each arrow and has a two-cell thumb, so offsets run up
  // to width-6. A vertical length of 10 gives offsets 0..7; a horizontal width of 5 gives -1, so
  // no thumb is shown.
  thumbFits_ = highest >= 0;
  trackLength_ = std::max(highest, 0);
}

TScrollBar::~TScrollBar() {
  ClearHandler(valueHandler_);
}

// The body is empty, so the base TakeFocus does not run for a scroll bar.
void TScrollBar::TakeFocus() {}

void TScrollBar::SetValueHandler(ObjectHandlerRoutine routine, const char* text) {
  SetHandler(valueHandler_, routine, text);
}

void TScrollBar::SetValueHandler(ObjectHandlerFunction function) {
  SetHandler(valueHandler_, std::move(function));
}

void TScrollBar::SetLineStep(int step) {
  // A step is at least 1, so a held arrow or track press keeps moving the value until it reaches
  // an end.
  lineStep_ = std::max(step, 1);
}

void TScrollBar::SetPageStep(int step) {
  pageStep_ = std::max(step, 1);
}

bool TScrollBar::ChangeValue(std::int64_t target) {
  // The 64-bit target lets value_ plus a step go past the int range before it is clamped. A target
  // that clamps to the current value returns false with no redraw and no handler call, for example
  // paging down again at value 100 in 0..100.
  target = std::clamp<std::int64_t>(target, minimum_, maximum_);
  if (target == value_) return false;
  value_ = static_cast<int>(target);
  DrawTrack();
  CallHandler(this, valueHandler_);
  return true;
}

void TScrollBar::SetValue(int value) {
  ChangeValue(value);
}

void TScrollBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  // A maximum below the minimum becomes the minimum. span_ is 64-bit because maximum minus minimum
  // can exceed int. Unlike ChangeValue, this runs the handler even when the value does not change.
  maximum_ = std::max(maximum, minimum);
  span_ = static_cast<std::int64_t>(maximum_) - minimum_;
  value_ = std::clamp(value_, minimum_, maximum_);
  DrawTrack();
  CallHandler(this, valueHandler_);
}

int TScrollBar::ValueAt(std::int64_t offset) const {
  // The result rounds up. With trackLength_ 7 and a range of 0..100, offset 3 gives (300+6)/7 =
  // 43, and OffsetOf(43) = 301/100 = 3 again. Offsets are clamped first, so a pointer before or
  // after the track gives the minimum or the maximum.
  if (trackLength_ == 0) return minimum_;
  offset = std::clamp<std::int64_t>(offset, 0, trackLength_);
  std::int64_t value = minimum_ + (offset * span_ + trackLength_ - 1) / trackLength_;
  return static_cast<int>(std::clamp<std::int64_t>(value, minimum_, maximum_));
}

int TScrollBar::OffsetOf(int value) const {
  if (span_ == 0) return 0;
  // The result rounds down: value 50 in 0..100 with trackLength_ 7 gives 350/100 = 3. An empty
  // range keeps the thumb at offset 0.
  std::int64_t offset = (static_cast<std::int64_t>(value) - minimum_) * trackLength_ / span_;
  return static_cast<int>(std::clamp<std::int64_t>(offset, 0, trackLength_));
}

void TScrollBar::Redraw() {
  if (!opened_) return;
  DrawArrows();
  DrawTrack();
}

void TScrollBar::DrawArrows() {
  if (!opened_ || window_ == nullptr) return;
  TWindow& surface = *window_;
  const int x = WindowX();
  const int y = WindowY();
  surface.SetAttribute(enabled_ ? kArrowAttribute : kDisabledArrowAttribute);
  surface.MoveCursor(x, y);
  surface.PutSymbol(vertical_ ? kSymbolUpArrow : kSymbolLeftArrow);
  if (vertical_) {
    surface.MoveCursor(x, y + height_ - 1);
    surface.PutSymbol(kSymbolDownArrow);
  } else {
    surface.MoveCursor(x + width_ - 2, y);
    surface.PutSymbol(kSymbolRightArrow);
  }
}

void TScrollBar::DrawTrack() {
  if (!opened_ || window_ == nullptr) return;
  TWindow& surface = *window_;
  const BarGlyphs& glyphs = Glyphs();
  const int x = WindowX();
  const int y = WindowY();
  // A disabled bar, or one too short for a thumb, shows only the bare track.
  const bool thumb = enabled_ && thumbFits_;
  const int thumbOffset = OffsetOf(value_);
  if (vertical_) {
    // Rows 1 to height-2 lie between the arrows; the thumb sits on row thumbOffset+1.
    for (int row = 1; row <= height_ - 2; ++row) {
      const bool onThumb = thumb && row - 1 == thumbOffset;
      const std::uint8_t* cells = onThumb ? glyphs.verticalThumb : glyphs.verticalTrack;
      surface.SetAttribute(onThumb ? kThumbAttribute : kTrackAttribute);
      surface.MoveCursor(x, y + row);
      surface.PutChar(cells[0]);
      surface.PutChar(cells[1]);
    }
    return;
  }
  surface.MoveCursor(x + 2, y);
  for (int column = 2; column <= width_ - 3; ++column) {
    const int offset = column - 2;
    const bool onThumb = thumb && (offset == thumbOffset || offset == thumbOffset + 1);
    surface.SetAttribute(onThumb ? kThumbAttribute : kTrackAttribute);
    surface.PutChar(onThumb ? glyphs.horizontalThumb : glyphs.horizontalTrack);
  }
}

int TScrollBar::PointerOffset(int column, int row) {
  // The offset is counted from the first track cell, so cells on the arrows give negative values.
  return vertical_ ? row - (ScreenY() + 1) : column - (ScreenX() + 2);
}

bool TScrollBar::MousePress(int column, int row) {
  if (!Focus()) return false;
  const int left = ScreenX();
  const int top = ScreenY();
  if (vertical_) {
    // Because the tests use <= and >=, a press at or beyond either end counts as an arrow press;
    // horizontally each arrow zone is two columns wide.
    if (row <= top) return ArrowPressed(column, row, kKeyUp);
    if (row >= top + height_ - 1) return ArrowPressed(column, row, kKeyDown);
  } else {
    if (column <= left + 1) return ArrowPressed(column, row, kKeyLeft);
    if (column >= left + width_ - 2) return ArrowPressed(column, row, kKeyRight);
  }
  // A track too short for the thumb has nothing to page or drag.
  if (!thumbFits_) return true;
  const int pointer = PointerOffset(column, row);
  const int thumb = OffsetOf(value_);
  const int thumbCells = vertical_ ? 1 : 2;
  if (pointer < thumb) return TrackPressed(column, row, vertical_ ? kKeyUp : kKeyLeft);
  if (pointer >= thumb + thumbCells) {
    return TrackPressed(column, row, vertical_ ? kKeyDown : kKeyRight);
  }
  // grab is the thumb cell that was pressed: always 0 vertically, and 0 or 1 horizontally.
  return DragThumb(column, row, pointer - thumb);
}

bool TScrollBar::DragThumb(int column, int row, int grab) {
  BringScreenUpToDate();
  int last = vertical_ ? row : column;
  int button = 1;
  for (;;) {
    ReadMouse(column, row, button);
    if (button != 1) break;
    const int along = vertical_ ? row : column;
    if (along == last) continue;  // only a move changes the value
    last = along;
    // Subtracting grab keeps the grabbed cell under the pointer. A thumb at offset 4 pressed at
    // pointer offset 5 gives grab 1; moving the pointer to offset 9 then asks for offset 8.
    const std::int64_t offset = static_cast<std::int64_t>(PointerOffset(column, row)) - grab;
    if (ChangeValue(ValueAt(offset))) BringScreenUpToDate();
  }
  return true;
}

bool TScrollBar::ArrowPressed(int column, int row, int direction) {
  const bool down = !TowardsMinimum(direction);
  std::int64_t target = value_;
  bool first = true;
  int button = 1;
  for (;;) {
    // The arrow zone is checked again on each pass, so sliding off the arrow pauses the stepping
    // and sliding back resumes it, until the button is released.
    const int left = ScreenX();
    const int top = ScreenY();
    bool onSide = false;
    switch (direction) {
      case kKeyUp:
        onSide = row <= top;
        break;
      case kKeyDown:
        onSide = row >= top + height_ - 1;
        break;
      case kKeyLeft:
        onSide = column <= left + 1;
        break;
      default:
        onSide = column >= left + width_ - 2;
        break;
    }
    if (onSide) {
      target = std::clamp<std::int64_t>(value_ + (down ? std::int64_t{lineStep_} : -lineStep_),
                                        minimum_, maximum_);
    }
    const bool differs = target != value_;
    if (differs) ChangeValue(target);
    // The first pass always refreshes the screen, and its delay is longer than the repeat delays
    // that follow.
    if (first || differs) BringScreenUpToDate();
    Delay(first ? kFirstRepeatMs : kRepeatMs);
    first = false;
    ReadMouse(column, row, button);
    if (button != 1) break;
  }
  return true;
}

bool TScrollBar::TrackPressed(int column, int row, int direction) {
  const bool down = !TowardsMinimum(direction);
  const std::int64_t page = down ? std::int64_t{pageStep_} : -std::int64_t{pageStep_};
  // One page is taken at once, before the pointer is compared with the thumb.
  ChangeValue(static_cast<std::int64_t>(value_) + page);
  BringScreenUpToDate();
  Delay(kFirstRepeatMs);
  int button = 1;
  ReadMouse(column, row, button);
  while (button == 1) {
    // Paging stops once the thumb has reached the pointer and never turns back.
    const int pointer = PointerOffset(column, row);
    const int thumb = OffsetOf(value_);
    // For example, paging down with the thumb at offset 2 and the pointer at 6 repeats until
    // OffsetOf(value_) reaches 6. The loop then idles until the button is released or the pointer
    // moves further the same way.
    if ((down && pointer > thumb) || (!down && pointer < thumb)) {
      if (ChangeValue(static_cast<std::int64_t>(value_) + page)) BringScreenUpToDate();
    }
    Delay(kRepeatMs);
    ReadMouse(column, row, button);
  }
  return true;
}

}  // namespace orvex
