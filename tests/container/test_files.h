// Temporary folders and files for the container tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::testing {

using Bytes = std::vector<std::uint8_t>;

// Copies each char of the view into one byte; no encoding or conversion takes place.
inline Bytes ToBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Reads the whole file in binary mode; a file that cannot be opened yields an empty vector, not an
// error.
inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& data) {
  // trunc drops any earlier content, so a shorter rewrite leaves no tail of the old file behind.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline void WriteText(const std::filesystem::path& path, std::string_view text) {
  WriteBytes(path, ToBytes(text));
}

// A fresh folder, removed again at the end.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so it needs a writable
    // buffer, hence pattern.data() on a local string.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvex-h2-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws during teardown.
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Only builds the path; nothing is created on disk.
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes a folder the current directory for the lifetime of the object.
class CurrentDir {
 public:
  // old_ is taken in the initializer, before the switch, so the destructor can go back there.
  explicit CurrentDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDir() { std::filesystem::current_path(old_); }
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace orvex::testing
