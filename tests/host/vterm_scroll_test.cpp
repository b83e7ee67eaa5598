// Rows that moved between two frames, moved by the terminal itself (scroll region, lines
// inserted and deleted): the frames are sent through the renderer into libvterm and its
// screen must equal the new frame cell by cell, for fewer bytes than painting.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "emulator.h"
#include "host/palette.h"
#include "host/terminal_output.h"
#include "host/video.h"

namespace orvex::host {
namespace {

// Terminals as terminfo describes them.
ScrollCapabilities XtermLike() {  // scroll region, lines at once, bce
  ScrollCapabilities c;
  c.csr = "\x1b[%i%p1%d;%p2%dr";
  c.ind = "\n";
  c.indn = "\x1b[%p1%dS";
  c.ri = "\x1bM";
  c.rin = "\x1b[%p1%dT";
  c.il = "\x1b[%p1%dL";
  c.il1 = "\x1b[L";
  c.dl = "\x1b[%p1%dM";
  c.dl1 = "\x1b[M";
  c.bce = true;
  return c;
}
ScrollCapabilities RegionOnly() {  // a VT100: one line at a time, padding, no bce
  ScrollCapabilities c;
  c.csr = "\x1b[%i%p1%d;%p2%dr";
  c.ind = "\n";
  c.ri = "\x1bM$<5>";
  return c;
}
ScrollCapabilities LinesOnly() {  // no scroll region: lines deleted and inserted
  ScrollCapabilities c;
  c.il = "\x1b[%p1%dL";
  c.dl1 = "\x1b[M";
  c.bce = true;
  return c;
}
ScrollCapabilities RegionWithLines() {  // a scroll region, moved by lines deleted and inserted
  ScrollCapabilities c;
  c.csr = "\x1b[%i%p1%d;%p2%dr";
  c.il1 = "\x1b[L";
  c.dl1 = "\x1b[M";
  return c;
}

struct Terminal {
  const char* name;
  ScrollCapabilities caps;
  bool margins = false;  // it answered that it has left and right margins
};
const Terminal kTerminals[] = {
    {"xterm-like", XtermLike()},
    {"region only", RegionOnly()},
    {"lines only", LinesOnly()},
    {"region with lines", RegionWithLines()},
    {"xterm-like with margins", XtermLike(), true},
    {"region only with margins", RegionOnly(), true},
};

using Frame = std::vector<std::uint16_t>;

struct Screen {
  int columns, rows;
  Frame cells;
  Screen(int c, int r, std::uint16_t fill) : columns(c), rows(r), cells(c * r, fill) {}
  void Put(int column, int row, std::uint16_t cell) {
    if (column >= 0 && column < columns && row >= 0 && row < rows)
      cells[row * columns + column] = cell;
  }
  void Text(int column, int row, const std::string& text, std::uint8_t attribute, int width) {
    for (int i = 0; i < width; ++i) {
      auto ch = static_cast<std::uint8_t>(i < static_cast<int>(text.size()) ? text[i] : ' ');
      Put(column + i, row, static_cast<std::uint16_t>(attribute << 8 | ch));
    }
  }
};

// A line of a long text, different for every number.
std::string LineOf(int number) {
  static const char* const kWords[] = {"help", "topic", "window", "link", "shows",
                                       "the",  "index", "button", "of",   "text"};
  std::string line = std::string(kWords[number % 10]) + " " + std::to_string(number * 37 % 1000);
  for (int i = 0; i < 2 + number % 6; ++i) line += std::string(" ") + kWords[(number * 7 + i) % 10];
  return line;
}

// A framed window (frame, zone frame, text, a two-cell scroll bar with arrows and thumb),
// its text from line top, over the desktop; line colours may vary.
struct Window {
  int x, y, width, height;
  int top;
  int total = 200;
  bool coloured_lines = false;
  bool shadow = false;
};

void Draw(Screen& s, const Window& w) {
  const std::uint8_t frame = 0x2F, text = 0xF0, track = 0x70, thumb = 0xF0;
  for (int r = 0; r < w.height; ++r) {
    for (int c = 0; c < w.width; ++c) s.Put(w.x + c, w.y + r, 0x2000 | ' ');
    s.Put(w.x, w.y + r, frame << 8 | 0xB3);
    s.Put(w.x + w.width - 1, w.y + r, frame << 8 | 0xB3);
  }
  for (int c = 0; c < w.width; ++c) {
    s.Put(w.x + c, w.y, frame << 8 | 0xC4);
    s.Put(w.x + c, w.y + w.height - 1, frame << 8 | 0xC4);
  }
  const int rows = w.height - 2, text_width = w.width - 6;
  for (int r = 0; r < rows; ++r) {
    int number = w.top + r;
    std::uint8_t attribute = text;
    if (w.coloured_lines) attribute = static_cast<std::uint8_t>((number % 7 + 1) << 4 | 0x0F);
    s.Put(w.x + 1, w.y + 1 + r, text << 8 | 0xB3);
    s.Text(w.x + 2, w.y + 1 + r, LineOf(number), attribute, text_width);
    std::uint8_t bar = r == 0 ? 0x18 : r == rows - 1 ? 0x19 : 0xB3;
    s.Put(w.x + w.width - 4, w.y + 1 + r, (r == 0 || r == rows - 1 ? thumb : track) << 8 | bar);
    s.Put(w.x + w.width - 3, w.y + 1 + r, (r == 0 || r == rows - 1 ? thumb : track) << 8 | bar);
  }
  int at = 1 + w.top * (rows - 3) / std::max(1, w.total - rows);
  s.Put(w.x + w.width - 4, w.y + 1 + at, thumb << 8 | 0xB0);
  s.Put(w.x + w.width - 3, w.y + 1 + at, thumb << 8 | 0xB0);
  if (w.shadow) {
    for (int r = 1; r <= w.height; ++r) {
      s.Put(w.x + w.width, w.y + r, 0x0F20);
      s.Put(w.x + w.width + 1, w.y + r, 0x0F20);
    }
    for (int c = 2; c < w.width + 2; ++c) s.Put(w.x + c, w.y + w.height, 0x0F20);
  }
}

// Plain text over the whole screen, no frame: a block touching the top and the bottom row.
void DrawPlain(Screen& s, int top) {
  for (int r = 0; r < s.rows; ++r) s.Text(0, r, LineOf(top + r), 0x1E, s.columns);
}

VideoAdapter AdapterOf(const Screen& s, bool blink) {
  VideoAdapter video;
  video.set_vga_present(false);
  video.SetDisplaySize(s.columns, s.rows);
  video.SetMode3();
  video.SetBlink(blink);
  video.SetCursorShape(VideoAdapter::kCursorHidden);
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < s.columns; ++c) video.SetCell(c, r, s.cells[r * s.columns + c]);
  }
  return video;
}

}  // namespace

