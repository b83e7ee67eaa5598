// Named data files of the library (fonts, pointer shapes, vocabularies): a loose file in the
// current directory, else ORVEX.DAT beside the program, else the container appended to it,
// else the container of an installed tree (share/orvex/ORVEX.DAT beside the program's bin/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// Where an install puts the container, relative to the install prefix; programs in the
// prefix's bin/ find it there, wherever the tree was copied.
inline constexpr std::string_view kInstalledDataFile = "share/orvex/ORVEX.DAT";

// Entries claiming more unpacked bytes than this are taken as damage.
inline constexpr std::size_t kMaxResourceSize = std::size_t{64} << 20;

// One directory record as stored.
struct ContainerEntryInfo {
  std::string name;
  std::uint32_t offsetFromEnd = 0;  // from the start of the entry's data to the end of the file
  std::uint32_t storedSize = 0;
  std::uint32_t unpackedSize = 0;
  std::uint16_t method = 0;
};

// The container at the end of a file's bytes, or of the file at path: one entry looked up by
// name (ASCII case ignored, first match from record 0) and decoded. Nothing when the file
// holds no container, the entry is missing, damaged or of an unknown method.
std::optional<std::vector<std::uint8_t>> LoadContainerEntry(std::span<const std::uint8_t> file,
                                                            std::string_view name);
std::optional<std::vector<std::uint8_t>> LoadContainerEntryFromFile(const std::string& path,
                                                                    std::string_view name);

// Every directory record, from record 0; nothing when the trailer is missing or the directory
// does not fit in the file.
std::optional<std::vector<ContainerEntryInfo>> ReadContainerDirectory(
    std::span<const std::uint8_t> file);
std::optional<std::vector<ContainerEntryInfo>> ReadContainerDirectoryFromFile(
    const std::string& path);

// Tests stand in another file for the running program ("" goes back to /proc/self/exe).
void SetProgramPathForTesting(std::string path);

}  // namespace orvex
