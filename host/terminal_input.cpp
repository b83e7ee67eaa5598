/*
 * Turns the bytes a terminal sends into keyboard, mouse, wheel, paste and mode-answer items, with
 * each key given as a BIOS-style keystroke of character, scan code and shift flags. Feed appends
 * bytes to pending_ and calls Parse, which hands each item to ParseOne; ParseOne tries the
 * terminfo key strings first, then the CSI, SS3, UTF-8 and single-byte forms, and returns 0 when a
 * sequence may still be incomplete. Expire, run once PendingWait's time is up, parses again with
 * final set, so a lone Escape is settled and a paste that never ended is closed. Results queue in
 * events_ and mode_reports_, which Next and NextModeReport drain in order. KeyStringsOf builds the
 * terminfo table and uses a throwaway parser to skip strings that the fixed forms already read.
 */
#include "host/terminal_input.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/dos/codepage.h"
#include "host/mouse.h"
#include "host/terminfo.h"

namespace orvex::host {

namespace {

// The longest CSI that ParseCsi will scan for its final byte before it drops what it has seen.
constexpr std::size_t kMaxSequence = 64;
constexpr std::uint8_t kEsc = 0x1B;

bool IsAlt(int shift) {
  return (shift & kAlt) != 0;
}
bool IsCtrl(int shift) {
  return (shift & kCtrl) != 0;
}
bool IsShift(int shift) {
  return (shift & (kLeftShift | kRightShift)) != 0;
}

// Shift flags from an xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8).
int FlagsOfModifier(int m) {
  // Values 0 and 1 mean no modifier. For example, m = 6 gives bits 5, which is Shift plus Ctrl.
  if (m < 2) return 0;
  int bits = m - 1, flags = 0;
  if (bits & 1) flags |= kLeftShift;
  // Meta is folded into Alt because the flags have no separate bit for it.
  if (bits & (2 | 8)) flags |= kAlt;
  if (bits & 4) flags |= kCtrl;
  return flags;
}

bool IsLetter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The bracketed-paste end marker. TakePaste searches for it and holds back a tail that may be its
// start.
constexpr std::string_view kPasteEnd = "\x1b[201~";

// The code page 437 byte of a character, -1 when none; Greek capitals give their code page
// 737 codes while the language is Greek. A table sorted by character, built once, since a
// paste may bring a megabyte of them.
int CodeOfCharacter(char32_t ch, bool greek) {
  // Printable ASCII maps to itself without the table.
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  if (greek && ch >= 0x391 && ch <= 0x3A9) {
    // Only bytes 80h to 97h are searched, in a short linear scan.
    for (int b = 0x80; b <= 0x97; ++b) {
      if (dos::Cp737Glyph(static_cast<std::uint8_t>(b)) == ch) return b;
    }
  }
  // A function-local static, so it is built once on the first call. A byte whose glyph maps back
  // to another byte gets 0xFFFFFFFF, which sorts above every character up to 10FFFFh and so never
  // matches.
  static const auto kTable = [] {
    std::array<std::pair<char32_t, int>, 256> table{};
    for (int b = 0; b < 256; ++b) {
      // Where two bytes show the same glyph, the first one answers, as UnicodeToCp437 does.
      table[b] = {dos::UnicodeToCp437(dos::Cp437Glyph(static_cast<std::uint8_t>(b))) == b
                      ? dos::Cp437Glyph(static_cast<std::uint8_t>(b))
                      : char32_t(0xFFFFFFFF),
                  b};
    }
    std::sort(table.begin(), table.end());
    return table;
  }();
  // The pair (ch, -1) sorts before every (ch, b) with b >= 0, so lower_bound lands on the first
  // entry for ch, if there is one.
  auto it = std::lower_bound(kTable.begin(), kTable.end(), std::make_pair(ch, -1));
  return it != kTable.end() && it->first == ch ? it->second : -1;
}

// Marks that have no width of their own: dropped from pastes rather than shown as '?'.
bool IsInvisible(char32_t ch) {
  return (ch >= 0x300 && ch <= 0x36F) || (ch >= 0x200B && ch <= 0x200F) || ch == 0x2060 ||
         (ch >= 0xFE00 && ch <= 0xFE0F) || ch == 0xFEFF;
}

// Bytes of a UTF-8 sequence by its lead byte, 0 for a byte that cannot start one.
int Utf8Length(std::uint8_t b) {
  // C0h, C1h and F5h to FFh give 0. Overlong 3- and 4-byte forms and values above 10FFFFh are
  // caught later by checking the decoded value.
  return b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
}

}  // namespace

// CR and CRLF both become LF. C0 controls other than tab and LF are dropped, and so is DEL.
// Malformed UTF-8 becomes '?', and a sequence cut off at the very end is dropped without a mark.
// For example, "a\r\nb" gives "a\nb".
std::string PastedText(std::string_view in, bool greek) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  const std::size_t n = in.size();
  while (i < n) {
    auto b = static_cast<std::uint8_t>(in[i]);
    if (b < 0x80) {
      ++i;
      if (b == '\r') {
        out += '\n';
        if (i < n && in[i] == '\n') ++i;
      } else if (b == '\n' || b == '\t' || (b >= 0x20 && b != 0x7F)) {
        out += static_cast<char>(b);
      }
      continue;
    }
    int length = Utf8Length(b);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 1Fh for length 2, 0Fh for 3, 07h for 4.
    char32_t ch = b & (0xFF >> (length + 1));
    int good = 1;
    while (good < length && i + good < n &&
           (static_cast<std::uint8_t>(in[i + good]) & 0xC0) == 0x80) {
      ch = (ch << 6) | (static_cast<std::uint8_t>(in[i + good]) & 0x3F);
      ++good;
    }
    // The lead byte is followed by fewer continuation bytes than it needs.
    if (good < length) {
      if (i + good == n) break;  // cut off at the end
      out += '?';
      // Skips the lead and the valid continuations, so the byte that broke the sequence is read
      // fresh on the next round.
      i += good;
      continue;
    }
    i += length;
    bool overlong = (length == 3 && ch < 0x800) || (length == 4 && ch < 0x10000);
    if (overlong || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
      out += '?';
      continue;
    }
    if (ch < 0xA0 || IsInvisible(ch)) continue;  // C1 controls and marks without width
    // A character with no byte (-1) also ends up as '?', because -1 < 0x20.
    int code = CodeOfCharacter(ch, greek);
    // Pictures of control codes stay out: the byte would act as one in a DOS text.
    if (code < 0x20 || code == 0x7F) code = '?';
    out += static_cast<char>(code);
  }
  return out;
}

