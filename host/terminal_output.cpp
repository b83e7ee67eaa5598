#include "host/terminal_output.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "host/dos/codepage.h"
#include "host/palette.h"
#include "host/terminfo.h"
#include "host/video.h"

namespace orvex::host {

namespace {

// xterm 256-colour indexes nearest to the VGA palette (colour cube and grey ramp).
constexpr int k256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// VGA colour order to ANSI order (VGA 1 is blue, ANSI 1 is red).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char buffer[16];
  int len = std::snprintf(buffer, sizeof buffer, "%d", n);
  out.append(buffer, static_cast<std::size_t>(len));
}

void AppendBase64(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    auto v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]) << 16 |
                                        static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                        static_cast<std::uint8_t>(bytes[i + 2]));
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(v >> shift) & 0x3F];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 0) return;
  std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]) << 16);
  if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1]) << 8);
  out += kDigits[(v >> 18) & 0x3F];
  out += kDigits[(v >> 12) & 0x3F];
  out += rest == 2 ? kDigits[(v >> 6) & 0x3F] : '=';
  out += '=';
}

}  // namespace

std::string ClipboardSequence(std::string_view text, bool greek) {
  if (text.size() > kMaxClipboardOffer) return {};
  std::string utf8;
  utf8.reserve(text.size() * 3);
  for (char ch : text) {
    auto code = static_cast<std::uint8_t>(ch);
    if (code == '\n' || code == '\t') {
      utf8 += ch;
    } else {
      dos::AppendUtf8(utf8, greek && code >= 0x80 && code <= 0x97 ? dos::Cp737Glyph(code)
                                                                  : dos::Cp437Glyph(code));
    }
  }
  std::string out = "\x1b]52;c;";
  AppendBase64(out, utf8);
  out += '\a';
  return out;
}

int TerminfoColors(const char* term) {
  return Terminfo(term).Number("colors");
}

ColorMode DetectColorMode(const char* colorterm, const char* term, const char* no_color,
                          const Terminfo& entry) {
  if (no_color != nullptr && *no_color != '\0') return ColorMode::kMonochrome;
  int colors = entry.Number("colors");
  // An entry that knows the terminal and gives it no colours: none, whatever else is set.
  if (entry.known() && colors < 0) return ColorMode::kMonochrome;
  std::string_view ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return ColorMode::kTrueColor;
  std::string_view t = term ? term : "";
  if (t.ends_with("-direct")) return ColorMode::kTrueColor;
  if (colors >= (1 << 24)) return ColorMode::kTrueColor;
  if (colors >= 256 || t.find("256color") != std::string_view::npos) return ColorMode::k256;
  return ColorMode::k16;
}

ColorMode DetectColorMode(const char* colorterm, const char* term, const char* no_color) {
  return DetectColorMode(colorterm, term, no_color, Terminfo(term));
}

bool WantsMouseReports(const char* sty, const char* orvex_mouse) {
  const auto said = [&](std::initializer_list<const char*> words) {
    if (orvex_mouse == nullptr) return false;
    for (const char* word : words) {
      if (strcasecmp(orvex_mouse, word) == 0) return true;
    }
    return false;
  };
  if (said({"on", "yes", "1"})) return true;
  if (said({"off", "no", "0"})) return false;
  return sty == nullptr || *sty == '\0';
}

bool ScrollCapabilities::usable() const {
  bool lines = (!il.empty() || !il1.empty()) && (!dl.empty() || !dl1.empty());
  return lines ||
         (!csr.empty() && (!ind.empty() || !indn.empty()) && (!ri.empty() || !rin.empty()));
}

ScrollCapabilities ScrollCapabilitiesOf(const Terminfo& entry) {
  ScrollCapabilities c;
  c.csr = entry.String("csr");
  c.ind = entry.String("ind");
  c.indn = entry.String("indn");
  c.ri = entry.String("ri");
  c.rin = entry.String("rin");
  c.il = entry.String("il");
  c.il1 = entry.String("il1");
  c.dl = entry.String("dl");
  c.dl1 = entry.String("dl1");
  c.bce = entry.Flag("bce");
  return c;
}

