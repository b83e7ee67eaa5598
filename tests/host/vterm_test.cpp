// The terminal front end's pieces against a real terminal emulator: what the renderer writes
// is played into libvterm and the resulting screen is checked; the bytes libvterm sends for
// keys and mouse actions go through the input parser.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "emulator.h"
#include "host/dos/codepage.h"
#include "host/mouse.h"
#include "host/palette.h"
#include "host/terminal_input.h"
#include "host/terminal_output.h"
#include "host/video.h"
#include "mouse_events.h"

namespace orvex::host {
namespace {

// An adapter without a VGA showing every code with a spread of attributes.
VideoAdapter AllCodes(int columns, int rows) {
  VideoAdapter video;
  video.set_vga_present(false);
  video.SetDisplaySize(columns, rows);
  video.SetMode3();
  video.SetBlink(false);
  for (int i = 0; i < columns * rows; ++i) {
    int code = i & 0xFF;
    int attribute = (i * 37 + 11) & 0xFF;
    video.cells()[i] = static_cast<std::uint16_t>(attribute << 8 | code);
  }
  video.SetCursorShape(VideoAdapter::kCursorHidden);
  return video;
}

TEST(VtermScreenTest, EveryByteShowsAsItsGlyphInTheVgaColours) {
  VideoAdapter video = AllCodes(32, 10);  // 320 cells: every code, some twice
  ScreenRenderer renderer;
  renderer.set_color_mode(ColorMode::kTrueColor);
  std::string out = kTerminalTakeOver;
  renderer.Render(video, false, 32, 10, out);
  Emulator term(10, 32);
  term.Write(out);
  EXPECT_TRUE(term.altscreen);
  EXPECT_FALSE(term.cursor_visible);
  EXPECT_EQ(term.mouse, VTERM_PROP_MOUSE_DRAG);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 32; ++column) {
      std::uint16_t cell = video.Cell(column, row);
      auto code = static_cast<std::uint8_t>(cell);
      SCOPED_TRACE(testing::Message() << "code " << int(code));
      char32_t want = dos::Cp437Glyph(code);
      EXPECT_EQ(term.Char(column, row), want == 0xA0 ? U'\u00A0' : want);
      VTermScreenCell vc = term.Cell(column, row);
      EXPECT_EQ(term.Rgb(vc.fg), kVgaPalette[(cell >> 8) & 0x0F]);
      EXPECT_EQ(term.Rgb(vc.bg), kVgaPalette[cell >> 12]);  // blinking off: bright backgrounds
    }
  }
}

TEST(VtermScreenTest, PaletteModesPickTheRightIndexes) {
  struct Case {
    ColorMode mode;
    std::uint8_t attribute;
    int fg, bg;  // palette indexes the terminal should get
  } cases[] = {
      {ColorMode::k16, 0x1E, 11, 4},  // yellow on blue: ANSI bright yellow on blue
      {ColorMode::k16, 0x4C, 9, 1},   // light red on red
      {ColorMode::k16, 0xF0, 0, 15},  // black on white
      {ColorMode::k16, 0x36, 3, 6},   // brown on cyan
      {ColorMode::k256, 0x1E, 227, 19}, {ColorMode::k256, 0x78, 240, 248},
  };
  for (const Case& c : cases) {
    VideoAdapter video;
    video.set_vga_present(false);
    video.SetDisplaySize(4, 2);
    video.SetMode3();
    video.SetBlink(false);
    video.SetCursorShape(VideoAdapter::kCursorHidden);
    video.SetCell(1, 1, static_cast<std::uint16_t>(c.attribute << 8 | 'x'));
    ScreenRenderer renderer;
    renderer.set_color_mode(c.mode);
    std::string out;
    renderer.Render(video, false, 4, 2, out);
    Emulator term(2, 4);
    term.Write(out);
    VTermScreenCell cell = term.Cell(1, 1);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg));
    EXPECT_EQ(cell.fg.indexed.idx, c.fg) << int(c.attribute);
    EXPECT_EQ(cell.bg.indexed.idx, c.bg) << int(c.attribute);
  }
}