// How the library's attributes look on a terminal without colours.
struct MonochromeLook {
  bool underline = false, reverse = false, bold = false;
};
MonochromeLook MonochromeLookOf(std::uint8_t attribute, std::uint8_t code) {
  switch (attribute) {
    case 0xF2:  // link
    case 0x74:  // hot key of a button
      return {true, false, false};
    case 0x2E:  // selected link
    case 0x02:  // link in a selection
    case 0x82:
    case 0xF4:  // hot key of the focused button
    case 0x1C:
      return {true, true, false};
    case 0x0E:  // selected link in a selection
    case 0x8E:
      return {true, true, true};
    case 0x0F:  // selection, close box
    case 0x8F:
    case 0xF1:  // focused button, active title
      return {false, true, false};
    case 0x1F:  // focused caption; frame pieces of a blue window stay plain
      return {false, code < 0xB3 || code > 0xDA, false};
    default:
      return {};
  }
}

namespace {

// A VGA colour as sent in 24 bits, or as its ANSI index (VGA 1 is blue, ANSI 1 is red).
bool SameColour(const Emulator& term, VTermColor got, int vga, ColorMode mode) {
  if (mode == ColorMode::kTrueColor) return term.Rgb(got) == kVgaPalette[vga];
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return VTERM_COLOR_IS_INDEXED(&got) && got.indexed.idx == (vga & 8) + kAnsi[vga & 7];
}

// The emulator shows the frame: glyphs, backgrounds, the foreground of every non-blank cell
// (without colours: underline, reverse and bold).
::testing::AssertionResult Shows(Emulator& term, const Screen& s, ColorMode mode, bool blink) {
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < s.columns; ++c) {
      std::uint16_t cell = s.cells[r * s.columns + c];
      auto code = static_cast<std::uint8_t>(cell);
      auto attribute = static_cast<std::uint8_t>(cell >> 8);
      char32_t want = code == 0 ? U' ' : dos::Cp437Glyph(code);
      if (want < 0x20) want = U' ';
      VTermScreenCell vc = term.Cell(c, r);
      char32_t got = vc.chars[0] == 0 ? U' ' : vc.chars[0];
      bool blank = want == U' ';
      auto where = [&] {
        return ::testing::Message() << "cell " << c << "," << r << " (" << std::hex << cell << ")";
      };
      if (got != want)
        return ::testing::AssertionFailure() << where() << " shows U+" << std::hex << int(got);
      if (mode == ColorMode::kMonochrome) {
        MonochromeLook look = MonochromeLookOf(attribute, code);
        if (bool(vc.attrs.reverse) != look.reverse || bool(vc.attrs.underline) != look.underline ||
            (!blank && bool(vc.attrs.bold) != look.bold)) {
          return ::testing::AssertionFailure() << where() << " has the wrong style";
        }
        continue;
      }
      int bg = blink ? (attribute >> 4) & 7 : attribute >> 4;
      if (!SameColour(term, vc.bg, bg, mode))
        return ::testing::AssertionFailure() << where() << " background";
      if (!blank && !SameColour(term, vc.fg, attribute & 0x0F, mode)) {
        return ::testing::AssertionFailure() << where() << " foreground";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool Moved(const std::string& out) {
  return std::regex_search(out, std::regex("\x1b\\[[0-9]+;[0-9]+r|\x1b\\[[0-9]*[LMST]|\x1bM"));
}

// Every scroll region set is reset to the whole terminal before the output ends.
bool RegionResetAtEnd(const std::string& out, int rows) {
  std::regex region("\x1b\\[([0-9]*;?[0-9]*)r");
  std::string last;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), region); it != std::sregex_iterator();
       ++it) {
    last = it->str();
  }
  return last.empty() || last == "\x1b[r" || last == "\x1b[1;" + std::to_string(rows) + "r";
}

