#include "host/terminal_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "host/dos/codepage.h"
#include "host/palette.h"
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

void MoveTo(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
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

std::string ReadTerminfo(const std::string& dir, const std::string& term) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& path : {dir + "/" + term[0] + "/" + term, dir + "/" + hex + "/" + term}) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() <= 1 << 20) return data;
  }
  return {};
}

int ColorsOfTerminfo(const std::string& data) {
  auto u16 = [&](std::size_t at) -> int {
    if (at + 2 > data.size()) return -1;
    return static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8);
  };
  int magic = u16(0);
  int width = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
  if (width == 0) return -1;
  int names = u16(2), bools = u16(4), nums = u16(6);
  if (names < 0 || bools < 0 || nums < 0) return -1;
  constexpr int kMaxColors = 13;
  if (nums <= kMaxColors) return -1;
  std::size_t at = 12 + static_cast<std::size_t>(names) + bools;
  if (at & 1) ++at;
  at += static_cast<std::size_t>(kMaxColors) * width;
  if (at + width > data.size()) return -1;
  if (width == 2) {
    int v = u16(at);
    return v == 0xFFFF || v == 0xFFFE ? -1 : v;
  }
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
  return static_cast<std::int32_t>(v) < 0 ? -1 : static_cast<int>(v);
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
  if (!term || !*term) return -1;
  std::string name = term;
  if (name.find('/') != std::string::npos || name == "." || name == "..") return -1;
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TERMINFO")) dirs.push_back(t);
  if (const char* home = std::getenv("HOME")) dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string_view rest = list;
    while (true) {
      std::size_t colon = rest.find(':');
      std::string_view one = rest.substr(0, colon);
      if (!one.empty()) dirs.emplace_back(one);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) dirs.push_back(d);
  for (const std::string& dir : dirs) {
    std::string data = ReadTerminfo(dir, name);
    if (!data.empty()) return ColorsOfTerminfo(data);
  }
  return -1;
}

ColorMode DetectColorMode(const char* colorterm, const char* term) {
  std::string_view ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return ColorMode::kTrueColor;
  std::string_view t = term ? term : "";
  if (t.ends_with("-direct")) return ColorMode::kTrueColor;
  int colors = TerminfoColors(term);
  if (colors >= (1 << 24)) return ColorMode::kTrueColor;
  if (colors >= 256 || t.find("256color") != std::string_view::npos) return ColorMode::k256;
  return ColorMode::k16;
}

std::string ScreenRenderer::Sgr(std::uint8_t attribute, bool blink) const {
  int fg = attribute & 0x0F;
  int bg = blink ? (attribute >> 4) & 7 : attribute >> 4;
  std::string out = "\x1b[0";
  if (blink && (attribute & 0x80)) out += ";5";
  switch (mode_) {
    case ColorMode::kTrueColor:
      for (int pass = 0; pass < 2; ++pass) {
        std::uint32_t rgb = kVgaPalette[pass == 0 ? fg : bg];
        out += pass == 0 ? ";38;2;" : ";48;2;";
        AppendNumber(out, static_cast<int>(rgb >> 16));
        out += ';';
        AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
        out += ';';
        AppendNumber(out, static_cast<int>(rgb & 0xFF));
      }
      break;
    case ColorMode::k256:
      out += ";38;5;";
      AppendNumber(out, k256[fg]);
      out += ";48;5;";
      AppendNumber(out, k256[bg]);
      break;
    case ColorMode::k16:
      out += ';';
      AppendNumber(out, (fg & 8 ? 90 : 30) + kAnsi[fg & 7]);
      out += ';';
      AppendNumber(out, (bg & 8 ? 100 : 40) + kAnsi[bg & 7]);
      break;
  }
  out += 'm';
  return out;
}

void ScreenRenderer::Render(const VideoAdapter& video, bool greek, int terminal_columns,
                            int terminal_rows, std::string& out) {
  int columns = std::min(video.columns(), terminal_columns);
  int rows = std::min(video.rows(), terminal_rows);
  if (columns < 0) columns = 0;
  if (rows < 0) rows = 0;
  bool full = shadow_.empty() || columns != columns_ || rows != rows_ || greek != greek_ ||
              video.blink() != blink_;
  if (full) {
    // Anything outside the adapter's picture (a larger terminal) is blank.
    out += "\x1b[0m\x1b[2J";
    sgr_ = -1;
    at_column_ = at_row_ = -1;
    columns_ = columns;
    rows_ = rows;
    greek_ = greek;
    blink_ = video.blink();
    shadow_.assign(static_cast<std::size_t>(columns) * rows, 0);
  }
  bool drew = false;
  for (int row = 0; row < rows; ++row) {
    const std::uint16_t* line = video.cells() + static_cast<std::size_t>(row) * video.columns();
    std::uint16_t* seen_line = shadow_.data() + static_cast<std::size_t>(row) * columns;
    // Most rows are unchanged between two polls.
    if (!full && std::memcmp(line, seen_line, sizeof(std::uint16_t) * columns) == 0) continue;
    for (int column = 0; column < columns; ++column) {
      std::uint16_t cell = line[column];
      std::uint16_t& seen = seen_line[column];
      if (!full && cell == seen) continue;
      seen = cell;
      if (!drew && cursor_column_ >= 0) out += "\x1b[?25l";  // no cursor flicker while drawing
      drew = true;
      if (at_row_ != row || at_column_ != column) MoveTo(out, column, row);
      int attribute = cell >> 8;
      if (attribute != sgr_) {
        out += Sgr(static_cast<std::uint8_t>(attribute), blink_);
        sgr_ = attribute;
      }
      auto code = static_cast<std::uint8_t>(cell & 0xFF);
      char32_t glyph =
          greek && code >= 0x80 && code <= 0x97 ? dos::Cp737Glyph(code) : dos::Cp437Glyph(code);
      if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) glyph = U' ';  // never a control
      dos::AppendUtf8(out, glyph);
      // Without autowrap the cursor stays in the last column: its place is then unknown.
      at_row_ = row;
      at_column_ = column + 1 < columns ? column + 1 : -1;
    }
  }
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
      MoveTo(out, cc, cr);
      at_column_ = cc;
      at_row_ = cr;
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
