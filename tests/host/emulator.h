// libvterm as the terminal of the tests: what the front end writes is played into it and its
// screen, modes and replies are read back.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/dos/codepage.h"

namespace orvex::host {

class Emulator {
 public:
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    VTermScreenCallbacks callbacks = {};
    callbacks.settermprop = &Emulator::SetProp;
    callbacks.bell = &Emulator::Bell;
    callbacks_ = callbacks;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    VTermParserCallbacks fallbacks = {};
    fallbacks.osc = &Emulator::Osc;
    fallbacks_ = fallbacks;
    vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }

  void Write(const std::string& bytes) {
    raw_ += bytes;
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }
  // The clipboard offers (OSC 52) in the bytes written so far. Read from the bytes, since
  // this emulator loses the start of a command that a read split in two.
  std::vector<std::string> ClipboardOffers() const {
    std::vector<std::string> offers;
    for (std::size_t at = raw_.find("\x1b]52;"); at != std::string::npos;
         at = raw_.find("\x1b]52;", at + 1)) {
      std::size_t end = raw_.find('\a', at);
      if (end == std::string::npos) break;
      offers.push_back(raw_.substr(at + 2, end - at - 2));
    }
    return offers;
  }
  char32_t Char(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell.chars[0] == 0 ? U' ' : cell.chars[0];
  }
  VTermScreenCell Cell(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  std::uint32_t Rgb(VTermColor color) const {
    vterm_screen_convert_color_to_rgb(screen_, &color);
    return (color.rgb.red << 16) | (color.rgb.green << 8) | color.rgb.blue;
  }
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  // What the emulator sends back for input.
  std::string Output() {
    std::string out;
    char buffer[256];
    while (std::size_t n = vterm_output_read(vt_, buffer, sizeof buffer)) out.append(buffer, n);
    return out;
  }
  VTerm* vt() { return vt_; }
  void Resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }
  std::string Row(int row, int columns) const {
    std::string out;
    for (int column = 0; column < columns; ++column) dos::AppendUtf8(out, Char(column, row));
    return out;
  }

  bool cursor_visible = true;
  bool altscreen = false;
  int cursor_shape = 0;
  int mouse = 0;
  int bells = 0;
  std::vector<std::string> oscs;  // operating system commands the emulator does not know

  // Whether the emulator brackets pastes (mode 2004): the start it sends for one.
  bool BracketsPastes() {
    Output();
    vterm_keyboard_start_paste(vt_);
    vterm_keyboard_end_paste(vt_);
    return Output() == "\x1b[200~\x1b[201~";
  }

 private:
  static int Osc(const char* command, std::size_t length, void* user) {
    static_cast<Emulator*>(user)->oscs.emplace_back(command, length);
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<Emulator*>(user)->bells;
    return 1;
  }
  static int SetProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursor_visible = value->boolean;
        break;
      case VTERM_PROP_ALTSCREEN:
        self->altscreen = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursor_shape = value->number;
        break;
      case VTERM_PROP_MOUSE:
        self->mouse = value->number;
        break;
      default:
        break;
    }
    return 1;
  }
  VTerm* vt_;
  std::string raw_;  // every byte written, in order
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_;
  VTermParserCallbacks fallbacks_;
};

}  // namespace orvex::host