namespace {

// Renditions on a terminal without colours.
constexpr int kUnderline = 1, kReverse = 2, kBold = 4, kDim = 8;
constexpr int kBlinking = 0x100;

bool IsBlank(std::uint8_t code) {
  return code == ' ' || code == 0;
}

// The roles of the library's attributes, shown without colour: links underlined; the selected
// link, selections and the focus in reverse video; hot keys underlined, disabled buttons dim.
int MonochromeStyle(std::uint8_t attribute, std::uint8_t code) {
  switch (attribute) {
    case 0xF2:  // a link in a help text
      return kUnderline;
    case 0x2E:  // the selected link
    case 0x02:  // a link inside a selection
    case 0x82:
      return kReverse | kUnderline;
    case 0x0E:  // the selected link inside a selection
    case 0x8E:
      return kReverse | kUnderline | kBold;
    case 0x0F:  // a selection (and the close box)
    case 0x8F:
    case 0xF1:  // the focused button, the active window's title
      return kReverse;
    case 0x1F:  // the focused text zone's caption; a blue window's frame stays plain
      return code >= 0xB3 && code <= 0xDA ? 0 : kReverse;
    case 0xF4:  // the hot key of the focused button or caption
    case 0x1C:
      return kReverse | kUnderline;
    case 0x74:  // the hot key of a button
      return kUnderline;
    case 0x73:  // a disabled button
      return kDim;
    default:
      return 0;
  }
}

void AppendColor(std::string& out, ColorMode mode, int color, bool background) {
  switch (mode) {
    case ColorMode::kTrueColor: {
      std::uint32_t rgb = kVgaPalette[color];
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, static_cast<int>(rgb >> 16));
      out += ';';
      AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(rgb & 0xFF));
      break;
    }
    case ColorMode::k256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, k256[color]);
      break;
    default:
      AppendNumber(
          out, (color & 8 ? (background ? 100 : 90) : (background ? 40 : 30)) + kAnsi[color & 7]);
      break;
  }
}

std::size_t GlyphBytes(char32_t glyph) {
  return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
}

}  // namespace

// A block of rows the terminal moves: rows top to bottom (from 0) by count rows, up (towards
// row 0) or down; where the terminal has margins, maybe only the columns left to right.
struct ScreenRenderer::Move {
  int top = 0;
  int bottom = 0;
  int count = 0;
  bool up = true;
  int left = 0;
  int right = -1;
};

// What a cell is drawn with: colours (foreground, background, blinking) or, without colours,
// the monochrome style and blinking.
int ScreenRenderer::Rendition(std::uint16_t cell) const {
  auto attribute = static_cast<std::uint8_t>(cell >> 8);
  int blinking = blink_ && (attribute & 0x80) ? kBlinking : 0;
  if (mode_ == ColorMode::kMonochrome) {
    return MonochromeStyle(attribute, static_cast<std::uint8_t>(cell)) | blinking;
  }
  int bg = blink_ ? (attribute >> 4) & 7 : attribute >> 4;
  return (attribute & 0x0F) | bg << 4 | blinking;
}

// What of a rendition shows on a blank: the background, or underline and reverse video.
int ScreenRenderer::BlankLook(int rendition) const {
  return rendition & (mode_ == ColorMode::kMonochrome ? kUnderline | kReverse : 0xF0);
}

// Whether the terminal shows cell where it shows shown: the same glyph in the same rendition,
// or two blanks on the same background.
bool ScreenRenderer::LooksSame(std::uint16_t shown, std::uint16_t cell) const {
  if (shown == cell) return true;
  auto a = static_cast<std::uint8_t>(shown), b = static_cast<std::uint8_t>(cell);
  if (IsBlank(a) && IsBlank(b)) return BlankLook(Rendition(shown)) == BlankLook(Rendition(cell));
  return a == b && Rendition(shown) == Rendition(cell);
}