TEST(VtermScreenTest, OnlyChangedCellsAreWrittenAndTheResultMatches) {
  VideoAdapter video = AllCodes(40, 12);
  ScreenRenderer renderer;
  renderer.set_color_mode(ColorMode::k256);
  Emulator term(12, 40);
  std::string out;
  renderer.Render(video, false, 40, 12, out);
  term.Write(out);
  out.clear();
  renderer.Render(video, false, 40, 12, out);
  EXPECT_EQ(out, "");             // nothing changed, nothing sent
  video.SetCell(39, 11, 0x4F41);  // last cell: must not scroll the screen
  video.SetCell(0, 0, 0x0742);
  video.SetCell(5, 3, 0x071B);  // ESC shown as its picture
  renderer.Render(video, false, 40, 12, out);
  EXPECT_LT(out.size(), 80u);
  term.Write(out);
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 40; ++column) {
      char32_t want = dos::Cp437Glyph(static_cast<std::uint8_t>(video.Cell(column, row)));
      ASSERT_EQ(term.Char(column, row), want) << column << "," << row;
    }
  }
}

TEST(VtermScreenTest, GreekCapitalsWhileTheLanguageIsGreek) {
  VideoAdapter video;
  video.set_vga_present(false);
  video.SetDisplaySize(4, 1);
  video.SetMode3();
  video.SetCell(0, 0, 0x0780);
  video.SetCell(1, 0, 0x0797);
  video.SetCell(2, 0, 0x0798);  // beyond the capitals: code page 437
  ScreenRenderer renderer;
  Emulator term(1, 4);
  std::string out;
  renderer.Render(video, true, 4, 1, out);
  term.Write(out);
  EXPECT_EQ(term.Char(0, 0), U'Α');
  EXPECT_EQ(term.Char(1, 0), U'Ω');
  EXPECT_EQ(term.Char(2, 0), dos::Cp437Glyph(0x98));
  out.clear();
  renderer.Render(video, false, 4, 1, out);  // language changed: all repainted
  term.Write(out);
  EXPECT_EQ(term.Char(0, 0), U'Ç');
}

