/*
 * Tests TerminalInputParser by feeding it terminal bytes at chosen millisecond times and reading
 * back what comes out: keystrokes, mouse reports, wheel turns, pastes and mode answers. The order
 * is always Feed, then Expire, then Next or NextModeReport. Without Expire, a trailing lone
 * Escape, an unfinished sequence or a paste without its end stays pending and yields nothing. The
 * helpers turn each event into one line of text (as Describe does) so that whole streams can be
 * compared at once. Several tests feed the same bytes cut into pieces of different sizes to check
 * that read boundaries never change the result.
 */
#include "host/terminal_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/mouse.h"
#include "mouse_events.h"

namespace orvex::host {
namespace {

// Everything is fed at time 0 and then expired at 1000 ms, so a trailing Escape or "ESC [" settles
// into a key. The "lone Escape" and "ESC [" cases below depend on that. Only key events are kept;
// mouse, wheel and paste events are skipped silently, unlike MouseEventsOf, which fails on any
// non-mouse event.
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

// One row of the key table: a name printed on failure, the input bytes, and the expected keystroke
// as character, scan code and shift flags, in that order.
struct KeyCase {
  const char* name;
  std::string bytes;
  Keystroke key;
};

// Short names for the shift-flag bits, combined with | where a key has several. Describe prints
// them as hex, so Ctrl is 4, Alt is 8 and Alt+Shift prints as A.
constexpr std::uint8_t S = kLeftShift, C = kCtrl, A = kAlt;

// The modifier parameter of a CSI or SS3 key is one plus a bit mask (1 Shift, 2 Alt, 4 Ctrl, 8
// Meta). For example, "1;6" gives 6 - 1 = 5, which is Shift and Ctrl, hence C | S. Meta ("1;9") is
// reported as Alt. Cursor-pad keys carry E0 as their character and function keys carry 0. Ctrl and
// Alt variants take their own scan codes, for example Up is 48 but Alt+Up is 98.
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
      {"Shift+F1 (SS3 with parameters)", "\x1bO1;2P", {0x00, 0x54, S}},
      {"Ctrl+F4 (SS3 with a modifier)", "\x1bO5S", {0x00, 0x61, C}},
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
  // Each case must give exactly one keystroke. The ASSERT keeps keys[0] in range, but it also ends
  // the whole test at the first case that fails it, and the case name identifies which one.
  for (const KeyCase& c : cases) {
    std::vector<Keystroke> keys = Keys(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.name;
    EXPECT_EQ(keys[0].character, c.key.character) << c.name;
    EXPECT_EQ(keys[0].scan, c.key.scan) << c.name;
    EXPECT_EQ(keys[0].shift, c.key.shift) << c.name;
  }
}

// Each of these inputs must produce no keystroke at all: reports and replies from the terminal,
// unknown keys, wheel reports, and bytes that do not form a code page 437 character.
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

// At 120 ms only 20 ms of the Escape wait have passed, so nothing is out yet and PendingWait
// reports the remaining kEscapeWaitMs - 20.
TEST(TerminalInputTest, LoneEscapeWaitsForTheRestOfASequence) {
  TerminalInputParser parser;
  TerminalEvent event;
  parser.Feed("\x1b", 100);
  parser.Expire(120);
  EXPECT_FALSE(parser.Next(event));
  EXPECT_EQ(parser.PendingWait(120), TerminalInputParser::kEscapeWaitMs - 20);
  // The rest of the sequence arrives in two later reads. The key appears only when the final byte
  // completes it: "1;5D" is Ctrl+Left, scan 73. After that, PendingWait returns -1, meaning
  // nothing is waiting.
  parser.Feed("[1;5", 130);  // the sequence comes in pieces
  parser.Expire(170);
  EXPECT_FALSE(parser.Next(event));
  parser.Feed("D", 175);
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.key.scan, 0x73);
  EXPECT_EQ(parser.PendingWait(175), -1);

  // An Escape expired exactly kEscapeWaitMs after it arrived is already a plain Escape key (1B,
  // scan 01), so the wait includes its bound.
  parser.Feed("\x1b", 200);
  parser.Expire(200 + TerminalInputParser::kEscapeWaitMs);
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.key, (Keystroke{0x1B, 0x01, 0}));
}