// Returns false, leaving out unchanged, for keys it does not handle and for combinations without a
// code (Alt+Center). It returns put's result otherwise. Alt is tested before Ctrl and Ctrl before
// Shift, so Ctrl+Alt+Up reports the Alt code. Only the low four shift bits go into flags.
bool NamedKeystroke(NamedKey key, int shift, Keystroke& out) {
  auto flags = static_cast<std::uint8_t>(shift & 0x0F);
  auto put = [&](std::uint8_t character, std::uint8_t scan) {
    out = Keystroke{character, scan, flags};
    return scan != 0;
  };
  // Grey keys: plain, Ctrl and Alt scan codes; E0h as the character except with Alt.
  struct Grey {
    NamedKey key;
    std::uint8_t plain, ctrl, alt;
  };
  static constexpr Grey kGrey[] = {
      {NamedKey::kHome, 0x47, 0x77, 0x97},   {NamedKey::kUp, 0x48, 0x8D, 0x98},
      {NamedKey::kPageUp, 0x49, 0x84, 0x99}, {NamedKey::kLeft, 0x4B, 0x73, 0x9B},
      {NamedKey::kRight, 0x4D, 0x74, 0x9D},  {NamedKey::kEnd, 0x4F, 0x75, 0x9F},
      {NamedKey::kDown, 0x50, 0x91, 0xA0},   {NamedKey::kPageDown, 0x51, 0x76, 0xA1},
      {NamedKey::kInsert, 0x52, 0x92, 0xA2}, {NamedKey::kDelete, 0x53, 0x93, 0xA3},
  };
  for (const Grey& g : kGrey) {
    if (g.key != key) continue;
    // With Alt the character is 0 instead of E0h.
    if (IsAlt(shift)) return put(0x00, g.alt);
    if (IsCtrl(shift)) return put(0xE0, g.ctrl);
    return put(0xE0, g.plain);
  }
  if (key >= NamedKey::kF1 && key <= NamedKey::kF12) {
    // For example, Shift+F3 gives n = 2 and scan 0x54 + 2 = 0x56.
    int n = static_cast<int>(key) - static_cast<int>(NamedKey::kF1);  // 0..11
    if (n < 10) {
      if (IsAlt(shift)) return put(0, static_cast<std::uint8_t>(0x68 + n));
      if (IsCtrl(shift)) return put(0, static_cast<std::uint8_t>(0x5E + n));
      if (IsShift(shift)) return put(0, static_cast<std::uint8_t>(0x54 + n));
      return put(0, static_cast<std::uint8_t>(0x3B + n));
    }
    // F11 and F12 use their own bases. For example, Ctrl+F12 gives k = 1 and scan 0x8A.
    int k = n - 10;  // F11, F12
    if (IsAlt(shift)) return put(0, static_cast<std::uint8_t>(0x8B + k));
    if (IsCtrl(shift)) return put(0, static_cast<std::uint8_t>(0x89 + k));
    if (IsShift(shift)) return put(0, static_cast<std::uint8_t>(0x87 + k));
    return put(0, static_cast<std::uint8_t>(0x85 + k));
  }
  switch (key) {
    case NamedKey::kCenter:
      if (IsAlt(shift)) return false;
      return put(0, IsCtrl(shift) ? 0x8F : 0x4C);
    case NamedKey::kTab:
      if (IsAlt(shift)) return put(0, 0xA5);
      if (IsCtrl(shift)) return put(0, 0x94);
      // Shift+Tab keeps Tab's scan but has character 0.
      if (IsShift(shift)) return put(0, 0x0F);
      return put(0x09, 0x0F);
    case NamedKey::kEnter:
      if (IsAlt(shift)) return put(0, 0x1C);
      if (IsCtrl(shift)) return put(0x0A, 0x1C);
      return put(0x0D, 0x1C);
    case NamedKey::kBackspace:
      if (IsAlt(shift)) return put(0, 0x0E);
      if (IsCtrl(shift)) return put(0x7F, 0x0E);
      return put(0x08, 0x0E);
    case NamedKey::kEscape:
      if (IsAlt(shift)) return put(0, 0x01);
      return put(0x1B, 0x01);
    default:
      return false;
  }
}

