// Little-endian numbers of the help file, read from bytes the caller has checked are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvex::helpfile {

inline unsigned Get16(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

inline std::int32_t Get32(std::string_view s, std::size_t at) {
  const std::uint32_t v = Get16(s, at) | (static_cast<std::uint32_t>(Get16(s, at + 2)) << 16);
  return static_cast<std::int32_t>(v);
}

}  // namespace orvex::helpfile
