// The emulated mouse driver: reset, the driver's own pointer counter, position and buttons,
// ranges, mickey ratio and a movement handler. The handler runs from the input pump (when
// the program polls the mouse, polls keys or waits), never at an arbitrary moment.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace orvex::host {

class FrontEnd;
class VideoAdapter;

// Button bits as the driver reports them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// Condition bits passed to the movement handler (and its event mask).
inline constexpr int kMouseMoved = 0x01;
inline constexpr int kLeftPressed = 0x02;
inline constexpr int kLeftReleased = 0x04;
inline constexpr int kRightPressed = 0x08;
inline constexpr int kRightReleased = 0x10;

// One piece of mouse input from a front end: an absolute position in driver units, or a
// relative move in mickeys; with the buttons held after it.
struct MouseInput {
  bool relative = false;
  int x = 0;
  int y = 0;
  int buttons = 0;
};

// A turn of the wheel from a front end: the cell under it (from 0), -1 up (away from the
// user) or 1 down, and the shift flags held (kLeftShift, kCtrl, kAlt of keyboard.h); a
// sideways turn is -1 left or 1 right.
struct WheelTurn {
  int column = 0;
  int row = 0;
  int direction = 0;
  int shift = 0;
  bool sideways = false;
  friend bool operator==(const WheelTurn&, const WheelTurn&) = default;
};

struct MouseState {
  int buttons = 0;
  int x = 0;
  int y = 0;
};

class MouseDriver {
 public:
  // (condition bits, buttons, x, y)
  using Handler = std::function<void(int, int, int, int)>;

  MouseDriver();

  // Function 0: reset. Answers whether a mouse is present. Pointer hidden (counter -1),
  // position in the middle of the screen, ranges the whole screen, mickey ratio 8/16,
  // handler dropped, pending button changes forgotten.
  bool Reset();
  // Functions 1 and 2: the driver's own pointer counter (shown at 0).
  void ShowPointer();
  void HidePointer();
  int pointer_counter() const { return pointer_counter_; }
  bool pointer_shown() const { return pointer_counter_ >= 0; }
  // Function 3: buttons and position. Brings waiting input in first (on a terminal waiting a
  // few milliseconds when nothing is there); at most one button change is taken per call, so
  // a quick click is seen as a press and then a release.
  MouseState State();
  // Function 4: set the position (kept within the ranges).
  void SetPosition(int x, int y);
  // Functions 7 and 8: ranges (swapped when given backwards); the position is moved in.
  void SetHorizontalRange(int min, int max);
  void SetVerticalRange(int min, int max);
  // Function 0Ch: movement handler and event mask (mask 0 or an empty handler drops it).
  void SetHandler(int mask, Handler handler);
  // Function 0Fh: mickeys per 8 driver units, horizontally and vertically (at least 1).
  void SetMickeyRatio(int horizontal, int vertical);
  // The wheel, beside the driver's functions: the next turn that came in; false when none
  // did. Input is brought in by the polls of State and of the keyboard, not here.
  bool TakeWheel(WheelTurn& turn);

  // Inspection.
  bool present() const { return present_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int buttons() const { return buttons_; }
  int x_min() const { return x_min_; }
  int x_max() const { return x_max_; }
  int y_min() const { return y_min_; }
  int y_max() const { return y_max_; }
  int mickey_x() const { return mickey_x_; }
  int mickey_y() const { return mickey_y_; }
  bool has_handler() const { return handler_ && handler_mask_ != 0; }

  // For the machine and its front ends.
  void set_present(bool present) { present_ = present; }
  void set_front_end(FrontEnd* front_end) { front_end_ = front_end; }
  // The adapter whose geometry the reset ranges cover.
  void set_video(const VideoAdapter* video) { video_ = video; }
  // Input waiting to be taken by the program.
  void Queue(const MouseInput& input);
  void QueueWheel(const WheelTurn& turn);
  bool input_waiting() const { return !queue_.empty(); }
  // A wheel turn came less than kFreshInputMs before now and waits.
  bool fresh_wheel_waiting(std::int64_t now) const;
  // The buttons held once all waiting input is taken.
  int pending_buttons() const { return queue_.empty() ? buttons_ : queue_.back().buttons; }
  // Takes the waiting input up to and including the next button change (button_changes
  // = 1, as a poll of the program does) or only the moves before it (0, as the pump does
  // while the program is busy elsewhere).
  void TakeInput(int button_changes);
  // Power-on state.
  void PowerOn();

 private:
  void Apply(const MouseInput& input);
  void Clamp();

  FrontEnd* front_end_ = nullptr;
  const VideoAdapter* video_ = nullptr;
  bool present_ = true;
  int pointer_counter_ = -1;
  int x_ = 0;
  int y_ = 0;
  int buttons_ = 0;
  int x_min_ = 0;
  int x_max_ = 639;
  int y_min_ = 0;
  int y_max_ = 199;
  int mickey_x_ = 8;
  int mickey_y_ = 16;
  int rest_x_ = 0;
  int rest_y_ = 0;
  int handler_mask_ = 0;
  Handler handler_;
  bool in_handler_ = false;
  std::deque<MouseInput> queue_;
  std::deque<WheelTurn> wheel_;
  std::int64_t wheel_at_ = 0;  // when the newest waiting turn came in
};

}  // namespace orvex::host