// SGR coordinates are 1-based and come out 0-based, so "0;10;5" becomes column 9, row 4. Button
// code 32 adds motion to a left press, which is a drag with the left button held. A lowercase m is
// a release, giving buttons 0, and code 2 is the right button.
TEST(TerminalInputTest, SgrMouseReportsPressReleaseAndDrag) {
  const std::vector<TerminalMouse> got =
      MouseEventsOf("\x1b[<0;10;5M\x1b[<32;12;6M\x1b[<0;12;6m\x1b[<2;1;1M\x1b[<2;1;1m");
  std::vector<TerminalMouse> want = {
      {9, 4, kLeftButton}, {11, 5, kLeftButton}, {11, 5, 0}, {0, 0, kRightButton}, {0, 0, 0}};
  EXPECT_EQ(got, want);
}

// In the X10 form, the three bytes after "ESC [ M" are each offset by 32. A space (32) is button
// 0, the left button, and '!' (33) is column or row 0. '#' (35) is button 3, which means a
// release.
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

// With Greek on, the Greek capitals map into 80h-97h: Alpha is 80 and Omega is 97. C cedilla also
// gives 80, since both share that byte. Lowercase alpha keeps its code page 437 byte E0.
TEST(TerminalInputTest, GreekCapitalsWhileTheLanguageIsGreek) {
  TerminalInputParser parser;
  parser.set_greek(true);
  parser.Feed("\xce\x91\xce\xa9\xc3\x87\xce\xb1", 0);  // Alpha, Omega, C cedilla, alpha
  std::vector<std::uint8_t> got;
  TerminalEvent event;
  while (parser.Next(event)) got.push_back(event.key.character);
  EXPECT_EQ(got, (std::vector<std::uint8_t>{0x80, 0x97, 0x80, 0xE0}));
  // Switching Greek off takes effect for later input on the same parser: Omega is then code page
  // 437 EA.
  parser.set_greek(false);
  parser.Feed("\xce\xa9", 0);  // Omega: code page 437 has its own
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.key.character, 0xEA);
}

}  // namespace
}  // namespace orvex::host