// Margins set on the way (DECSLRM with numbers) are set back to the whole width (CSI s)
// before the output ends.
bool MarginsResetAtEnd(const std::string& out) {
  std::regex margins("\x1b\\[([0-9]*;?[0-9]*)s");
  std::string last;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), margins);
       it != std::sregex_iterator(); ++it) {
    last = it->str();
  }
  return last.empty() || last == "\x1b[s";
}

bool UsedMargins(const std::string& out) {
  return std::regex_search(out, std::regex("\x1b\\[[0-9]+;[0-9]+s"));
}

struct Pair {
  const char* name;
  int columns, rows;
  std::vector<Window> before, after;  // empty windows: plain text with tops below
  int plain_before = -1, plain_after = -1;
  bool blink = false;
  bool moves = true;  // whether moving pays at all
  bool moves_with_margins = true;
};

Screen Build(int columns, int rows, const std::vector<Window>& windows, int plain) {
  Screen s(columns, rows, 0x8020);  // the desktop
  if (plain >= 0) DrawPlain(s, plain);
  for (const Window& w : windows) Draw(s, w);
  return s;
}

const Pair kPairs[] = {
    {"up by one", 60, 16, {{0, 0, 60, 16, 10}}, {{0, 0, 60, 16, 11}}},
    {"down by one", 60, 16, {{0, 0, 60, 16, 11}}, {{0, 0, 60, 16, 10}}},
    {"up by five", 60, 16, {{0, 0, 60, 16, 10}}, {{0, 0, 60, 16, 15}}},
    {"down by five", 60, 16, {{0, 0, 60, 16, 15}}, {{0, 0, 60, 16, 10}}},
    {"thumb moves", 60, 16, {{0, 0, 60, 16, 29}}, {{0, 0, 60, 16, 33}}},
    {"window inside the desktop", 70, 20, {{5, 2, 50, 14, 40}}, {{5, 2, 50, 14, 41}}},
    {"shadow beside it",
     70,
     20,
     {{3, 1, 50, 14, 40, 200, false, true}},
     {{3, 1, 50, 14, 43, 200, false, true}}},
    {"two windows, one above the other",
     60,
     24,
     {{0, 0, 60, 11, 5}, {0, 12, 60, 11, 70}},
     {{0, 0, 60, 11, 6}, {0, 12, 60, 11, 67}}},
    {"two windows side by side",
     80,
     16,
     {{0, 0, 40, 16, 5}, {40, 0, 40, 16, 50}},
     {{0, 0, 40, 16, 8}, {40, 0, 40, 16, 50}},
     -1,
     -1,
     false,
     false,
     true},
    {"colours on the cleared lines",
     60,
     16,
     {{0, 0, 60, 16, 10, 200, true}},
     {{0, 0, 60, 16, 12, 200, true}}},
    {"touching the top and the bottom row, up", 50, 12, {}, {}, 0, 2, false, true, false},
    {"touching the top and the bottom row, down", 50, 12, {}, {}, 7, 4, false, true, false},
    {"blinking attributes", 60, 16, {{0, 0, 60, 16, 10}}, {{0, 0, 60, 16, 11}}, -1, -1, true},
};

