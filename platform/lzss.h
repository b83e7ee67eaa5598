// LZSS streams of the resource container: a 4,096-byte ring buffer starting with blanks,
// matches of 3 to 18 bytes, flag bytes read from the least significant bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvex {

// The flag/item stream for the input, with the match search of the classic encoder (binary
// trees over the ring buffer), so the same input always gives the same bytes.
std::vector<std::uint8_t> LzssEncode(std::span<const std::uint8_t> input);

// Decodes until the stream ends or maxOutput bytes have been produced.
std::vector<std::uint8_t> LzssDecode(std::span<const std::uint8_t> stream, std::size_t maxOutput);

}  // namespace orvex
