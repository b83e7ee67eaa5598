// Terminal input turned into BIOS keystrokes, mouse reports, wheel turns and pastes: the
// escape sequences that xterm-compatible terminals send (with modifiers), Alt as an ESC
// prefix, UTF-8 characters as code page 437 bytes, SGR mouse reports and bracketed pastes.
// Pure: bytes and times in, events out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/keyboard.h"

namespace orvex::host {

// A mouse report: the cell (from 0) and the buttons held after it (kLeftButton, ...).
struct TerminalMouse {
  int column = 0;
  int row = 0;
  int buttons = 0;
  friend bool operator==(const TerminalMouse&, const TerminalMouse&) = default;
};

// A turn of the mouse wheel: the cell (from 0), -1 up (away from the user) or 1 down, and
// the shift flags held (kLeftShift, kCtrl, kAlt). A sideways turn (a tilted wheel or a
// touchpad, buttons 6 and 7) is -1 left or 1 right.
struct TerminalWheel {
  int column = 0;
  int row = 0;
  int direction = 0;
  int shift = 0;
  bool sideways = false;
  friend bool operator==(const TerminalWheel&, const TerminalWheel&) = default;
};

// The terminal's answer to a question about one of its modes (DECRQM): the mode, whether it
// is a private one (asked with "?"), and its state (0 not known, 1 set, 2 reset, 3 always
// set, 4 always reset).
struct ModeReport {
  int mode = 0;
  bool private_mode = false;
  int state = 0;
  friend bool operator==(const ModeReport&, const ModeReport&) = default;
};

struct TerminalEvent {
  enum class Kind { kKey, kMouse, kWheel, kPaste };
  Kind kind = Kind::kKey;
  Keystroke key;
  TerminalMouse mouse;
  TerminalWheel wheel;
  // A bracketed paste as code page 437 text, lines ended by a line feed.
  std::string text;
};

// Pasted UTF-8 as code page 437 text: CR LF and a lone CR become a line feed, tabs and line
// feeds stay, other control characters and invisible marks (combining accents, zero-width
// characters) are dropped, a character without a code page 437 byte (or one that would give
// a control code) becomes '?', and so does a broken UTF-8 sequence. An incomplete sequence
// at the very end (a paste cut at its size limit) is dropped. While greek is set, Greek
// capitals give the codes that show them (80h-97h of code page 737).
std::string PastedText(std::string_view utf8, bool greek);

// The keys known by name rather than by the character they type.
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

// A key string of the terminal's terminfo entry: the bytes its key sends and the key with
// its shift flags.
struct KeyString {
  std::string bytes;
  NamedKey key = NamedKey::kEscape;
  int shift = 0;
  friend bool operator==(const KeyString&, const KeyString&) = default;
};

class Terminfo;

// The key strings of an entry that name keys the BIOS has: the cursor keys, Home, End,
// Insert, Delete, Page Up/Down, F1-F12, Shift+Tab, their shifted, Alt and Ctrl forms, and
// the F-keys beyond F12 as the entry's strings say (their own xterm modifier forms; else
// F13-F20 are Shift+F3 to Shift+F10, as on terminals whose Shift+F1 and F2 are F11 and
// F12). Only strings that start with Escape and say more.
std::vector<KeyString> KeyStringsOf(const Terminfo& entry);

class TerminalInputParser {
 public:
  // A lone ESC is the Escape key once this long has passed without the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;
  // A paste keeps at most this many bytes of what the terminal sent; the rest up to its end
  // is dropped.
  static constexpr std::size_t kMaxPasteBytes = 1 << 20;
  // A paste whose end never comes is ended once the terminal was silent this long, so that
  // input that follows is keys again.
  static constexpr int kPasteWaitMs = 1000;

  // Bytes that arrived at now_ms.
  void Feed(std::string_view bytes, std::int64_t now_ms);
  // Resolves bytes that waited long enough: a lone ESC becomes Escape, the start of a
  // sequence that never ended is dropped, a paste without its end is delivered.
  void Expire(std::int64_t now_ms);
  // Milliseconds until Expire has something to do, -1 when nothing waits.
  int PendingWait(std::int64_t now_ms) const;
  bool Next(TerminalEvent& event);
  bool HasEvents() const { return !events_.empty(); }
  // The answers about modes that came (never keys), oldest first.
  bool NextModeReport(ModeReport& report);
  // While the language is Greek, typed Greek capitals give the codes that show them
  // (80h-97h of code page 737).
  void set_greek(bool greek) { greek_ = greek; }
  // The terminal's own key strings, decoded before the fixed xterm forms: where the two
  // disagree, the terminal's entry wins.
  void SetKeyStrings(std::vector<KeyString> strings) { key_strings_ = std::move(strings); }

 private:
  void Parse(bool final);
  // Bytes used by one item at the front of pending_, 0 when more bytes are needed.
  std::size_t ParseOne(std::size_t at, bool final, int alt_prefix);
  std::size_t ParseCsi(std::size_t at, bool final, int alt_prefix);
  std::size_t ParseSs3(std::size_t at, bool final, int alt_prefix);
  std::size_t ParseUtf8(std::size_t at, bool final, int alt_prefix);
  // The longest key string at `at`, nullptr for none; wait is set when more bytes could
  // still complete a longer one.
  const KeyString* MatchKeyString(std::size_t at, bool& wait) const;
  void Key(std::uint8_t character, std::uint8_t scan, int shift);
  void Mouse(int column, int row, int buttons);
  void Wheel(int column, int row, int code);
  // Paste bytes from at; the bytes used (a possible start of the end marker stays).
  std::size_t TakePaste(std::size_t at);
  void EndPaste();

  std::string pending_;
  std::int64_t last_feed_ms_ = 0;
  int mouse_buttons_ = 0;
  bool greek_ = false;
  bool pasting_ = false;
  std::string paste_;  // the terminal's bytes of the paste so far
  std::deque<TerminalEvent> events_;
  std::deque<ModeReport> mode_reports_;
  std::vector<KeyString> key_strings_;
};

// The keystroke of a named key with shift flags, as the BIOS gives it (character 0 or E0h
// for extended keys, the scan code of the combination). False when the BIOS gives nothing.
bool NamedKeystroke(NamedKey key, int shift, Keystroke& out);
// A character typed with shift flags (Alt and Ctrl combinations as the BIOS gives them).
bool CharacterKeystroke(std::uint8_t character, int shift, Keystroke& out);

}  // namespace orvex::host
