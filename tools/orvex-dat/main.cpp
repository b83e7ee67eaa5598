// orvex-dat: builds the resource container from files, appends it to a program, lists and
// extracts entries, and encodes or decodes raw LZSS and LZARI streams.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/dos/dosname.h"
#include "host/dos/program_options.h"
#include "platform/container_writer.h"
#include "platform/lzari.h"
#include "platform/lzss.h"
#include "platform/resource.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exit status for a command that ran and failed; wrong arguments get 2 instead, so the two causes
// give different statuses.
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// Printed to stderr by Usage, and handed to AnswerStandardOption in main for the standard options.
const char kUsage[] =
    "usage: orvex-dat build OUT FILE[:METHOD]...   write a container (METHOD 0/stored,\n"
    "                                               1/lzss, 2/lzari; default stored)\n"
    "       orvex-dat append EXE CONTAINER         append a container to a program\n"
    "       orvex-dat list FILE                    list the entries of a container\n"
    "       orvex-dat extract FILE NAME OUT        write one entry's unpacked bytes\n"
    "       orvex-dat encode lzss|lzari IN OUT     raw stream (LZARI with its size header)\n"
    "       orvex-dat decode lzss|lzari IN OUT\n";

// Prints the message after the tool's prefix and returns kFailed, so a command can end with a
// single return Fail(...).
int Fail(const std::string& message) {
  std::fprintf(stderr, "orvex-dat: %s\n", message.c_str());
  return kFailed;
}

// An optional one-line problem comes first, then the whole usage text; the status is always
// kBadArguments.
int Usage(const char* problem = nullptr) {
  if (problem) std::fprintf(stderr, "orvex-dat: %s\n", problem);
  std::fputs(kUsage, stderr);
  return kBadArguments;
}

// Reads the whole file into memory in 64 KiB chunks. On any failure the result is nullopt and
// error names the path and the errno text.
std::optional<Bytes> ReadFile(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  // Opening a folder read-only succeeds, so it is caught here with its own message; if fstat
  // itself fails, the read loop still runs.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    error = "'" + path + "' is a folder";
    return std::nullopt;
  }
  Bytes data;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried rather than reported as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read '" + path + "': " + std::strerror(errno);
      close(fd);
      return std::nullopt;
    }
    // A read of zero bytes means the end of the file.
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  close(fd);
  return data;
}