namespace orvex::host {
namespace {

// Every event of a byte stream as one line of text, to compare streams whole.
std::string Describe(const TerminalEvent& event) {
  // The key format gives, for example, "key 71 10 0" for q. Wheel directions are signed, as "-1"
  // or "+1", and a sideways wheel adds " sideways".
  char line[64];
  switch (event.kind) {
    case TerminalEvent::Kind::kKey:
      std::snprintf(line, sizeof line, "key %02X %02X %X", event.key.character, event.key.scan,
                    event.key.shift);
      return line;
    case TerminalEvent::Kind::kMouse:
      std::snprintf(line, sizeof line, "mouse %d,%d %d", event.mouse.column, event.mouse.row,
                    event.mouse.buttons);
      return line;
    case TerminalEvent::Kind::kWheel:
      std::snprintf(line, sizeof line, "wheel %d,%d %+d %X%s", event.wheel.column, event.wheel.row,
                    event.wheel.direction, event.wheel.shift,
                    event.wheel.sideways ? " sideways" : "");
      return line;
    case TerminalEvent::Kind::kPaste:
      return "paste " + event.text;
  }
  // Reached only for a kind value outside the four handled by the switch.
  return {};
}

// Takes events until Next returns false. Mode answers are queued separately and are left unread
// here.
std::vector<std::string> Drain(TerminalInputParser& parser) {
  std::vector<std::string> got;
  TerminalEvent event;
  while (parser.Next(event)) got.push_back(Describe(event));
  return got;
}

// The bytes fed in pieces of the given size, all at the same moment, then time passes.
std::vector<std::string> EventsOf(std::string_view bytes, std::size_t piece = 0,
                                  std::vector<KeyString> strings = {}) {
  // The key strings are set before any byte is fed, so they apply from the first read.
  TerminalInputParser parser;
  parser.SetKeyStrings(std::move(strings));
  // A piece size of 0 means the whole stream arrives in one read.
  if (piece == 0) piece = bytes.size();
  // Every piece is fed at time 0, so no wait can run out between pieces.
  for (std::size_t at = 0; at < bytes.size(); at += piece) parser.Feed(bytes.substr(at, piece), 0);
  // Expiring at kPasteWaitMs ends a paste whose end marker never came, since 0 is the last feed.
  // The lone Escape cases in this file also need this moment to be late enough to settle them.
  parser.Expire(TerminalInputParser::kPasteWaitMs);
  return Drain(parser);
}

// Wraps the body in the bracketed-paste start and end markers, "ESC [ 200 ~" and "ESC [ 201 ~".
std::string Pasted(std::string_view body) {
  return "\x1b[200~" + std::string(body) + "\x1b[201~";
}

// SGR wheel buttons are 64 (up, -1) and 65 (down, +1), plus 4 for Shift, 8 for Alt and 16 for
// Ctrl. For example, 85 = 64 + 16 + 4 + 1, which is down with Ctrl+Shift and prints shift flags 6.
// Codes 66 and 67 are sideways. 96 adds motion and 128 is an extra button; both give nothing.
TEST(TerminalInputTest, WheelReportsAreTurnsAtACellNeverPresses) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"up", "\x1b[<64;5;3M", {"wheel 4,2 -1 0"}},
      {"down", "\x1b[<65;80;25M", {"wheel 79,24 +1 0"}},
      {"Shift", "\x1b[<68;1;1M", {"wheel 0,0 -1 2"}},
      {"Alt", "\x1b[<73;1;1M", {"wheel 0,0 +1 8"}},
      {"Ctrl", "\x1b[<80;1;1M", {"wheel 0,0 -1 4"}},
      {"Ctrl+Shift", "\x1b[<85;1;1M", {"wheel 0,0 +1 6"}},
      {"X10 form", "\x1b[M`!!\x1b[Ma\"#", {"wheel 0,0 -1 0", "wheel 1,2 +1 0"}},
      {"a release form is no turn", "\x1b[<64;5;3m", {}},
      {"sideways: a tilted wheel, a touchpad",
       "\x1b[<66;5;3M\x1b[<67;5;3M\x1b[<71;1;1M",
       {"wheel 4,2 -1 0 sideways", "wheel 4,2 +1 0 sideways", "wheel 0,0 +1 2 sideways"}},
      {"sideways, X10 form",
       "\x1b[Mb!!\x1b[Mc!!",
       {"wheel 0,0 -1 0 sideways", "wheel 0,0 +1 0 sideways"}},
      {"a sideways release form is no turn", "\x1b[<66;5;3m", {}},
      {"move with the wheel held", "\x1b[<96;5;3M", {}},
      {"extra buttons", "\x1b[<128;5;3M", {}},
      {"a turn between press and release leaves the button held",
       "\x1b[<0;2;2M\x1b[<65;3;3M\x1b[<32;4;4M\x1b[<0;4;4m",
       {"mouse 1,1 1", "wheel 2,2 +1 0", "mouse 3,3 1", "mouse 3,3 0"}},
  };
  // The whole list of events is compared, so an extra mouse press alongside a turn would fail the
  // case.
  for (const Case& c : cases) {
    EXPECT_EQ(EventsOf(c.bytes), c.want) << c.name;
  }
}

