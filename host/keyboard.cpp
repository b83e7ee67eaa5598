/*
 * Emulates the BIOS keyboard buffer on top of input that a front end delivers. Keystrokes are
 * queued with their arrival times; the pushed_ and read_ counters place each paste after exactly
 * the keys typed before it, even when keys are taken out of the middle. Read pumps the front end
 * until a key comes, and ReadConsoleChar splits keys without a character over two calls. Because
 * terminals report no key releases, LastScanWasRelease treats quick repeats of the last key read
 * as the key still being held.
 */
#include "host/keyboard.h"

#include <algorithm>
#include <utility>

#include "host/front_end.h"

namespace orvex::host {

std::uint8_t ScanOfCharacter(std::uint8_t c) {
  // US layout, unshifted and shifted characters of each key.
  static constexpr const char* kRows[] = {
      "\x02"
      "1!",
      "\x03"
      "2@",
      "\x04"
      "3#",
      "\x05"
      "4$",
      "\x06"
      "5%",
      "\x07"
      "6^",
      "\x08"
      "7&",
      "\x09"
      "8*",
      "\x0A"
      "9(",
      "\x0B"
      "0)",
      "\x0C"
      "-_",
      "\x0D"
      "=+",
      "\x10"
      "qQ",
      "\x11"
      "wW",
      "\x12"
      "eE",
      "\x13"
      "rR",
      "\x14"
      "tT",
      "\x15"
      "yY",
      "\x16"
      "uU",
      "\x17"
      "iI",
      "\x18"
      "oO",
      "\x19"
      "pP",
      "\x1A"
      "[{",
      "\x1B"
      "]}",
      "\x1E"
      "aA",
      "\x1F"
      "sS",
      "\x20"
      "dD",
      "\x21"
      "fF",
      "\x22"
      "gG",
      "\x23"
      "hH",
      "\x24"
      "jJ",
      "\x25"
      "kK",
      "\x26"
      "lL",
      "\x27"
      ";:",
      "\x28"
      "'\"",
      "\x29"
      "`~",
      "\x2B"
      "\\|",
      "\x2C"
      "zZ",
      "\x2D"
      "xX",
      "\x2E"
      "cC",
      "\x2F"
      "vV",
      "\x30"
      "bB",
      "\x31"
      "nN",
      "\x32"
      "mM",
      "\x33"
      ",<",
      "\x34"
      ".>",
      "\x35"
      "/?",
      "\x39"
      "  "};
  // Each row holds the scan code first, then the unshifted and the shifted character, so both
  // cases of a letter map to the same scan code.
  for (const char* row : kRows) {
    if (row[1] == static_cast<char>(c) || row[2] == static_cast<char>(c)) {
      return static_cast<std::uint8_t>(row[0]);
    }
  }
  // Characters found in no row: a few control characters have scan codes of their own, and
  // everything else gets 0.
  switch (c) {
    case 0x08:
      return 0x0E;
    case 0x09:
      return 0x0F;
    case 0x0D:
      return 0x1C;
    case 0x1B:
      return 0x01;
    default:
      return 0;
  }
}

void Keyboard::PowerOn() {
  queue_.clear();
  pastes_.clear();
  // pushed_ is not reset; setting read_ equal to it means no later paste waits for keys that were
  // cleared here.
  read_ = pushed_;
  shift_flags_ = 0;
  pending_scan_ = -1;
  held_checks_ = 0;
  held_ = Keystroke{};
  // Far in the past, so after power-on no key counts as held.
  held_at_ = -1000000;
}

void Keyboard::Push(const Keystroke& key) {
  // A key over capacity is dropped without being counted in pushed_, so no paste ends up waiting
  // for it.
  if (queue_.size() >= kCapacity) return;
  queue_.push_back(Typed{key, front_end_ ? front_end_->Now() : 0});
  ++pushed_;
}

void Keyboard::PopFront() {
  queue_.pop_front();
  ++read_;
}

void Keyboard::Remove(std::size_t index) {
  // Taken out of the middle: as if it had never come, so the pastes typed after it still
  // wait for exactly the keys typed before them.
  queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
  --pushed_;
  for (Paste& paste : pastes_) {
    // index counts from the front of the queue, so the removed key's overall number is read_ +
    // index. With read_ 5 and index 2, that is key 7: a paste with after 8 drops to 7, while a
    // paste with after 7 does not change.
    if (paste.after > read_ + index) --paste.after;
  }
}

void Keyboard::PushPaste(std::string text) {
  if (pastes_.size() >= kPasteCapacity) return;
  // after is the number of keys pushed so far, so the paste becomes due once read_ reaches it.
  pastes_.push_back(Paste{std::move(text), pushed_, front_end_ ? front_end_->Now() : 0});
}

bool Keyboard::PasteWaiting() const {
  return !pastes_.empty() && read_ >= pastes_.front().after;
}

bool Keyboard::FreshPasteWaiting(std::int64_t now) const {
  // Only the front paste is checked, because pastes become due in order.
  return PasteWaiting() && now - pastes_.front().at < kFreshInputMs;
}

bool Keyboard::TakePaste(std::string& text) {
  if (!PasteWaiting()) return false;
  text = std::move(pastes_.front().text);
  pastes_.pop_front();
  return true;
}

std::optional<Keystroke> Keyboard::Peek() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.front().key;
}

bool Keyboard::Waiting() {
  // A pump without waiting comes first, and the idle wait follows only when it brought no key.
  if (front_end_) front_end_->Pump(0);
  if (queue_.empty() && front_end_) front_end_->Pump(kIdleWaitMs);
  return !queue_.empty();
}

Keystroke Keyboard::Read() {
  int rounds = 0;
  while (queue_.empty()) {
    if (!front_end_) return Keystroke{};
    int limit = front_end_->BlockingRounds();
    // Headless front ends return an empty keystroke after 100000 rounds; terminals return -1 and
    // block until a key comes.
    if (limit >= 0 && rounds++ >= limit) return Keystroke{};
    front_end_->Pump(kIdleWaitMs);
  }
  Keystroke key = queue_.front().key;
  // Remembered for LastScanWasRelease and DropHeldRepeats.
  held_ = key;
  held_at_ = queue_.front().at;
  PopFront();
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
  // E0h with scan 0 is returned as a plain character; only E0h with a scan code, or character 0,
  // is extended.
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
  // Set by HoldKeys, each check answers "held" until the count runs out.
  if (held_checks_ > 0) {
    --held_checks_;
    return false;
  }
  if (!front_end_) return true;
  front_end_->Pump(0);
  int hold = front_end_->KeyHoldMs();
  // The default front end has no hold time, so every check answers "released".
  if (hold <= 0) return true;
  // A keyboard repeats the key held, one repeat close behind the other.
  while (!queue_.empty() && queue_.front().key == held_ && queue_.front().at - held_at_ < hold) {
    held_at_ = queue_.front().at;
    PopFront();
  }
  // Any other key: the held one was let go before it.
  if (!queue_.empty()) return true;
  // With held_at_ 1000, a hold of 500 and now 1300, left is 200: the pump waits min(200, 8) = 8 ms
  // and the answer is "held".
  std::int64_t left = held_at_ + hold - front_end_->Now();
  if (left <= 0) return true;
  front_end_->Pump(static_cast<int>(std::min<std::int64_t>(left, kIdleWaitMs)));
  return false;
}

void Keyboard::DropHeldRepeats() {
  // Unlike the release check, this drops matching keys with no time limit.
  while (!queue_.empty() && queue_.front().key == held_) {
    held_at_ = queue_.front().at;
    PopFront();
  }
}

}  // namespace orvex::host