// Returns false only for control bytes. With Alt the character becomes 0 and the scan is kept,
// except for space, for bytes of 80h and above, and for bytes without a scan, which keep their
// character. With Ctrl, letters and a few punctuation keys become control characters. Any other
// combination reports the character as it is.
bool CharacterKeystroke(std::uint8_t c, int shift, Keystroke& out) {
  auto flags = static_cast<std::uint8_t>(shift & 0x0F);
  std::uint8_t scan = ScanOfCharacter(c);
  if (c < 0x20 || c == 0x7F) return false;
  if (IsAlt(shift)) {
    if (c == ' ') {
      out = Keystroke{0x20, 0x39, flags};
    } else if (c >= 0x80 || scan == 0) {
      out = Keystroke{c, 0, flags};
    } else {
      // The digit row and - = have their own Alt codes (78h-83h).
      if (scan >= 0x02 && scan <= 0x0D) scan = static_cast<std::uint8_t>(scan + 0x76);
      out = Keystroke{0, scan, flags};
    }
    return true;
  }
  if (IsCtrl(shift)) {
    if (IsLetter(c)) {
      // Masking folds both cases: 'a' and 'A' both give 01h.
      out = Keystroke{static_cast<std::uint8_t>(c & 0x1F), scan, flags};
      return true;
    }
    // The punctuation keys that give a control character with Ctrl, as the BIOS reports them.
    struct CtrlPunctuation {
      std::uint8_t key;
      std::uint8_t shifted;
      std::uint8_t character;
      std::uint8_t scan;
    };
    static constexpr CtrlPunctuation kCtrlPunctuation[] = {
        {'2', '@', 0x00, 0x03}, {'[', '{', 0x1B, 0x1A}, {'\\', '|', 0x1C, 0x2B},
        {']', '}', 0x1D, 0x1B}, {'6', '^', 0x1E, 0x07}, {'-', '_', 0x1F, 0x0C},
    };
    for (const CtrlPunctuation& p : kCtrlPunctuation) {
      // Either face of the key matches, so Ctrl+'@' and Ctrl+'2' give the same keystroke.
      if (c == p.key || c == p.shifted) {
        out = Keystroke{p.character, p.scan, flags};
        return true;
      }
    }
  }
  // Ctrl with any other character falls through and reports the plain character.
  out = Keystroke{c, scan, flags};
  return true;
}

// Reads the cursor and editing keys, their modified forms and kf1 to kf63 from the entry. Only
// strings that start with ESC, are not a bare "ESC [" or "ESC O", and that NamedKeystroke can
// express are kept.
std::vector<KeyString> KeyStringsOf(const Terminfo& entry) {
  std::vector<KeyString> strings;
  // What the fixed forms make of a string: true with the key when it is one key.
  auto fixed = [](const std::string& bytes, Keystroke& key) {
    // A fresh default parser fed at time 0 and expired at kEscapeWaitMs. That makes its second
    // Parse final, so a partial sequence is settled rather than left waiting.
    TerminalInputParser parser;
    parser.Feed(bytes, 0);
    parser.Expire(TerminalInputParser::kEscapeWaitMs);
    TerminalEvent event, more;
    // Exactly one key event is required. No event, a second event or a mouse event means the fixed
    // forms do not read it as one key.
    if (!parser.Next(event) || parser.Next(more) || event.kind != TerminalEvent::Kind::kKey) {
      return false;
    }
    key = event.key;
    return true;
  };
  auto add = [&](const std::string& bytes, NamedKey key, int shift) {
    if (bytes.size() < 2 || static_cast<std::uint8_t>(bytes[0]) != kEsc) return;
    // "ESC [" and "ESC O" alone are the starts of every other key.
    if (bytes.size() == 2 && (bytes[1] == '[' || bytes[1] == 'O')) return;
    Keystroke want, plain;
    if (!NamedKeystroke(key, shift, want)) return;
    // Entries describe the keys in the terminal's keypad mode, which the program never asks
    // for: a string that an unshifted key sends outside that mode stays that key.
    if (bytes[1] == '[' && fixed(bytes, plain) && plain.shift == 0 && !(plain == want)) return;
    strings.push_back(KeyString{bytes, key, shift});
  };
  struct Named {
    const char* capability;
    NamedKey key;
    int shift;
  };
  static constexpr Named kPlain[] = {
      {"kcuu1", NamedKey::kUp, 0},          {"kcud1", NamedKey::kDown, 0},
      {"kcuf1", NamedKey::kRight, 0},       {"kcub1", NamedKey::kLeft, 0},
      {"khome", NamedKey::kHome, 0},        {"kend", NamedKey::kEnd, 0},
      {"kich1", NamedKey::kInsert, 0},      {"kdch1", NamedKey::kDelete, 0},
      {"kpp", NamedKey::kPageUp, 0},        {"knp", NamedKey::kPageDown, 0},
      {"kcbt", NamedKey::kTab, kLeftShift},
  };
  for (const Named& n : kPlain) add(entry.String(n.capability), n.key, n.shift);
  // The modified forms: kUP is Shift+Up, kUP3 to kUP7 add the modifier of xterm's
  // parameter (3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Shift+Ctrl, 7 Alt+Ctrl).
  struct Modified {
    const char* stem;
    NamedKey key;
  };
  static constexpr Modified kModified[] = {
      {"kUP", NamedKey::kUp},        {"kDN", NamedKey::kDown},   {"kRIT", NamedKey::kRight},
      {"kLFT", NamedKey::kLeft},     {"kHOM", NamedKey::kHome},  {"kEND", NamedKey::kEnd},
      {"kIC", NamedKey::kInsert},    {"kDC", NamedKey::kDelete}, {"kPRV", NamedKey::kPageUp},
      {"kNXT", NamedKey::kPageDown},
  };
  for (const Modified& m : kModified) {
    add(entry.String(m.stem), m.key, kLeftShift);
    for (int modifier = 3; modifier <= 7; ++modifier) {
      // For example, "kUP" with modifier 5 gives "kUP5", which is Ctrl+Up because
      // FlagsOfModifier(5) sets only kCtrl.
      const std::string name = std::string(m.stem) + static_cast<char>('0' + modifier);
      add(entry.String(name.c_str()), m.key, FlagsOfModifier(modifier));
    }
  }
  for (int number = 1; number <= 63; ++number) {
    const std::string name = "kf" + std::to_string(number);
    const std::string bytes = entry.String(name.c_str());
    if (bytes.empty()) continue;
    if (number <= 12) {
      add(bytes, static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + number - 1), 0);
      continue;
    }
    // Beyond F12: the key the string says in xterm's forms ("ESC [ 1 ; 2 P" is Shift+F1)...
    Keystroke key;
    // Strings that the fixed forms read as one key are left to those forms.
    if (fixed(bytes, key)) continue;
    // ... else the numbering of terminals that give F11 to F20 for Shift+F1 to Shift+F10.
    if (number <= 20) {
      // For example, kf15 becomes Shift+F5. Strings from kf21 up that the fixed forms cannot read
      // are dropped.
      add(bytes, static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + number - 11), kLeftShift);
    }
  }
  return strings;
}

