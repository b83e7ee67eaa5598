/*
 * Packs with the shared match search, which hands each literal or match to GroupWriter; it writes
 * groups of a flag byte and up to eight items. Matches carry absolute ring positions. LzssDecode
 * reads the groups back into a RingOutput.
 */
#include "lzss.h"

#include <algorithm>
#include <array>

#include "match_tree.h"

namespace orvex {
namespace {

constexpr int kMaxMatch = 18;
constexpr int kThreshold = lz::kThreshold;

// Groups of one flag byte (bit set: literal) and up to eight items.
class GroupWriter {
 public:
  explicit GroupWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void Literal(std::uint8_t c) {
    group_[0] |= mask_;
    group_[size_++] = c;
    Next();
  }

  void Match(int length, int position) {
    group_[size_++] = static_cast<std::uint8_t>(position);
    // The low byte of the 12-bit position, then its top four bits above length - 3: position 0xABC
    // with length 18 gives BC AF.
    group_[size_++] =
        static_cast<std::uint8_t>(((position >> 4) & 0xF0) | (length - (kThreshold + 1)));
    Next();
  }

  void Finish() {
    // A group with no items is dropped; the unused flag bits of a partial group stay 0.
    if (size_ > 1) out_.insert(out_.end(), group_.begin(), group_.begin() + size_);
  }

 private:
  void Next() {
    mask_ = static_cast<std::uint8_t>(mask_ << 1);
    if (mask_ == 0) {
      out_.insert(out_.end(), group_.begin(), group_.begin() + size_);
      group_[0] = 0;
      size_ = 1;
      mask_ = 1;
    }
  }

  std::vector<std::uint8_t>& out_;
  std::array<std::uint8_t, 17> group_{};
  int size_ = 1;
  std::uint8_t mask_ = 1;
};

}  // namespace

std::vector<std::uint8_t> LzssEncode(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> out;
  out.reserve(input.size() + input.size() / 8 + 16);
  GroupWriter writer(out);
  lz::FindMatches<kMaxMatch, lz::MatchRecord::kPosition>(input, writer);
  writer.Finish();
  return out;
}

std::vector<std::uint8_t> LzssDecode(std::span<const std::uint8_t> stream, std::size_t maxOutput) {
  std::vector<std::uint8_t> out;
  // A guess only: well-packed text comes out at about three times its stream.
  out.reserve(std::min(maxOutput, stream.size() * 3));
  lz::RingOutput<kMaxMatch> ring(out, maxOutput);
  std::size_t in = 0;
  unsigned flags = 0;
  while (!ring.Full()) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= stream.size()) break;
      // The OR puts eight 1 bits above the flag byte, so bit 8 stays set through seven more shifts
      // and clears exactly when the next flag byte is due.
      flags = stream[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= stream.size()) break;
      ring.Literal(stream[in++]);
    } else {
      // An item cut off by the end of the stream ends decoding with what was produced.
      if (in + 1 >= stream.size()) break;
      const int b1 = stream[in++];
      const int b2 = stream[in++];
      ring.Copy(b1 | ((b2 & 0xF0) << 4), (b2 & 0x0F) + kThreshold + 1);
    }
  }
  return out;
}

}  // namespace orvex