void ScreenRenderer::AppendRendition(std::string& out, int from, int to) const {
  if (from == to) return;
  bool whole =
      from < 0 || mode_ == ColorMode::kMonochrome || ((from & kBlinking) && !(to & kBlinking));
  if (whole) {
    if (mode_ == ColorMode::kMonochrome) {
      out += "\x1b[0";
      if (to & kBold) out += ";1";
      if (to & kDim) out += ";2";
      if (to & kUnderline) out += ";4";
      if (to & kBlinking) out += ";5";
      if (to & kReverse) out += ";7";
      out += 'm';
      return;
    }
    out += "\x1b[0";
    if (to & kBlinking) out += ";5";
    out += ';';
    AppendColor(out, mode_, to & 0x0F, false);
    out += ';';
    AppendColor(out, mode_, (to >> 4) & 0x0F, true);
    out += 'm';
    return;
  }
  // Only what changed.
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if ((to & kBlinking) && !(from & kBlinking)) {
    separate();
    out += '5';
  }
  if ((to & 0x0F) != (from & 0x0F)) {
    separate();
    AppendColor(out, mode_, to & 0x0F, false);
  }
  if ((to & 0xF0) != (from & 0xF0)) {
    separate();
    AppendColor(out, mode_, (to >> 4) & 0x0F, true);
  }
  out += 'm';
}

namespace {

int Digits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

// The shortest way there: on the same row a carriage return or a step right or left, else an
// absolute position. Answers its length in bytes, appending it when out is given.
std::size_t ScreenRenderer::MoveCursor(std::string* out, State& state, int column, int row) const {
  if (state.row == row && state.column == column) return 0;
  std::size_t absolute = 3;
  if (row != 0 || column != 0) absolute += static_cast<std::size_t>(Digits(row + 1));
  if (column != 0) absolute += 1 + static_cast<std::size_t>(Digits(column + 1));
  std::size_t relative = SIZE_MAX;
  const int steps = column - state.column;
  if (state.row == row && state.column >= 0) {
    relative = column == 0 ? 1 : 3 + (steps == 1 || steps == -1 ? 0 : Digits(std::abs(steps)));
  }
  const std::size_t cost = std::min(absolute, relative);
  if (out != nullptr) {
    if (relative <= absolute && column == 0) {
      *out += '\r';
    } else if (relative <= absolute) {
      *out += "\x1b[";
      if (steps != 1 && steps != -1) AppendNumber(*out, std::abs(steps));
      *out += steps > 0 ? 'C' : 'D';
    } else {
      *out += "\x1b[";
      if (row != 0 || column != 0) AppendNumber(*out, row + 1);
      if (column != 0) {
        *out += ';';
        AppendNumber(*out, column + 1);
      }
      *out += 'H';
    }
    state.row = row;
    state.column = column;
  }
  return cost;
}

// Draws every cell that the terminal does not show as the adapter has it (every cell when
// full), seen being what the terminal shows, except in the rows skip_top to skip_bottom.
// Gives up (false) once out reaches limit.
bool ScreenRenderer::Paint(const VideoAdapter& video, std::vector<std::uint16_t>& seen,
                           State& state, bool full, std::string& out, std::size_t limit,
                           int skip_top, int skip_bottom) const {
  const int columns = columns_;
  auto glyph_of = [&](std::uint16_t cell) {
    auto code = static_cast<std::uint8_t>(cell & 0xFF);
    char32_t glyph =
        greek_ && code >= 0x80 && code <= 0x97 ? dos::Cp737Glyph(code) : dos::Cp437Glyph(code);
    if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) glyph = U' ';  // never a control
    return glyph;
  };
  for (int row = 0; row < rows_; ++row) {
    if (out.size() >= limit) return false;
    if (row >= skip_top && row <= skip_bottom) continue;
    const std::uint16_t* line = video.cells() + static_cast<std::size_t>(row) * video.columns();
    std::uint16_t* seen_line = seen.data() + static_cast<std::size_t>(row) * columns;
    // Most rows are unchanged between two polls.
    if (!full && std::memcmp(line, seen_line, sizeof(std::uint16_t) * columns) == 0) continue;
    for (int column = 0; column < columns; ++column) {
      std::uint16_t cell = line[column];
      if (!full && LooksSame(seen_line[column], cell)) {
        seen_line[column] = cell;
        continue;
      }
      seen_line[column] = cell;
      if (state.row == row && state.column >= 0 && state.column < column) {
        // Cells skipped since the cursor stood here are written again when that is shorter
        // than a step over them, and they come out the same in the current rendition.
        const std::size_t step = MoveCursor(nullptr, state, column, row);
        std::size_t again = 0;
        for (int c = state.column; c < column && again <= step; ++c) {
          std::uint16_t skipped = line[c];
          int rendition = Rendition(skipped);
          bool same = rendition == state.rendition ||
                      (IsBlank(static_cast<std::uint8_t>(skipped)) && state.rendition >= 0 &&
                       BlankLook(rendition) == BlankLook(state.rendition));
          again = same ? again + GlyphBytes(glyph_of(skipped)) : step + 1;
        }
        if (again <= step) {
          for (int c = state.column; c < column; ++c) dos::AppendUtf8(out, glyph_of(line[c]));
          state.column = column;
        }
      }
      MoveCursor(&out, state, column, row);
      int rendition = Rendition(cell);
      // A blank needs only the right background.
      bool keep = IsBlank(static_cast<std::uint8_t>(cell)) && state.rendition >= 0 &&
                  BlankLook(rendition) == BlankLook(state.rendition);
      if (rendition != state.rendition && !keep) {
        AppendRendition(out, state.rendition, rendition);
        state.rendition = rendition;
      }
      dos::AppendUtf8(out, glyph_of(cell));
      // Without autowrap the cursor stays in the last column: its place is then unknown.
      state.column = column + 1 < columns ? column + 1 : -1;
    }
  }
  return out.size() < limit;
}