// Picks the longest key string that is a prefix of the bytes from at. It sets wait, but never
// clears it, when a longer string still matches every byte there so far and could complete with
// more input.
const KeyString* TerminalInputParser::MatchKeyString(std::size_t at, bool& wait) const {
  const std::string_view rest(pending_.data() + at, pending_.size() - at);
  const KeyString* found = nullptr;
  for (const KeyString& k : key_strings_) {
    if (rest.starts_with(k.bytes)) {
      if (found == nullptr || k.bytes.size() > found->bytes.size()) found = &k;
    } else if (k.bytes.size() > rest.size() && std::string_view(k.bytes).starts_with(rest)) {
      wait = true;
    }
  }
  return found;
}

void TerminalInputParser::Key(std::uint8_t character, std::uint8_t scan, int shift) {
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::kKey;
  // Masked to the same low four bits as NamedKeystroke uses.
  event.key = Keystroke{character, scan, static_cast<std::uint8_t>(shift & 0x0F)};
  events_.push_back(event);
}

void TerminalInputParser::Mouse(int column, int row, int buttons) {
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::kMouse;
  // Negative coordinates, such as those from X10 bytes below 33, are clamped to 0.
  event.mouse = TerminalMouse{std::max(column, 0), std::max(row, 0), buttons};
  events_.push_back(event);
}

void TerminalInputParser::Wheel(int column, int row, int code) {
  // Buttons 64 and 65 turn the wheel up and down, 66 and 67 (a tilted wheel, a touchpad)
  // sideways, left and right.
  int shift = 0;
  // Bits 4, 8 and 16 of the button code are Shift, Alt and Ctrl. Bit 0 picks the direction and bit
  // 1 picks sideways. For example, code 80 is Ctrl with direction -1, not sideways.
  if (code & 4) shift |= kLeftShift;
  if (code & 8) shift |= kAlt;
  if (code & 16) shift |= kCtrl;
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::kWheel;
  event.wheel = TerminalWheel{std::max(column, 0), std::max(row, 0), (code & 1) ? 1 : -1, shift,
                              (code & 2) != 0};
  events_.push_back(event);
}

// Returns the number of bytes consumed from at. Text goes to paste_ only up to kMaxPasteBytes;
// bytes beyond that are consumed but discarded. Since every append is capped this way,
// paste_.size() never exceeds the limit.
std::size_t TerminalInputParser::TakePaste(std::size_t at) {
  std::string_view rest(pending_.data() + at, pending_.size() - at);
  std::size_t end = rest.find(kPasteEnd);
  std::size_t take = end;
  if (end == std::string_view::npos) {
    // Keep what may be the start of the end marker until the next bytes tell.
    take = rest.size();
    // Keeps the longest tail that could start the marker. For example, a tail of "\x1b[20" keeps 4
    // bytes.
    for (std::size_t keep = std::min(rest.size(), kPasteEnd.size() - 1); keep > 0; --keep) {
      if (kPasteEnd.starts_with(rest.substr(rest.size() - keep))) {
        take = rest.size() - keep;
        break;
      }
    }
  }
  paste_.append(rest.substr(0, std::min(take, kMaxPasteBytes - paste_.size())));
  if (end == std::string_view::npos) return take;
  EndPaste();
  // The count includes the marker itself.
  return end + kPasteEnd.size();
}

void TerminalInputParser::EndPaste() {
  pasting_ = false;
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::kPaste;
  // The paste is converted once, at its end. shrink_to_fit then releases a buffer that may have
  // grown large.
  event.text = PastedText(paste_, greek_);
  paste_.clear();
  paste_.shrink_to_fit();
  // A paste that converts to nothing, such as one of only control bytes, gives no event.
  if (!event.text.empty()) events_.push_back(std::move(event));
}

