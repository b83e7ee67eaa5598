// TScrollBar: a vertical or horizontal bar with two arrows, a track and a thumb standing for
// a value within a range. Arrows step the value by the line step, the track pages it by the
// page step, both repeating while the button is held; the thumb is dragged. Every change of
// the value repaints the track and runs the value handler, through which the owner follows.
// A bar never holds the focus and handles no keys.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"
#include "ui/object.h"

namespace orvex {

class TScrollBar : public TObject {
 public:
  // The arrows' repeat: the first repeat after this many ms, the later ones after the next.
  static constexpr long kFirstRepeatMs = 150;
  static constexpr long kRepeatMs = 70;

  // length: rows of a vertical bar (2 columns wide), columns of a horizontal one (1 row).
  TScrollBar(TObject* owner, bool vertical, int x, int y, int length, bool enabled);
  ~TScrollBar() override;

  void Redraw() override;
  // A bar never becomes focused.
  void TakeFocus() override;
  bool MousePress(int column, int row) override;

  virtual void DrawTrack();
  virtual void DrawArrows();
  // direction: kKeyUp or kKeyLeft towards the minimum, kKeyDown or kKeyRight towards the
  // maximum.
  virtual bool ArrowPressed(int column, int row, int direction);
  virtual bool TrackPressed(int column, int row, int direction);

  // Stores the range (maximum below minimum counts as minimum), clamps the value into it,
  // repaints and runs the value handler even when the value stayed.
  void SetRange(int minimum, int maximum);
  // Clamped; an unchanged value repaints nothing and runs no handler.
  void SetValue(int value);
  int Value() const { return value_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  // Steps below 1 count as 1.
  void SetLineStep(int step);
  void SetPageStep(int step);
  int LineStep() const { return lineStep_; }
  int PageStep() const { return pageStep_; }
  void SetValueHandler(ObjectHandlerRoutine routine, const char* text);
  void SetValueHandler(ObjectHandlerFunction function);

  // The smallest value that OffsetOf places at the thumb offset (offsets beyond the track
  // give the bounds).
  int ValueAt(std::int64_t offset) const;
  // The thumb offset of a value: 0 for the minimum to TrackLength() for the maximum.
  int OffsetOf(int value) const;

  bool IsVertical() const { return vertical_; }
  // The highest thumb offset.
  int TrackLength() const { return trackLength_; }
  // The thumb fits on the track (a disabled bar still shows none).
  bool ThumbFits() const { return thumbFits_; }

 protected:
  // The common step of every change: clamps, stores, repaints the track and runs the
  // handler; false when the value stayed.
  bool ChangeValue(std::int64_t target);
  // The pointer's offset along the bar from the first track cell.
  int PointerOffset(int column, int row);
  // Tracks the thumb from a press grab cells behind its first cell.
  bool DragThumb(int column, int row, int grab);

  bool vertical_ = true;
  int value_ = 0;
  int minimum_ = 0;
  int maximum_ = 100;
  std::int64_t span_ = 100;
  int trackLength_ = 0;
  bool thumbFits_ = true;
  int lineStep_ = 1;
  int pageStep_ = 10;
  Handler valueHandler_;
};

}  // namespace orvex
