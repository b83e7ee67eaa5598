// Writes the resource container layout: the entries' data, the directory (record 0 just
// before the trailer) and the 14-byte trailer with the "EXEDAT" marker.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

enum class ContainerMethod : std::uint16_t { kStored = 0, kLzss = 1, kLzari = 2 };

struct ContainerInput {
  std::string name;  // up to 12 characters; stored in lower case
  std::vector<std::uint8_t> data;
  ContainerMethod method = ContainerMethod::kStored;
};

// Thrown for a name the directory cannot hold (empty, over 12 characters, a NUL inside) or
// an entry too large for its 32-bit fields.
class ContainerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole container for the entries, in the given order: the first one becomes record 0,
// the one a lookup finds first.
std::vector<std::uint8_t> BuildContainer(std::span<const ContainerInput> entries);

// "0"/"stored", "1"/"lzss", "2"/"lzari" (any case); false for anything else.
bool ParseContainerMethod(std::string_view text, ContainerMethod& method);

}  // namespace orvex