TEST(VtermScrollTest, MovedRowsEndAsTheNewFrameForFewerBytes) {
  for (ColorMode mode : {ColorMode::kTrueColor, ColorMode::k16, ColorMode::kMonochrome}) {
    for (const Terminal& t : kTerminals) {
      for (const Pair& p : kPairs) {
        SCOPED_TRACE(::testing::Message() << p.name << ", " << t.name << ", mode " << int(mode));
        Screen before = Build(p.columns, p.rows, p.before, p.plain_before);
        Screen after = Build(p.columns, p.rows, p.after, p.plain_after);
        VideoAdapter first = AdapterOf(before, p.blink), second = AdapterOf(after, p.blink);
        std::string out;
        // The bytes of the second frame after the first, as a renderer so set up sends it.
        auto second_frame_bytes = [&](ScreenRenderer& r) {
          r.set_color_mode(mode);
          r.Render(first, false, p.columns, p.rows, out);
          out.clear();
          r.Render(second, false, p.columns, p.rows, out);
          return out.size();
        };
        // Painting only, and the same terminal moving whole rows only.
        ScreenRenderer painter;
        const std::size_t painting = second_frame_bytes(painter);
        ScreenRenderer rows_only;
        rows_only.set_scroll_capabilities(t.caps);
        const std::size_t whole_rows = second_frame_bytes(rows_only);

        ScreenRenderer renderer;
        renderer.set_color_mode(mode);
        renderer.set_scroll_capabilities(t.caps);
        renderer.set_margins(t.margins);
        Emulator term(p.rows, p.columns);
        out = kTerminalTakeOver;
        renderer.Render(first, false, p.columns, p.rows, out);
        term.Write(out);
        ASSERT_TRUE(Shows(term, before, mode, p.blink));
        out.clear();
        renderer.Render(second, false, p.columns, p.rows, out);
        term.Write(out);
        EXPECT_TRUE(Shows(term, after, mode, p.blink));
        EXPECT_TRUE(MarginsResetAtEnd(out));
        if (!t.margins) {
          EXPECT_FALSE(UsedMargins(out));
        } else if (p.moves_with_margins && mode != ColorMode::kTrueColor) {
          EXPECT_TRUE(UsedMargins(out));
          EXPECT_LT(out.size(), whole_rows);
        } else {
          EXPECT_LE(out.size(), whole_rows);
        }
        // With long colour codes, painting the frames of many lines scrolled in can cost more
        // than painting the text that changed: then nothing is moved.
        if ((p.moves || (t.margins && p.moves_with_margins)) && mode != ColorMode::kTrueColor) {
          EXPECT_TRUE(Moved(out));
          EXPECT_LT(out.size(), painting);
        } else {
          EXPECT_LE(out.size(), painting);
        }
        EXPECT_TRUE(RegionResetAtEnd(out, p.rows));
      }
    }
  }
}

