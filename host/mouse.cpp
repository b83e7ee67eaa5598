/*
 * Emulates a mouse driver's state. Front ends Queue inputs and wheel turns, and TakeInput moves
 * queued inputs through Apply, which scales relative moves by the mickey ratio, clamps them to the
 * ranges, works out condition bits and calls the handler. State pumps the front end first, then
 * takes input with one button change allowed; the pump passes zero. Reset reads the geometry of
 * the attached video adapter, so set_video should come first to get its size.
 */
#include "host/mouse.h"

#include <algorithm>
#include <utility>

#include "host/front_end.h"
#include "host/video.h"

namespace orvex::host {

namespace {
// When full, Queue drops the oldest input, so the newest always gets in.
constexpr std::size_t kQueueLimit = 4096;
// Unlike the input queue, turns past this bound are dropped, though their arrival time still
// counts.
constexpr std::size_t kWheelLimit = 256;
}  // namespace

MouseDriver::MouseDriver() {
  PowerOn();
}

void MouseDriver::PowerOn() {
  queue_.clear();
  buttons_ = 0;
  Reset();
}

bool MouseDriver::Reset() {
  // Without an adapter, 80 by 25 is used: x_max 639, y_max 199, and the middle 320, 96 (25 / 2 is
  // 12, times 8).
  int columns = video_ ? video_->columns() : 80, rows = video_ ? video_->rows() : 25;
  pointer_counter_ = -1;
  x_min_ = 0;
  x_max_ = columns * 8 - 1;
  y_min_ = 0;
  y_max_ = rows * 8 - 1;
  x_ = (columns / 2) * 8;
  y_ = (rows / 2) * 8;
  mickey_x_ = 8;
  mickey_y_ = 16;
  rest_x_ = rest_y_ = 0;
  handler_mask_ = 0;
  handler_ = nullptr;
  // Button changes that have not reached the program yet belong to the old session; the
  // buttons held stay as they are.
  for (const MouseInput& input : queue_) {
    if (!input.relative) buttons_ = input.buttons;
  }
  queue_.clear();
  wheel_.clear();
  return present_;
}

void MouseDriver::ShowPointer() {
  // The counter never climbs past 0, so one hide after any number of shows hides the pointer
  // again.
  if (pointer_counter_ < 0) ++pointer_counter_;
}

void MouseDriver::HidePointer() {
  --pointer_counter_;
}

MouseState MouseDriver::State() {
  // With nothing waiting the front end may wait a little for input: a program polling the
  // mouse while a button is held (a drag, a pressed button) does not spin.
  if (front_end_) front_end_->Pump(queue_.empty() ? kIdleWaitMs : 0);
  TakeInput(1);
  return MouseState{buttons_, x_, y_};
}

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, x_min_, x_max_);
  y_ = std::clamp(y_, y_min_, y_max_);
}

void MouseDriver::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
  rest_x_ = rest_y_ = 0;
  Clamp();
}

void MouseDriver::SetHorizontalRange(int min, int max) {
  if (min > max) std::swap(min, max);
  x_min_ = min;
  x_max_ = max;
  Clamp();
}

void MouseDriver::SetVerticalRange(int min, int max) {
  if (min > max) std::swap(min, max);
  y_min_ = min;
  y_max_ = max;
  Clamp();
}

void MouseDriver::SetHandler(int mask, Handler handler) {
  handler_mask_ = handler ? mask : 0;
  handler_ = std::move(handler);
}

void MouseDriver::SetMickeyRatio(int horizontal, int vertical) {
  // At least 1, so the divisions in Apply never divide by zero.
  mickey_x_ = std::max(horizontal, 1);
  mickey_y_ = std::max(vertical, 1);
  rest_x_ = rest_y_ = 0;
}

void MouseDriver::Queue(const MouseInput& input) {
  if (queue_.size() >= kQueueLimit) queue_.pop_front();
  queue_.push_back(input);
}

void MouseDriver::QueueWheel(const WheelTurn& turn) {
  if (wheel_.size() < kWheelLimit) wheel_.push_back(turn);
  wheel_at_ = front_end_ ? front_end_->Now() : 0;
}

bool MouseDriver::fresh_wheel_waiting(std::int64_t now) const {
  return !wheel_.empty() && now - wheel_at_ < kFreshInputMs;
}

bool MouseDriver::TakeWheel(WheelTurn& turn) {
  if (wheel_.empty()) return false;
  turn = wheel_.front();
  wheel_.pop_front();
  return true;
}

void MouseDriver::TakeInput(int button_changes) {
  while (!queue_.empty()) {
    const MouseInput& next = queue_.front();
    // Example with allowance 1 and a queue of press, move, release: the press is taken, the move
    // keeps the same buttons and is taken, and the release stops the loop.
    bool changes_buttons = next.buttons != buttons_;
    if (changes_buttons && button_changes <= 0) break;
    // Copied before pop_front, which would leave next dangling.
    MouseInput input = next;
    queue_.pop_front();
    Apply(input);
    if (changes_buttons) --button_changes;
  }
}

void MouseDriver::Apply(const MouseInput& input) {
  int old_x = x_, old_y = y_, old_buttons = buttons_;
  if (input.relative) {
    // mickeys per 8 units: units = mickeys * 8 / ratio, remainders kept for the next move.
    long long sx = static_cast<long long>(input.x) * 8 + rest_x_;
    long long sy = static_cast<long long>(input.y) * 8 + rest_y_;
    long long dx = sx / mickey_x_, dy = sy / mickey_y_;
    rest_x_ = static_cast<int>(sx - dx * mickey_x_);
    rest_y_ = static_cast<int>(sy - dy * mickey_y_);
    x_ = static_cast<int>(std::clamp<long long>(x_ + dx, x_min_, x_max_));
    y_ = static_cast<int>(std::clamp<long long>(y_ + dy, y_min_, y_max_));
  } else {
    x_ = input.x;
    y_ = input.y;
    Clamp();
  }
  buttons_ = input.buttons;
  int condition = 0;
  if (x_ != old_x || y_ != old_y) condition |= kMouseMoved;
  int pressed = buttons_ & ~old_buttons, released = old_buttons & ~buttons_;
  if (pressed & kLeftButton) condition |= kLeftPressed;
  if (released & kLeftButton) condition |= kLeftReleased;
  if (pressed & kRightButton) condition |= kRightPressed;
  if (released & kRightButton) condition |= kRightReleased;
  condition &= handler_mask_;
  // in_handler_ stops nesting: a handler that polls the mouse applies input again, updating the
  // state without calling itself.
  if (condition != 0 && handler_ && !in_handler_) {
    in_handler_ = true;
    Handler handler = handler_;  // the handler may replace itself
    handler(condition, buttons_, x_, y_);
    in_handler_ = false;
  }
}

}  // namespace orvex::host