// Looks for the block of rows that moved the most usefully from seen (what the terminal
// shows) to the adapter's picture: rows whose changed part is found unchanged, once only, a
// few rows higher or lower vote for that distance; for the best distances the run of rows
// that gains the most by moving is taken. Rows need not be equal over their whole width (a
// frame, a scroll bar's thumb): the cells that still differ are painted afterwards.
bool ScreenRenderer::FindMove(const VideoAdapter& video, const std::vector<std::uint16_t>& seen,
                              Move& move) const {
  const int rows = rows_, columns = columns_;
  if (rows < 2 || columns < 1) return false;
  auto new_row = [&](int r) {
    return video.cells() + static_cast<std::size_t>(r) * video.columns();
  };
  auto old_row = [&](int r) { return seen.data() + static_cast<std::size_t>(r) * columns; };
  // Most polls find no row changed, or one: nothing to move.
  int differing = 0;
  for (int r = 0; r < rows && differing < 2; ++r) {
    differing += std::memcmp(new_row(r), old_row(r),
                             sizeof(std::uint16_t) * static_cast<std::size_t>(columns)) != 0;
  }
  if (differing < 2) return false;
  std::vector<char> changed(static_cast<std::size_t>(rows), 0);
  int changed_rows = 0, first = columns, last = -1;
  for (int r = 0; r < rows; ++r) {
    const std::uint16_t* a = new_row(r);
    const std::uint16_t* b = old_row(r);
    // Most rows are unchanged between two polls.
    if (std::memcmp(a, b, sizeof(std::uint16_t) * static_cast<std::size_t>(columns)) == 0) continue;
    int c = 0;
    while (c < columns && a[c] == b[c]) ++c;
    if (c == columns) continue;
    int e = columns - 1;
    while (a[e] == b[e]) --e;
    changed[static_cast<std::size_t>(r)] = 1;
    ++changed_rows;
    first = std::min(first, c);
    last = std::max(last, e);
  }
  if (changed_rows < 2) return false;
  // The changed columns of every row, hashed.
  const std::size_t span = static_cast<std::size_t>(last - first + 1);
  auto hash = [&](const std::uint16_t* line) {
    std::uint64_t h = 1469598103934665603ull;
    const std::uint16_t* at = line + first;
    std::size_t c = 0;
    for (; c + 4 <= span; c += 4) {  // four cells at a time
      std::uint64_t word;
      std::memcpy(&word, at + c, sizeof word);
      h = (h ^ word) * 1099511628211ull;
    }
    for (; c < span; ++c) h = (h ^ at[c]) * 1099511628211ull;
    return h;
  };
  std::vector<std::uint64_t> new_hash(static_cast<std::size_t>(rows)),
      old_hash(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    new_hash[static_cast<std::size_t>(r)] = hash(new_row(r));
    old_hash[static_cast<std::size_t>(r)] = hash(old_row(r));
  }
  std::vector<int> votes(static_cast<std::size_t>(2 * rows), 0);
  for (int r = 0; r < rows; ++r) {
    if (!changed[static_cast<std::size_t>(r)]) continue;
    int found = -1, matches = 0;
    for (int o = 0; o < rows && matches < 2; ++o) {
      if (o == r || old_hash[static_cast<std::size_t>(o)] != new_hash[static_cast<std::size_t>(r)])
        continue;
      if (std::memcmp(new_row(r) + first, old_row(o) + first, span * sizeof(std::uint16_t)) != 0)
        continue;
      found = o;
      ++matches;
    }
    if (matches == 1) ++votes[static_cast<std::size_t>(found - r + rows)];
  }
  // Cells that differ in the changed columns (those outside are alike in every row).
  auto differ = [&](const std::uint16_t* a, const std::uint16_t* b) {
    int n = 0;
    for (int c = first; c <= last; ++c) n += a[c] != b[c];
    return n;
  };
  std::vector<int> plain(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    plain[static_cast<std::size_t>(r)] =
        changed[static_cast<std::size_t>(r)] ? differ(new_row(r), old_row(r)) : 0;
  }
  long best_gain = 0;
  for (int round = 0; round < 3; ++round) {
    // The distance with the most votes not tried yet.
    int distance = 0, most = 0;
    for (int d = 1 - rows; d < rows; ++d) {
      int v = votes[static_cast<std::size_t>(d + rows)];
      if (d != 0 && (v > most || (v == most && v > 0 && std::abs(d) < std::abs(distance)))) {
        most = v;
        distance = d;
      }
    }
    if (most == 0 || (round > 0 && best_gain > 0 && 2 * most < changed_rows)) break;
    votes[static_cast<std::size_t>(distance + rows)] = 0;
    // The run of rows that gains the most (cells that no longer need painting).
    int from = std::max(0, -distance), to = std::min(rows, rows - distance);
    long sum = 0, gain = 0;
    int start = from, best_start = from, best_end = from - 1;
    for (int r = from; r < to; ++r) {
      long g = plain[static_cast<std::size_t>(r)] - differ(new_row(r), old_row(r + distance));
      if (sum <= 0) {
        sum = 0;
        start = r;
      }
      sum += g;
      if (sum > gain) {
        gain = sum;
        best_start = start;
        best_end = r;
      }
    }
    if (gain <= best_gain) continue;
    best_gain = gain;
    move.count = std::abs(distance);
    move.up = distance > 0;
    move.top = move.up ? best_start : best_start - move.count;
    move.bottom = move.up ? best_end + move.count : best_end;
    // The columns that gain by moving: the text beside a frame or a scroll bar that stays.
    long column_sum = 0, column_gain = 0;
    int column_start = first;
    move.left = first;
    move.right = last;
    for (int c = first; c <= last; ++c) {
      long g = 0;
      for (int r = best_start; r <= best_end; ++r) {
        const std::uint16_t now = new_row(r)[c];
        g += (now != old_row(r)[c]) - (now != old_row(r + distance)[c]);
      }
      if (column_sum <= 0) {
        column_sum = 0;
        column_start = c;
      }
      column_sum += g;
      if (column_sum > column_gain) {
        column_gain = column_sum;
        move.left = column_start;
        move.right = c;
      }
    }
  }
  return best_gain > 0;
}

