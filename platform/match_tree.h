// The match search shared by the LZSS and LZARI encoders: binary search trees over a
// 4,096-byte ring buffer that starts with blanks, one tree per first byte. Both encoders
// must keep producing the classic streams byte for byte, so the search, the tree updates
// and the order of the encoding loop stay exactly as those encoders have them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orvex::lz {

inline constexpr int kRing = 4096;
inline constexpr int kThreshold = 2;  // longest match still sent as literals

// How the search remembers the best match.
enum class MatchRecord {
  kPosition,         // ring position of the first longest match (LZSS)
  kNearestDistance,  // distance back from the new string, the nearest of the longest, only
                     // for lengths above the threshold (LZARI)
};

template <int kMaxMatch, MatchRecord kRecord>
struct MatchTrees {
  static constexpr int kNil = kRing;  // "no node"

  // The mirror after the ring lets a key run past position 4095 without wrapping.
  std::array<std::uint8_t, kRing + kMaxMatch - 1> text{};
  std::array<int, kRing + 1> left{};
  std::array<int, kRing + 257> right{};  // kRing + 1 + c: root of the tree of first byte c
  std::array<int, kRing + 1> parent{};
  int matchPosition = 0;
  int matchLength = 0;

  MatchTrees() {
    for (int i = kRing + 1; i <= kRing + 256; ++i) right[i] = kNil;
    for (int i = 0; i < kRing; ++i) parent[i] = kNil;
  }

  // Inserts the string at r and finds the longest match for it; a node holding an equal
  // string of full length is replaced by the new one.
  void Insert(int r) {
    int cmp = 1;
    const std::uint8_t* key = &text[r];
    int p = kRing + 1 + key[0];
    right[r] = left[r] = kNil;
    matchLength = 0;
    for (;;) {
      int& child = cmp >= 0 ? right[p] : left[p];
      if (child == kNil) {
        child = r;
        parent[r] = p;
        return;
      }
      p = child;
      int i = 1;
      for (; i < kMaxMatch; ++i) {
        cmp = key[i] - text[p + i];
        if (cmp != 0) break;
      }
      if (Record(r, p, i)) break;
    }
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

 private:
  // Notes a match of length i between the new string at r and node p; true when it has the
  // full length and the search is over.
  bool Record(int r, int p, int i) {
    if constexpr (kRecord == MatchRecord::kPosition) {
      if (i > matchLength) {
        matchPosition = p;
        matchLength = i;
        if (matchLength >= kMaxMatch) return true;
      }
    } else {
      if (i > kThreshold) {
        const int distance = (r - p) & (kRing - 1);
        if (i > matchLength) {
          matchPosition = distance;
          matchLength = i;
          if (matchLength >= kMaxMatch) return true;
        } else if (i == matchLength && distance < matchPosition) {
          matchPosition = distance;
        }
      }
    }
    return false;
  }
};

// The encoding loop of both encoders: the input enters the ring at position kRing -
// kMaxMatch, behind blanks; at each step the longest match (cut to the bytes left) goes to
// sink.Match(length, matchPosition), or, when no longer than the threshold, the byte to
// sink.Literal(byte).
template <int kMaxMatch, MatchRecord kRecord, typename Sink>
void FindMatches(std::span<const std::uint8_t> input, Sink& sink) {
  if (input.empty()) return;
  auto trees = std::make_unique<MatchTrees<kMaxMatch, kRecord>>();
  auto& t = *trees;
  std::size_t next = 0;  // next input byte to read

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
      sink.Literal(t.text[r]);
    } else {
      sink.Match(t.matchLength, t.matchPosition);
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
}

// The decoders' side: output bytes also enter the ring buffer, which starts with blanks
// before the first write position kRing - kMaxMatch; nothing is written past the limit.
template <int kMaxMatch>
class RingOutput {
 public:
  RingOutput(std::vector<std::uint8_t>& out, std::size_t limit) : out_(out), limit_(limit) {
    for (int i = 0; i < r_; ++i) ring_[static_cast<std::size_t>(i)] = ' ';
  }

  bool Full() const { return out_.size() >= limit_; }
  int WritePosition() const { return r_; }

  void Literal(std::uint8_t c) {
    out_.push_back(c);
    ring_[static_cast<std::size_t>(r_)] = c;
    r_ = (r_ + 1) & (kRing - 1);
  }

  // Byte by byte, so a copy may overlap the bytes it writes.
  void Copy(int position, int length) {
    for (int k = 0; k < length && !Full(); ++k) {
      Literal(ring_[static_cast<std::size_t>((position + k) & (kRing - 1))]);
    }
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t limit_;
  std::array<std::uint8_t, kRing> ring_{};
  int r_ = kRing - kMaxMatch;
};

}  // namespace orvex::lz
