// File names of any bytes shown on the screen: decoded from UTF-8 into the screen's code page,
// one byte per character or per broken byte, never longer than the name, never a zero byte
// that was not there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/dos/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  for (const bool greek : {false, true}) {
    const std::string shown = orvex::dos::NameToScreen(name, greek);
    if (shown.size() > name.size()) std::abort();
    if (shown.find('\0') != std::string::npos && name.find('\0') == std::string::npos) {
      std::abort();
    }
    // ASCII passes unchanged.
    bool ascii = true;
    for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && shown != name) std::abort();
    // Shown again, the screen's text of code page 437 glyphs is what the name said, or '?'.
    if (!greek && !ascii) {
      std::string utf8;
      for (char c : shown) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x80) {
          utf8 += c;
        } else {
          orvex::dos::AppendUtf8(utf8, orvex::dos::Cp437Glyph(b));
        }
      }
      if (orvex::dos::NameToScreen(utf8, false) != shown) std::abort();
    }
  }
  return 0;
}
