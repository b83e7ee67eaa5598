/*
 * Packs bytes with the shared match search driving Encoder, which codes each literal or match
 * length as one character of an adaptive frequency model and each match distance with a fixed
 * position model, narrowing an arithmetic interval whose bits go out through BitWriter. Decoder
 * reverses this: it finds the character whose interval holds its value, then updates its own Model
 * in exactly the encoder's order, so both models stay equal step by step. LzariDecode replays the
 * characters into a RingOutput. Each stream starts with a fresh Model on each side.
 */
#include "lzari.h"

#include <algorithm>
#include <array>
#include <memory>

#include "match_tree.h"

namespace orvex {
namespace {

constexpr int kRing = lz::kRing;
constexpr int kMaxMatch = 60;
constexpr int kThreshold = lz::kThreshold;

constexpr std::uint64_t kQ1 = 0x8000;
constexpr std::uint64_t kQ2 = 0x10000;
constexpr std::uint64_t kQ3 = 0x18000;
constexpr std::uint64_t kQ4 = 0x20000;
constexpr unsigned kMaxCum = kQ1 - 1;
constexpr int kPrecisionBits = 15;

// 256 - 2 + 60 = 314 characters, held by symbols 1 to 314; symbol 0 only carries the total in
// symCum[0].
constexpr int kSymbols = 256 - kThreshold + kMaxMatch;  // literals, then lengths 3..60

// A valid stream is read at most this many bytes past its end.
constexpr std::size_t kReadAhead = 2;

// The adaptive symbol model (kept sorted by frequency, most frequent at symbol 1) and the
// fixed match position model, both as cumulative counts.
struct Model {
  std::array<int, kSymbols> charToSym{};
  std::array<int, kSymbols + 1> symToChar{};
  std::array<unsigned, kSymbols + 1> symFreq{};
  std::array<unsigned, kSymbols + 1> symCum{};
  std::array<unsigned, kRing + 1> positionCum{};

  // Every frequency starts at 1 with character ch at symbol ch + 1, so symCum[sym] = 314 - sym and
  // the total is 314. Distance d gets the fixed weight 10000 / (d + 200): 49 for d = 1, 2 for d =
  // 4096, so near distances cost fewer bits.
  Model() {
    symCum[kSymbols] = 0;
    for (int sym = kSymbols; sym >= 1; --sym) {
      const int ch = sym - 1;
      charToSym[ch] = sym;
      symToChar[sym] = ch;
      symFreq[sym] = 1;
      symCum[sym - 1] = symCum[sym] + symFreq[sym];
    }
    symFreq[0] = 0;
    positionCum[kRing] = 0;
    for (int i = kRing; i >= 1; --i) positionCum[i - 1] = positionCum[i] + 10000 / (i + 200);
  }

  void Update(int sym) {
    // Once the total reaches 32,767, every frequency is halved, rounding up so none falls to 0,
    // and the cumulative counts are rebuilt from symbol 314 downwards.
    if (symCum[0] >= kMaxCum) {
      unsigned c = 0;
      for (int i = kSymbols; i > 0; --i) {
        symCum[i] = c;
        symFreq[i] = (symFreq[i] + 1) >> 1;
        c += symFreq[i];
      }
      symCum[0] = c;
    }
    int i = sym;
    while (symFreq[i] == symFreq[i - 1]) --i;
    if (i < sym) {
      const int chI = symToChar[i];
      const int chSym = symToChar[sym];
      symToChar[i] = chSym;
      symToChar[sym] = chI;
      charToSym[chI] = sym;
      charToSym[chSym] = i;
    }
    ++symFreq[i];
    while (--i >= 0) ++symCum[i];
  }

  // The symbol whose interval holds x: symCum[sym - 1] > x >= symCum[sym].
  int FindSymbol(unsigned x) const { return FirstAtOrBelow(symCum.data(), kSymbols, x); }

  // Answers p with positionCum[p] > x >= positionCum[p + 1], the interval EncodePosition gave p.
  int FindPosition(unsigned x) const { return FirstAtOrBelow(positionCum.data(), kRing, x) - 1; }

