/*
 * Reads version 1 PC screen fonts, either plain or gzip-compressed, into a PsfFont holding one
 * byte vector per glyph and a map from Unicode code points to glyph indices. LoadPsf reads the
 * file, sending .gz names through an external gzip process in Gunzip, then hands the bytes to
 * ParsePsf. ParsePsf checks the 4-byte header, slices out the glyphs and walks the optional
 * Unicode table. Failures come back through the error string, and LoadPsf puts the path in front
 * of it.
 */
#include "tools/fontgen/psf.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace orvex::fontgen {

namespace {

// The header is magic 36h 04h, a mode byte and the glyph height. Mode bit 0 selects 512 glyphs,
// and bits 1 or 2 mean a table of 16-bit little-endian code points follows the glyphs.
constexpr std::uint8_t kMagic0 = 0x36;
constexpr std::uint8_t kMagic1 = 0x04;
constexpr std::uint8_t kMode512 = 0x01;
constexpr std::uint8_t kModeHasTab = 0x02;
constexpr std::uint8_t kModeSeq = 0x04;
constexpr std::uint16_t kSeparator = 0xFFFF;
constexpr std::uint16_t kStartSeq = 0xFFFE;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs gzip -dc on the file without a shell, so the name is never interpreted.
bool Gunzip(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // After the dup2 the child closes both pipe ends, so its stdout is the only remaining reference
  // to the write end.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::string arg0 = "gzip", arg1 = "-dc", arg2 = "--";
  std::string arg3 = path;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), arg3.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH for gzip, and the "--" argument keeps a path that starts with '-'
  // from being taken as an option.
  int rc = posix_spawnp(&pid, "gzip", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end at once, or read would never see end of file after gzip
  // exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    error = std::string("cannot run gzip: ") + std::strerror(rc);
    return false;
  }
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file or any other read error ends the loop, and gzip's exit status then decides the
    // result.
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  close(fds[0]);
  int status = 0;
  // The child is reaped even if a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = path + ": gzip could not unpack it";
    return false;
  }
  return true;
}

}  // namespace

std::optional<PsfFont> ParsePsf(const std::vector<std::uint8_t>& bytes, std::string& error) {
  if (bytes.size() < 4 || bytes[0] != kMagic0 || bytes[1] != kMagic1) {
    error = "not a version 1 console font";
    return std::nullopt;
  }
  const std::uint8_t mode = bytes[2];
  const int height = bytes[3];
  if (height < 1 || height > 32) {
    error = "unsupported glyph height " + std::to_string(height);
    return std::nullopt;
  }
  // For example, 256 glyphs of 16 lines need 4 + 4096 bytes.
  const std::size_t count = (mode & kMode512) ? 512 : 256;
  const std::size_t glyphBytes = count * static_cast<std::size_t>(height);
  if (bytes.size() < 4 + glyphBytes) {
    error = "the file ends inside its glyphs";
    return std::nullopt;
  }
  PsfFont font;
  font.height = height;
  font.glyphs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Glyph i starts at byte 4 + i × height.
    auto first = bytes.begin() + static_cast<std::ptrdiff_t>(4 + i * height);
    font.glyphs.emplace_back(first, first + height);
  }
  // Without a table the unicode map stays empty.
  if (!(mode & (kModeHasTab | kModeSeq))) return font;

  // One list per glyph: single characters, then optional sequences, ended by FFFFh.
  std::size_t pos = 4 + glyphBytes;
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    bool inSequence = false;
    for (;;) {
      // Every glyph's list must end with FFFFh, even when the list is empty.
      if (pos + 2 > bytes.size()) {
        error = "the Unicode table ends early";
        return std::nullopt;
      }
      const std::uint16_t value = static_cast<std::uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
      pos += 2;
      if (value == kSeparator) break;
      // Everything after FFFEh, up to the next FFFFh, belongs to sequences.
      if (value == kStartSeq) {
        inSequence = true;
        continue;
      }
      // Sequences (a letter with combining marks) never stand for one code page byte.
      if (!inSequence) font.unicode.emplace(static_cast<char32_t>(value), static_cast<int>(glyph));
    }
  }
  return font;
}

std::optional<PsfFont> LoadPsf(const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (EndsWith(path, ".gz")) {
    // This probe makes a missing file report "cannot open" rather than a gzip failure.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
      error = path + ": cannot open";
      return std::nullopt;
    }
    if (!Gunzip(path, bytes, error)) return std::nullopt;
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = path + ": cannot open";
      return std::nullopt;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto font = ParsePsf(bytes, error);
  if (!font) error = path + ": " + error;
  return font;
}

}  // namespace orvex::fontgen