TEST(VtermScrollTest, WithoutCapabilitiesEverythingIsPainted) {
  const Pair& p = kPairs[0];
  Screen before = Build(p.columns, p.rows, p.before, -1);
  Screen after = Build(p.columns, p.rows, p.after, -1);
  ScrollCapabilities half;  // a region but nothing that scrolls it
  half.csr = "\x1b[%i%p1%d;%p2%dr";
  for (const ScrollCapabilities& caps : {ScrollCapabilities(), half}) {
    ScreenRenderer renderer;
    renderer.set_color_mode(ColorMode::k256);
    renderer.set_scroll_capabilities(caps);
    std::string out;
    renderer.Render(AdapterOf(before, false), false, p.columns, p.rows, out);
    out.clear();
    renderer.Render(AdapterOf(after, false), false, p.columns, p.rows, out);
    EXPECT_FALSE(Moved(out));
  }
}

// A picture narrower and lower than the terminal: the rows and columns beyond it stay blank in
// the terminal's own background, also where a moved block clears lines.
TEST(VtermScrollTest, ATerminalLargerThanThePictureKeepsItsMarginsBlank) {
  const int columns = 40, rows = 12;
  Screen before = Build(columns, rows, {{0, 0, 40, 12, 3}}, -1);
  Screen after = Build(columns, rows, {{0, 0, 40, 12, 4}}, -1);
  ScreenRenderer renderer;
  renderer.set_color_mode(ColorMode::kTrueColor);
  renderer.set_scroll_capabilities(XtermLike());
  Emulator term(rows + 3, columns + 10);
  std::string out = kTerminalTakeOver;
  renderer.Render(AdapterOf(before, false), false, columns + 10, rows + 3, out);
  term.Write(out);
  VTermScreenCell blank = term.Cell(columns + 5, 5);
  out.clear();
  renderer.Render(AdapterOf(after, false), false, columns + 10, rows + 3, out);
  term.Write(out);
  EXPECT_TRUE(Moved(out));
  EXPECT_TRUE(Shows(term, after, ColorMode::kTrueColor, false));
  for (int r = 0; r < rows + 3; ++r) {
    for (int c = 0; c < columns + 10; ++c) {
      if (r < rows && c < columns) continue;
      VTermScreenCell cell = term.Cell(c, r);
      ASSERT_TRUE(vterm_color_is_equal(&cell.bg, &blank.bg)) << c << "," << r;
      ASSERT_EQ(cell.chars[0], 0u) << c << "," << r;
    }
  }
  EXPECT_TRUE(RegionResetAtEnd(out, rows + 3));
}