// Moves the block on the terminal (and in seen, as the terminal will show it), the scroll
// region (and the margins) set back to the whole terminal at the end. With margins, only the
// block's columns move.
void ScreenRenderer::ApplyMove(const VideoAdapter& video, const Move& move, bool margins,
                               int terminal_rows, std::vector<std::uint16_t>& seen, State& state,
                               std::string& out) const {
  const ScrollCapabilities& c = scroll_;
  const int n = move.count;
  const int left = margins ? move.left : 0, right = margins ? move.right : columns_ - 1;
  // Rows the move leaves empty.
  const int cleared_top = move.up ? move.bottom - n + 1 : move.top;
  // What they are cleared to: blanks in the current background where the terminal does so
  // (bce) and the cleared cells are all inside the picture, else its default background.
  const bool mono = mode_ == ColorMode::kMonochrome;
  bool known = mono || (c.bce && (margins || columns_ == terminal_columns_));
  std::uint16_t cleared = 0x0720;
  if (mono) {
    AppendRendition(out, state.rendition, Rendition(cleared));
    state.rendition = Rendition(cleared);
  } else if (known) {
    // The background most of their blanks have.
    int count[16] = {};
    std::uint16_t example[16] = {};
    for (int r = cleared_top; r < cleared_top + n; ++r) {
      const std::uint16_t* line = video.cells() + static_cast<std::size_t>(r) * video.columns();
      for (int col = left; col <= right; ++col) {
        if (!IsBlank(static_cast<std::uint8_t>(line[col]))) continue;
        int bg = (Rendition(line[col]) >> 4) & 0x0F;
        if (count[bg]++ == 0) example[bg] = line[col];
      }
    }
    int bg = static_cast<int>(std::max_element(count, count + 16) - count);
    if (count[bg] == 0) {
      known = false;
    } else {
      cleared = static_cast<std::uint16_t>((example[bg] & 0xFF00) | ' ');
      AppendRendition(out, state.rendition, Rendition(cleared));
      state.rendition = Rendition(cleared);
    }
  }
  if (!known && !mono) {
    out += "\x1b[0m";
    state.rendition = -1;
  }
  // One line at a time repeated, or all at once, whichever is shorter.
  auto repeat = [n](const std::string& one, const std::string& many) {
    std::string again;
    for (int i = 0; i < n && !one.empty(); ++i) again += one;
    if (n == 1 && !again.empty()) return again;
    std::string once = Terminfo::Format(many, n);
    return once.empty() || (!again.empty() && again.size() <= once.size()) ? again : once;
  };
  auto set_region = [&] {
    if (region_top_ != move.top || region_bottom_ != move.bottom) {
      region_ = Terminfo::Format(c.csr, move.top, move.bottom);
      region_top_ = move.top;
      region_bottom_ = move.bottom;
    }
    out += region_;
  };
  if (margins) {
    // The margins' mode stays on once set (its reset is part of every way out); the margins
    // themselves are set around the move. A terminal with margins scrolls inside them with
    // SU and SD wherever the cursor is.
    if (!state.margins_mode) {
      out += "\x1b[?69h";
      state.margins_mode = true;
    }
    set_region();
    out += "\x1b[";
    AppendNumber(out, left + 1);
    out += ';';
    AppendNumber(out, right + 1);
    out += 's';
    out += "\x1b[";
    if (n != 1) AppendNumber(out, n);
    out += move.up ? 'S' : 'T';
    // Margins and region back to the whole terminal (with nothing given, both are).
    out += "\x1b[s\x1b[r";
  } else if (!c.csr.empty()) {
    std::string scroll = move.up ? repeat(c.ind, c.indn) : repeat(c.ri, c.rin);
    set_region();
    state.row = state.column = -1;  // the cursor's place is not known after a new region
    if (!scroll.empty()) {
      MoveCursor(&out, state, 0, move.up ? move.bottom : move.top);
      out += scroll;
    } else {
      MoveCursor(&out, state, 0, move.top);
      out += move.up ? repeat(c.dl1, c.dl) : repeat(c.il1, c.il);
    }
    out += RegionReset(terminal_rows);
  } else {
    // Lines taken out at one end of the block and put in at the other: the rows below it
    // go down and come back.
    MoveCursor(&out, state, 0, move.up ? move.top : move.bottom - n + 1);
    out += repeat(c.dl1, c.dl);
    MoveCursor(&out, state, 0, move.up ? move.bottom - n + 1 : move.top);
    out += repeat(c.il1, c.il);
  }
  state.row = state.column = -1;
  // The same in seen.
  const std::size_t width = static_cast<std::size_t>(columns_);
  const auto cells = static_cast<std::ptrdiff_t>(right - left + 1);
  auto line = [&](int r) {
    return seen.begin() + static_cast<std::ptrdiff_t>(r * width) +
           static_cast<std::ptrdiff_t>(left);
  };
  if (move.up) {
    for (int r = move.top; r + n <= move.bottom; ++r) std::copy_n(line(r + n), cells, line(r));
  } else {
    for (int r = move.bottom; r - n >= move.top; --r) std::copy_n(line(r - n), cells, line(r));
  }
  for (int r = cleared_top; r < cleared_top + n; ++r) {
    const std::uint16_t* now = video.cells() + static_cast<std::size_t>(r) * video.columns();
    for (int col = left; col <= right; ++col) {
      // Unknown: never taken as what the cell should show.
      line(r)[col - left] = known ? cleared : static_cast<std::uint16_t>(now[col] ^ 0xFFFF);
    }
  }
}