TEST(VtermScreenTest, TextCursorPlaceShapeAndHiding) {
  VideoAdapter video;
  video.set_vga_present(false);
  video.SetDisplaySize(20, 5);
  video.SetMode3();
  ScreenRenderer renderer;
  Emulator term(5, 20);
  std::string out = kTerminalTakeOver;
  video.SetCursorPosition(7, 3);
  video.SetCursorShape(0x0607);
  renderer.Render(video, false, 20, 5, out);
  term.Write(out);
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.Cursor().row, 3);
  EXPECT_EQ(term.Cursor().col, 7);
  EXPECT_EQ(term.cursor_shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  out.clear();
  video.SetCursorShape(0x0007);
  video.SetCursorPosition(0, 0);
  video.SetCell(10, 1, 0x0741);  // drawing elsewhere leaves the cursor where it belongs
  renderer.Render(video, false, 20, 5, out);
  term.Write(out);
  EXPECT_EQ(term.cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(term.Cursor().row, 0);
  EXPECT_EQ(term.Cursor().col, 0);
  out.clear();
  video.SetCursorPosition(25, 0);  // off the screen: hidden
  renderer.Render(video, false, 20, 5, out);
  term.Write(out);
  EXPECT_FALSE(term.cursor_visible);
  out.clear();
  video.SetCursorPosition(1, 1);
  video.SetCursorShape(VideoAdapter::kCursorHidden);
  renderer.Render(video, false, 20, 5, out);
  term.Write(out);
  EXPECT_FALSE(term.cursor_visible);
  term.Write(kTerminalRestore);
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_FALSE(term.altscreen);
  EXPECT_EQ(term.mouse, VTERM_PROP_MOUSE_NONE);
}

TEST(VtermScreenTest, APictureLargerThanTheTerminalIsCut) {
  VideoAdapter video = AllCodes(30, 8);
  ScreenRenderer renderer;
  Emulator term(5, 20);
  std::string out;
  renderer.Render(video, false, 20, 5, out);
  term.Write(out);
  // Nothing scrolled: the top-left cell is still the first cell of the picture.
  EXPECT_EQ(term.Char(0, 0), dos::Cp437Glyph(static_cast<std::uint8_t>(video.Cell(0, 0))));
  EXPECT_EQ(term.Char(19, 4), dos::Cp437Glyph(static_cast<std::uint8_t>(video.Cell(19, 4))));
}

// Keys as libvterm sends them.
struct KeyCase {
  const char* name;
  int key;  // VTERM_KEY_NONE: the character below
  std::uint32_t ch;
  int mod;
  Keystroke want;
};

constexpr std::uint8_t S = kLeftShift, C = kCtrl, A = kAlt;

TEST(VtermKeyboardTest, KeysFromTheEmulatorGiveBiosKeystrokes) {
  const KeyCase cases[] = {
      {"Enter", VTERM_KEY_ENTER, 0, 0, {0x0D, 0x1C, 0}},
      {"Tab", VTERM_KEY_TAB, 0, 0, {0x09, 0x0F, 0}},
      {"Shift+Tab", VTERM_KEY_TAB, 0, VTERM_MOD_SHIFT, {0x00, 0x0F, S}},
      {"Backspace", VTERM_KEY_BACKSPACE, 0, 0, {0x08, 0x0E, 0}},
      {"Up", VTERM_KEY_UP, 0, 0, {0xE0, 0x48, 0}},
      {"Shift+Up", VTERM_KEY_UP, 0, VTERM_MOD_SHIFT, {0xE0, 0x48, S}},
      {"Ctrl+Left", VTERM_KEY_LEFT, 0, VTERM_MOD_CTRL, {0xE0, 0x73, C}},
      {"Ctrl+Shift+Right",
       VTERM_KEY_RIGHT,
       0,
       VTERM_MOD_CTRL | VTERM_MOD_SHIFT,
       {0xE0, 0x74, C | S}},
      {"Home", VTERM_KEY_HOME, 0, 0, {0xE0, 0x47, 0}},
      {"Ctrl+Home", VTERM_KEY_HOME, 0, VTERM_MOD_CTRL, {0xE0, 0x77, C}},
      {"End", VTERM_KEY_END, 0, 0, {0xE0, 0x4F, 0}},
      {"Ctrl+End", VTERM_KEY_END, 0, VTERM_MOD_CTRL, {0xE0, 0x75, C}},
      {"Insert", VTERM_KEY_INS, 0, 0, {0xE0, 0x52, 0}},
      {"Ctrl+Insert", VTERM_KEY_INS, 0, VTERM_MOD_CTRL, {0xE0, 0x92, C}},
      {"Shift+Delete", VTERM_KEY_DEL, 0, VTERM_MOD_SHIFT, {0xE0, 0x53, S}},
      {"Page Up", VTERM_KEY_PAGEUP, 0, 0, {0xE0, 0x49, 0}},
      {"Ctrl+Page Up", VTERM_KEY_PAGEUP, 0, VTERM_MOD_CTRL, {0xE0, 0x84, C}},
      {"Ctrl+Shift+Page Up",
       VTERM_KEY_PAGEUP,
       0,
       VTERM_MOD_CTRL | VTERM_MOD_SHIFT,
       {0xE0, 0x84, C | S}},
      {"Ctrl+Page Down", VTERM_KEY_PAGEDOWN, 0, VTERM_MOD_CTRL, {0xE0, 0x76, C}},
      {"F1", VTERM_KEY_FUNCTION(1), 0, 0, {0x00, 0x3B, 0}},
      {"F4", VTERM_KEY_FUNCTION(4), 0, 0, {0x00, 0x3E, 0}},
      {"F5", VTERM_KEY_FUNCTION(5), 0, 0, {0x00, 0x3F, 0}},
      {"F10", VTERM_KEY_FUNCTION(10), 0, 0, {0x00, 0x44, 0}},
      {"F12", VTERM_KEY_FUNCTION(12), 0, 0, {0x00, 0x86, 0}},
      {"Alt+F4", VTERM_KEY_FUNCTION(4), 0, VTERM_MOD_ALT, {0x00, 0x6B, A}},
      {"Alt+Shift+F4",
       VTERM_KEY_FUNCTION(4),
       0,
       VTERM_MOD_ALT | VTERM_MOD_SHIFT,
       {0x00, 0x6B, A | S}},
      {"Alt+F6", VTERM_KEY_FUNCTION(6), 0, VTERM_MOD_ALT, {0x00, 0x6D, A}},
      {"Shift+F2", VTERM_KEY_FUNCTION(2), 0, VTERM_MOD_SHIFT, {0x00, 0x55, S}},
      {"keypad 7", VTERM_KEY_KP_7, 0, 0, {'7', 0x08, 0}},
      {"keypad +", VTERM_KEY_KP_PLUS, 0, 0, {'+', 0x0D, 0}},
      {"a", VTERM_KEY_NONE, 'a', 0, {'a', 0x1E, 0}},
      {"Alt+X", VTERM_KEY_NONE, 'x', VTERM_MOD_ALT, {0x00, 0x2D, A}},
      {"Ctrl+Alt+X", VTERM_KEY_NONE, 'x', VTERM_MOD_CTRL | VTERM_MOD_ALT, {0x00, 0x2D, C | A}},
      {"Ctrl+Y", VTERM_KEY_NONE, 'y', VTERM_MOD_CTRL, {0x19, 0x15, C}},
      {"Alt+1", VTERM_KEY_NONE, '1', VTERM_MOD_ALT, {0x00, 0x78, A}},
      {"e acute", VTERM_KEY_NONE, U'é', 0, {0x82, 0x00, 0}},
      {"box drawing", VTERM_KEY_NONE, U'╬', 0, {0xCE, 0x00, 0}},
  };
  for (const KeyCase& c : cases) {
    Emulator term(5, 20);
    if (c.key == VTERM_KEY_NONE) {
      vterm_keyboard_unichar(term.vt(), c.ch, static_cast<VTermModifier>(c.mod));
    } else {
      vterm_keyboard_key(term.vt(), static_cast<VTermKey>(c.key),
                         static_cast<VTermModifier>(c.mod));
    }
    std::string bytes = term.Output();
    TerminalInputParser parser;
    parser.Feed(bytes, 0);
    parser.Expire(1000);
    TerminalEvent event;
    ASSERT_TRUE(parser.Next(event)) << c.name;
    EXPECT_EQ(event.kind, TerminalEvent::Kind::kKey) << c.name;
    EXPECT_EQ(event.key.character, c.want.character) << c.name;
    EXPECT_EQ(event.key.scan, c.want.scan) << c.name;
    EXPECT_EQ(event.key.shift, c.want.shift) << c.name;
    EXPECT_FALSE(parser.Next(event)) << c.name;
  }
}

TEST(VtermMouseTest, PressDragAndReleaseFromTheEmulator) {
  Emulator term(25, 80);
  term.Write(kTerminalTakeOver);
  VTermModifier none = VTERM_MOD_NONE;
  vterm_mouse_move(term.vt(), 4, 9, none);
  vterm_mouse_button(term.vt(), 1, true, none);
  vterm_mouse_move(term.vt(), 5, 12, none);
  vterm_mouse_button(term.vt(), 1, false, none);
  vterm_mouse_move(term.vt(), 6, 12, none);  // no button: not reported in drag mode
  vterm_mouse_button(term.vt(), 3, true, none);
  vterm_mouse_button(term.vt(), 3, false, none);
  const std::vector<TerminalMouse> got = MouseEventsOf(term.Output());
  std::vector<TerminalMouse> want = {
      {9, 4, kLeftButton}, {12, 5, kLeftButton}, {12, 5, 0}, {12, 6, kRightButton}, {12, 6, 0}};
  EXPECT_EQ(got, want);
}

TEST(VtermMouseTest, WheelTurnsFromTheEmulatorWithTheirModifiers) {
  Emulator term(25, 80);
  term.Write(kTerminalTakeOver);
  vterm_mouse_move(term.vt(), 4, 9, VTERM_MOD_NONE);
  vterm_mouse_button(term.vt(), 4, true, VTERM_MOD_NONE);
  vterm_mouse_button(term.vt(), 5, true, VTERM_MOD_SHIFT);
  vterm_mouse_button(term.vt(), 4, true, VTERM_MOD_CTRL);
  vterm_mouse_button(term.vt(), 5, true, VTERM_MOD_ALT);
  TerminalInputParser parser;
  parser.Feed(term.Output(), 0);
  std::vector<TerminalWheel> got;
  TerminalEvent event;
  while (parser.Next(event)) {
    EXPECT_EQ(event.kind, TerminalEvent::Kind::kWheel);
    got.push_back(event.wheel);
  }
  std::vector<TerminalWheel> want = {
      {9, 4, -1, 0}, {9, 4, 1, kLeftShift}, {9, 4, -1, kCtrl}, {9, 4, 1, kAlt}};
  EXPECT_EQ(got, want);
}

TEST(VtermPasteTest, PastesAreBracketedWhileTheScreenIsTaken) {
  Emulator term(5, 20);
  EXPECT_FALSE(term.BracketsPastes());
  term.Write(kTerminalTakeOver);
  ASSERT_TRUE(term.BracketsPastes());
  // What the emulator brackets a paste with is what the parser takes as one.
  vterm_keyboard_start_paste(term.vt());
  std::string bytes = term.Output() + "one\r\ntwo";
  vterm_keyboard_end_paste(term.vt());
  bytes += term.Output();
  TerminalInputParser parser;
  parser.Feed(bytes, 0);
  TerminalEvent event;
  ASSERT_TRUE(parser.Next(event));
  EXPECT_EQ(event.kind, TerminalEvent::Kind::kPaste);
  EXPECT_EQ(event.text, "one\ntwo");
  EXPECT_FALSE(parser.Next(event));
  term.Write(kTerminalRestore);
  EXPECT_FALSE(term.BracketsPastes());
}

TEST(VtermPasteTest, ClipboardOffersAreOsc52WithTheTextAsUtf8) {
  struct Case {
    std::string text;
    bool greek;
    std::string base64;
  } cases[] = {
      {"Hi\n\x82\x01", false, "SGkKw6nimLo="},  // "Hi", line feed, e acute, smiling face
      {"\tA\n\x97", true, "CUEKzqk="},          // tab, "A", line feed, Greek Omega
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string sequence = ClipboardSequence(c.text, c.greek);
    EXPECT_EQ(sequence, "\x1b]52;c;" + c.base64 + "\a");
    Emulator term(2, 10);
    term.Write(sequence);
    EXPECT_EQ(term.oscs, std::vector<std::string>{"52;c;" + c.base64});
    EXPECT_EQ(term.Cursor().col, 0);  // nothing of it shown
  }
  EXPECT_EQ(ClipboardSequence(std::string(kMaxClipboardOffer + 1, 'x'), false), "");
}

// The whole terminal front end in a pseudo-terminal: the demo program runs on the slave
// side, the master side is played into libvterm.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct winsize ws = {};
    ws.ws_row = 30;
    ws.ws_col = 100;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (ignore_hangup_) signal(SIGHUP, SIG_IGN);  // as nohup leaves it
      setenv("TERM", "xterm-256color", 1);
      setenv("COLORTERM", "truecolor", 1);
      unsetenv("STY");
      unsetenv("ORVEX_MOUSE");
      for (const auto& [name, value] : env_) setenv(name, value, 1);
      execl(HOST_DEMO_PATH, HOST_DEMO_PATH, argument_, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void TearDown() override {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // Reads the program's output into the emulator until done() holds or 10 s passed.
  bool Until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Read(50);
    }
    return true;
  }
  void Read(int timeout_ms) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) term_.Write(std::string(buffer, static_cast<std::size_t>(n)));
    if (n > 0) raw_.append(buffer, static_cast<std::size_t>(n));
    if (answer_) {
      const std::string reply = term_.Output();
      if (!reply.empty()) Send(reply);
    }
  }
  bool Readable() {
    struct pollfd p = {master_, POLLIN, 0};
    return poll(&p, 1, 100) > 0 && (p.revents & POLLIN);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  bool RowHas(int row, const std::string& text) {
    return term_.Row(row, columns_).find(text) != std::string::npos;
  }
  int Wait() {
    int status = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      Read(20);
    }
    exited_ = true;
    for (int i = 0; i < 100 && Readable(); ++i) Read(0);
    return status;
  }
  // The terminal was given back: main screen, cursor shown, no mouse reports, echo and
  // line editing on again.
  void ExpectGivenBack() {
    EXPECT_FALSE(term_.altscreen);
    EXPECT_TRUE(term_.cursor_visible);
    EXPECT_EQ(term_.mouse, VTERM_PROP_MOUSE_NONE);
    EXPECT_FALSE(term_.BracketsPastes());
    struct termios t;
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    EXPECT_TRUE(t.c_lflag & ECHO);
    EXPECT_TRUE(t.c_lflag & ICANON);
  }

  // The child's CPU time so far, in clock ticks.
  long CpuTicks() {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i >= 14) ticks += std::stol(field);  // user and system time
    }
    return ticks;
  }

  bool ignore_hangup_ = false;
  bool answer_ = false;  // the emulator's answers go back to the program
  std::vector<std::pair<const char*, const char*>> env_;  // set for the program
  const char* argument_ = nullptr;                        // for the demo
  std::string raw_;                                       // every byte the program wrote
  Emulator term_{30, 100};
  int columns_ = 100;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
};

