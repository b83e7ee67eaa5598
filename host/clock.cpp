/*
 * Takes time and waits from the front end when one is set. Otherwise time comes from
 * std::chrono::steady_clock and Delay returns at once.
 */
#include "host/clock.h"

#include <chrono>

#include "host/front_end.h"

namespace orvex::host {

std::int64_t MonotonicMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t Clock::Milliseconds() const {
  return front_end_ ? front_end_->Now() : MonotonicMilliseconds();
}

void Clock::Delay(int ms) {
  if (front_end_) front_end_->Sleep(ms < 0 ? 0 : ms);
}

}  // namespace orvex::host
