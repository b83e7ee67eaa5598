// The PC speaker: the timer's channel 2 divisor and the gate bits of port 61h. Every note is
// recorded; a front end sounds it where it can.
#pragma once

#include <cstdint>
#include <vector>

namespace orvex::host {

class FrontEnd;

struct Note {
  std::uint16_t divisor = 0;
  std::int64_t duration_ms = 0;
  std::uint8_t gate = 0;  // bits 0 (timer gate) and 1 (speaker data) while it sounded
  friend bool operator==(const Note&, const Note&) = default;
};

class Speaker {
 public:
  // Channel 2 divisor (mode 0B6h, low byte then high byte).
  void SetDivisor(std::uint16_t divisor);
  // Bits 0 and 1 of port 61h; other bits are ignored.
  void SetGate(std::uint8_t bits);
  std::uint16_t divisor() const { return divisor_; }
  std::uint8_t gate() const { return gate_; }
  bool sounding() const { return gate_ != 0; }

  // Notes that have ended, oldest first: a note lasts from the moment the speaker sounds
  // with a divisor until the divisor or the gate bits change.
  const std::vector<Note>& notes() const { return notes_; }
  void ClearNotes() { notes_.clear(); }

  void set_front_end(FrontEnd* front_end) { front_end_ = front_end; }
  void PowerOn();

 private:
  void Change(std::uint16_t divisor, std::uint8_t gate);

  FrontEnd* front_end_ = nullptr;
  std::uint16_t divisor_ = 0;
  std::uint8_t gate_ = 0;
  std::int64_t note_start_ms_ = 0;
  std::vector<Note> notes_;
};

}  // namespace orvex::host
