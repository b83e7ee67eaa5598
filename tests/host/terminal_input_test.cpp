#include "host/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mouse.h"
#include "mouse_events.h"

namespace orvex::host {
namespace {

std::vector<Keystroke> Keys(std::string_view bytes) {
  TerminalInputParser parser;
  parser.Feed(bytes, 0);
  parser.Expire(1000);
  std::vector<Keystroke> keys;
  TerminalEvent event;
  while (parser.Next(event)) {
    if (event.kind == TerminalEvent::Kind::kKey) keys.push_back(event.key);
  }
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  Keystroke key;
};

constexpr std::uint8_t S = kLeftShift, C = kCtrl, A = kAlt;

TEST(TerminalInputTest, SequencesGiveTheBiosKeystroke) {
  const KeyCase cases[] = {
      {"a", "a", {'a', 0x1E, 0}},
      {"A", "A", {'A', 0x1E, 0}},
      {"Enter", "\r", {0x0D, 0x1C, 0}},
      {"Ctrl+Enter", "\n", {0x0A, 0x1C, C}},
      {"Backspace", "\x7f", {0x08, 0x0E, 0}},
      {"Backspace as ^H", "\x08", {0x08, 0x0E, 0}},
      {"Tab", "\t", {0x09, 0x0F, 0}},
      {"Shift+Tab", "\x1b[Z", {0x00, 0x0F, S}},
      {"Ctrl+A", "\x01", {0x01, 0x1E, C}},
      {"Ctrl+Y", "\x19", {0x19, 0x15, C}},
      {"Ctrl+\\", "\x1c", {0x1C, 0x2B, C}},
      {"Ctrl+2", std::string(1, '\0'), {0x00, 0x03, C}},
      {"e acute", "\xc3\xa9", {0x82, 0x00, 0}},
      {"alpha", "\xce\xb1", {0xE0, 0x00, 0}},
      {"box drawing", "\xe2\x95\x90", {0xCD, 0x00, 0}},
      {"Up", "\x1b[A", {0xE0, 0x48, 0}},
      {"Up (application)", "\x1bOA", {0xE0, 0x48, 0}},
      {"Home", "\x1b[H", {0xE0, 0x47, 0}},
      {"Home (vt)", "\x1b[1~", {0xE0, 0x47, 0}},
      {"End", "\x1b[F", {0xE0, 0x4F, 0}},
      {"End (rxvt)", "\x1b[8~", {0xE0, 0x4F, 0}},
      {"Insert", "\x1b[2~", {0xE0, 0x52, 0}},
      {"Delete", "\x1b[3~", {0xE0, 0x53, 0}},
      {"Page Up", "\x1b[5~", {0xE0, 0x49, 0}},
      {"Page Down", "\x1b[6~", {0xE0, 0x51, 0}},
      {"Shift+Home", "\x1b[1;2H", {0xE0, 0x47, S}},
      {"Shift+Delete", "\x1b[3;2~", {0xE0, 0x53, S}},
      {"Shift+Insert", "\x1b[2;2~", {0xE0, 0x52, S}},
      {"Ctrl+Left", "\x1b[1;5D", {0xE0, 0x73, C}},
      {"Ctrl+Right", "\x1b[1;5C", {0xE0, 0x74, C}},
      {"Ctrl+End", "\x1b[1;5F", {0xE0, 0x75, C}},
      {"Ctrl+Home", "\x1b[1;5H", {0xE0, 0x77, C}},
      {"Ctrl+Page Down", "\x1b[6;5~", {0xE0, 0x76, C}},
      {"Ctrl+Page Up", "\x1b[5;5~", {0xE0, 0x84, C}},
      {"Ctrl+Insert", "\x1b[2;5~", {0xE0, 0x92, C}},
      {"Ctrl+Shift+Left", "\x1b[1;6D", {0xE0, 0x73, C | S}},
      {"Ctrl+Shift+Page Up", "\x1b[5;6~", {0xE0, 0x84, C | S}},
      {"Ctrl+Shift+Home", "\x1b[1;6H", {0xE0, 0x77, C | S}},
      {"Alt+Up", "\x1b[1;3A", {0x00, 0x98, A}},
      {"F1", "\x1bOP", {0x00, 0x3B, 0}},
      {"F1 (vt)", "\x1b[11~", {0x00, 0x3B, 0}},
      {"F1 (console)", "\x1b[[A", {0x00, 0x3B, 0}},
      {"F5", "\x1b[15~", {0x00, 0x3F, 0}},
      {"F10", "\x1b[21~", {0x00, 0x44, 0}},
      {"F11", "\x1b[23~", {0x00, 0x85, 0}},
      {"F12", "\x1b[24~", {0x00, 0x86, 0}},
      {"Shift+F1", "\x1b[1;2P", {0x00, 0x54, S}},
      {"Ctrl+F10", "\x1b[21;5~", {0x00, 0x67, C}},
      {"Alt+F4", "\x1b[1;3S", {0x00, 0x6B, A}},
      {"Alt+Shift+F4", "\x1b[1;4S", {0x00, 0x6B, A | S}},
      {"Alt+F6", "\x1b[17;3~", {0x00, 0x6D, A}},
      {"Alt+F12", "\x1b[24;3~", {0x00, 0x8C, A}},
      {"Alt+x", "\x1bx", {0x00, 0x2D, A}},
      {"Alt+X (shifted)", "\x1bX", {0x00, 0x2D, A | S}},
      {"Ctrl+Alt+X", "\x1b\x18", {0x00, 0x2D, C | A}},
      {"Alt+1",
       "\x1b"
       "1",
       {0x00, 0x78, A}},
      {"Alt+0",
       "\x1b"
       "0",
       {0x00, 0x81, A}},
      {"Alt+-", "\x1b-", {0x00, 0x82, A}},
      {"Alt+Backspace", "\x1b\x7f", {0x00, 0x0E, A}},
      {"Alt+Enter", "\x1b\r", {0x00, 0x1C, A}},
      {"Alt+Tab", "\x1b\t", {0x00, 0xA5, A}},
      {"Alt+Space", "\x1b ", {0x20, 0x39, A}},
      {"Alt+Escape", "\x1b\x1b", {0x00, 0x01, A}},
      {"Alt+Left as ESC prefix", "\x1b\x1b[D", {0x00, 0x9B, A}},
      {"Alt+e acute", "\x1b\xc3\xa9", {0x82, 0x00, A}},
      {"Meta as Alt", "\x1b[1;9A", {0x00, 0x98, A}},
      {"keypad 5", "\x1b[E", {0x00, 0x4C, 0}},
      {"keypad Enter", "\x1bOM", {0x0D, 0xE0, 0}},
      {"keypad 7 (application)", "\x1bOw", {'7', 0x47, 0}},
      {"keypad *", "\x1bOj", {'*', 0x37, 0}},
      {"keypad /", "\x1bOo", {'/', 0xE0, 0}},
      {"CSI u Ctrl+Tab", "\x1b[9;5u", {0x00, 0x94, C}},
      {"CSI u Alt+a", "\x1b[97;3u", {0x00, 0x1E, A}},
      {"modifyOtherKeys Ctrl+Enter", "\x1b[27;5;13~", {0x0A, 0x1C, C}},
      {"lone Escape", "\x1b", {0x1B, 0x01, 0}},
      {"ESC [ alone is Alt+[", "\x1b[", {0x00, 0x1A, A}},
  };
  for (const KeyCase& c : cases) {
    std::vector<Keystroke> keys = Keys(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.name;
    EXPECT_EQ(keys[0].character, c.key.character) << c.name;
    EXPECT_EQ(keys[0].scan, c.key.scan) << c.name;
    EXPECT_EQ(keys[0].shift, c.key.shift) << c.name;
  }
}

TEST(TerminalInputTest, InputThatIsNoKeyIsDropped) {
  const char* cases[] = {
      "\x1b[I",         // focus in
      "\x1b[?1;2c",     // device attributes reply
      "\x1b[99~",       // unknown key
      "\x1b[<64;5;5M",  // wheel
      "\xff",           // not UTF-8
      "\xe2\x82",       // cut off
      "\xe2\x82\xac",   // euro sign: no code page 437 byte
      "\xc0\x80",       // overlong
  };
  for (const char* c : cases) EXPECT_TRUE(Keys(c).empty()) << c;
  // A broken sequence does not swallow the keys after it.
  std::vector<Keystroke> keys = Keys("\x1b[1;\x01q");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].character, 0x01);
  EXPECT_EQ(keys[1].character, 'q');
}

TEST(TerminalInputTest, LoneEscapeWaitsForTheRestOfASequence) {
  TerminalInputParser parser;
  TerminalEvent event;
  parser.Feed("\x1b", 100);
  parser.Expire(120);
  EXPECT_FALSE(parser.Next(event));
  EXPECT_EQ(parser.PendingWait(120), TerminalInputParser::kEscapeWaitMs - 20);
  parser.Feed("[1;5", 130);  // the sequence comes in pieces
  parser.Expire(170);
  EXPECT_FALSE(parser.Next(event));
  parser.Feed("D", 175);
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.key.scan, 0x73);
  EXPECT_EQ(parser.PendingWait(175), -1);