// Loops because write may take fewer bytes than asked. EINTR is retried; an error or a zero-byte
// write returns false.
bool WriteAll(int fd, const Bytes& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes through a temporary file beside the target, so a failed run leaves any old file
// whole.
bool WriteFile(const std::string& path, const Bytes& data, std::string& error) {
  // mkstemp replaces the six X's in place with a unique suffix, so temp must be a writable buffer.
  // Keeping the file in the target's folder keeps the rename on one file system.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create a file beside '" + path + "': " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, data);
  // The close result is checked as well, since a write error can first show up there.
  const bool closed = close(fd) == 0;
  // mkstemp creates the file with mode 0600, so chmod gives it 0644 before rename puts it in the
  // target's place. After any failure the temporary file is removed and the target is not touched.
  if (!written || !closed || chmod(temp.c_str(), 0644) != 0 ||
      rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// Drops everything up to the last slash and lowers ASCII letters only; for example "gfx/Title.PIC"
// gives "title.pic".
std::string BaseNameLower(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// Each file argument may end in ":METHOD". For example "a/Logo.bin:lzari" reads a/Logo.bin and
// stores it LZARI-packed under the name "logo.bin".
int Build(int argc, char** argv) {
  if (argc < 4) return Usage("build needs an output and at least one file");
  const std::string out = argv[2];
  std::vector<orvex::ContainerInput> entries;
  std::set<std::string> names;
  for (int i = 3; i < argc; ++i) {
    std::string path = argv[i];
    orvex::ContainerMethod method = orvex::ContainerMethod::kStored;
    // rfind takes the last colon, so a path that itself holds a colon must carry a method suffix
    // of its own; otherwise its tail is parsed as a method.
    const std::size_t colon = path.rfind(':');
    if (colon != std::string::npos) {
      if (!orvex::ParseContainerMethod(std::string_view(path).substr(colon + 1), method)) {
        return Usage(("unknown method in '" + path + "'").c_str());
      }
      path.resize(colon);
    }
    std::string error;
    auto data = ReadFile(path, error);
    if (!data) return Fail(error);
    const std::string name = BaseNameLower(path);
    // A path ending in '/' gives an empty name and is rejected here, as is any name longer than 12
    // characters.
    if (name.empty() || name.size() > 12) {
      return Fail("'" + path + "': entry names have 1 to 12 characters");
    }
    // Names are compared after lowering, so "x/A.BIN" and "y/a.bin" collide.
    if (!names.insert(name).second) return Fail("two entries named '" + name + "'");
    entries.push_back({name, std::move(*data), method});
  }
  // BuildContainer reports its problems by throwing ContainerError; these become an ordinary
  // failure here.
  try {
    std::string error;
    if (!WriteFile(out, orvex::BuildContainer(entries), error)) return Fail(error);
  } catch (const orvex::ContainerError& e) {
    return Fail(e.what());
  }
  return 0;
}

// The container is checked before the program is touched, and it is appended only when the
// program's tail differs from it.
int Append(int argc, char** argv) {
  if (argc != 4) return Usage("append needs a program and a container");
  const std::string exe = argv[2];
  std::string error;
  const auto container = ReadFile(argv[3], error);
  if (!container) return Fail(error);
  if (!orvex::ReadContainerDirectory(*container)) {
    return Fail(std::string("'") + argv[3] + "' is not a valid container");
  }
  // Appending twice would only grow the program: a program that already ends with this
  // container is left alone.
  if (const auto program = ReadFile(exe, error)) {
    // Compares the last container->size() bytes of the program with the container, byte for byte.
    if (program->size() >= container->size() &&
        std::equal(container->begin(), container->end(), program->end() - container->size())) {
      return 0;
    }
  } else {
    return Fail(error);
  }
  // O_APPEND makes every write land at the end of the file, whatever its size.
  const int fd = open(exe.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open '" + exe + "': " + std::strerror(errno));
  struct stat before {};
  // The size before writing is what the rollback truncates back to; if fstat fails, a failed write
  // cannot be undone.
  const bool sized = fstat(fd, &before) == 0;
  const bool written = WriteAll(fd, *container);
  // errno is saved at once, because ftruncate and close below may overwrite it.
  const int writeError = errno;
  // A partly appended container would only be dead weight: give the program its old size.
  if (!written && sized) {
    const int restored = ftruncate(fd, before.st_size);
    // The truncate result is ignored on purpose: the write error is the one reported.
    static_cast<void>(restored);
  }
  // A failing close counts as an error even after a full write. The message then uses close's
  // errno, and otherwise the saved write error.
  if (close(fd) != 0 || !written) {
    return Fail("cannot write '" + exe + "': " + std::strerror(written ? errno : writeError));
  }
  return 0;
}

// Why a container file cannot even be opened, or "".
std::string Unreadable(const std::string& path) {
  // Opens and closes the file only to get an errno text, since the container readers used below
  // report just whether a valid container was found.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open '" + path + "': " + std::strerror(errno);
  close(fd);
  return {};
}

// The numbers match the methods build accepts: 0 stored, 1 lzss, 2 lzari.
const char* MethodName(std::uint16_t method) {
  switch (method) {
    case 0:
      return "stored";
    case 1:
      return "lzss";
    case 2:
      return "lzari";
    default:
      return "unknown";
  }
}

// One row per entry: the name padded to the 12-character limit, the method name, then the stored
// and unpacked sizes in bytes.
int List(int argc, char** argv) {
  if (argc != 3) return Usage("list needs one file");
  if (const std::string problem = Unreadable(argv[2]); !problem.empty()) return Fail(problem);
  const auto entries = orvex::ReadContainerDirectoryFromFile(argv[2]);
  if (!entries) return Fail(std::string("'") + argv[2] + "' holds no valid container");
  std::printf("%-12s  %-7s %10s %10s\n", "name", "method", "stored", "unpacked");
  for (const auto& entry : *entries) {
    std::printf("%-12s  %-7s %10u %10u\n", entry.name.c_str(), MethodName(entry.method),
                entry.storedSize, entry.unpackedSize);
  }
  return 0;
}

// How many bytes the entry's stored data really decodes to. The library pads a damaged entry
// to its unpacked size, as programs expect; the tool tells the difference.
std::size_t DecodableSize(const Bytes& file, const orvex::ContainerEntryInfo& entry) {
  // offsetFromEnd counts back from the end of the file to the entry's stored data. In a 1000-byte
  // file an offset of 300 gives start 700; an offset beyond the file decodes nothing.
  if (entry.offsetFromEnd > file.size()) return 0;
  const std::size_t start = file.size() - entry.offsetFromEnd;
  // The stored span is clipped at the end of the file, so a storedSize that overruns the file
  // decodes only the bytes present.
  const std::span<const std::uint8_t> stored(
      file.data() + start, std::min<std::size_t>(entry.storedSize, file.size() - start));
  switch (entry.method) {
    case 0:
      // Stored data decodes to itself, up to unpackedSize.
      return std::min<std::size_t>(stored.size(), entry.unpackedSize);
    case 1:
      // The decoders get unpackedSize as their limit; the size of what they return is how much
      // really decodes.
      return orvex::LzssDecode(stored, entry.unpackedSize).size();
    case 2:
      return orvex::LzariDecode(stored, entry.unpackedSize).size();
    default:
      return 0;
  }
}

// The file is read whole, because both ReadContainerDirectory and LoadContainerEntry work on its
// bytes.
int Extract(int argc, char** argv) {
  if (argc != 5) return Usage("extract needs a file, an entry name and an output");
  const std::string file = argv[2];
  const std::string name = argv[3];
  if (const std::string problem = Unreadable(file); !problem.empty()) return Fail(problem);
  std::string error;
  const auto bytes = ReadFile(file, error);
  if (!bytes) return Fail(error);
  const auto entries = orvex::ReadContainerDirectory(*bytes);
  if (!entries) return Fail("'" + file + "' holds no valid container");
  // The directory entry supplies the sizes and LoadContainerEntry the bytes. Both look the name up
  // without ASCII case, so "LOGO.BIN" finds "logo.bin".
  const auto entry = std::find_if(entries->begin(), entries->end(), [&](const auto& e) {
    return orvex::dos::EqualsIgnoreAsciiCase(e.name, name);
  });
  const auto data = orvex::LoadContainerEntry(*bytes, name);
  if (entry == entries->end() || !data) {
    return Fail("no readable entry '" + name + "' in '" + file + "'");
  }
  // LoadContainerEntry pads a damaged entry to full size, so decoding it again is what reveals the
  // damage. For example, a 5000-byte entry of which 4096 bytes decode fails with "4096 of 5000
  // bytes decoded".
  if (const std::size_t good = DecodableSize(*bytes, *entry); good < entry->unpackedSize) {
    return Fail("entry '" + name + "' in '" + file + "' is damaged: " + std::to_string(good) +
                " of " + std::to_string(entry->unpackedSize) + " bytes decoded");
  }
  if (!WriteFile(argv[4], *data, error)) return Fail(error);
  return 0;
}

// The verb is argv[1], which main has already found to be "encode" or "decode".
int Codec(int argc, char** argv) {
  if (argc != 5) return Usage("encode and decode need a method, an input and an output");
  const std::string verb = argv[1];
  const std::string method = argv[2];
  if (method != "lzss" && method != "lzari") return Usage("the method is lzss or lzari");
  std::string error;
  const auto input = ReadFile(argv[3], error);
  if (!input) return Fail(error);
  Bytes output;
  if (verb == "encode") {
    // LZARI writes the input size into a 4-byte header, and the limit is applied to LZSS as well.
    if (input->size() > std::numeric_limits<std::uint32_t>::max()) {
      return Fail("inputs of 4 GiB and more do not fit the size header");
    }
    output = method == "lzss" ? orvex::LzssEncode(*input) : orvex::LzariEncode(*input);
  } else if (method == "lzss") {
    // Raw LZSS has no size header, so it decodes with no output limit until the input runs out.
    output = orvex::LzssDecode(*input, std::numeric_limits<std::size_t>::max());
  } else {
    if (input->size() < 4) return Fail(std::string("'") + argv[3] + "' has no size header");
    // The header is big-endian; for example, bytes 00 00 12 34 give 4660.
    const std::size_t size = (std::size_t{(*input)[0]} << 24) | (std::size_t{(*input)[1]} << 16) |
                             (std::size_t{(*input)[2]} << 8) | std::size_t{(*input)[3]};
    output = orvex::LzariDecode(*input, size);
    // A short output means the stream ended or broke before reaching the size in its header.
    if (output.size() != size) {
      return Fail(std::string("'") + argv[3] + "' is damaged: " + std::to_string(output.size()) +
                  " of " + std::to_string(size) + " bytes decoded");
    }
  }
  if (!WriteFile(argv[4], output, error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // When a standard option has been answered, the tool exits with status 0 before any command
  // runs.
  if (orvex::dos::AnswerStandardOption(argc, argv, "orvex-dat", kUsage)) return 0;
  // Dispatches on argv[1]; each command checks its own argument count.
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "build") return Build(argc, argv);
  if (command == "append") return Append(argc, argv);
  if (command == "list") return List(argc, argv);
  if (command == "extract") return Extract(argc, argv);
  if (command == "encode" || command == "decode") return Codec(argc, argv);
  return Usage(("unknown command '" + command + "'").c_str());
}