void TerminalInputParser::Feed(std::string_view bytes, std::int64_t now_ms) {
  // An empty feed returns before the timestamp is updated, so it does not push back either wait.
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_feed_ms_ = now_ms;
  Parse(false);
}

void TerminalInputParser::Expire(std::int64_t now_ms) {
  if (pasting_) {
    if (now_ms - last_feed_ms_ < kPasteWaitMs) return;
    // The end never came: the paste is what arrived, and what follows is input again.
    paste_.append(pending_.substr(0, kMaxPasteBytes - paste_.size()));
    pending_.clear();
    EndPaste();
    return;
  }
  // A final parse turns a waiting lone Escape, or an unfinished sequence, into keys or drops it.
  if (!pending_.empty() && now_ms - last_feed_ms_ >= kEscapeWaitMs) Parse(true);
}

// Returns -1 when nothing waits, otherwise the milliseconds until Expire will act, never below 0.
// For example, with a feed at 1000, a wait of 50 and now at 1030, it returns 20.
int TerminalInputParser::PendingWait(std::int64_t now_ms) const {
  if (!pasting_ && pending_.empty()) return -1;
  int wait = pasting_ ? kPasteWaitMs : kEscapeWaitMs;
  return static_cast<int>(std::max<std::int64_t>(0, last_feed_ms_ + wait - now_ms));
}

bool TerminalInputParser::Next(TerminalEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool TerminalInputParser::NextModeReport(ModeReport& report) {
  if (mode_reports_.empty()) return false;
  report = mode_reports_.front();
  mode_reports_.pop_front();
  return true;
}

// Consumes items from the front and stops when ParseOne asks for more bytes or a paste is still
// open. Only the consumed prefix is erased, and it is erased once.
void TerminalInputParser::Parse(bool final) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    if (pasting_) {
      // Inside a paste every byte is text, escape sequences included, up to the end marker.
      at += TakePaste(at);
      // Still pasting means TakePaste took everything it could, so the loop waits for more bytes.
      if (pasting_) break;
      continue;
    }
    std::size_t used = ParseOne(at, final, 0);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
}

// Returns how many bytes one item used, or 0 to wait for more bytes; a 0 propagates up through
// recursive calls. alt_prefix is kAlt when an Escape just before stood for Alt.
std::size_t TerminalInputParser::ParseOne(std::size_t at, bool final, int alt_prefix) {
  std::size_t n = pending_.size() - at;
  auto b = static_cast<std::uint8_t>(pending_[at]);
  int alt = alt_prefix;
  Keystroke key;
  // Needs at least two bytes, so a lone Escape goes to the timed path below.
  if (b == kEsc && !key_strings_.empty() && n >= 2) {
    // The terminal's own key strings first, also after an Escape that stands for Alt.
    bool wait = false;
    std::size_t used = 0;
    const KeyString* found = MatchKeyString(at, wait);
    if (found != nullptr) {
      used = found->bytes.size();
    } else if (alt_prefix == 0 && static_cast<std::uint8_t>(pending_[at + 1]) == kEsc) {
      found = MatchKeyString(at + 1, wait);
      if (found != nullptr) {
        alt = kAlt;
        used = found->bytes.size() + 1;
      }
    }
    // Even with a match found, the parse waits while a longer string could still arrive, unless
    // this parse is final.
    if (wait && !final) return 0;
    if (found != nullptr) {
      // If NamedKeystroke refuses, the bytes are still consumed and no key is reported.
      if (NamedKeystroke(found->key, found->shift | alt, key)) {
        Key(key.character, key.scan, key.shift);
      }
      return used;
    }
  }
  if (b == kEsc) {
    // A lone Escape waits for the final parse, since more bytes may follow it.
    if (n == 1) {
      if (!final) return 0;
      NamedKeystroke(NamedKey::kEscape, 0, key);
      Key(key.character, key.scan, key.shift);
      return 1;
    }
    auto next = static_cast<std::uint8_t>(pending_[at + 1]);
    if (next == '[') return ParseCsi(at, final, 0);
    if (next == 'O') return ParseSs3(at, final, 0);
    if (next == kEsc) {
      // ESC ESC [ or ESC ESC O is the sequence with Alt. The leading Escape is added to the count.
      if (n >= 3 && (pending_[at + 2] == '[' || pending_[at + 2] == 'O')) {
        std::size_t used =
            pending_[at + 2] == '[' ? ParseCsi(at + 1, final, kAlt) : ParseSs3(at + 1, final, kAlt);
        return used == 0 ? 0 : used + 1;
      }
      if (n == 2 && !final) return 0;
      NamedKeystroke(NamedKey::kEscape, kAlt, key);
      Key(key.character, key.scan, key.shift);
      return 2;
    }
    // For example, ESC 'x' becomes Alt+x by parsing 'x' with kAlt.
    std::size_t used = ParseOne(at + 1, final, kAlt);
    return used == 0 ? 0 : used + 1;
  }
  if (b >= 0x80) return ParseUtf8(at, final, alt);
  // BS and DEL both count as Backspace. LF is reported as Ctrl+Enter.
  if (b == 0x7F || b == 0x08) {
    NamedKeystroke(NamedKey::kBackspace, alt, key);
  } else if (b == 0x09) {
    NamedKeystroke(NamedKey::kTab, alt, key);
  } else if (b == 0x0D) {
    NamedKeystroke(NamedKey::kEnter, alt, key);
  } else if (b == 0x0A) {
    NamedKeystroke(NamedKey::kEnter, alt | kCtrl, key);
  } else if (b == 0x00) {
    // NUL gets the same character and scan as Ctrl+2 in kCtrlPunctuation.
    key = Keystroke{0x00, 0x03, static_cast<std::uint8_t>(kCtrl | alt)};
  } else if (b < 0x20) {
    // Ctrl+letter and Ctrl+\ ] ^ _.
    static constexpr std::array<std::uint8_t, 4> kHigh = {0x2B, 0x1B, 0x07, 0x0C};
    std::uint8_t scan =
        b <= 0x1A ? ScanOfCharacter(static_cast<std::uint8_t>('a' + b - 1)) : kHigh[b - 0x1C];
    // With Alt the character becomes 0 and both Ctrl and Alt are set.
    key = alt ? Keystroke{0x00, scan, static_cast<std::uint8_t>(kCtrl | kAlt)}
              : Keystroke{b, scan, kCtrl};
  } else {
    int flags = alt;
    // ESC 'A' gives no other sign of Shift, so an upper-case letter adds it.
    if (alt && b >= 'A' && b <= 'Z') flags |= kLeftShift;
    CharacterKeystroke(b, flags, key);
  }
  Key(key.character, key.scan, key.shift);
  return 1;
}

