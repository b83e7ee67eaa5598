#include "lzss.h"

#include <algorithm>
#include <array>
#include <memory>

namespace orvex {
namespace {

constexpr int kRing = 4096;
constexpr int kMaxMatch = 18;
constexpr int kThreshold = 2;  // longest match still sent as literals
constexpr int kNil = kRing;    // "no node" in the trees

// Binary search trees over the ring buffer, one per first byte; finds the longest match
// for the string at a position and replaces the node of an equal string by the new one.
struct MatchTrees {
  // The mirror after the ring lets a key run past position 4095 without wrapping.
  std::array<std::uint8_t, kRing + kMaxMatch - 1> text{};
  std::array<int, kRing + 1> left{};
  std::array<int, kRing + 257> right{};
  std::array<int, kRing + 1> parent{};
  int matchPosition = 0;
  int matchLength = 0;

  MatchTrees() {
    for (int i = kRing + 1; i <= kRing + 256; ++i) right[i] = kNil;
    for (int i = 0; i < kRing; ++i) parent[i] = kNil;
  }

  void Insert(int r) {
    int cmp = 1;
    const std::uint8_t* key = &text[r];
    int p = kRing + 1 + key[0];
    right[r] = left[r] = kNil;
    matchLength = 0;
    for (;;) {
      if (cmp >= 0) {
        if (right[p] != kNil) {
          p = right[p];
        } else {
          right[p] = r;
          parent[r] = p;
          return;
        }
      } else {
        if (left[p] != kNil) {
          p = left[p];
        } else {
          left[p] = r;
          parent[r] = p;
          return;
        }
      }
      int i = 1;
      for (; i < kMaxMatch; ++i) {
        cmp = key[i] - text[p + i];
        if (cmp != 0) break;
      }
      if (i > matchLength) {
        matchPosition = p;
        matchLength = i;
        if (matchLength >= kMaxMatch) break;
      }
    }
    // An equal string: the new position takes the old node's place.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = r;
    parent[right[p]] = r;
    if (right[parent[p]] == p) {
      right[parent[p]] = r;
    } else {
      left[parent[p]] = r;
    }
    parent[p] = kNil;
  }

  void Delete(int p) {
    if (parent[p] == kNil) return;
    int q;
    if (right[p] == kNil) {
      q = left[p];
    } else if (left[p] == kNil) {
      q = right[p];
    } else {
      q = left[p];
      if (right[q] != kNil) {
        do {
          q = right[q];
        } while (right[q] != kNil);
        right[parent[q]] = left[q];
        parent[left[q]] = parent[q];
        left[q] = left[p];
        parent[left[p]] = q;
      }
      right[q] = right[p];
      parent[right[p]] = q;
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p) {
      right[parent[p]] = q;
    } else {
      left[parent[p]] = q;
    }
    parent[p] = kNil;
  }
};

}  // namespace

std::vector<std::uint8_t> LzssEncode(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> out;
  if (input.empty()) return out;
  out.reserve(input.size() + input.size() / 8 + 16);
  auto trees = std::make_unique<MatchTrees>();
  MatchTrees& t = *trees;
  std::size_t next = 0;  // next input byte to read

  std::array<std::uint8_t, 17> group{};
  int groupSize = 1;
  std::uint8_t mask = 1;
  int s = 0;
  int r = kRing - kMaxMatch;
  for (int i = s; i < r; ++i) t.text[i] = ' ';
  int len = 0;
  for (; len < kMaxMatch && next < input.size(); ++len) t.text[r + len] = input[next++];
  for (int i = 1; i <= kMaxMatch; ++i) t.Insert(r - i);
  t.Insert(r);
  do {
    if (t.matchLength > len) t.matchLength = len;
    if (t.matchLength <= kThreshold) {
      t.matchLength = 1;
      group[0] |= mask;
      group[groupSize++] = t.text[r];
    } else {
      group[groupSize++] = static_cast<std::uint8_t>(t.matchPosition);
      group[groupSize++] = static_cast<std::uint8_t>(((t.matchPosition >> 4) & 0xF0) |
                                                     (t.matchLength - (kThreshold + 1)));
    }
    mask = static_cast<std::uint8_t>(mask << 1);
    if (mask == 0) {
      out.insert(out.end(), group.begin(), group.begin() + groupSize);
      group[0] = 0;
      groupSize = 1;
      mask = 1;
    }
    const int lastMatchLength = t.matchLength;
    int i = 0;
    for (; i < lastMatchLength && next < input.size(); ++i) {
      const std::uint8_t c = input[next++];
      t.Delete(s);
      t.text[s] = c;
      if (s < kMaxMatch - 1) t.text[s + kRing] = c;
      s = (s + 1) & (kRing - 1);
      r = (r + 1) & (kRing - 1);
      t.Insert(r);
    }
    while (i++ < lastMatchLength) {
      t.Delete(s);
      s = (s + 1) & (kRing - 1);
      r = (r + 1) & (kRing - 1);
      if (--len) t.Insert(r);
    }
  } while (len > 0);
  if (groupSize > 1) out.insert(out.end(), group.begin(), group.begin() + groupSize);
  return out;
}

std::vector<std::uint8_t> LzssDecode(std::span<const std::uint8_t> stream, std::size_t maxOutput) {
  std::vector<std::uint8_t> out;
  // A guess only: well-packed text comes out at about three times its stream.
  out.reserve(std::min(maxOutput, stream.size() * 3));
  std::array<std::uint8_t, kRing> ring{};
  std::fill(ring.begin(), ring.begin() + (kRing - kMaxMatch), ' ');
  int r = kRing - kMaxMatch;
  std::size_t in = 0;
  unsigned flags = 0;
  while (out.size() < maxOutput) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= stream.size()) break;
      flags = stream[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= stream.size()) break;
      const std::uint8_t c = stream[in++];
      out.push_back(c);
      ring[r] = c;
      r = (r + 1) & (kRing - 1);
    } else {
      if (in + 1 >= stream.size()) break;
      const int b1 = stream[in++];
      const int b2 = stream[in++];
      const int position = b1 | ((b2 & 0xF0) << 4);
      const int length = (b2 & 0x0F) + kThreshold + 1;
      for (int k = 0; k < length && out.size() < maxOutput; ++k) {
        const std::uint8_t c = ring[(position + k) & (kRing - 1)];
        out.push_back(c);
        ring[r] = c;
        r = (r + 1) & (kRing - 1);
      }
    }
  }
  return out;
}

}  // namespace orvex
