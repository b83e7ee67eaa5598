/*
 * Packs each entry's data with its chosen method and appends the packed bytes in input order, then
 * the directory records in reverse order, then the trailer. Every size is checked before writing
 * so that all fields fit in 32 bits. Each record is a 13-byte name padded with zeros followed by
 * little-endian fields: the distance from the entry's data to the end of the container, the stored
 * size, the unpacked size and the method. The trailer ends with the entry count, so a reader can
 * find the directory from the end.
 */
#include "container_writer.h"

#include <limits>

#include "host/dos/dosname.h"
#include "lzari.h"
#include "lzss.h"

namespace orvex {
namespace {

// Twelve name bytes plus at least one zero byte that ends the name.
constexpr std::size_t kNameField = 13;
// The 13 name bytes, three 4-byte fields and a 2-byte method.
constexpr std::size_t kRecordSize = 27;
// The 7-byte marker, 3 zero bytes and a 4-byte record count.
constexpr std::size_t kTrailerSize = 14;

// Low byte first: 0x1234 written as 2 bytes gives 34h 12h.
void PutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Only A to Z change; every other byte, including those above 7Fh, is kept as it is.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::vector<std::uint8_t> BuildContainer(std::span<const ContainerInput> entries) {
  struct Placed {
    std::string name;
    std::size_t offset;  // from the start of the container
    std::size_t stored;
    std::size_t unpacked;
    ContainerMethod method;
  };
  constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
  if (entries.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw ContainerError("too many entries");
  }

  std::vector<std::uint8_t> out;
  std::vector<Placed> placed;
  placed.reserve(entries.size());
  for (const ContainerInput& entry : entries) {
    // At most 12 bytes, so the 13-byte field always keeps a zero after the name.
    if (entry.name.empty() || entry.name.size() > kNameField - 1 ||
        entry.name.find('\0') != std::string::npos) {
      throw ContainerError("entry name '" + entry.name + "' is not 1 to 12 characters");
    }
    if (entry.data.size() > kMax32) throw ContainerError("entry " + entry.name + " is too large");
    std::vector<std::uint8_t> packed;
    switch (entry.method) {
      case ContainerMethod::kStored:
        packed = entry.data;
        break;
      case ContainerMethod::kLzss:
        packed = LzssEncode(entry.data);
        break;
      case ContainerMethod::kLzari:
        packed = LzariEncode(entry.data);
        break;
      default:
        throw ContainerError("entry " + entry.name + " has an unknown method");
    }
    // The offset is the output size before the insert, which is where this entry's packed bytes
    // begin.
    placed.push_back(
        {LowerAscii(entry.name), out.size(), packed.size(), entry.data.size(), entry.method});
    out.insert(out.end(), packed.begin(), packed.end());
  }

  // Records and trailer have fixed sizes, so the final size is known before they are written. One
  // entry packed to 100 bytes gives 100 + 27 + 14 = 141.
  const std::size_t total = out.size() + placed.size() * kRecordSize + kTrailerSize;
  if (total > kMax32) throw ContainerError("the container would exceed 4 GiB");
  // The last record written is record 0, just before the trailer.
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    std::uint8_t name[kNameField] = {};
    for (std::size_t i = 0; i < it->name.size(); ++i)
      name[i] = static_cast<std::uint8_t>(it->name[i]);
    out.insert(out.end(), name, name + kNameField);
    // Counted back from the end: in that example the record holds 141 - 0 = 141.
    PutLe(out, total - it->offset, 4);
    PutLe(out, it->stored, 4);
    PutLe(out, it->unpacked, 4);
    PutLe(out, static_cast<std::uint16_t>(it->method), 2);
  }
  static constexpr std::uint8_t kMarker[7] = {'E', 'X', 'E', 'D', 'A', 'T', 0};
  out.insert(out.end(), kMarker, kMarker + 7);
  // Three zero bytes pad the trailer between the marker and the count.
  PutLe(out, 0, 3);
  PutLe(out, placed.size(), 4);
  return out;
}

// On false, method is left unchanged.
bool ParseContainerMethod(std::string_view text, ContainerMethod& method) {
  using dos::EqualsIgnoreAsciiCase;
  if (text == "0" || EqualsIgnoreAsciiCase(text, "stored")) {
    method = ContainerMethod::kStored;
  } else if (text == "1" || EqualsIgnoreAsciiCase(text, "lzss")) {
    method = ContainerMethod::kLzss;
  } else if (text == "2" || EqualsIgnoreAsciiCase(text, "lzari")) {
    method = ContainerMethod::kLzari;
  } else {
    return false;
  }
  return true;
}

}  // namespace orvex