// Random frames: blocks of rows moved by random distances, random edits on top, random
// attributes and blanks of every kind; the emulator always ends showing the frame.
TEST(VtermScrollTest, RandomFramesAlwaysEndAsTheFrame) {
  for (ColorMode mode : {ColorMode::kTrueColor, ColorMode::k16, ColorMode::kMonochrome}) {
    for (const Terminal& t : kTerminals) {
      SCOPED_TRACE(::testing::Message() << t.name << ", mode " << int(mode));
      std::mt19937 random(20261213);
      auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
      };
      const int columns = 30, rows = 14;
      // Few attributes and characters, so that rows and blanks often look alike.
      const std::uint8_t attributes[] = {0xF0, 0xF2, 0x2E, 0x0F, 0x1F, 0x70, 0x20, 0x87};
      const std::uint8_t codes[] = {' ', ' ', 0, 'a', 'b', 0xB3, 0xC4, 0xFF, 0x18};
      auto random_cell = [&] {
        return static_cast<std::uint16_t>(attributes[pick(0, 7)] << 8 | codes[pick(0, 8)]);
      };
      Screen frame(columns, rows, 0x0720);
      for (auto& cell : frame.cells) cell = random_cell();
      ScreenRenderer renderer;
      renderer.set_color_mode(mode);
      renderer.set_scroll_capabilities(t.caps);
      Emulator term(rows, columns);
      renderer.set_margins(t.margins);
      bool blink = false;
      int moved = 0, margins = 0;
      std::string out = kTerminalTakeOver;
      renderer.Render(AdapterOf(frame, blink), false, columns, rows, out);
      term.Write(out);
      for (int step = 0; step < 200; ++step) {
        int blocks = pick(0, 2);
        for (int b = 0; b < blocks; ++b) {
          int top = pick(0, rows - 2), bottom = pick(top + 1, rows - 1);
          int distance = pick(1, bottom - top);
          bool up = pick(0, 1) == 1;
          // Whole rows, or the columns of a text beside a frame that stays.
          int left = 0, right = columns - 1;
          if (pick(0, 1) == 1) {
            left = pick(0, columns - 2);
            right = pick(left + 1, columns - 1);
          }
          Frame old = frame.cells;
          for (int r = top; r <= bottom; ++r) {
            int from = up ? r + distance : r - distance;
            for (int c = left; c <= right; ++c) {
              frame.cells[r * columns + c] =
                  from >= top && from <= bottom ? old[from * columns + c] : random_cell();
            }
          }
        }
        for (int e = pick(0, 6); e > 0; --e)
          frame.Put(pick(0, columns - 1), pick(0, rows - 1), random_cell());
        if (pick(0, 40) == 0) blink = !blink;
        out.clear();
        renderer.Render(AdapterOf(frame, blink), false, columns, rows, out);
        term.Write(out);
        ASSERT_TRUE(Shows(term, frame, mode, blink)) << "step " << step;
        ASSERT_TRUE(RegionResetAtEnd(out, rows)) << "step " << step;
        ASSERT_TRUE(MarginsResetAtEnd(out)) << "step " << step;
        moved += Moved(out);
        margins += UsedMargins(out);
      }
      EXPECT_GT(moved, 20);  // the terminal did move rows
      if (t.margins) {
        EXPECT_GT(margins, 5);  // and blocks narrower than the rows
      } else {
        EXPECT_EQ(margins, 0);
      }
    }
  }
}

// Without colours: every attribute the library uses shows its role (links underlined, the
// selected link, selections and the focus reversed), and no colour code is ever sent.
TEST(VtermMonochromeTest, RolesShowWithoutColourCodes) {
  Screen s(32, 16, 0x0720);
  for (int a = 0; a < 256; ++a) {
    s.Put(a % 32, a / 32 * 2, static_cast<std::uint16_t>(a << 8 | 'x'));
    s.Put(a % 32, a / 32 * 2 + 1, static_cast<std::uint16_t>(a << 8 | (a % 2 ? 0xC4 : ' ')));
  }
  for (bool blink : {false, true}) {
    ScreenRenderer renderer;
    renderer.set_color_mode(ColorMode::kMonochrome);
    Emulator term(16, 32);
    std::string out = kTerminalTakeOver;
    renderer.Render(AdapterOf(s, blink), false, 32, 16, out);
    term.Write(out);
    EXPECT_TRUE(Shows(term, s, ColorMode::kMonochrome, blink));
    EXPECT_FALSE(std::regex_search(
        out, std::regex("\x1b\\[([0-9]*;)*(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;[0-9;]*)?m")));
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 32; ++c) {
        VTermScreenCell cell = term.Cell(c, r);
        ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
        std::uint16_t want = s.cells[r * 32 + c];
        if ((want & 0xFF) != ' ') {  // blinking shows only on a glyph
          ASSERT_EQ(bool(cell.attrs.blink), blink && want >= 0x8000) << c << "," << r;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvex::host
