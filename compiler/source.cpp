/*
 * Holds the compiler's ASCII case and blank helpers, the search for [..key]<target> references, a
 * reader that splits DOS text into line pieces, and a case-insensitive hash index of topic names.
 * DosLineReader takes bytes from a Utf8Reader or straight from the file, turns CR LF into LF and
 * stops at Ctrl+Z. IndexName must run for a topic before Find can return it.
 */
#include <algorithm>
#include <cstring>

#include "compiler/compilation.h"

namespace orvex::compiler {

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view TrimBlanks(std::string_view s, bool tabs) {
  auto blank = [tabs](char c) { return c == ' ' || (tabs && c == '\t'); };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Each part is searched for after the previous one, with any text allowed between ']' and '<'.
// Example: in "[..A] x <B>", open=0, close=4, lt=8 and gt=10, so complete is true. Without a later
// '>', the reference is incomplete.
std::size_t FindReference(std::string_view line, std::size_t from, Reference& ref, bool& complete) {
  constexpr auto npos = std::string_view::npos;
  const std::size_t open = line.find("[..", from);
  if (open == npos) return npos;
  ref.open = open;
  ref.close = line.find(']', open + 3);
  ref.lt = ref.close == npos ? npos : line.find('<', ref.close + 1);
  ref.gt = ref.lt == npos ? npos : line.find('>', ref.lt + 1);
  complete = ref.gt != npos;
  return open;
}

bool DosLineReader::Fill() {
  len_ = utf8_ ? utf8_->Read(buffer_.get(), kBufferSize)
               : std::fread(buffer_.get(), 1, kBufferSize, file_);
  pos_ = 0;
  if (len_ == 0) {
    // A failed read is kept in error_, so it can be told apart from a plain end of input.
    if (utf8_ ? utf8_->error() : static_cast<bool>(std::ferror(file_))) error_ = true;
    end_ = true;
    return false;
  }
  return true;
}

int DosLineReader::Get() {
  if (end_) return -1;
  if (pos_ == len_ && !Fill()) return -1;
  const int c = static_cast<unsigned char>(buffer_[pos_++]);
  // Ctrl+Z ends the input, and end_ then keeps every later call at -1 even if more bytes follow
  // it.
  if (c == 0x1A) {
    end_ = true;
    return -1;
  }
  if (c == '\r') {
    // CR LF is one line end; a lone CR is an ordinary byte.
    if (pos_ == len_ && !Fill()) return c;
    // A refill sets pos_ to 0, so a CR that is the last byte of one buffer still pairs with an LF
    // that starts the next. A CR that is the file's last byte is returned unchanged.
    if (buffer_[pos_] == '\n') {
      ++pos_;
      return '\n';
    }
  }
  return c;
}

bool DosLineReader::Next(std::string& piece) {
  piece.clear();
  // A line longer than kLinePiece bytes comes out as several pieces, and only the last of them
  // ends in '\n'.
  while (piece.size() < kLinePiece) {
    // Plain bytes are copied in runs; CR, Ctrl+Z and the buffer's end go through Get.
    if (pos_ < len_ && !end_) {
      const char* start = buffer_.get() + pos_;
      std::size_t n = std::min(len_ - pos_, kLinePiece - piece.size());
      std::size_t k = 0;
      bool line_end = false;
      for (; k < n; ++k) {
        const char c = start[k];
        if (c == '\r' || c == 0x1A) break;
        if (c == '\n') {
          ++k;
          line_end = true;
          break;
        }
      }
      piece.append(start, k);
      pos_ += k;
      if (line_end) break;
      if (k == n) continue;
    }
    const int c = Get();
    if (c < 0) break;
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // The piece a fault was found in is never handed out.
  if (piece.empty() || (end_ && fault())) return false;
  // The line is a C string from here on: a zero byte ends it.
  if (const void* zero = std::memchr(piece.data(), 0, piece.size())) {
    piece.resize(static_cast<const char*>(zero) - piece.data());
  }
  return true;
}

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::uint64_t NameHash(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
  // Mixed, so that the low bits used for the slot depend on every bit.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// name against a name already in lower case.
bool SameName(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Lower(name[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

void Compilation::IndexName(int source_index) {
  // The table is kept at most half full, so every probe reaches an empty slot. It starts at 64
  // slots and doubles, which keeps its size a power of two for the mask. Example: with 32 names in
  // 64 slots, the 33rd name gives 66 > 64, and the table grows to 128.
  if ((names_indexed_ + 1) * 2 > name_slots_.size()) {
    std::vector<NameSlot> old;
    old.swap(name_slots_);
    name_slots_.assign(std::max<std::size_t>(64, old.size() * 2), NameSlot{});
    names_indexed_ = 0;
    // The rebuild re-adds the topic of each live slot, so the arena is refilled from the topics'
    // names and the old offsets are dropped.
    name_arena_.clear();
    for (const NameSlot& slot : old) {
      if (slot.index >= 0) IndexName(slot.index);
    }
  }
  const std::size_t mask = name_slots_.size() - 1;
  const std::string& name = topics[source_index].name;
  const std::uint64_t hash = NameHash(name);
  // The high half of the hash is kept as a tag, which skips most string comparisons; the low bits
  // choose the first slot.
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    NameSlot& slot = name_slots_[i];
    if (slot.index < 0) {
      slot = {tag, source_index, name_arena_.size(), name.size()};
      name_arena_ += LowerAscii(name);
      ++names_indexed_;
      return;
    }
    // A later topic of the same name takes the place of the earlier one.
    if (slot.tag == tag && SameName(name, ArenaName(slot))) {
      if (slot.index < source_index) slot.index = source_index;
      return;
    }
  }
}

Topic* Compilation::Find(std::string_view name) {
  if (name_slots_.empty()) return nullptr;
  const std::size_t mask = name_slots_.size() - 1;
  const std::uint64_t hash = NameHash(name);
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const NameSlot& slot = name_slots_[i];
    if (slot.index < 0) return nullptr;
    if (slot.tag == tag && SameName(name, ArenaName(slot))) return &topics[slot.index];
  }
}

}  // namespace orvex::compiler