TEST_F(PtyTest, KeysMouseResizeAndNormalEnd) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo 100x30"); }));
  EXPECT_TRUE(term_.altscreen);
  EXPECT_EQ(term_.mouse, VTERM_PROP_MOUSE_DRAG);
  // The last code drawn, shown as its glyph.
  ASSERT_TRUE(Until([&] { return term_.Char(2 + 0xB1 % 32, 2 + 0xB1 / 32) == U'▒'; }));
  {
    struct termios t;
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
  }
  Send("\x1b[1;5D");
  Send("\x1bx");
  Send("\x1b");  // a lone Escape, after the wait
  ASSERT_TRUE(Until([&] { return RowHas(4, "key 1B 01 0"); }));
  EXPECT_TRUE(RowHas(2, "key E0 73 4"));
  EXPECT_TRUE(RowHas(3, "key 00 2D 8"));
  Send("\x1b[<0;10;5M");
  ASSERT_TRUE(Until([&] { return RowHas(11, "mouse  10   5 1"); }));
  Send("\x1b[<0;12;5m");
  ASSERT_TRUE(Until([&] { return RowHas(11, "mouse  12   5 0"); }));

  struct winsize ws = {};
  ws.ws_row = 26;
  ws.ws_col = 90;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  term_.Resize(26, 90);
  columns_ = 90;
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo 90x26"); }));

  Send("q");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectGivenBack();
  // The terminal's own Alt modes are kept before the take-over and put back at the end.
  EXPECT_EQ(raw_.find(std::string(kTerminalSaveModes) + kTerminalTakeOver), 0u);
  EXPECT_NE(raw_.rfind(kTerminalRestore), std::string::npos);
  // Asked whether the terminal has margins; never answered here, so never used.
  EXPECT_NE(raw_.find(kTerminalAskMargins), std::string::npos);
  EXPECT_EQ(raw_.find("\x1b[?69h"), std::string::npos);
}

