// The console font reader of the font generator on arbitrary bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontgen/psf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::string error;
  auto font = orvex::fontgen::ParsePsf(bytes, error);
  if (font) {
    for (const auto& [ch, glyph] : font->unicode) {
      if (glyph < 0 || glyph >= static_cast<int>(font->glyphs.size())) __builtin_trap();
    }
  }
  return 0;
}
