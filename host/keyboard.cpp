#include "host/keyboard.h"

#include "host/front_end.h"

namespace orvex::host {

namespace {
// How long a blocking read or an unanswered release check waits for input per round.
constexpr int kIdleWaitMs = 8;
}  // namespace

void Keyboard::PowerOn() {
  queue_.clear();
  shift_flags_ = 0;
  pending_scan_ = -1;
  held_checks_ = 0;
  last_input_ms_ = -1000000;
}

void Keyboard::Push(const Keystroke& key) {
  if (queue_.size() >= kCapacity) return;
  queue_.push_back(key);
}

std::optional<Keystroke> Keyboard::Peek() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.front();
}

bool Keyboard::Waiting() {
  if (front_end_) front_end_->Pump(0);
  if (queue_.empty() && front_end_) front_end_->Pump(kIdleWaitMs);
  return !queue_.empty();
}

Keystroke Keyboard::Read() {
  int rounds = 0;
  while (queue_.empty()) {
    if (!front_end_) return Keystroke{};
    int limit = front_end_->BlockingRounds();
    if (limit >= 0 && rounds++ >= limit) return Keystroke{};
    front_end_->Pump(kIdleWaitMs);
  }
  Keystroke key = queue_.front();
  queue_.pop_front();
  shift_flags_ = key.shift;
  return key;
}

int Keyboard::ReadConsoleChar() {
  if (pending_scan_ >= 0) {
    int scan = pending_scan_;
    pending_scan_ = -1;
    return scan;
  }
  Keystroke key = Read();
  bool extended = key.character == 0 || (key.character == 0xE0 && key.scan != 0);
  if (extended) {
    pending_scan_ = key.scan;
    return 0;
  }
  return key.character;
}

bool Keyboard::ConsoleCharWaiting() {
  return pending_scan_ >= 0 || Waiting();
}

bool Keyboard::LastScanWasRelease() {
  if (held_checks_ > 0) {
    --held_checks_;
    return false;
  }
  if (!front_end_) return true;
  front_end_->Pump(0);
  int hold = front_end_->KeyHoldMs();
  if (hold <= 0) return true;
  if (front_end_->Now() - last_input_ms_ >= hold) return true;
  front_end_->Pump(kIdleWaitMs);
  return false;
}

}  // namespace orvex::host
