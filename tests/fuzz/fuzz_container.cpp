// The container reader (trailer, directory, every entry) and both decoders on any bytes; the
// encoders must give back exactly what they were given.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/lzari.h"
#include "platform/lzss.h"
#include "platform/resource.h"

// Each run hands the same bytes to the container reader, to both decoders and to both encoders,
// and calls std::abort on any broken rule so that libFuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  // Only a directory that parses is walked, and each of its entries is loaded by name; a loaded
  // entry larger than kMaxResourceSize is a failure.
  if (const auto directory = orvex::ReadContainerDirectory(bytes)) {
    for (const auto& entry : *directory) {
      const auto loaded = orvex::LoadContainerEntry(bytes, entry.name);
      if (loaded && loaded->size() > orvex::kMaxResourceSize) std::abort();
    }
  }
  // These names are looked up whether or not a directory was read, the empty name among them.
  for (const char* name : {"qx8x16.fnt", "QXVOCAB.ENG", ""}) {
    const auto loaded = orvex::LoadContainerEntry(bytes, name);
    if (loaded && loaded->size() > orvex::kMaxResourceSize) std::abort();
  }

  // The limit is 1 << 20 bytes, and neither decoder may return more than it.
  constexpr std::size_t kLimit = std::size_t{1} << 20;
  if (orvex::LzssDecode(bytes, kLimit).size() > kLimit) std::abort();
  if (orvex::LzariDecode(bytes, kLimit).size() > kLimit) std::abort();

  // The round trip decodes with the input's own size as the limit, so it must give back exactly
  // the original bytes.
  if (orvex::LzssDecode(orvex::LzssEncode(bytes), size) !=
      std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {
    std::abort();
  }
  if (orvex::LzariDecode(orvex::LzariEncode(bytes), size) !=
      std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {
    std::abort();
  }
  return 0;
}