// A terminal that answers it has left and right margins: the demo's log (beside the code
// table, which stays) moves up by its own columns only, and the margins' mode is turned off
// again on the way out, by a normal end or a signal.
class AnsweringPtyTest : public PtyTest {
 protected:
  AnsweringPtyTest() { answer_ = true; }
  // Pastes of 20 letters, each unlike the others, logged one by one below the log's top row.
  static std::string Pasted(int n) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += static_cast<char>('a' + (n * 7 + i * (n % 5 + 1)) % 26);
    return text;
  }
  bool LogShows() {
    const int first = std::max(0, logged_ - 8);
    for (int n = first; n < logged_; ++n) {
      if (!RowHas(2 + n - first, "paste 20 " + Pasted(n))) return false;
    }
    return true;
  }
  int logged_ = 0;
  bool MarginsModeOn() {
    term_.Output();
    term_.Write("\x1b[?69$p");
    return term_.Output() == "\x1b[?69;1$y";
  }
  // Pastes logged one by one until the log has moved several times.
  void FillTheLog() {
    ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
    for (int i = 0; i < 14; ++i) {
      Send("\x1b[200~" + Pasted(logged_++) + "\x1b[201~");
      ASSERT_TRUE(Until([&] { return LogShows(); })) << logged_;
    }
    // The code table beside the log did not move.
    EXPECT_EQ(term_.Char(2 + 0x41 % 32, 2 + 0x41 / 32), U'A');
    EXPECT_TRUE(std::regex_search(raw_, std::regex("\x1b\\[[0-9]+;[0-9]+s\x1b\\[S")));
    EXPECT_TRUE(MarginsModeOn());
  }
  // Given back with no margins and no region left: a line feed on the last row scrolls the
  // whole width.
  void ExpectNoMargins() {
    ExpectGivenBack();
    EXPECT_FALSE(MarginsModeOn());
    term_.Write("\x1b[HTOP\x1b[30;1H\n");
    EXPECT_FALSE(RowHas(0, "TOP"));
  }
};