// Paints, moving blocks of rows first while that makes the output shorter. With margins, a
// block is moved over its own columns or over whole rows, whichever costs less.
void ScreenRenderer::PlanMoves(const VideoAdapter& video, int terminal_rows, std::string& out) {
  Move move;
  if (!FindMove(video, shadow_, move)) {
    Paint(video, shadow_, state_, false, out);
    return;
  }
  // What the terminal shows after the moves so far, and after them and the painting.
  struct Trial {
    std::vector<std::uint16_t> seen;
    State state;
    std::string moves;
    std::string out;
  };
  Trial base{shadow_, state_, {}, {}}, best, trial, narrow;
  bool have_best = false;
  // Rows outside the block may be painted before it moves: then the colours they leave set
  // may be the ones the block's new lines need, and the ones they need may be those the last
  // frame left set.
  auto attempt = [&](Trial& t, bool margins, bool outside_first, std::size_t limit) {
    t.seen = base.seen;
    t.state = base.state;
    t.moves = base.moves;
    if (outside_first) Paint(video, t.seen, t.state, false, t.moves, limit, move.top, move.bottom);
    ApplyMove(video, move, margins, terminal_rows, t.seen, t.state, t.moves);
    t.out = t.moves;
    Paint(video, t.seen, t.state, false, t.out, limit);
  };
  for (int round = 0; round < 4; ++round) {
    if (round > 0 && !FindMove(video, base.seen, move)) break;
    const std::size_t limit = have_best ? best.out.size() : SIZE_MAX;
    attempt(trial, false, false, limit);
    bool margins = false;
    if (margins_ && !scroll_.csr.empty() && (move.left > 0 || move.right < terminal_columns_ - 1)) {
      attempt(narrow, true, false, std::min(limit, trial.out.size()));
      margins = narrow.out.size() < trial.out.size();
      if (margins) std::swap(trial, narrow);
    }
    attempt(narrow, margins, true, std::min(limit, trial.out.size()));
    if (narrow.out.size() < trial.out.size()) std::swap(trial, narrow);
    if (have_best && trial.out.size() >= best.out.size()) break;
    base.seen = trial.seen;
    base.state = trial.state;
    base.moves = trial.moves;
    std::swap(best, trial);
    have_best = true;
  }
  // Painting alone, given up as soon as it costs more.
  trial.seen = shadow_;
  trial.state = state_;
  trial.out.clear();
  if (Paint(video, trial.seen, trial.state, false, trial.out, best.out.size())) {
    std::swap(best, trial);
  }
  shadow_.swap(best.seen);
  state_ = best.state;
  out += best.out;
}

