// The BIOS keyboard buffer and shift flags, the DOS console read on top of it, the keyboard
// controller's "last scan code was a release", and the texts pasted into the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace orvex::host {

class FrontEnd;

// Shift flag bits.
inline constexpr int kRightShift = 0x01;
inline constexpr int kLeftShift = 0x02;
inline constexpr int kCtrl = 0x04;
inline constexpr int kAlt = 0x08;

// One keystroke as the enhanced BIOS keyboard service gives it: the character (0, or E0h
// for the grey keys, when the key has none) and the scan code, with the shift flags that
// were down when it was typed.
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  std::uint8_t shift = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The scan code of the US key that types a plain character (either case), 0 when none.
std::uint8_t ScanOfCharacter(std::uint8_t character);

class Keyboard {
 public:
  // Keystrokes beyond this many waiting ones are dropped (a runaway paste must not grow
  // memory without end).
  static constexpr std::size_t kCapacity = 4096;
  // Pastes beyond this many waiting ones are dropped.
  static constexpr std::size_t kPasteCapacity = 8;

  // INT 16h AH=11h: a keystroke is waiting. Brings input in first (and on a terminal waits
  // a few milliseconds when nothing is there, so polling loops stay idle).
  bool Waiting();
  // INT 16h AH=10h: the next keystroke; blocks, bringing input in, until one comes.
  Keystroke Read();
  // INT 16h AH=02h: the shift flags: those of the last keystroke read.
  int ShiftFlags() const { return shift_flags_; }

  // DOS console input without echo (INT 21h AH=07h): the character; for a key without
  // one (character 0, or E0h with a scan code) 0 now and the scan code on the next call.
  // Updates the shift flags to the keystroke's.
  int ReadConsoleChar();
  // A console character is waiting (a pending scan code counts).
  bool ConsoleCharWaiting();

  // Keyboard controller data port bit 7: the last scan code was a key release. Terminals
  // report no releases: the key read last counts as held while repeats of it keep coming
  // (each within KeyHoldMs of the one before); repeats that came while it was held are
  // dropped here, and any other key means it was let go (it stays waiting, in order).
  bool LastScanWasRelease();
  // Drops the repeats of the key read last that wait at the front of the buffer (the key
  // is held: whatever it types meanwhile is its own).
  void DropHeldRepeats();

  // A pasted text (code page 437, lines ended by a line feed) is due once every keystroke
  // typed before it was read, so that a program taking pastes before keys keeps the order
  // of input. Pastes do not pass through the keystroke buffer.
  bool PasteWaiting() const;
  // A paste is due that came less than kFreshInputMs before now.
  bool FreshPasteWaiting(std::int64_t now) const;
  // The next due paste; false when none is.
  bool TakePaste(std::string& text);

  // For the machine and its front ends.
  void Push(const Keystroke& key);
  void PushPaste(std::string text);
  std::size_t waiting_count() const { return queue_.size(); }
  std::optional<Keystroke> Peek() const;
  // Takes the first waiting keystroke that matches, without waiting and leaving the others
  // in order (pastes keep their places among them); false when none does.
  template <class Match>
  bool TakeFirst(Match match, Keystroke& taken);
  // The next this many release checks answer "still held" (headless).
  void HoldKeys(int checks) { held_checks_ = checks; }
  void set_front_end(FrontEnd* front_end) { front_end_ = front_end; }
  void PowerOn();

 private:
  FrontEnd* front_end_ = nullptr;
  struct Paste {
    std::string text;
    std::uint64_t after = 0;  // keystrokes pushed before it
    std::int64_t at = 0;      // when it came in
  };
  struct Typed {
    Keystroke key;
    std::int64_t at = 0;  // when it came in
  };
  void PopFront();
  void Remove(std::size_t index);

  std::deque<Typed> queue_;
  std::deque<Paste> pastes_;
  std::uint64_t pushed_ = 0;  // keystrokes ever taken into the buffer
  std::uint64_t read_ = 0;    // and read from it
  int shift_flags_ = 0;
  int pending_scan_ = -1;
  int held_checks_ = 0;
  // The keystroke read last, and when it (or its last repeat) came in.
  Keystroke held_;
  std::int64_t held_at_ = -1000000;
};

template <class Match>
bool Keyboard::TakeFirst(Match match, Keystroke& taken) {
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    if (!match(queue_[i].key)) continue;
    taken = queue_[i].key;
    Remove(i);
    return true;
  }
  return false;
}

}  // namespace orvex::host
