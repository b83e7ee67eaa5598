// The system clock in milliseconds and the BIOS wait.
#pragma once

#include <cstdint>

namespace orvex::host {

class FrontEnd;

class Clock {
 public:
  // Monotonic milliseconds (virtual in headless tests).
  std::int64_t Milliseconds() const;
  // Blocks for ms milliseconds; input keeps arriving into the buffers meanwhile and the
  // screen is brought up to date. Headless: the virtual clock just advances.
  void Delay(int ms);

  void set_front_end(FrontEnd* front_end) { front_end_ = front_end; }

 private:
  FrontEnd* front_end_ = nullptr;
};

// The real monotonic clock, for front ends.
std::int64_t MonotonicMilliseconds();

}  // namespace orvex::host