std::string ScreenRenderer::RegionReset(int terminal_rows) const {
  if (scroll_.csr.empty() || terminal_rows < 1) return {};
  if (terminal_rows != reset_rows_) {
    reset_ = Terminfo::Format(scroll_.csr, 0, terminal_rows - 1);
    reset_rows_ = terminal_rows;
  }
  return reset_;
}

std::string ScreenRenderer::ExitReset(int terminal_rows) const {
  std::string reset;
  // With the margins' mode on, CSI s sets the margins (all the width when given nothing);
  // without it, it saves the cursor, which does no harm here.
  if (margins_) reset = margins_were_set_ ? "\x1b[s" : "\x1b[s\x1b[?69l";
  return reset + RegionReset(terminal_rows);
}

void ScreenRenderer::set_margins(bool available, bool already_set) {
  margins_ = available;
  margins_were_set_ = available && already_set;
}

void ScreenRenderer::set_scroll_capabilities(ScrollCapabilities capabilities) {
  scroll_ = std::move(capabilities);
  // The strings without parameters as they go out (padding left out).
  for (std::string* one : {&scroll_.ind, &scroll_.ri, &scroll_.il1, &scroll_.dl1}) {
    *one = Terminfo::Format(*one, 0);
  }
  // Moving needs a region with a way to scroll it, or lines deleted and inserted.
  if (!scroll_.usable()) scroll_ = ScrollCapabilities();
  reset_rows_ = region_top_ = -1;
}

