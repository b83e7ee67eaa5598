// The key strings of real terminfo entries (Debian's ncurses-base and ncurses-term): with the
// terminal named in TERM, every key capability that names a key the BIOS has decodes to that
// key, on top of the fixed xterm forms, and the entry wins where the two disagree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal_input.h"
#include "host/terminfo.h"

namespace orvex::host {
namespace {

constexpr int S = kLeftShift, C = kCtrl, A = kAlt;

struct Expected {
  std::string capability;
  NamedKey key;
  int shift;
};

NamedKey F(int number) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + number - 1);
}

// What each capability means, by its name in terminfo(5) and in the extended names of
// ncurses' xterm descriptions (kUP5 is Ctrl+Up: 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl,
// 6 Shift+Ctrl, 7 Alt+Ctrl). Function keys past F12 follow the entry's layout: twelve a
// modifier where kf13 is written in xterm's Shift+F1 form, else VT220's F11-F20, which such
// terminals send for Shift+F1-F10.
std::vector<Expected> Meanings(const Terminfo& entry) {
  std::vector<Expected> out = {
      {"kcuu1", NamedKey::kUp, 0},     {"kcud1", NamedKey::kDown, 0},
      {"kcuf1", NamedKey::kRight, 0},  {"kcub1", NamedKey::kLeft, 0},
      {"khome", NamedKey::kHome, 0},   {"kend", NamedKey::kEnd, 0},
      {"kich1", NamedKey::kInsert, 0}, {"kdch1", NamedKey::kDelete, 0},
      {"kpp", NamedKey::kPageUp, 0},   {"knp", NamedKey::kPageDown, 0},
      {"kcbt", NamedKey::kTab, S},
  };
  const std::pair<const char*, NamedKey> stems[] = {
      {"UP", NamedKey::kUp},        {"DN", NamedKey::kDown},   {"RIT", NamedKey::kRight},
      {"LFT", NamedKey::kLeft},     {"HOM", NamedKey::kHome},  {"END", NamedKey::kEnd},
      {"IC", NamedKey::kInsert},    {"DC", NamedKey::kDelete}, {"PRV", NamedKey::kPageUp},
      {"NXT", NamedKey::kPageDown},
  };
  const int modifiers[] = {0, 0, S, A, A | S, C, C | S, C | A};
  for (const auto& [stem, key] : stems) {
    out.push_back({std::string("k") + stem, key, S});
    for (int m = 3; m <= 7; ++m)
      out.push_back({"k" + std::string(stem) + char('0' + m), key, modifiers[m]});
  }
  for (int n = 1; n <= 12; ++n) out.push_back({"kf" + std::to_string(n), F(n), 0});
  const std::string f13 = entry.String("kf13");
  if (f13.find(";2") != std::string::npos || f13.find("O2") != std::string::npos) {
    const int groups[] = {S, C, C | S, A, A | S};
    for (int n = 13; n <= 63; ++n) {
      out.push_back({"kf" + std::to_string(n), F((n - 1) % 12 + 1), groups[(n - 13) / 12]});
    }
  } else {
    for (int n = 13; n <= 20; ++n) out.push_back({"kf" + std::to_string(n), F(n - 10), S});
  }
  return out;
}

const std::pair<std::string, NamedKey> kPlainOutsideKeypadMode[] = {
    {"\x1b[A", NamedKey::kUp},      {"\x1b[B", NamedKey::kDown},
    {"\x1b[C", NamedKey::kRight},   {"\x1b[D", NamedKey::kLeft},
    {"\x1b[H", NamedKey::kHome},    {"\x1b[F", NamedKey::kEnd},
    {"\x1b[2~", NamedKey::kInsert}, {"\x1b[3~", NamedKey::kDelete},
    {"\x1b[5~", NamedKey::kPageUp}, {"\x1b[6~", NamedKey::kPageDown},
};

std::string Printable(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\x1b' ? std::string("\\E") : std::string(1, c);
  return out;
}

TEST(TerminfoKeysTest, EveryKeyOfTheEntryDecodesToItsKey) {
  const char* const names[] = {
      "xterm",          "xterm-256color",
      "screen",         "screen-256color",
      "tmux-256color",  "linux",
      "rxvt-unicode",   "rxvt-unicode-256color",
      "vt220",          "putty",
      "konsole",        "gnome",
      "st-256color",    "alacritty",
      "kitty",          "rxvt",
      "mlterm",         "vte-256color",
      "Eterm",          "aterm",
      "terminator",     "vt100",
      "xfce",           "screen.xterm-256color",
      "putty-256color", "konsole-256color",
      "rxvt-256color",  "linux-16color",
  };
  int entries = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Terminfo entry(name);
    if (!entry.known()) continue;  // ncurses-term not installed
    ++entries;
    TerminalInputParser parser;
    parser.SetKeyStrings(KeyStringsOf(entry));
    int checked = 0;
    for (const Expected& e : Meanings(entry)) {
      const std::string bytes = entry.String(e.capability.c_str());
      if (bytes.empty() || bytes[0] != '\x1b') continue;
      Keystroke want;
      if (!NamedKeystroke(e.key, e.shift, want)) continue;
      // Entries describe the keys in keypad-transmit mode, which the program never turns on;
      // outside it these strings are the plain keys.
      for (const auto& [plain, key] : kPlainOutsideKeypadMode) {
        if (bytes == plain) NamedKeystroke(key, 0, want);
      }
      parser.Feed(bytes, 0);
      parser.Expire(1000);
      std::vector<Keystroke> got;
      TerminalEvent event;
      while (parser.Next(event)) got.push_back(event.key);
      EXPECT_EQ(got, std::vector<Keystroke>{want}) << e.capability << "=" << Printable(bytes);
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
  if (entries < 10) GTEST_SKIP() << "Debian's ncurses-term is not installed";
}

}  // namespace
}  // namespace orvex::host
