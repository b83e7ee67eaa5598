// TScreenFit: a full-screen program on a terminal that can be resized. At every new size of
// the screen its windows are laid out again; below the smallest size they can use they would be
// cut off, so a centred note with the size needed stands in their place (over the whole
// screen) until the terminal is large enough again.
#pragma once

#include <functional>
#include <memory>

namespace orvex {

class TWindow;

// Vocabulary number of the note: "%1 x %2" is the smallest size.
inline constexpr int kScreenTooSmall = 132;

class TScreenFit {
 public:
  // layOut(columns, rows) places the program's windows on a screen of that size, never
  // smaller than minColumns x minRows. While the note shows it takes every key, press and
  // wheel turn, so that nothing reaches windows the user cannot see; only Escape and Alt+F4
  // run leave (when given), so that the program can still be ended.
  TScreenFit(int minColumns, int minRows, std::function<void(int columns, int rows)> layOut,
             std::function<void()> leave = nullptr);
  ~TScreenFit();
  TScreenFit(const TScreenFit&) = delete;
  TScreenFit& operator=(const TScreenFit&) = delete;

  // Looks at the screen's size: when it changed, lays the windows out again, or shows the note
  // (taking the new size) while the screen is too small, and closes it once the screen is
  // large enough. Call it once the windows are open, and then from the application's resize
  // handler.
  void Follow();

  bool NoteShown() const;
  // The window of the note (open only while it shows).
  TWindow* Note() const;

 private:
  class TNote;

  int minColumns_;
  int minRows_;
  std::function<void(int, int)> layOut_;
  std::unique_ptr<TNote> note_;
  int columns_ = 0;
  int rows_ = 0;
};

}  // namespace orvex