// Any CR LF, lone CR or lone LF becomes a single "\n". Escape bytes in a paste are dropped and the
// rest is kept as text. Characters with no code page 437 byte become '?', while controls and marks
// without width are dropped.
TEST(TerminalInputTest, PastesAreTextNotKeys) {
  struct Case {
    const char* name;
    std::string body;
    std::string want;  // code page 437
  } cases[] = {
      {"line ends", "one\r\ntwo\rthree\nfour\r", "one\ntwo\nthree\nfour\n"},
      {"CR CR LF", "a\r\r\nb", "a\n\nb"},
      {"tabs and blanks", "\tif (x)  y;\t", "\tif (x)  y;\t"},
      {"escape sequences taken literally", "\x1b[A\x1bOP\x1b[1;5D\x1bx", "[AOP[1;5Dx"},
      {"a start inside a paste", "a\x1b[200~b", "a[200~b"},
      {"a cut end marker", "a\x1b[201b\x1b[20", "a[201b[20"},
      {"code page 437 letters and lines", "\xc3\xa9\xe2\x95\xac\xc2\xa0", "\x82\xce\xff"},
      {"no code page 437 byte", "1\xe2\x82\xac 2\xf0\x9f\x98\x80", "1? 2?"},
      {"pictures of control codes", "\xe2\x98\xba\xe2\x8c\x82", "??"},
      {"controls dropped",
       "a\x01\x7f\x1a\x08"
       "b\xc2\x85"
       "c",
       "abc"},
      {"marks without width dropped", "e\xcc\x81\xef\xbb\xbf\xe2\x80\x8bx", "ex"},
      {"broken UTF-8",
       "a\xff"
       "b\xc3(\xe2\x82",
       "a?b?("},
      {"overlong and surrogate", "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80", "????"},
  };
  // The q after each paste checks that the end marker was found and that the parser is back to
  // reading keys: "key 71 10 0".
  for (const Case& c : cases) {
    std::vector<std::string> got = EventsOf(Pasted(c.body) + "q");
    std::vector<std::string> want = {"paste " + c.want, "key 71 10 0"};
    EXPECT_EQ(got, want) << c.name;
  }
  // An empty paste is nothing; an Escape typed just before a paste is a key of its own.
  EXPECT_EQ(EventsOf(Pasted("")), std::vector<std::string>{});
  // An Escape just before the start marker is its own Escape key, not an Alt prefix on the paste.
  EXPECT_EQ(EventsOf(std::string("\x1b").append(Pasted("x"))),
            (std::vector<std::string>{"key 1B 01 0", "paste x"}));
}

// A paste uses the same Greek mapping as typed keys: Alpha 80, Omega 97, alpha E0.
TEST(TerminalInputTest, GreekCapitalsInAPasteWhileTheLanguageIsGreek) {
  TerminalInputParser parser;
  parser.set_greek(true);
  parser.Feed(Pasted("\xce\x91\xce\xa9\xce\xb1"), 0);  // Alpha, Omega, alpha
  EXPECT_EQ(Drain(parser), std::vector<std::string>{"paste \x80\x97\xe0"});
}

// The stream mixes keys, wheel turns, mouse reports and pastes. It includes a paste holding a cut
// end marker ("ESC [ 201"), which must stay literal text "[201".
TEST(TerminalInputTest, EventsDoNotDependOnHowTheBytesAreCutIntoReads) {
  const std::string stream = "a\x1b[1;5D\x1b[<64;3;4M" + Pasted("x\r\ny\x1b[B\xc3\xa9") +
                             "\x1b[<0;1;1M\x1b[<0;1;1m\x1b[<69;2;2M" + Pasted("\x1b[201") +
                             "\xc3\xa9z";
  const std::vector<std::string> want = {
      "key 61 1E 0", "key E0 73 4",    "wheel 2,3 -1 0", "paste x\ny[B\x82", "mouse 0,0 1",
      "mouse 0,0 0", "wheel 1,1 +1 2", "paste [201",     "key 82 00 0",      "key 7A 2C 0"};
  // Piece sizes 1 to 7 cut the stream inside UTF-8 characters, escape sequences and both paste
  // markers. Every cut must give the same events as the single read (piece 0).
  for (std::size_t piece : {0, 1, 2, 3, 5, 7}) {
    EXPECT_EQ(EventsOf(stream, piece), want) << "pieces of " << piece;
  }
}