// An incomplete sequence waits, or on a final parse drops only its lead byte. Characters with no
// code page byte are consumed without any key, unlike the '?' that PastedText writes.
std::size_t TerminalInputParser::ParseUtf8(std::size_t at, bool final, int alt) {
  std::size_t n = pending_.size() - at;
  auto b = static_cast<std::uint8_t>(pending_[at]);
  int length = Utf8Length(b);
  if (length == 0) return 1;  // not a lead byte: dropped
  char32_t ch = b & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= n) return final ? 1 : 0;
    auto c = static_cast<std::uint8_t>(pending_[at + i]);
    // Returning i leaves the byte that broke the sequence to be parsed next.
    if ((c & 0xC0) != 0x80) return static_cast<std::size_t>(i);  // broken: drop what came
    ch = (ch << 6) | (c & 0x3F);
  }
  bool overlong = (length == 3 && ch < 0x800) || (length == 4 && ch < 0x10000);
  int code = -1;
  if (!overlong && ch <= 0x10FFFF) code = CodeOfCharacter(ch, greek_);
  Keystroke key;
  if (code >= 0x20 && CharacterKeystroke(static_cast<std::uint8_t>(code), alt, key)) {
    Key(key.character, key.scan, key.shift);
  }
  return static_cast<std::size_t>(length);
}

// Reads digits and ';' while the offset is below 8. A ';' resets the number, so the last one is
// the modifier. For example, "ESC O 1 ; 5 A" is Ctrl+Up.
std::size_t TerminalInputParser::ParseSs3(std::size_t at, bool final, int alt) {
  // ESC O [digits] final, or ESC O 1 ; digits final: the last number is the modifier.
  std::size_t n = pending_.size() - at;
  std::size_t i = 2;
  int modifier = 0;
  while (i < n && i < 8 &&
         ((pending_[at + i] >= '0' && pending_[at + i] <= '9') || pending_[at + i] == ';')) {
    modifier = pending_[at + i] == ';' ? 0 : modifier * 10 + (pending_[at + i] - '0');
    ++i;
  }
  // No final byte has arrived yet. Once final, a bare "ESC O" becomes a key, and a longer fragment
  // is dropped whole.
  if (i >= n) {
    if (!final) return 0;
    if (i == 2) {  // ESC O alone: Alt+Shift+O
      Keystroke key;
      CharacterKeystroke('O', kAlt | kLeftShift, key);
      Key(key.character, key.scan, key.shift);
      return 2;
    }
    return n;
  }
  auto f = static_cast<std::uint8_t>(pending_[at + i]);
  int flags = FlagsOfModifier(modifier) | alt;
  Keystroke key;
  bool ok = false;
  switch (f) {
    case 'A':
      ok = NamedKeystroke(NamedKey::kUp, flags, key);
      break;
    case 'B':
      ok = NamedKeystroke(NamedKey::kDown, flags, key);
      break;
    case 'C':
      ok = NamedKeystroke(NamedKey::kRight, flags, key);
      break;
    case 'D':
      ok = NamedKeystroke(NamedKey::kLeft, flags, key);
      break;
    case 'H':
      ok = NamedKeystroke(NamedKey::kHome, flags, key);
      break;
    case 'F':
      ok = NamedKeystroke(NamedKey::kEnd, flags, key);
      break;
    case 'E':
      ok = NamedKeystroke(NamedKey::kCenter, flags, key);
      break;
    case 'P':
      ok = NamedKeystroke(NamedKey::kF1, flags, key);
      break;
    case 'Q':
      ok = NamedKeystroke(NamedKey::kF2, flags, key);
      break;
    case 'R':
      ok = NamedKeystroke(NamedKey::kF3, flags, key);
      break;
    case 'S':
      ok = NamedKeystroke(NamedKey::kF4, flags, key);
      break;
    case 'M':  // keypad Enter
      ok = NamedKeystroke(NamedKey::kEnter, flags, key);
      // When the character is 0Dh (no Ctrl or Alt), the scan is replaced by E0h.
      if (ok && key.character == 0x0D) key.scan = 0xE0;
      break;
    default: {
      // Application keypad: j * k + m - o / n . p-y 0-9
      static constexpr const char* kKeypad =
          "j*\x37k+\x4Em-\x4Ao/"
          "\xE0n.\x53p0\x52q1\x4Fr2\x50s3\x51t4\x4Bu5\x4Cv6\x4Dw7\x47x8\x48y9\x49";
      // Entries are three bytes each: the final byte, then the character, then the scan. The
      // string's terminator ends the loop.
      for (const char* p = kKeypad; *p; p += 3) {
        if (static_cast<std::uint8_t>(*p) == f) {
          key = Keystroke{static_cast<std::uint8_t>(p[1]), static_cast<std::uint8_t>(p[2]),
                          static_cast<std::uint8_t>(flags)};
          ok = true;
          break;
        }
      }
    }
  }
  if (ok) Key(key.character, key.scan, key.shift);
  // Unknown final bytes are still consumed up to and including the final byte.
  return i + 1;
}

