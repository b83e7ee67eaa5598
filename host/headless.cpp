/*
 * Provides a front end without a terminal for tests. Scripted keys, pastes and mouse or wheel
 * input are queued straight into the machine's keyboard and mouse driver. Pump and Sleep never
 * block: they move a virtual clock and run the pump hook, so a script can react to the program's
 * polling. The screen is read back from the video adapter's cells, either as code page 437 text or
 * as a PNG drawn with its glyphs.
 */
#include "host/headless.h"

#include <fstream>

#include "host/dos/codepage.h"
#include "host/machine.h"
#include "host/mouse.h"
#include "host/palette.h"
#include "host/png.h"

namespace orvex::host {

Headless::Headless(Machine& machine, const HeadlessOptions& options) : machine_(machine) {
  // The options are applied to the machine's devices once, here; changing them later means
  // building a new Headless.
  machine_.video().set_vga_present(options.vga);
  machine_.video().SetDisplaySize(options.columns, options.rows);
  machine_.mouse().set_present(options.mouse);
}

void Headless::TypeKey(Keystroke key) {
  machine_.keyboard().Push(key);
}

void Headless::TypeKey(std::uint8_t character, std::uint8_t scan, std::uint8_t shift) {
  TypeKey(Keystroke{character, scan, shift});
}

void Headless::TypeText(std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<std::uint8_t>(ch);
    // The shift flags are always 0, even for 'A', because ScanOfCharacter gives both cases the
    // same scan code. A character with no US key gets scan 0.
    TypeKey(c, ScanOfCharacter(c), 0);
  }
}

void Headless::MoveMouse(int x, int y) {
  // The pending buttons are reused, so only the position changes.
  MouseInput(x, y, machine_.mouse().pending_buttons());
}

void Headless::MouseInput(int x, int y, int buttons) {
  machine_.mouse().Queue(orvex::host::MouseInput{false, x, y, buttons});
}

void Headless::MoveMouseBy(int mickeys_x, int mickeys_y) {
  MouseDriver& mouse = machine_.mouse();
  // The true flag marks a relative move in mickeys, as opposed to the absolute position in
  // MouseInput.
  mouse.Queue(orvex::host::MouseInput{true, mickeys_x, mickeys_y, mouse.pending_buttons()});
}

void Headless::SetButtons(int buttons) {
  // A button change at the position the pointer will have by then.
  MouseDriver& mouse = machine_.mouse();
  // A zero relative move carries the new buttons, so they apply wherever earlier queued moves
  // leave the pointer.
  mouse.Queue(orvex::host::MouseInput{true, 0, 0, buttons});
}

void Headless::TurnWheel(int column, int row, int direction, int shift, bool sideways) {
  machine_.mouse().QueueWheel(
      WheelTurn{column, row, direction < 0 ? -1 : 1, shift & 0x0F, sideways});
}

void Headless::Paste(std::string_view text) {
  machine_.keyboard().PushPaste(std::string(text));
}

void Headless::Pump(int wait_ms) {
  // Only recorded for last_wait_ms; the virtual clock never actually waits.
  last_wait_ms_ = wait_ms;
  ++pumps_;
  machine_.watches().TakeEvents();
  // The auto advance lets program loops that wait for the clock reach their deadline without a
  // real delay.
  now_ += auto_advance_;
  RunScript();
}

void Headless::Sleep(int ms) {
  // A zero or negative sleep leaves the clock alone but still runs the script.
  if (ms > 0) {
    now_ += ms;
    slept_ += ms;
  }
  RunScript();
}

void Headless::RunScript() {
  // The hook may poll the program's devices itself; it never runs inside itself.
  if (hook_ && !in_hook_) {
    in_hook_ = true;
    hook_();
    in_hook_ = false;
  }
  machine_.mouse().TakeInput(0);
}

std::string Headless::RowText(int row) const {
  const VideoAdapter& video = machine_.video();
  std::string out;
  for (int column = 0; column < video.columns(); ++column) {
    // The low byte of a cell is the character code and the high byte its attribute.
    auto code = static_cast<std::uint8_t>(video.Cell(column, row) & 0xFF);
    // Only 80h-97h are shown through code page 737 while Greek; the other codes stay code page
    // 437.
    bool greek = machine_.greek() && code >= 0x80 && code <= 0x97;
    dos::AppendUtf8(out, greek ? dos::Cp737Glyph(code) : dos::Cp437Glyph(code));
  }
  return out;
}

std::string Headless::ScreenText() const {
  std::string out;
  for (int row = 0; row < machine_.video().rows(); ++row) {
    out += RowText(row);
    out += '\n';
  }
  return out;
}

std::vector<std::uint8_t> Headless::RenderPng() const {
  const VideoAdapter& video = machine_.video();
  int cw = video.dot_width(), ch = video.char_height();
  int width = video.columns() * cw, height = video.rows() * ch;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int row = 0; row < video.rows(); ++row) {
    for (int column = 0; column < video.columns(); ++column) {
      std::uint16_t cell = video.Cell(column, row);
      int code = cell & 0xFF, attribute = cell >> 8;
      std::uint32_t fg = kVgaPalette[attribute & 0x0F];
      // With blink on, bit 7 of the attribute is not a colour, so the background keeps three bits.
      // Attribute 9Eh gives background 1 with blink and 9 without.
      std::uint32_t bg = kVgaPalette[video.blink() ? (attribute >> 4) & 7 : attribute >> 4];
      auto glyph = video.Glyph(code);
      bool line_graphics = code >= 0xC0 && code <= 0xDF;
      for (int line = 0; line < ch; ++line) {
        std::uint8_t bits = glyph[line];
        for (int dot = 0; dot < cw; ++dot) {
          // Dots 0-7 come from the glyph bits, most significant first. A dot beyond the eighth is
          // lit only for C0h-DFh when bit 0 is set, so box lines join across cells; otherwise it
          // is background.
          bool on = dot < 8 ? (bits >> (7 - dot)) & 1 : line_graphics && (bits & 1);
          std::uint32_t colour = on ? fg : bg;
          // (row * ch + line) is the pixel row; the pixel column is column * cw + dot, and the
          // result is scaled by 3 bytes per pixel.
          std::size_t at =
              (static_cast<std::size_t>(row * ch + line) * width + column * cw + dot) * 3;
          // The palette entry is packed as 0xRRGGBB and split into its bytes here.
          rgb[at] = static_cast<std::uint8_t>(colour >> 16);
          rgb[at + 1] = static_cast<std::uint8_t>(colour >> 8);
          rgb[at + 2] = static_cast<std::uint8_t>(colour);
        }
      }
    }
  }
  return EncodePng(width, height, rgb);
}

bool Headless::WritePng(const std::string& path) const {
  std::vector<std::uint8_t> png = RenderPng();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // False when the file could not be opened or the write failed.
  return static_cast<bool>(out);
}

}  // namespace orvex::host