TEST_F(AnsweringPtyTest, TheLogMovesInsideMarginsGivenBackAtTheEnd) {
  FillTheLog();
  // Ctrl+Z gives them back too, and they are used again once the program goes on. (Here
  // the program is not stopped: its process group has no one to continue it.)
  raw_.clear();
  Send("\x1a");
  ASSERT_TRUE(Until([&] { return raw_.find(kTerminalRestore) != std::string::npos; }));
  EXPECT_NE(raw_.find(std::string("\x18\x1b[s\x1b[?69l\x1b[1;30r") + kTerminalRestore),
            std::string::npos);
  ASSERT_TRUE(Until([&] { return term_.altscreen && LogShows(); }));
  FillTheLog();
  Send("q");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  ExpectNoMargins();
}

TEST_F(AnsweringPtyTest, MarginsAreGivenBackOnASignal) {
  FillTheLog();
  term_.Write("\x1b[3;8r\x1b[41;60s");  // as if stopped in the middle of a move
  kill(pid_, SIGTERM);
  int status = Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_NE(raw_.find(std::string("\x18\x1b[s\x1b[?69l\x1b[1;30r") + kTerminalRestore),
            std::string::npos);
  ExpectNoMargins();
}

// Under GNU screen (STY set) the mouse is not reported, so that screen passes a lone Escape
// on at once; ORVEX_MOUSE turns it on there, or off anywhere.
class UnderScreenTest : public PtyTest {
 protected:
  UnderScreenTest() { env_ = {{"STY", "4242.pts-1.host"}}; }
};
TEST_F(UnderScreenTest, NoMouseReportsAndEscapeStillWorks) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  EXPECT_TRUE(term_.altscreen);
  EXPECT_EQ(term_.mouse, VTERM_PROP_MOUSE_NONE);
  EXPECT_TRUE(term_.BracketsPastes());
  Send("\x1b");
  ASSERT_TRUE(Until([&] { return RowHas(2, "key 1B 01 0"); }));
  Send("q");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  ExpectGivenBack();
}

