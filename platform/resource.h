// Named data files of the library (fonts, pointer shapes, vocabularies): a loose file in the
// current directory, else ORVEX.DAT beside the program, else the container appended to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// The entry's unpacked bytes, or nothing. Never reports anything itself; remembers the
// first 12 characters of the name for DataFileMessage.
std::optional<std::vector<std::uint8_t>> LoadResource(std::string_view name);

// "xxxxxxxx.xxx (ORVEX.DAT)\n..." in the current language, the field holding the last name
// asked for (padded to 12), as code page bytes (437, or 737 for Greek).
std::string DataFileMessage();

}  // namespace orvex
