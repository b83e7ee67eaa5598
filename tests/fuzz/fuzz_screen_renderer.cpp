// The terminal output on any sequence of frames: the input chooses the colours, what the
// terminal can do (left and right margins too), the sizes, and frame after frame of moved
// blocks (whole rows or some columns), edits and resizes; every output is played into
// libvterm, whose screen must then show the frame's glyphs, with no margins left set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../host/emulator.h"
#include "host/terminal_output.h"
#include "host/video.h"

namespace {

using orvex::host::ColorMode;
using orvex::host::Emulator;
using orvex::host::ScreenRenderer;
using orvex::host::ScrollCapabilities;
using orvex::host::VideoAdapter;

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Next() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

ScrollCapabilities Capabilities(int kind) {
  ScrollCapabilities c;
  if (kind & 1) c.csr = "\x1b[%i%p1%d;%p2%dr";
  if (kind & 2) {
    c.ind = "\n";
    c.ri = "\x1bM$<5>";
  }
  if (kind & 4) {
    c.indn = "\x1b[%p1%dS";
    c.rin = "\x1b[%p1%dT";
  }
  if (kind & 8) {
    c.il = "\x1b[%p1%dL";
    c.dl1 = "\x1b[M";
  }
  c.bce = kind & 16;
  return c;
}

// The last margins set in out (CSI Pl;Pr s) are the whole width again (CSI s).
bool MarginsReset(const std::string& out) {
  bool set = false;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end < out.size() && out[end] == 's') set = end > at + 2;
  }
  return !set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const ColorMode modes[] = {ColorMode::k16, ColorMode::k256, ColorMode::kTrueColor,
                             ColorMode::kMonochrome};
  ColorMode mode = modes[in.Next() % 4];
  int columns = 1 + in.Next() % 40, rows = 1 + in.Next() % 20;
  int extra_columns = in.Next() % 4, extra_rows = in.Next() % 4;
  VideoAdapter video;
  video.set_vga_present(false);
  video.SetDisplaySize(columns, rows);
  video.SetMode3();
  video.SetBlink(in.Next() & 1);
  video.SetCursorShape(VideoAdapter::kCursorHidden);
  ScreenRenderer renderer;
  renderer.set_color_mode(mode);
  const int kind = in.Next();
  renderer.set_scroll_capabilities(Capabilities(kind));
  renderer.set_margins(kind & 32);
  Emulator term(rows + extra_rows, columns + extra_columns);
  std::string out = orvex::host::kTerminalTakeOver;
  // A few cells, so that rows repeat and blanks of every kind meet.
  const std::uint16_t kCells[] = {0xF020, 0xF041, 0xF242, 0x0F20, 0x1F00, 0x2EC4, 0x70FF, 0x8F20};
  auto cell = [&] { return kCells[in.Next() % 8]; };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) video.SetCell(c, r, cell());
  }
  for (int step = 0; step < 64 && in.size > 0; ++step) {
    out.clear();
    int width = std::min(video.columns(), columns + extra_columns);
    int height = std::min(video.rows(), rows + extra_rows);
    renderer.Render(video, false, columns + extra_columns, rows + extra_rows, out);
    term.Write(out);
    if (!MarginsReset(out)) std::abort();
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        auto code = static_cast<std::uint8_t>(video.Cell(c, r));
        char32_t want = code == 0 || code == ' ' ? U' ' : orvex::dos::Cp437Glyph(code);
        if (term.Char(c, r) != want) std::abort();
      }
    }
    std::uint8_t op = in.Next();
    if (op < 160) {  // a block moved, its new rows from the input
      int top = in.Next() % rows, bottom = top + in.Next() % (rows - top);
      int distance = 1 + in.Next() % (bottom - top + 1);
      int left = 0, right = columns - 1;
      if (op & 2) {  // some columns only
        left = in.Next() % columns;
        right = left + in.Next() % (columns - left);
      }
      std::vector<std::uint16_t> old(video.cells(), video.cells() + columns * rows);
      for (int r = top; r <= bottom; ++r) {
        int from = op & 1 ? r + distance : r - distance;
        for (int c = left; c <= right; ++c) {
          video.SetCell(c, r, from >= top && from <= bottom ? old[from * columns + c] : cell());
        }
      }
    } else if (op < 240) {  // edits
      for (int e = in.Next() % 8; e > 0; --e)
        video.SetCell(in.Next() % columns, in.Next() % rows, cell());
    } else if (op < 250) {
      video.SetBlink(!video.blink());
    } else {  // the terminal resized
      extra_columns = in.Next() % 4;
      extra_rows = in.Next() % 4;
      term.Resize(rows + extra_rows, columns + extra_columns);
      renderer.Invalidate();
    }
  }
  return 0;
}