void ScreenRenderer::Render(const VideoAdapter& video, bool greek, int terminal_columns,
                            int terminal_rows, std::string& out) {
  int columns = std::min(video.columns(), terminal_columns);
  int rows = std::min(video.rows(), terminal_rows);
  if (columns < 0) columns = 0;
  if (rows < 0) rows = 0;
  bool full = shadow_.empty() || columns != columns_ || rows != rows_ || greek != greek_ ||
              video.blink() != blink_;
  terminal_columns_ = terminal_columns;
  std::string body;
  if (full) {
    // Anything outside the adapter's picture (a larger terminal) is blank.
    body += "\x1b[0m\x1b[2J";
    state_ = State();
    columns_ = columns;
    rows_ = rows;
    greek_ = greek;
    blink_ = video.blink();
    shadow_.assign(static_cast<std::size_t>(columns) * rows, 0);
    if (mode_ == ColorMode::kMonochrome) {
      // Cleared to plain blanks, which is what most cells show without colours.
      state_.rendition = 0;
      shadow_.assign(shadow_.size(), 0x0720);
      full = false;
    }
  }
  if (!full && rows >= 2 && scroll_.usable()) {
    PlanMoves(video, terminal_rows, body);
  } else {
    Paint(video, shadow_, state_, full, body);
  }
  bool drew = !body.empty();
  if (drew && cursor_column_ >= 0) out += "\x1b[?25l";  // no cursor flicker while drawing
  out += body;
  // The text cursor.
  int cc = video.cursor_column(), cr = video.cursor_row();
  bool show = !video.cursor_hidden() && cc >= 0 && cr >= 0 && cc < columns && cr < rows;
  if (show) {
    int shape = video.cursor_start_line() == 0 ? 2 : 4;  // block or underline
    if (shape != shape_) {
      out += shape == 2 ? "\x1b[2 q" : "\x1b[4 q";
      shape_ = shape;
    }
    if (drew || cc != cursor_column_ || cr != cursor_row_) {
      MoveCursor(&out, state_, cc, cr);
      out += "\x1b[?25h";
    }
    cursor_column_ = cc;
    cursor_row_ = cr;
  } else if (cursor_column_ >= 0 || full) {
    if (!drew) out += "\x1b[?25l";
    cursor_column_ = cursor_row_ = -1;
  }
}

}  // namespace orvex::host
