// Drawing the emulated text screen on a terminal: only the cells that changed, rows that moved
// moved by the terminal, colours in 24-bit, 256 or 16 colours or none, every byte as its code
// page 437 glyph (never a control).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::host {

class VideoAdapter;

// Taking the terminal over: main screen saved, autowrap off (the last cell never scrolls),
// cursor hidden, a key pressed with Alt sent as Escape and the key (modes 1036 and 1039, which
// xterm's family reads; without them stock xterm sends an accented letter for Alt+letter),
// mouse presses, releases and drags reported in SGR form, pastes bracketed, screen cleared.
inline constexpr char kTerminalTakeOver[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036h\x1b[?1039h\x1b[?1002h\x1b[?1006h\x1b[?2004h"
    "\x1b[0m\x1b[2J";
// The same without mouse reports, where they cost the Escape key (see WantsMouseReports).
inline constexpr char kTerminalTakeOverWithoutMouse[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036h\x1b[?1039h\x1b[?2004h\x1b[0m\x1b[2J";
// Sent once before the first take-over: the terminal keeps its own settings of the Alt modes,
// which the restore puts back (a user who set them keeps them).
inline constexpr char kTerminalSaveModes[] = "\x1b[?1036s\x1b[?1039s";
// Asked once at the start: whether the terminal has left and right margins (mode 69). The
// answer comes with the input, whenever the terminal sends it; a terminal that does not know
// the question stays silent, and margins are never used.
inline constexpr char kTerminalAskMargins[] = "\x1b[?69$p";
// Giving it back: any sequence cut short by a signal cancelled (CAN), pastes plain again,
// mouse reporting off, colours and cursor shape reset, autowrap on, cursor shown, the Alt
// modes as they were, the screen cleared (a terminal without a second screen keeps no last
// frame of ours), main screen back.
inline constexpr char kTerminalRestore[] =
    "\x18\x1b[?2004l\x1b[?1006l\x1b[?1002l\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1036r"
    "\x1b[?1039r\x1b[H\x1b[2J\x1b[?1049l";

// Whether the program asks for mouse reports. GNU screen (which sets STY) holds a lone Escape
// byte while the mouse is reported, until the next key comes, and sends both together: the
// Escape key would do nothing, and Escape then a letter would arrive as Alt+letter. So under
// screen the mouse is not reported unless ORVEX_MOUSE says "on"; "off" turns it off anywhere.
bool WantsMouseReports(const char* sty, const char* orvex_mouse);

// Texts longer than this are not offered to the terminal's clipboard: terminals refuse or
// cut long ones, and a cut clipboard is worse than the previous one.
inline constexpr std::size_t kMaxClipboardOffer = 1 << 20;

// The sequence that offers a code page 437 text to the terminal's clipboard (OSC 52, the
// text as UTF-8 in base64): every byte as its glyph, except that line feeds and tabs stay;
// while greek is set, 80h-97h as the Greek capitals shown for them. Empty when the text is
// too long to offer.
std::string ClipboardSequence(std::string_view text, bool greek);

// kMonochrome: no colour codes at all; the library's links, selections and focus are shown
// with underline and reverse video instead.
enum class ColorMode { k16, k256, kTrueColor, kMonochrome };

class Terminfo;

// From the environment: NO_COLOR (set and not empty: no colours), then COLORTERM, then the
// terminal's terminfo entry (an entry without colours: none), then TERM.
ColorMode DetectColorMode(const char* colorterm, const char* term, const char* no_color = nullptr);
ColorMode DetectColorMode(const char* colorterm, const char* term, const char* no_color,
                          const Terminfo& entry);
// The "colors" number of the terminal's terminfo entry, -1 when unknown.
int TerminfoColors(const char* term);

// How the terminal moves rows: terminfo strings with their parameters still to fill in ("" when
// the terminal lacks one). The scroll region (csr) with ind/indn and ri/rin, or il/dl; bce when
// lines scrolled in are cleared in the current background colour.
struct ScrollCapabilities {
  std::string csr;
  std::string ind, indn, ri, rin;
  std::string il, il1, dl, dl1;
  bool bce = false;
  // Whether rows can be moved at all.
  bool usable() const;
};
ScrollCapabilities ScrollCapabilitiesOf(const Terminfo& entry);

class ScreenRenderer {
 public:
  void set_color_mode(ColorMode mode) { mode_ = mode; }
  ColorMode color_mode() const { return mode_; }
  // Rows that moved are moved by the terminal when it can and that costs fewer bytes; without
  // capabilities (the default) everything is painted.
  void set_scroll_capabilities(ScrollCapabilities capabilities);
  const ScrollCapabilities& scroll_capabilities() const { return scroll_; }
  // Whether the terminal said it has left and right margins (private mode 69, as its answer
  // to the question kTerminalAskMargins): then a moved block may span only the columns that
  // moved. already_set: the mode was on before the program (it is left on at the end).
  void set_margins(bool available, bool already_set = false);
  bool margins() const { return margins_; }
  // The next Render draws every cell.
  void Invalidate() { shadow_.clear(); }
  // Appends to out what brings the terminal's picture (terminal_columns x terminal_rows)
  // from what was last rendered to the adapter's text buffer and cursor. A scroll region set
  // on the way is reset before it ends.
  void Render(const VideoAdapter& video, bool greek, int terminal_columns, int terminal_rows,
              std::string& out);
  // What sets the scroll region back to the whole terminal of that many rows ("" when the
  // terminal has no scroll region).
  std::string RegionReset(int terminal_rows) const;
  // What leaves the terminal with no region and no margins of ours, for every way out (the
  // region reset, and with margins the margins and their mode too).
  std::string ExitReset(int terminal_rows) const;
  // Whether a cursor shape was ever set (it must be put back when the terminal is given back).
  bool cursor_shape_used() const { return shape_ != 0; }

 private:
  struct State {
    int rendition = -1;  // of the last SGR sent, -1 unknown
    int column = -1;     // where the terminal's cursor is, -1 unknown
    int row = -1;
    bool margins_mode = false;  // left and right margins turned on since the screen was cleared
  };
  struct Move;
  int Rendition(std::uint16_t cell) const;
  int BlankLook(int rendition) const;
  bool LooksSame(std::uint16_t shown, std::uint16_t cell) const;
  void AppendRendition(std::string& out, int from, int to) const;
  std::size_t MoveCursor(std::string* out, State& state, int column, int row) const;
  bool Paint(const VideoAdapter& video, std::vector<std::uint16_t>& seen, State& state, bool full,
             std::string& out, std::size_t limit = SIZE_MAX, int skip_top = -1,
             int skip_bottom = -2) const;
  void PlanMoves(const VideoAdapter& video, int terminal_rows, std::string& out);
  bool FindMove(const VideoAdapter& video, const std::vector<std::uint16_t>& seen,
                Move& move) const;
  void ApplyMove(const VideoAdapter& video, const Move& move, bool margins, int terminal_rows,
                 std::vector<std::uint16_t>& seen, State& state, std::string& out) const;

  ColorMode mode_ = ColorMode::k16;
  ScrollCapabilities scroll_;
  bool margins_ = false;
  bool margins_were_set_ = false;
  mutable std::string reset_;  // RegionReset for reset_rows_
  mutable int reset_rows_ = -1;
  mutable std::string region_;  // the region set last, from its top to its bottom row
  mutable int region_top_ = -1, region_bottom_ = -1;
  std::vector<std::uint16_t> shadow_;
  int columns_ = 0;
  int rows_ = 0;
  int terminal_columns_ = 0;
  bool greek_ = false;
  bool blink_ = false;
  State state_;
  int cursor_column_ = -1;  // cursor shown at, -1 hidden
  int cursor_row_ = -1;
  int shape_ = 0;  // 0 none sent, 2 block, 4 underline
};

}  // namespace orvex::host