class MouseAskedUnderScreenTest : public PtyTest {
 protected:
  MouseAskedUnderScreenTest() { env_ = {{"STY", "4242.pts-1.host"}, {"ORVEX_MOUSE", "on"}}; }
};
TEST_F(MouseAskedUnderScreenTest, TheMouseIsReported) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  EXPECT_EQ(term_.mouse, VTERM_PROP_MOUSE_DRAG);
}

// A terminal whose entry has no left and right margins (the Linux console would show part of
// the question as text) is never asked about them, even when it would answer.
class NoMarginsEntryTest : public PtyTest {
 protected:
  NoMarginsEntryTest() {
    answer_ = true;
    env_ = {{"TERM", "linux"}};
  }
};
TEST_F(NoMarginsEntryTest, TheQuestionIsNotAsked) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  Send("q");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(raw_.find(kTerminalAskMargins), std::string::npos);
  EXPECT_EQ(raw_.find("\x1b[?69h"), std::string::npos);
}

class MouseOffTest : public PtyTest {
 protected:
  MouseOffTest() { env_ = {{"ORVEX_MOUSE", "off"}}; }
};
TEST_F(MouseOffTest, TheMouseIsNotReported) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  EXPECT_EQ(term_.mouse, VTERM_PROP_MOUSE_NONE);
}