 private:
  // The first i from 1 to last with cum[i] <= x (cum falls as i grows); last if none.
  static int FirstAtOrBelow(const unsigned* cum, int last, unsigned x) {
    int i = 1;
    int j = last;
    while (i < j) {
      const int k = (i + j) / 2;
      if (cum[k] > x) {
        i = k + 1;
      } else {
        j = k;
      }
    }
    return i;
  }
};

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void Put(bool bit) {
    if (bit) buffer_ |= mask_;
    mask_ >>= 1;
    if (mask_ == 0) {
      out_.push_back(buffer_);
      buffer_ = 0;
      mask_ = 0x80;
    }
  }

  // Seven 0 bits: only those completing the last byte reach the stream.
  void Flush() {
    for (int i = 0; i < 7; ++i) Put(false);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint8_t buffer_ = 0;
  std::uint8_t mask_ = 0x80;
};

class Encoder {
 public:
  Encoder(std::vector<std::uint8_t>& out, Model& model) : bits_(out), model_(model) {}

  void Literal(std::uint8_t c) { EncodeChar(c); }

  // The length as one of the symbols after the literals, then the distance less one.
  void Match(int length, int distance) {
    // Length 3 becomes character 256 and length 60 character 313.
    EncodeChar(255 - kThreshold + length);
    EncodePosition(distance - 1);
  }

  void Finish() {
    // One bit plus its opposite as a pending bit, chosen by the quarter low lies in, so whatever
    // bits follow, the value stays inside the final interval.
    ++pending_;
    Output(low_ >= kQ1);
    bits_.Flush();
  }

 private:
  void EncodeChar(int ch) {
    // Narrow uses the counts from before this symbol and Update follows; DecodeChar keeps the same
    // order so the models never diverge.
    const int sym = model_.charToSym[ch];
    Narrow(model_.symCum[sym - 1], model_.symCum[sym], model_.symCum[0]);
    model_.Update(sym);
  }

  void EncodePosition(int position) {
    Narrow(model_.positionCum[position], model_.positionCum[position + 1], model_.positionCum[0]);
  }

  void Output(bool bit) {
    bits_.Put(bit);
    for (; pending_ > 0; --pending_) bits_.Put(!bit);
  }

  void Narrow(std::uint64_t cumHigh, std::uint64_t cumLow, std::uint64_t total) {
    const std::uint64_t range = high_ - low_;
    // The symbol's slice of [low, high); cumHigh is the larger bound because counts fall as the
    // symbol number rises.
    high_ = low_ + (range * cumHigh) / total;
    low_ += (range * cumLow) / total;
    for (;;) {
      // An interval inside the lower half emits 0, inside the upper half emits 1 and drops that
      // half, inside the middle half defers a bit; each case doubles it, and the loop ends once it
      // straddles the midpoint outside the middle half.
      if (high_ <= kQ2) {
        Output(false);
      } else if (low_ >= kQ2) {
        Output(true);
        low_ -= kQ2;
        high_ -= kQ2;
      } else if (low_ >= kQ1 && high_ <= kQ3) {
        ++pending_;
        low_ -= kQ1;
        high_ -= kQ1;
      } else {
        break;
      }
      low_ += low_;
      high_ += high_;
    }
  }

  BitWriter bits_;
  Model& model_;
  std::uint64_t low_ = 0;
  std::uint64_t high_ = kQ4;
  int pending_ = 0;
};

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> bits) : bits_(bits) {
    // Primes value with 17 bits, the width of [0, kQ4).
    for (int i = 0; i < kPrecisionBits + 2; ++i) value_ = 2 * value_ + GetBit();
  }

  bool damaged() const { return damaged_; }

  int DecodeChar(Model& model) {
    const std::uint64_t range = high_ - low_;
    const int sym = model.FindSymbol(
        static_cast<unsigned>(((value_ - low_ + 1) * model.symCum[0] - 1) / range));
    Narrow(model.symCum[sym - 1], model.symCum[sym], model.symCum[0]);
    const int ch = model.symToChar[sym];
    model.Update(sym);
    return ch;
  }

  int DecodePosition(const Model& model) {
    const std::uint64_t range = high_ - low_;
    const int position = model.FindPosition(
        static_cast<unsigned>(((value_ - low_ + 1) * model.positionCum[0] - 1) / range));
    Narrow(model.positionCum[position], model.positionCum[position + 1], model.positionCum[0]);
    return position;
  }

