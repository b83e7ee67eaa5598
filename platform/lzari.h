// LZARI streams of the resource container: LZ77 over a 4,096-byte ring buffer (matches of 3
// to 60 bytes) with adaptive arithmetic coding, behind the unpacked size as a 4-byte
// big-endian number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvex {

// The size header and the coded bits, with the match search and models of the classic
// encoder, so the same input always gives the same bytes.
std::vector<std::uint8_t> LzariEncode(std::span<const std::uint8_t> input);

// Decodes at most min(size in the header, maxOutput) bytes. Bits past the end of the stream
// read as 1; a stream that needs more than two bytes past its end is damaged and decoding
// stops there.
std::vector<std::uint8_t> LzariDecode(std::span<const std::uint8_t> stream, std::size_t maxOutput);

}  // namespace orvex
