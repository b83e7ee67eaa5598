// Terminal input turned into BIOS keystrokes and mouse reports: the escape sequences that
// xterm-compatible terminals send (with modifiers), Alt as an ESC prefix, UTF-8 characters
// as code page 437 bytes, and SGR mouse reports. Pure: bytes and times in, events out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "host/keyboard.h"

namespace orvex::host {

// A mouse report: the cell (from 0) and the buttons held after it (kLeftButton, ...).
struct TerminalMouse {
  int column = 0;
  int row = 0;
  int buttons = 0;
  friend bool operator==(const TerminalMouse&, const TerminalMouse&) = default;
};

struct TerminalEvent {
  enum class Kind { kKey, kMouse };
  Kind kind = Kind::kKey;
  Keystroke key;
  TerminalMouse mouse;
};

class TerminalInputParser {
 public:
  // A lone ESC is the Escape key once this long has passed without the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;

  // Bytes that arrived at now_ms.
  void Feed(std::string_view bytes, std::int64_t now_ms);
  // Resolves bytes that waited long enough: a lone ESC becomes Escape, the start of a
  // sequence that never ended is dropped.
  void Expire(std::int64_t now_ms);
  // Milliseconds until Expire has something to do, -1 when nothing waits.
  int PendingWait(std::int64_t now_ms) const;
  bool Next(TerminalEvent& event);
  bool HasEvents() const { return !events_.empty(); }
  // While the language is Greek, typed Greek capitals give the codes that show them
  // (80h-97h of code page 737).
  void set_greek(bool greek) { greek_ = greek; }

 private:
  void Parse(bool final);
  // Bytes used by one item at the front of pending_, 0 when more bytes are needed.
  std::size_t ParseOne(std::size_t at, bool final, int alt_prefix);
  std::size_t ParseCsi(std::size_t at, bool final, int alt_prefix);
  std::size_t ParseSs3(std::size_t at, bool final, int alt_prefix);
  std::size_t ParseUtf8(std::size_t at, bool final, int alt_prefix);
  void Key(std::uint8_t character, std::uint8_t scan, int shift);
  void Mouse(int column, int row, int buttons);

  std::string pending_;
  std::int64_t last_feed_ms_ = 0;
  int mouse_buttons_ = 0;
  bool greek_ = false;
  std::deque<TerminalEvent> events_;
};

// The keystroke of a named key with shift flags, as the BIOS gives it (character 0 or E0h
// for extended keys, the scan code of the combination). False when the BIOS gives nothing.
enum class NamedKey {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kCenter,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kTab,
  kEnter,
  kBackspace,
  kEscape
};
bool NamedKeystroke(NamedKey key, int shift, Keystroke& out);
// A character typed with shift flags (Alt and Ctrl combinations as the BIOS gives them).
bool CharacterKeystroke(std::uint8_t character, int shift, Keystroke& out);

}  // namespace orvex::host