 private:
  unsigned GetBit() {
    mask_ >>= 1;
    if (mask_ == 0) {
      // mask starts at 0, so the first call loads byte 0. Past the end each byte reads 0xFF; in a
      // 10-byte stream, loading index 12 marks it damaged.
      if (next_ < bits_.size()) {
        buffer_ = bits_[next_];
      } else {
        buffer_ = 0xFF;
        if (next_ >= bits_.size() + kReadAhead) damaged_ = true;
      }
      ++next_;
      mask_ = 0x80;
    }
    return (buffer_ & mask_) != 0 ? 1 : 0;
  }

  void Narrow(std::uint64_t cumHigh, std::uint64_t cumLow, std::uint64_t total) {
    const std::uint64_t range = high_ - low_;
    high_ = low_ + (range * cumHigh) / total;
    low_ += (range * cumLow) / total;
    for (;;) {
      // The encoder's renormalising with value shifted alongside; an interval below the midpoint
      // falls through to the doubling unshifted.
      if (low_ >= kQ2) {
        value_ -= kQ2;
        low_ -= kQ2;
        high_ -= kQ2;
      } else if (low_ >= kQ1 && high_ <= kQ3) {
        value_ -= kQ1;
        low_ -= kQ1;
        high_ -= kQ1;
      } else if (high_ > kQ2) {
        break;
      }
      low_ += low_;
      high_ += high_;
      value_ = 2 * value_ + GetBit();
    }
  }

  std::span<const std::uint8_t> bits_;
  std::size_t next_ = 0;
  std::uint8_t buffer_ = 0;
  std::uint8_t mask_ = 0;
  bool damaged_ = false;
  // Unsigned arithmetic: a damaged stream may push value outside [low, high) and must only
  // give wrong bytes, never undefined behaviour.
  std::uint64_t low_ = 0;
  std::uint64_t high_ = kQ4;
  std::uint64_t value_ = 0;
};

}  // namespace

std::vector<std::uint8_t> LzariEncode(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> out;
  const std::uint32_t size = static_cast<std::uint32_t>(input.size());
  // Big-endian: 70,000 bytes gives 00 01 11 70; empty input gets only the header.
  out.push_back(static_cast<std::uint8_t>(size >> 24));
  out.push_back(static_cast<std::uint8_t>(size >> 16));
  out.push_back(static_cast<std::uint8_t>(size >> 8));
  out.push_back(static_cast<std::uint8_t>(size));
  if (input.empty()) return out;

  auto model = std::make_unique<Model>();
  Encoder encoder(out, *model);
  lz::FindMatches<kMaxMatch, lz::MatchRecord::kNearestDistance>(input, encoder);
  encoder.Finish();
  return out;
}

std::vector<std::uint8_t> LzariDecode(std::span<const std::uint8_t> stream, std::size_t maxOutput) {
  std::vector<std::uint8_t> out;
  // A stream shorter than its header, or a size or maxOutput of 0, gives empty output without
  // reading any bits.
  if (stream.size() < 4) return out;
  const std::size_t size = (std::size_t{stream[0]} << 24) | (std::size_t{stream[1]} << 16) |
                           (std::size_t{stream[2]} << 8) | std::size_t{stream[3]};
  const std::size_t limit = std::min(size, maxOutput);
  if (limit == 0) return out;
  const auto bits = stream.subspan(4);
  // A guess only: the size header may claim anything.
  out.reserve(std::min(limit, bits.size() * 3));

  auto model = std::make_unique<Model>();
  Decoder decoder(bits);
  lz::RingOutput<kMaxMatch> ring(out, limit);
  while (!ring.Full() && !decoder.damaged()) {
    const int c = decoder.DecodeChar(*model);
    if (c < 256) {
      ring.Literal(static_cast<std::uint8_t>(c));
    } else {
      const int distance = decoder.DecodePosition(*model) + 1;
      // Length is c - 253. The source lies distance bytes behind the write position, modulo the
      // ring: write position 10 with distance 20 reads from 4086.
      ring.Copy((ring.WritePosition() - distance) & (kRing - 1), c - 255 + kThreshold);
    }
  }
  return out;
}

}  // namespace orvex
