// Drawing the emulated text screen on a terminal: only the cells that changed, colours in
// 24-bit, 256 or 16 colours, every byte as its code page 437 glyph (never a control).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::host {

class VideoAdapter;

// Taking the terminal over: main screen saved, autowrap off (the last cell never scrolls),
// cursor hidden, mouse presses, releases and drags reported in SGR form, pastes bracketed,
// screen cleared.
inline constexpr char kTerminalTakeOver[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1002h\x1b[?1006h\x1b[?2004h\x1b[0m\x1b[2J";
// Giving it back: any sequence cut short by a signal cancelled (CAN), pastes plain again,
// mouse reporting off, colours and cursor shape reset, autowrap on, cursor shown, main
// screen back.
inline constexpr char kTerminalRestore[] =
    "\x18\x1b[?2004l\x1b[?1006l\x1b[?1002l\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";

// Texts longer than this are not offered to the terminal's clipboard: terminals refuse or
// cut long ones, and a cut clipboard is worse than the previous one.
inline constexpr std::size_t kMaxClipboardOffer = 1 << 20;

// The sequence that offers a code page 437 text to the terminal's clipboard (OSC 52, the
// text as UTF-8 in base64): every byte as its glyph, except that line feeds and tabs stay;
// while greek is set, 80h-97h as the Greek capitals shown for them. Empty when the text is
// too long to offer.
std::string ClipboardSequence(std::string_view text, bool greek);

enum class ColorMode { k16, k256, kTrueColor };

// From the environment: COLORTERM, then the terminal's terminfo entry, then TERM.
ColorMode DetectColorMode(const char* colorterm, const char* term);
// The "colors" number of the terminal's terminfo entry, -1 when unknown.
int TerminfoColors(const char* term);

class ScreenRenderer {
 public:
  void set_color_mode(ColorMode mode) { mode_ = mode; }
  ColorMode color_mode() const { return mode_; }
  // The next Render draws every cell.
  void Invalidate() { shadow_.clear(); }
  // Appends to out what brings the terminal's picture (terminal_columns x terminal_rows)
  // from what was last rendered to the adapter's text buffer and cursor.
  void Render(const VideoAdapter& video, bool greek, int terminal_columns, int terminal_rows,
              std::string& out);
  // The SGR sequence of an attribute (blinking as the adapter's blink flag says).
  std::string Sgr(std::uint8_t attribute, bool blink) const;
  // Whether a cursor shape was ever set (it must be put back when the terminal is given back).
  bool cursor_shape_used() const { return shape_ != 0; }

 private:
  ColorMode mode_ = ColorMode::k16;
  std::vector<std::uint16_t> shadow_;
  int columns_ = 0;
  int rows_ = 0;
  bool greek_ = false;
  bool blink_ = false;
  int sgr_ = -1;        // attribute of the last SGR sent, -1 unknown
  int at_column_ = -1;  // where the terminal's cursor is, -1 unknown
  int at_row_ = -1;
  int cursor_column_ = -1;  // cursor shown at, -1 hidden
  int cursor_row_ = -1;
  int shape_ = 0;  // 0 none sent, 2 block, 4 underline
};

}  // namespace orvex::host
