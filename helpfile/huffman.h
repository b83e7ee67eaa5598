// Huffman coding of the topic text: the code tree with its tie-breaks, and the encoder that
// writes the header fields and the coded bits.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::helpfile {

// The tree built from byte frequencies. Nodes 0-255 are the leaves (node b is byte b),
// internal nodes follow from 256 on.
struct CodeTree {
  int node_count = 256;
  int root = -1;            // -1 for an empty text, a leaf for a single distinct byte
  std::vector<int> child0;  // per internal node (index - 256)
  std::vector<int> child1;
};

// Counts are wide, so texts of any length build the same tree a 16-bit count would give
// for texts up to 65535 bytes.
CodeTree BuildCodeTree(const std::array<std::uint64_t, 256>& counts);

// The header fields behind the magic: text length (modulo 65536), node count, root and the
// internal nodes (child 1, then child 0), all 16-bit little-endian.
std::string TreeHeader(const CodeTree& tree, std::uint64_t text_length);

// The coded bits of text, most significant bit first; the last byte is filled with 0 bits
// and a text without any bit gives one zero byte.
std::string EncodeText(const CodeTree& tree, std::string_view text);

// Header fields and coded text for a whole text: what follows the magic in a help file.
std::string CompressText(std::string_view text);

}  // namespace orvex::helpfile