  parser.Feed("\x1b", 200);
  parser.Expire(200 + TerminalInputParser::kEscapeWaitMs);
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.key, (Keystroke{0x1B, 0x01, 0}));
}

TEST(TerminalInputTest, SgrMouseReportsPressReleaseAndDrag) {
  const std::vector<TerminalMouse> got =
      MouseEventsOf("\x1b[<0;10;5M\x1b[<32;12;6M\x1b[<0;12;6m\x1b[<2;1;1M\x1b[<2;1;1m");
  std::vector<TerminalMouse> want = {
      {9, 4, kLeftButton}, {11, 5, kLeftButton}, {11, 5, 0}, {0, 0, kRightButton}, {0, 0, 0}};
  EXPECT_EQ(got, want);
}

TEST(TerminalInputTest, X10MouseReports) {
  TerminalInputParser parser;
  parser.Feed("\x1b[M !!\x1b[M#!!", 0);
  TerminalEvent event;
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.mouse, (TerminalMouse{0, 0, kLeftButton}));
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.mouse, (TerminalMouse{0, 0, 0}));
}

}  // namespace
}  // namespace orvex::host

namespace orvex::host {
namespace {

TEST(TerminalInputTest, GreekCapitalsWhileTheLanguageIsGreek) {
  TerminalInputParser parser;
  parser.set_greek(true);
  parser.Feed("\xce\x91\xce\xa9\xc3\x87\xce\xb1", 0);  // Alpha, Omega, C cedilla, alpha
  std::vector<std::uint8_t> got;
  TerminalEvent event;
  while (parser.Next(event)) got.push_back(event.key.character);
  EXPECT_EQ(got, (std::vector<std::uint8_t>{0x80, 0x97, 0x80, 0xE0}));
  parser.set_greek(false);
  parser.Feed("\xce\xa9", 0);  // Omega: code page 437 has its own
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.key.character, 0xEA);
}

}  // namespace
}  // namespace orvex::host