std::size_t TerminalInputParser::ParseCsi(std::size_t at, bool final, int alt) {
  std::size_t n = pending_.size() - at;
  // Linux console F1-F5: ESC [ [ A..E
  if (n >= 3 && pending_[at + 2] == '[') {
    // "ESC [ [" needs one more byte. Any byte other than A to E there is consumed without a key.
    if (n < 4) return final ? n : 0;
    char f = pending_[at + 3];
    if (f >= 'A' && f <= 'E') {
      Keystroke key;
      NamedKeystroke(static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (f - 'A')), alt, key);
      Key(key.character, key.scan, key.shift);
    }
    return 4;
  }
  std::size_t i = 2;
  while (i < n) {
    auto c = static_cast<std::uint8_t>(pending_[at + i]);
    if (c >= 0x40 && c <= 0x7E) break;   // final byte
    // A byte outside the parameter range ends the sequence. Returning i drops what came before it,
    // and the byte itself is parsed next.
    if (c < 0x20 || c > 0x7E) return i;  // broken sequence: dropped up to here
    if (i >= kMaxSequence) return i;     // runaway sequence: dropped
    ++i;
  }
  if (i >= n) {
    if (!final) return 0;
    // After the timeout, a bare "ESC [" is Alt+[.
    if (n == 2) {  // ESC [ alone: Alt+[
      Keystroke key;
      CharacterKeystroke('[', kAlt, key);
      Key(key.character, key.scan, key.shift);
      return 2;
    }
    return n;
  }
  char f = pending_[at + i];
  std::string_view body(pending_.data() + at + 2, i - 2);
  std::size_t used = i + 1;

  // X10 mouse report: ESC [ M b x y
  if (f == 'M' && body.empty()) {
    // Three raw bytes follow 'M'. The button is offset by 32 and the coordinates by 33, making
    // them 0-based.
    if (n < used + 3) return final ? n : 0;
    int b = static_cast<std::uint8_t>(pending_[at + used]) - 32;
    int x = static_cast<std::uint8_t>(pending_[at + used + 1]) - 33;
    int y = static_cast<std::uint8_t>(pending_[at + used + 2]) - 33;
    // Bit 64 with neither 32 nor 128 set is a wheel turn.
    if ((b & (64 | 128 | 32)) == 64) {
      Wheel(x, y, b);
    } else if (!(b & (64 | 128))) {
      int button = b & 3;
      // In this form, button 3 is a release that does not say which button, so all buttons count
      // as up.
      if (button == 3) {
        mouse_buttons_ = 0;
      } else {
        mouse_buttons_ |= button == 0 ? kLeftButton : button == 1 ? kMiddleButton : kRightButton;
      }
      Mouse(x, y, mouse_buttons_);
    }
    return used + 3;
  }

  char marker = 0;
  if (!body.empty() && (body[0] == '<' || body[0] == '?' || body[0] == '>' || body[0] == '=')) {
    marker = body[0];
    body.remove_prefix(1);
  }
  // Numeric parameters separated by ';' (sub-parameters after ':' are ignored).
  std::array<int, 4> params{};
  int count = 0;
  bool valid = true;
  {
    int value = 0;
    bool sub = false;
    for (char c : body) {
      if (c >= '0' && c <= '9') {
        // Capped at 1000000 so that a long run of digits cannot overflow.
        if (!sub) value = std::min(value * 10 + (c - '0'), 1000000);
      } else if (c == ';') {
        // Only four values are stored, but count keeps counting. For example, "1;5" gives params
        // {1, 5} and count 2, and an empty body gives count 1 with params[0] = 0.
        if (count < 4) params[count] = value;
        ++count;
        value = 0;
        sub = false;
      } else if (c == ':') {
        sub = true;
      } else {
        valid = false;
      }
    }
    if (count < 4) params[count] = value;
    ++count;
  }
  // An answer about a mode: CSI [?] mode ; state $ y.
  if (f == 'y' && (marker == 0 || marker == '?') && body.size() >= 2 && body.back() == '$' &&
      count == 2 && body.find_first_not_of("0123456789;") == body.size() - 1) {
    // An Escape typed just before the answer came glued to its start.
    if (alt) Key(0x1B, 0x01, 0);
    // A terminal flooding answers keeps only the latest few waiting.
    if (mode_reports_.size() >= 16) mode_reports_.pop_front();
    mode_reports_.push_back(ModeReport{params[0], marker == '?', params[1]});
    return used;
  }
  // Any other body with unknown bytes is consumed without an event.
  if (!valid) return used;

  if (marker == '<') {
    if (f != 'M' && f != 'm') return used;
    // SGR coordinates are 1-based; subtracting 1 makes them 0-based.
    int b = params[0], x = params[1] - 1, y = params[2] - 1;
    // A wheel turn comes as a press only; moves with the wheel "held" and extra buttons are
    // not ours.
    if ((b & (64 | 128 | 32)) == 64) {
      if (f == 'M') Wheel(x, y, b);
      return used;
    }
    if (b & (64 | 128)) return used;
    int button = b & 3;
    int bit = button == 0   ? kLeftButton
              : button == 1 ? kMiddleButton
              : button == 2 ? kRightButton
                            : 0;
    if (f == 'm') {
      mouse_buttons_ &= ~bit;
    } else if (b & 32) {
      mouse_buttons_ = bit == 0 ? 0 : (mouse_buttons_ | bit);
    } else {
      mouse_buttons_ |= bit;
    }
    Mouse(x, y, mouse_buttons_);
    return used;
  }
  if (marker != 0) return used;  // replies and reports: not keys

  // For example, "CSI 1 ; 5 A" gives Ctrl+Up. Without a second parameter, only Alt from a leading
  // Escape applies.
  int flags = (count >= 2 ? FlagsOfModifier(params[1]) : 0) | alt;
  Keystroke key;
  bool ok = false;
  auto named = [&](NamedKey k) { ok = NamedKeystroke(k, flags, key); };
  // A key given by its character code (CSI u and modifyOtherKeys).
  auto character = [&](int code) {
    switch (code) {
      case 9:
        named(NamedKey::kTab);
        break;
      case 13:
        named(NamedKey::kEnter);
        break;
      case 27:
        named(NamedKey::kEscape);
        break;
      case 8:
      case 127:
        named(NamedKey::kBackspace);
        break;
      default: {
        int byte = code < 0x80 ? code : dos::UnicodeToCp437(static_cast<char32_t>(code));
        if (byte >= 0x20 && byte != 0x7F) {
          // As with an Escape prefix, Alt with an upper-case letter adds Shift.
          if ((flags & kAlt) && byte >= 'A' && byte <= 'Z') flags |= kLeftShift;
          ok = CharacterKeystroke(static_cast<std::uint8_t>(byte), flags, key);
        }
      }
    }
  };
  switch (f) {
    case 'A':
      named(NamedKey::kUp);
      break;
    case 'B':
      named(NamedKey::kDown);
      break;
    case 'C':
      named(NamedKey::kRight);
      break;
    case 'D':
      named(NamedKey::kLeft);
      break;
    case 'H':
      named(NamedKey::kHome);
      break;
    case 'F':
      named(NamedKey::kEnd);
      break;
    case 'E':
      named(NamedKey::kCenter);
      break;
    case 'P':
      named(NamedKey::kF1);
      break;
    case 'Q':
      named(NamedKey::kF2);
      break;
    case 'R':
      named(NamedKey::kF3);
      break;
    case 'S':
      named(NamedKey::kF4);
      break;
    case 'Z':
      flags |= kLeftShift;
      named(NamedKey::kTab);
      break;
    case '~': {
      int code = params[0];
      // "CSI 200 ~" opens a paste. From here, Parse passes every byte to TakePaste until the end
      // marker.
      if (code == 200 && count == 1) {
        // An Escape typed just before the paste came glued to its start.
        if (alt) Key(0x1B, 0x01, 0);
        pasting_ = true;
        paste_.clear();
        return used;
      }
      // For example, "CSI 27 ; 5 ; 9 ~" gives Ctrl+Tab.
      if (code == 27 && count >= 3) {  // modifyOtherKeys: CSI 27 ; m ; char ~
        flags = FlagsOfModifier(params[1]) | alt;
        character(params[2]);
        break;
      }
      // Codes not listed here, such as 16 and 22, give no key.
      switch (code) {
        case 1:
        case 7:
          named(NamedKey::kHome);
          break;
        case 2:
          named(NamedKey::kInsert);
          break;
        case 3:
          named(NamedKey::kDelete);
          break;
        case 4:
        case 8:
          named(NamedKey::kEnd);
          break;
        case 5:
          named(NamedKey::kPageUp);
          break;
        case 6:
          named(NamedKey::kPageDown);
          break;
        case 11:
          named(NamedKey::kF1);
          break;
        case 12:
          named(NamedKey::kF2);
          break;
        case 13:
          named(NamedKey::kF3);
          break;
        case 14:
          named(NamedKey::kF4);
          break;
        case 15:
          named(NamedKey::kF5);
          break;
        case 17:
          named(NamedKey::kF6);
          break;
        case 18:
          named(NamedKey::kF7);
          break;
        case 19:
          named(NamedKey::kF8);
          break;
        case 20:
          named(NamedKey::kF9);
          break;
        case 21:
          named(NamedKey::kF10);
          break;
        case 23:
          named(NamedKey::kF11);
          break;
        case 24:
          named(NamedKey::kF12);
          break;
        default:
          break;
      }
      break;
    }
    case 'u':  // CSI char ; m u
      // For example, "CSI 97 ; 5 u" gives Ctrl+a.
      character(params[0]);
      break;
    default:
      break;  // focus reports and anything else: ignored
  }
  if (ok) Key(key.character, key.scan, key.shift);
  return used;
}

}  // namespace orvex::host
