// A small PNG writer: 8-bit RGB, stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvex::host {

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);
std::uint32_t Adler32(std::span<const std::uint8_t> data, std::uint32_t adler = 1);

// rgb holds width * height pixels of three bytes, rows from the top.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace orvex::host