// Answers about the terminal's modes are taken quietly, wherever the reads cut them, with the
// keys around them kept; only well-formed answers are reported.
TEST(TerminalInputTest, ModeAnswersAreReportedNeverKeys) {
  // Each case lists the expected mode answers as mode number, private flag and state, and the
  // characters of the keys that must still come through around them.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<ModeReport> reports;
    std::string keys;  // the characters of the keys around them
  };
  // An answer has the form "CSI ? mode ; state $ y", or leaves out the "?" for an ANSI mode. A
  // missing state, a third number, a space or another marker makes it ill-formed, and it then
  // yields neither a report nor a key.
  const Case cases[] = {
      {"margins, reset", "\x1b[?69;2$y", {{69, true, 2}}, ""},
      {"margins, set", "\x1b[?69;1$y", {{69, true, 1}}, ""},
      {"margins unknown", "\x1b[?69;0$y", {{69, true, 0}}, ""},
      {"always reset", "\x1b[?69;4$y", {{69, true, 4}}, ""},
      {"another private mode", "\x1b[?2004;1$y", {{2004, true, 1}}, ""},
      {"an ANSI mode", "\x1b[4;2$y", {{4, false, 2}}, ""},
      {"between keys", "a\x1b[?69;2$yb", {{69, true, 2}}, "ab"},
      {"after a key of its own", "\x1b[B\x1b[?69;2$y\x1b[A", {{69, true, 2}}, "\xe0\xe0"},
      {"two answers", "\x1b[?69;2$y\x1b[?1;1$y", {{69, true, 2}, {1, true, 1}}, ""},
      {"an Escape typed just before", "\x1b\x1b[?69;2$y", {{69, true, 2}}, "\x1b"},
      {"no state", "\x1b[?69$y", {}, ""},
      {"three numbers", "\x1b[?69;2;3$y", {}, ""},
      {"a space inside", "\x1b[?6 9;2$y", {}, ""},
      {"another marker", "\x1b[>69;2$y", {}, ""},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", pieces of " << piece);
      TerminalInputParser parser;
      std::int64_t now = 0;
      // When the bytes are cut, each piece arrives one millisecond after the last, so time passes
      // between reads as it would from a real terminal.
      if (piece == 0) {
        parser.Feed(c.bytes, now);
      } else {
        for (std::size_t at = 0; at < c.bytes.size(); at += piece) {
          parser.Feed(std::string_view(c.bytes).substr(at, piece), ++now);
        }
      }
      // Expiring 1000 ms later settles the Escape typed just before an answer into a key of its
      // own.
      parser.Expire(now + 1000);
      std::string keys;
      TerminalEvent event;
      while (parser.Next(event)) {
        // A mode answer must never come out as a key, mouse report, wheel turn or paste.
        EXPECT_EQ(event.kind, TerminalEvent::Kind::kKey);
        // Up and Down both have character E0, which is why a case expects "\xe0\xe0" around an
        // answer.
        keys += static_cast<char>(event.key.character);
      }
      EXPECT_EQ(keys, c.keys);
      std::vector<ModeReport> reports;
      // Mode answers have their own queue, read with NextModeReport separately from Next.
      for (ModeReport r; parser.NextModeReport(r);) reports.push_back(r);
      EXPECT_EQ(reports, c.reports);
    }
  }
}

// The paste runs 5000 bytes past kMaxPasteBytes and is fed in 4096-byte reads. The text is cut at
// the limit, but the end marker is still recognised, so the q after it is a key.
TEST(TerminalInputTest, AnOverlongPasteKeepsItsFirstMegabyte) {
  const std::size_t limit = TerminalInputParser::kMaxPasteBytes;
  const std::string body(limit + 5000, 'a');
  TerminalInputParser parser;
  parser.Feed("\x1b[200~", 0);
  for (std::size_t at = 0; at < body.size(); at += 4096) {
    parser.Feed(std::string_view(body).substr(at, 4096), 0);
  }
  parser.Feed("\x1b[201~q", 0);  // the end comes after the limit: still seen
  TerminalEvent event;
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.kind, TerminalEvent::Kind::kPaste);
  EXPECT_EQ(event.text.size(), limit);
  EXPECT_EQ(Drain(parser), std::vector<std::string>{"key 71 10 0"});

  // A character cut in two by the limit is dropped, not shown as '?'.
  std::string cut = std::string(limit - 1, 'b') + "\xc3\xa9" + "more";
  std::vector<std::string> got = EventsOf(Pasted(cut));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "paste " + std::string(limit - 1, 'b'));
}

