/*
 * Compresses a text with a Huffman code. CompressText counts each byte, and BuildCodeTree merges
 * the two least frequent free nodes until one is left. TreeHeader then writes that tree as 16-bit
 * fields, and EncodeText packs each byte's code through BitWriter. The header and the coded bits
 * must come from the same CodeTree.
 */
#include "helpfile/huffman.h"

namespace orvex::helpfile {
namespace {

void Put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Packs bits most significant first into whole bytes.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  // Appends the low length bits of code (length <= 56).
  void Put(std::uint64_t code, int length) {
    // acc_ is never cleared; shifting it left drops bits already written. pending_ is below 8
    // before a call and length is at most 56, so the pending bits stay inside 64 bits. code must
    // have no bits above length, since it is ORed in unmasked.
    acc_ = (acc_ << length) | code;
    pending_ += length;
    total_ += length;
    while (pending_ >= 8) {
      pending_ -= 8;
      out_.push_back(static_cast<char>((acc_ >> pending_) & 0xFF));
    }
  }
  void Finish() {
    if (pending_ > 0) {
      // The pending bits move to the top of the last byte, e.g. pending 101 gives 10100000.
      out_.push_back(static_cast<char>((acc_ << (8 - pending_)) & 0xFF));
    } else if (total_ == 0) {
      out_.push_back('\0');
    }
  }

 private:
  std::string& out_;
  std::uint64_t acc_ = 0;
  int pending_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace

CodeTree BuildCodeTree(const std::array<std::uint64_t, 256>& counts) {
  std::vector<std::uint64_t> count(counts.begin(), counts.end());
  std::vector<int> parent(256, -1);
  CodeTree tree;
  for (;;) {
    int first = -1;
    int second = -1;
    const int n = static_cast<int>(count.size());
    for (int i = 0; i < n; ++i) {
      if (count[i] == 0 || parent[i] != -1) continue;
      const std::uint64_t c = count[i];
      // Ties go to the lowest index, because first only changes on a strictly smaller count. E.g.
      // counts a=1, b=1, c=2: a (child 0) and b (child 1) become node 256, then c and 256 become
      // root 257.
      if (first == -1 || c < count[first]) {
        if (second == -1 || (first != -1 && count[first] < count[second])) second = first;
        first = i;
      } else if (second == -1 || c < count[second]) {
        second = i;
      }
    }
    // With no bytes at all the root stays -1, and with one distinct byte the root is its leaf.
    if (second == -1) {
      tree.root = first;
      break;
    }
    count.push_back(count[first] + count[second]);
    parent.push_back(-1);
    parent[first] = n;
    parent[second] = n;
    tree.child0.push_back(first);
    tree.child1.push_back(second);
  }
  tree.node_count = static_cast<int>(count.size());
  return tree;
}

std::string TreeHeader(const CodeTree& tree, std::uint64_t text_length) {
  std::string out;
  Put16(out, static_cast<unsigned>(text_length & 0xFFFF));
  Put16(out, static_cast<unsigned>(tree.node_count));
  Put16(out, static_cast<unsigned>(tree.root) & 0xFFFF);
  for (std::size_t i = 0; i < tree.child0.size(); ++i) {
    Put16(out, static_cast<unsigned>(tree.child1[i]));
    Put16(out, static_cast<unsigned>(tree.child0[i]));
  }
  return out;
}

std::string EncodeText(const CodeTree& tree, std::string_view text) {
  // Codes from the root down, as bit strings (a code may exceed 56 bits only for absurd
  // frequency patterns; those go bit by bit).
  std::array<std::vector<bool>, 256> codes;
  std::vector<int> parent(tree.node_count, -1);
  for (std::size_t i = 0; i < tree.child0.size(); ++i) {
    // Internal node i is node 256 + i, as BuildCodeTree numbers it.
    parent[tree.child0[i]] = static_cast<int>(256 + i);
    parent[tree.child1[i]] = static_cast<int>(256 + i);
  }
  std::array<std::uint64_t, 256> fast_code{};
  std::array<int, 256> fast_length{};
  for (int b = 0; b < 256; ++b) {
    std::vector<bool>& code = codes[b];
    // An unused byte, or the leaf that is itself the root, gets an empty code. Each step up adds 1
    // for a child1 link, and the reverse puts the root's bit first: in the tree above, a gives 10,
    // b 11, c 0.
    for (int node = b; node != tree.root && parent[node] != -1; node = parent[node]) {
      const int p = parent[node];
      code.push_back(tree.child1[p - 256] == node);
    }
    std::reverse(code.begin(), code.end());
    // Codes over 56 bits are written one bit at a time from codes.
    fast_length[b] = code.size() <= 56 ? static_cast<int>(code.size()) : -1;
    std::uint64_t v = 0;
    if (fast_length[b] >= 0) {
      for (bool bit : code) v = (v << 1) | (bit ? 1 : 0);
    }
    fast_code[b] = v;
  }

  std::string out;
  out.reserve(text.size() / 2 + 16);
  BitWriter writer(out);
  for (unsigned char c : text) {
    if (fast_length[c] >= 0) {
      writer.Put(fast_code[c], fast_length[c]);
    } else {
      for (bool bit : codes[c]) writer.Put(bit ? 1 : 0, 1);
    }
  }
  writer.Finish();
  return out;
}

std::string CompressText(std::string_view text) {
  std::array<std::uint64_t, 256> counts{};
  for (unsigned char c : text) ++counts[c];
  const CodeTree tree = BuildCodeTree(counts);
  std::string out = TreeHeader(tree, text.size());
  out += EncodeText(tree, text);
  return out;
}

}  // namespace orvex::helpfile
