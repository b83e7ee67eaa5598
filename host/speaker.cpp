/*
 * Keeps the speaker's divisor and gate; each change goes through Change, which records a Note for
 * a stretch that sounded and passes the new state to the front end.
 */
#include "host/speaker.h"

#include "host/front_end.h"

namespace orvex::host {

void Speaker::PowerOn() {
  divisor_ = 0;
  gate_ = 0;
  note_start_ms_ = 0;
  notes_.clear();
}

void Speaker::SetDivisor(std::uint16_t divisor) {
  Change(divisor, gate_);
}

void Speaker::SetGate(std::uint8_t bits) {
  Change(divisor_, bits & 3);
}

void Speaker::Change(std::uint16_t divisor, std::uint8_t gate) {
  if (divisor == divisor_ && gate == gate_) return;
  // Without a front end, time stays 0 and notes last 0 ms.
  std::int64_t now = front_end_ ? front_end_->Now() : 0;
  if (gate_ != 0) notes_.push_back(Note{divisor_, now - note_start_ms_, gate_});
  divisor_ = divisor;
  gate_ = gate;
  note_start_ms_ = now;
  if (front_end_) front_end_->Sound(divisor_, gate_);
}

}  // namespace orvex::host