TEST_F(PtyTest, WheelPasteAndClipboard) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  EXPECT_TRUE(term_.BracketsPastes());
  Send("\x1b[<65;10;5M\x1b[<68;3;4M");
  ASSERT_TRUE(Until([&] { return RowHas(3, "wheel 3 4 -1 2"); }));
  EXPECT_TRUE(RowHas(2, "wheel 10 5 +1 0"));
  // A paste with what would otherwise be keys (Enter, q, Up): one paste, no keys.
  Send("\x1b[200~one\r\nq\x1b[A\x1b[201~");
  ASSERT_TRUE(Until([&] { return RowHas(4, "paste 7 one"); }));
  EXPECT_FALSE(RowHas(5, "key"));
  Send("c");  // offers the paste to the clipboard
  ASSERT_TRUE(Until([&] { return RowHas(5, "key 63 2E 0"); }));
  ASSERT_TRUE(Until([&] { return !term_.ClipboardOffers().empty(); }));
  EXPECT_EQ(term_.ClipboardOffers(), std::vector<std::string>{"52;c;b25lCnFbQQ=="});  // "one\nq[A"
  Send("q");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  ExpectGivenBack();
}

TEST_F(PtyTest, AClipboardOfferedJustBeforeTheEndStillGoesOut) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  Send("x");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(term_.ClipboardOffers(), std::vector<std::string>{"52;c;SGkKw6nimLo="});
  ExpectGivenBack();
}

TEST_F(PtyTest, ATuneRingsOnceAndLastsItsLength) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  auto start = std::chrono::steady_clock::now();
  Send("b");  // two notes of 100 ms
  ASSERT_TRUE(Until([&] { return RowHas(2, "key 62 30 0"); }));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(200));
  EXPECT_EQ(term_.bells, 1);
}

TEST_F(PtyTest, TerminationSignalGivesTheTerminalBack) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  kill(pid_, SIGTERM);
  int status = Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ExpectGivenBack();
}

// The scroll region is set back to the whole terminal on every way out (a signal may stop the
// program between setting it and resetting it): then a line feed on the last row scrolls
// the whole screen. (Ctrl+Z gives the terminal back through the same steps.)
TEST_F(PtyTest, TheScrollRegionIsSetBackOnASignal) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  term_.Write("\x1b[5;10r");  // as if stopped in the middle of moving rows
  kill(pid_, SIGTERM);
  int status = Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  ExpectGivenBack();
  EXPECT_NE(raw_.find(std::string("\x18\x1b[1;30r") + kTerminalRestore), std::string::npos);
  term_.Write("\x1b[HTOP\x1b[30;1H\n");
  EXPECT_FALSE(RowHas(0, "TOP"));
}

TEST_F(PtyTest, CtrlCIsAKeyNotAnInterrupt) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  Send("\x03");
  ASSERT_TRUE(Until([&] { return RowHas(2, "key 03 2E 4"); }));
  Send("q");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  ExpectGivenBack();
}

class HangUpIgnoredTest : public PtyTest {
 protected:
  HangUpIgnoredTest() { ignore_hangup_ = true; }
};

// Hang-ups ignored (nohup): the input that ended still ends the program, at once, with exit
// code 1, instead of leaving it running with no terminal.
TEST_F(HangUpIgnoredTest, ATerminalThatWentAwayEndsTheProgram) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  close(master_);  // the terminal window is closed
  master_ = -1;
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace orvex::host

namespace orvex::host {
namespace {

class KeysOnlyTest : public PtyTest {
 protected:
  KeysOnlyTest() { argument_ = "--keys-only"; }
};

TEST_F(KeysOnlyTest, UnreadWheelTurnsAndPastesLeaveTheProgramIdle) {
  ASSERT_TRUE(Until([&] { return RowHas(0, "terminal demo"); }));
  Send("\x1b[<64;3;3M\x1b[200~text\x1b[201~");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long before = CpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long used = CpuTicks() - before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 4) << "the program spins on input it does not read";
  Send("q");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  ExpectGivenBack();
}

}  // namespace
}  // namespace orvex::host
