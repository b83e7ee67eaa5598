#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "compiler/compilation.h"
#include "host/dos/codepage.h"

namespace orvex::compiler {
namespace {

// The pictures of these bytes stay out of sources: the bytes would be read as a tab, a
// line end or the end of the file, never shown as the picture the author wrote.
bool PictureRefused(std::uint8_t byte) {
  return byte == '\t' || byte == '\n' || byte == '\r' || byte == 0x1A;
}

// Glyphs of code page 437 beyond ASCII, sorted by character, with their bytes.
using Glyphs = std::vector<std::pair<char32_t, std::uint8_t>>;

const Glyphs& GlyphBytes() {
  static const Glyphs glyphs = [] {
    Glyphs g;
    for (int b = 1; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      if ((b >= 0x20 && b < 0x7F) || PictureRefused(byte)) continue;
      g.emplace_back(orvex::dos::Cp437Glyph(byte), byte);
    }
    std::sort(g.begin(), g.end());
    return g;
  }();
  return glyphs;
}

}  // namespace

int SourceCp437(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  const Glyphs& g = GlyphBytes();
  const auto it = std::lower_bound(g.begin(), g.end(), std::make_pair(ch, std::uint8_t{0}));
  return it != g.end() && it->first == ch ? it->second : -1;
}

std::string Cp437NameToUtf8(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      orvex::dos::AppendUtf8(out, orvex::dos::Cp437Glyph(b));
    }
  }
  return out;
}

Utf8Reader::Utf8Reader(std::FILE* file) : file_(file) {}

void Utf8Reader::Refill() {
  if (pos_ > 0) {
    std::memmove(raw_.get(), raw_.get() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  // Enough for the longest sequence, unless the file ends first.
  while (len_ < 4 && !eof_) {
    const std::size_t got = std::fread(raw_.get() + len_, 1, kRawSize - len_, file_);
    if (got == 0) {
      if (std::ferror(file_)) error_ = true;
      eof_ = true;
    }
    len_ += got;
  }
}

void Utf8Reader::Fail(std::size_t length, char32_t character) {
  Utf8Fault f;
  f.line = lines_ + 1;
  if (length > 0) {
    f.bytes.assign(raw_.get() + pos_, length);
  } else {
    f.character = character;
  }
  fault_ = std::move(f);
  stopped_ = true;
}

std::size_t Utf8Reader::Read(char* out, std::size_t size) {
  std::size_t n = 0;
  while (n < size && !stopped_) {
    if (len_ - pos_ < 4 && !eof_) Refill();
    if (!started_) {
      started_ = true;
      if (len_ >= 3 && std::memcmp(raw_.get(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
      continue;
    }
    if (pos_ == len_) {
      stopped_ = true;
      break;
    }
    const auto* raw = reinterpret_cast<const unsigned char*>(raw_.get());
    const unsigned char lead = raw[pos_];
    if (lead < 0x80) {
      // A run of ASCII is code page 437 as it is; a Ctrl+Z ends the file here too.
      std::size_t k = 0;
      const std::size_t limit = std::min(size - n, len_ - pos_);
      while (k < limit && raw[pos_ + k] < 0x80) {
        const unsigned char c = raw[pos_ + k++];
        if (c == '\n') ++lines_;
        if (c == 0x1A) {
          stopped_ = true;
          break;
        }
      }
      std::memcpy(out + n, raw + pos_, k);
      n += k;
      pos_ += k;
      continue;
    }
    // Well-formed sequences only: no overlong forms, surrogates or values past U+10FFFF.
    std::size_t follow;
    char32_t ch;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
      ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      ch = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      ch = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      Fail(1, 0);
      break;
    }
    std::size_t k = 1;
    for (; k <= follow; ++k) {
      if (pos_ + k >= len_ || raw[pos_ + k] < low || raw[pos_ + k] > high) break;
      ch = (ch << 6) | (raw[pos_ + k] & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    if (k <= follow) {
      Fail(k, 0);
      break;
    }
    const int byte = SourceCp437(ch);
    if (byte < 0) {
      Fail(0, ch);
      break;
    }
    out[n++] = static_cast<char>(byte);
    pos_ += k;
  }
  return n;
}

}  // namespace orvex::compiler
