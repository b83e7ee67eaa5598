/*
 * Finds named data files, either as loose files or as entries in a container stored at the end of
 * a file. Lookups read through a Source, so the same code serves a file on disk (FileSource) and
 * bytes in memory (SpanSource). A container ends with a 14-byte trailer holding a marker and an
 * entry count. Before the trailer lie 27-byte directory records, record 0 nearest the trailer,
 * each giving a name, a method and where its data starts, counted back from the end. FindEntry
 * walks the records from 0 and decodes the first matching name; LoadResource tries the loose file,
 * then up to three container files in turn, remembering the name for DataFileMessage.
 */
#include "resource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "host/dos/dosname.h"
#include "lzari.h"
#include "lzss.h"
#include "vocabulary.h"

namespace orvex {
namespace {

constexpr std::size_t kNameField = 13;
constexpr std::size_t kRecordSize = 27;
constexpr std::size_t kTrailerSize = 14;
constexpr std::size_t kNameLimit = 12;
// These 7 bytes, including the final zero, must open the trailer; trailer bytes 7 to 9 are not
// read.
constexpr std::uint8_t kMarker[7] = {'E', 'X', 'E', 'D', 'A', 'T', 0};

// The last name asked for, shown by DataFileMessage.
std::string& LastName() {
  // Shown until a name has been asked for.
  static std::string name = "????????.???";
  return name;
}

std::string& ProgramPathOverride() {
  static std::string path;
  return path;
}

std::string ProgramPath() {
  if (!ProgramPathOverride().empty()) return ProgramPathOverride();
  std::array<char, 4096> buffer{};
  // readlink adds no NUL, so the returned length builds the string. On failure the path is empty,
  // and LoadResource then has no program file to search.
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::uint32_t GetLe32(const std::uint8_t* p) {
  // Little-endian: the bytes 01 02 03 04 give 04030201h.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Random access to the bytes that end with a container.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() const = 0;
  virtual bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const = 0;
};

class SpanSource : public Source {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const override {
    // The check is written as a subtraction so offset + count cannot overflow. A read that ends
    // exactly at the end passes.
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    if (count > 0) std::memcpy(out, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

class FileSource : public Source {
 public:
  explicit FileSource(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat st {};
    // Only regular files: a folder or a device named like an entry is no data file.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd_);
      fd_ = -1;
      return;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~FileSource() override {
    if (fd_ >= 0) close(fd_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const override {
    if (offset > size_ || count > size_ - offset) return false;
    std::size_t done = 0;
    while (done < count) {
      // pread may return fewer bytes than asked for, so the loop continues where it stopped. End
      // of file (0) or an error (-1) fails the read.
      const ssize_t n = pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The entry count when the source ends with a trailer carrying the marker.
std::optional<std::int32_t> ReadTrailer(const Source& source) {
  if (source.Size() < kTrailerSize) return std::nullopt;
  std::uint8_t trailer[kTrailerSize];
  if (!source.Read(source.Size() - kTrailerSize, kTrailerSize, trailer)) return std::nullopt;
  if (std::memcmp(trailer, kMarker, sizeof kMarker) != 0) return std::nullopt;
  // The count sits in trailer bytes 10-13, little-endian, and may come out negative.
  return static_cast<std::int32_t>(GetLe32(trailer + 10));
}

// Record i, or nothing when it would lie before the start of the file.
std::optional<ContainerEntryInfo> ReadRecord(const Source& source, std::int32_t i) {
  // Records run backwards from the trailer: in a 1000-byte file, record 0 starts at 959 and record
  // 1 at 932.
  const std::uint64_t back = kTrailerSize + kRecordSize * (static_cast<std::uint64_t>(i) + 1);
  if (back > source.Size()) return std::nullopt;
  std::uint8_t record[kRecordSize];
  if (!source.Read(source.Size() - back, kRecordSize, record)) return std::nullopt;
  ContainerEntryInfo info;
  const std::uint8_t* begin = record;
  // The name ends at its first NUL or after 13 bytes.
  info.name.assign(begin, std::find(begin, begin + kNameField, std::uint8_t{0}));
  info.offsetFromEnd = GetLe32(record + 13);
  info.storedSize = GetLe32(record + 17);
  info.unpackedSize = GetLe32(record + 21);
  info.method = static_cast<std::uint16_t>(record[25] | (record[26] << 8));
  return info;
}

std::optional<std::vector<std::uint8_t>> Decode(const Source& source,
                                                const ContainerEntryInfo& entry) {
  // Method 0 is stored, 1 is LZSS and 2 is LZARI; any other method fails.
  if (entry.method > 2) return std::nullopt;
  if (entry.unpackedSize > kMaxResourceSize) return std::nullopt;
  // A larger offset would put the data before the start of the file.
  if (entry.offsetFromEnd > source.Size()) return std::nullopt;
  // Data that would run past the end of the file is cut there.
  const std::size_t available = std::min<std::uint64_t>(entry.storedSize, entry.offsetFromEnd);
  // For example, offsetFromEnd 500 in a 1000-byte file puts the data at 500 and allows at most 500
  // stored bytes.
  const std::uint64_t start = source.Size() - entry.offsetFromEnd;
  // Sized by unpackedSize and zero-filled, so data that comes out short leaves zeros at the end.
  std::vector<std::uint8_t> data(entry.unpackedSize);
  if (entry.method == 0) {
    const std::size_t count = std::min<std::size_t>(available, data.size());
    if (!source.Read(start, count, data.data())) return std::nullopt;
    return data;
  }
  std::vector<std::uint8_t> packed(available);
  if (!source.Read(start, available, packed.data())) return std::nullopt;
  const std::vector<std::uint8_t> unpacked =
      entry.method == 1 ? LzssDecode(packed, data.size()) : LzariDecode(packed, data.size());
  // The decoder is told the wanted size, and its output is copied over the zero-filled buffer.
  std::copy(unpacked.begin(), unpacked.end(), data.begin());
  return data;
}

enum class Lookup { kNoContainer, kMissing, kFound };

Lookup FindEntry(const Source& source, std::string_view name,
                 std::optional<std::vector<std::uint8_t>>& result) {
  result.reset();
  const auto count = ReadTrailer(source);
  // No trailer means no container, so the caller may try another file.
  if (!count) return Lookup::kNoContainer;
  for (std::int32_t i = 0; i < *count; ++i) {
    const auto record = ReadRecord(source, i);
    // A record that would lie before the start of the file ends the walk, and the entry counts as
    // missing.
    if (!record) break;
    if (dos::EqualsIgnoreAsciiCase(record->name, name)) {
      // A name match ends the search even when decoding fails, leaving result empty.
      result = Decode(source, *record);
      return Lookup::kFound;
    }
  }
  return Lookup::kMissing;
}

std::optional<std::vector<ContainerEntryInfo>> Directory(const Source& source) {
  const auto count = ReadTrailer(source);
  // A negative count counts as damage, as does a directory larger than the file.
  if (!count || *count < 0) return std::nullopt;
  const std::uint64_t needed =
      kTrailerSize + kRecordSize * static_cast<std::uint64_t>(static_cast<std::uint32_t>(*count));
  if (needed > source.Size()) return std::nullopt;
  std::vector<ContainerEntryInfo> entries;
  entries.reserve(static_cast<std::size_t>(*count));
  for (std::int32_t i = 0; i < *count; ++i) {
    auto record = ReadRecord(source, i);
    if (!record) return std::nullopt;
    entries.push_back(std::move(*record));
  }
  return entries;
}

std::optional<std::vector<std::uint8_t>> ReadLooseFile(const std::string& path) {
  FileSource file(path);
  if (!file.IsOpen()) return std::nullopt;
  // The whole file is read; an empty file gives an empty vector.
  std::vector<std::uint8_t> data(file.Size());
  if (!file.Read(0, data.size(), data.data())) return std::nullopt;
  return data;
}

// A C string ends at its first NUL; so does a name given to LoadResource.
std::string_view CutAtNul(std::string_view name) {
  // With no NUL, find returns npos and substr keeps the whole name.
  return name.substr(0, name.find('\0'));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> LoadResource(std::string_view name) {
  name = CutAtNul(name);
  // Saved before the empty check, so an empty name shows up as blanks in DataFileMessage.
  LastName() = std::string(name.substr(0, kNameLimit));
  if (name.empty()) return std::nullopt;

  // A loose file comes before every container.
  if (auto loose = ReadLooseFile(dos::FindDosName(name))) return loose;

  const std::string program = ProgramPath();
  if (program.empty()) return std::nullopt;
  // The folder keeps its trailing slash. A path without a slash gives an empty folder, so
  // ORVEX.DAT is then looked up by its bare name.
  const std::size_t slash = program.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
  std::optional<std::vector<std::uint8_t>> result;
  // ORVEX.DAT beside the program, the program's own file, then the installed tree's copy
  // (bin/../share/orvex), which a program keeps when it was stripped or moved without its
  // container; the first that holds a container answers.
  for (const std::string& path : {dos::FindDosName(folder + "ORVEX.DAT"), dos::FindDosName(program),
                                  folder + "../" + std::string(kInstalledDataFile)}) {
    FileSource source(path);
    // A missing entry or one that fails to decode ends the search here with nothing.
    if (source.IsOpen() && FindEntry(source, name, result) != Lookup::kNoContainer) {
      return result;
    }
  }
  return std::nullopt;
}

std::string DataFileMessage() {
  static const char* const kTexts[] = {
      "Data file is invalid or missing !!!",
      "Fichier de donn\x82"
      "es absent ou invalide !!!",
      "Datendatei ung\x81"
      "ltig oder nicht gefunden !!!",
      "Il file di dati \x8A non valido o mancante !!!",
      "\xAD"
      "El fichero de datos es inv\xA0"
      "lido o no se encuentra!",
      "Geen of ongeldig gegevensbestand !!!",
      "\x92\x8E \x80\x90\x95\x84\x88\x8E \x83\x84\x83\x8E\x8B\x84\x8C\x97\x8C \x83\x84\x8C "
      "\x84\x88\x8C\x80\x88 \x84\x82\x89\x93\x90\x8E \x86 \x83\x84\x8C "
      "\x93\x8F\x80\x90\x95\x84\x88 !!!",
  };
  const int language = Language();
  // Languages 1-6 pick a translation; any other value gives the first text.
  const char* text = language >= 1 && language <= 6 ? kTexts[language] : kTexts[0];
  std::string field = LastName();
  // Padded with spaces to 12 so the line always has the same width.
  field.resize(kNameLimit, ' ');
  return field + " (ORVEX.DAT)\n" + text;
}

std::optional<std::vector<std::uint8_t>> LoadContainerEntry(std::span<const std::uint8_t> file,
                                                            std::string_view name) {
  std::optional<std::vector<std::uint8_t>> result;
  // The result is empty alike when the bytes hold no container and when the entry is missing.
  FindEntry(SpanSource(file), CutAtNul(name), result);
  return result;
}

std::optional<std::vector<std::uint8_t>> LoadContainerEntryFromFile(const std::string& path,
                                                                    std::string_view name) {
  FileSource source(path);
  if (!source.IsOpen()) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> result;
  FindEntry(source, CutAtNul(name), result);
  return result;
}

std::optional<std::vector<ContainerEntryInfo>> ReadContainerDirectory(
    std::span<const std::uint8_t> file) {
  return Directory(SpanSource(file));
}

std::optional<std::vector<ContainerEntryInfo>> ReadContainerDirectoryFromFile(
    const std::string& path) {
  FileSource source(path);
  if (!source.IsOpen()) return std::nullopt;
  return Directory(source);
}

void SetProgramPathForTesting(std::string path) {
  ProgramPathOverride() = std::move(path);
}

}  // namespace orvex