TEST(TerminalInputTest, APasteWithoutItsEndEndsWhenTheTerminalFallsSilent) {
  const int wait = TerminalInputParser::kPasteWaitMs;
  TerminalInputParser parser;
  // A paste that starts but never ends stays pending and gives no event until the terminal has
  // been silent for kPasteWaitMs.
  parser.Feed("\x1b[200~abc", 0);
  parser.Expire(wait / 2);
  EXPECT_EQ(Drain(parser), std::vector<std::string>{});
  EXPECT_EQ(parser.PendingWait(wait / 2), wait - wait / 2);
  // New bytes restart the silence wait. The trailing "ESC [ 20" could be the start of an end
  // marker, so it is held back.
  parser.Feed("def\x1b[20", wait / 2);  // more of it, and what may be the end
  // Only wait/2 has passed since the last read, so the paste is still open.
  parser.Expire(wait);
  EXPECT_EQ(Drain(parser), std::vector<std::string>{});
  // A full wait after the last read, the paste ends. The partial marker is kept as the literal
  // text "[20" with its Escape dropped.
  parser.Expire(wait / 2 + wait);
  EXPECT_EQ(Drain(parser), std::vector<std::string>{"paste abcdef[20"});
  EXPECT_EQ(parser.PendingWait(wait / 2 + wait), -1);
  // After the forced end, input is read as keys again, including escape sequences such as Up.
  parser.Feed("q\x1b[A", 2 * wait);  // keys again
  EXPECT_EQ(Drain(parser), (std::vector<std::string>{"key 71 10 0", "key E0 48 0"}));
}

// The terminal's own key strings (from its terminfo entry) come before the fixed forms: keys
// the fixed forms lack, and the entry's meaning where the two disagree; with Alt as an
// Escape before them, in any cut of the reads, the longest string winning.
TEST(TerminalInputTest, TheTerminalsKeyStringsComeFirst) {
  // Each entry gives a string, the key it names and its shift flags. "ESC [ 2" is a prefix of "ESC
  // [ 2 $", so whether the shorter one applies depends on whether more bytes follow before the
  // wait runs out.
  const std::vector<KeyString> strings = {
      {"\x1b[a", NamedKey::kUp, S},      {"\x1bOa", NamedKey::kUp, C},
      {"\x1b[7^", NamedKey::kHome, C},   {"\x1b[8$", NamedKey::kEnd, S},
      {"\x1b[3$", NamedKey::kDelete, S}, {"\x1b[25~", NamedKey::kF3, S},
      {"\x1b\t", NamedKey::kTab, S},     {"\x1b[2", NamedKey::kInsert, 0},
      {"\x1b[2$", NamedKey::kInsert, S},
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"Shift+Up", "\x1b[a", {"key E0 48 2"}},
      {"Ctrl+Up", "\x1bOa", {"key E0 8D 4"}},
      {"Ctrl+Home", "\x1b[7^", {"key E0 77 4"}},
      {"Shift+End, then a key", "\x1b[8$q", {"key E0 4F 2", "key 71 10 0"}},
      {"Shift+Delete", "\x1b[3$", {"key E0 53 2"}},
      {"Shift+F3", "\x1b[25~", {"key 00 56 2"}},
      {"the entry wins: ESC Tab is Shift+Tab", "\x1b\t", {"key 00 0F 2"}},
      {"the longest string", "\x1b[2$", {"key E0 52 2"}},
      {"a shorter string once no more comes", "\x1b[2", {"key E0 52 0"}},
      {"Alt as an Escape before it", "\x1b\x1b[a", {"key 00 98 A"}},
      {"fixed forms still", "\x1b[A\x1b[1;5D\x1bx", {"key E0 48 0", "key E0 73 4", "key 00 2D 8"}},
      {"a lone Escape still", "\x1b", {"key 1B 01 0"}},
  };
  for (const Case& c : cases) {
    // Each case is checked as one read and as reads of 1 and 2 bytes, so a string must still match
    // when split.
    for (std::size_t piece : {0, 1, 2}) {
      EXPECT_EQ(EventsOf(c.bytes, piece, strings), c.want) << c.name << ", pieces of " << piece;
    }
  }
  // Without them the same bytes are not those keys.
  EXPECT_EQ(EventsOf("\x1b[a\x1b[25~"), std::vector<std::string>{});
  EXPECT_EQ(EventsOf("\x1b\t"), std::vector<std::string>{"key 00 A5 8"});
}

}  // namespace
}  // namespace orvex::host
