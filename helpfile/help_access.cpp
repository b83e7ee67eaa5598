#include "helpfile/help_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include "helpfile/byte_order.h"
#include "host/dos/dosname.h"

namespace orvex::helpfile {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The four characters of a target read by their longest hexadecimal prefix.
std::int16_t TargetNumber(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) {
    const int v = HexValue(c);
    if (v < 0) break;
    value = value * 16 + static_cast<unsigned>(v);
  }
  return static_cast<std::int16_t>(value);
}

std::string RunningProgram() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// The title and the display lines of a topic, each line taken from readLine (false at the
// end of the text inside the line) up to the next marker line. False without a title.
template <typename ReadLine>
bool ReadTopicLines(ReadLine&& readLine, int topicCount, HelpTopicText& text) {
  std::string buffer;
  if (!readLine(buffer)) return false;
  // The last stored character: the line end, or the 301st of a longer line.
  buffer.pop_back();
  text.hasTitle = true;
  text.title = buffer;
  while (readLine(buffer) && !IsMarkerLine(buffer)) {
    buffer.pop_back();
    text.lines.push_back(ConvertReferences(buffer, topicCount));
  }
  return true;
}

// A position of the topic index as a bit count from the start of the file: with 8 bits used
// the next bit is the first of the byte at offset, as with none used.
std::uint64_t AbsoluteBit(std::int64_t offset, int bitCount) {
  return static_cast<std::uint64_t>(offset) * 8 + static_cast<std::uint64_t>(bitCount & 7);
}

// The largest index a file can hold: 32767 entries with names of 32767 bytes.
constexpr std::uint64_t kMaxIndexBytes = 2 + 32767ull * (2 + 32768 + 10) + 4;

}  // namespace

HelpLine ConvertReferences(std::string_view line, int topicCount) {
  HelpLine out;
  out.text.reserve(line.size());
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '[' || line.compare(i + 1, 2, "..") != 0) {
      out.text.push_back(line[i++]);
      continue;
    }
    const std::size_t word = i + 3;
    const std::size_t close = line.find(']', word);
    const std::size_t open = close == std::string_view::npos ? close : line.find('<', close + 1);
    const std::size_t end = open == std::string_view::npos ? open : line.find('>', open + 1);
    if (end == std::string_view::npos || end != open + 5) {
      // Not a reference: "[.." stays, and the scan goes on behind the dots.
      out.text.append(line.substr(i, 3));
      i = word;
      continue;
    }
    const std::string_view key = line.substr(word, close - word);
    if (!key.empty()) {
      HelpLink link;
      link.firstColumn = static_cast<int>(out.text.size()) + 1;
      link.lastColumn = link.firstColumn + static_cast<int>(key.size()) - 1;
      const std::int16_t topic = TargetNumber(line.substr(open + 1, 4));
      link.topic = topic < topicCount ? topic : std::int16_t{-1};
      if (link.topic < 0) link.topic = -1;
      out.links.push_back(link);
    }
    out.text.append(key);
    i = end + 1;
  }
  return out;
}

void CutLine(HelpLine& line, int columns) {
  if (columns < 0) columns = 0;
  if (line.text.size() > static_cast<std::size_t>(columns)) {
    line.text.resize(static_cast<std::size_t>(columns));
  }
  std::erase_if(line.links, [columns](const HelpLink& l) { return l.firstColumn > columns; });
  for (HelpLink& l : line.links) l.lastColumn = std::min(l.lastColumn, columns);
}

std::string ZoneLineText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  const auto limit = static_cast<std::size_t>(kZoneLineColumns);
  std::string out;
  out.reserve(std::min(text.size(), limit));
  for (const char c : text) {
    if (out.size() >= limit) break;
    if (c == '\t') {
      out.append(std::min(kZoneTabWidth - out.size() % kZoneTabWidth, limit - out.size()), ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> ResolveHelpFileName(const std::string& name,
                                               const std::string& programPath) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  std::string path;
  if (name.find('/') != std::string::npos) {
    path = name;
  } else {
    const std::size_t slash = programPath.rfind('/');
    if (slash != std::string::npos) path = programPath.substr(0, slash + 1);
    path += name;
  }
  // A longer name would have to be cut, and the cut name could be another file.
  if (path.size() >= PATH_MAX) return std::nullopt;
  return path;
}

HelpAccess::HelpAccess() : programPath_(RunningProgram()) {}

HelpAccess::~HelpAccess() {
  ReleaseHelpFile();
}

const std::string& HelpAccess::helpFileName() const {
  static const std::string kNone;
  return name_ ? *name_ : kNone;
}

bool HelpAccess::Fail(const std::string& caption, int number) {
  message_ = {caption, number};
  return false;
}

bool HelpAccess::ReadAt(std::uint64_t offset, std::size_t size, std::string& out) const {
  out.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd_, out.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return got == size;
}

bool HelpAccess::OpenHelpFile(const std::string& name) {
  CloseHelpFile();
  const std::optional<std::string> path = ResolveHelpFileName(name, programPath_);
  if (!path) return Fail(name, kMessageNotFound);
  // Not blocking: a pipe or a device of that name must not hang the program.
  const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail(name, kMessageNotFound);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    return Fail(name, folder ? kMessageNotFound : kMessageInvalid);
  }
  fd_ = fd;
  fileSize_ = static_cast<std::uint64_t>(st.st_size);
  auto invalid = [&] {
    CloseHelpFile();
    return Fail(name, kMessageInvalid);
  };
  // The magic at every open, so a file replaced since loading is noticed.
  std::string header;
  if (!ReadAt(0, kMagic.size(), header) || header != kMagic) return invalid();
  if (tree_) return true;
  std::string fields;
  if (!ReadAt(kMagic.size(), kHeaderSize - kMagic.size(), fields)) return invalid();
  header += fields;
  const int nodes = static_cast<int>(Get16(header, 9));
  const int root = static_cast<std::int16_t>(Get16(header, 11));
  // A help file holds at least the line end and the marker characters, so its root is
  // always an internal node.
  if (nodes < 257 || nodes > 511 || root < 256 || root >= nodes) return invalid();
  std::string pairs;
  if (!ReadAt(kHeaderSize, 4 * static_cast<std::size_t>(nodes - 256), pairs)) return invalid();
  DecodeTree tree;
  if (LoadTree(header + pairs, tree) != Error::kNone) return invalid();
  tree_ = std::move(tree);
  return true;
}

void HelpAccess::CloseHelpFile() {
  reader_.reset();
  window_ = std::string();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool HelpAccess::ReadHelpIndex(const std::string& name) {
  ReleaseHelpFile();
  if (!OpenHelpFile(name)) return false;
  auto invalid = [&] {
    CloseHelpFile();
    tree_.reset();
    return Fail(name, kMessageInvalid);
  };
  const std::uint64_t textStart = tree_->text_start;
  std::string bytes;
  if (fileSize_ < textStart + 1 + 6 || !ReadAt(fileSize_ - 4, 4, bytes)) return invalid();
  const std::int64_t x = Get32(bytes, 0);
  // The coded text holds at least one byte; the index at least its count and offset.
  if (x <= static_cast<std::int64_t>(textStart) || static_cast<std::uint64_t>(x) + 6 > fileSize_ ||
      fileSize_ - static_cast<std::uint64_t>(x) > kMaxIndexBytes) {
    return invalid();
  }
  if (!ReadAt(static_cast<std::uint64_t>(x), fileSize_ - static_cast<std::uint64_t>(x), bytes)) {
    return invalid();
  }
  std::vector<TopicEntry> topics;
  if (ParseIndex(bytes, x, textStart, topics) != Error::kNone) return invalid();
  topics_ = std::move(topics);
  starts_.clear();
  for (const TopicEntry& t : topics_) starts_.push_back(static_cast<std::uint64_t>(t.offset));
  std::sort(starts_.begin(), starts_.end());
  starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
  textEnd_ = static_cast<std::uint64_t>(x);
  name_ = name;
  CloseHelpFile();
  return true;
}

int HelpAccess::FindTopic(std::string_view name) const {
  for (std::size_t i = 0; i < topics_.size(); ++i) {
    if (dos::EqualsIgnoreAsciiCase(topics_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

bool HelpAccess::SeekTopicText(std::int32_t offset, std::int16_t bitCount) {
  if (!isOpen() || !tree_ || offset < 0 || static_cast<std::uint64_t>(offset) < tree_->text_start ||
      static_cast<std::uint64_t>(offset) >= textEnd_ || bitCount < 0 || bitCount > 8) {
    return false;
  }
  // The topic's text ends with the marker line just before the next topic's position, so
  // the bytes up to that position's byte are read first; more follow when needed.
  const auto base = static_cast<std::uint64_t>(offset);
  const auto next = std::upper_bound(starts_.begin(), starts_.end(), base);
  const std::uint64_t end = next == starts_.end() ? textEnd_ : std::min(*next + 1, textEnd_);
  reader_.reset();
  ReadAt(base, static_cast<std::size_t>(end - base), window_);
  windowBase_ = base;
  reader_.emplace(*tree_, window_, windowBase_);
  // A file cut short since loading simply ends here.
  if (!reader_->Seek(offset, bitCount)) {
    reader_->Seek(static_cast<std::int64_t>(windowBase_ + window_.size()), 8);
  }
  return true;
}

bool HelpAccess::ExtendWindow() {
  const std::uint64_t have = windowBase_ + window_.size();
  if (have >= textEnd_ || have >= fileSize_) return false;
  const std::uint64_t more =
      std::min<std::uint64_t>(textEnd_ - have, std::max<std::size_t>(window_.size(), 1 << 16));
  std::string chunk;
  ReadAt(have, static_cast<std::size_t>(more), chunk);
  if (chunk.empty()) return false;
  if (chunk.size() < more) fileSize_ = have + chunk.size();
  reader_.reset();
  window_ += chunk;
  reader_.emplace(*tree_, window_, windowBase_);
  return true;
}

bool HelpAccess::ReadTextLine(std::string& buffer) {
  buffer.clear();
  if (!reader_) return false;
  for (;;) {
    const Position p = reader_->GetPosition();
    if (reader_->DecodeLine(buffer, kLineBufferSize)) return true;
    // The line goes on past the bytes read so far: read more and decode it again.
    if (!ExtendWindow()) return false;
    reader_->Seek(p.offset, p.bit_count);
  }
}

bool HelpAccess::ReadTopic(const TopicEntry& topic, HelpTopicText& text) {
  text = HelpTopicText();
  if (!SeekTopicText(topic.offset, topic.bit_count)) return false;
  return ReadTopicLines([this](std::string& buffer) { return ReadTextLine(buffer); }, topicCount(),
                        text);
}

bool HelpAccess::LoadTopic(int number, HelpTopicText& text) {
  text = HelpTopicText();
  if (!loaded() || number < 0 || number >= topicCount()) return Fail("", kMessageNoHelp);
  if (!OpenHelpFile(*name_)) return false;
  ReadTopic(topics_[static_cast<std::size_t>(number)], text);
  CloseHelpFile();
  return true;
}

bool HelpAccess::ReadTopics(const std::vector<int>& numbers,
                            const std::function<bool(int, const HelpTopicText&)>& visit) {
  if (!loaded()) return Fail("", kMessageNoHelp);
  if (!OpenHelpFile(*name_)) return false;
  const std::uint64_t textStart = tree_->text_start;
  std::string coded;
  // A file cut short since loading simply ends where it ends.
  ReadAt(textStart, static_cast<std::size_t>(textEnd_ - textStart), coded);
  CloseHelpFile();
  std::vector<std::uint64_t> starts;
  starts.reserve(topics_.size());
  for (const TopicEntry& t : topics_) starts.push_back(AbsoluteBit(t.offset, t.bit_count));
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

  BitReader reader(*tree_, coded, textStart);
  HelpTopicText text;
  std::uint64_t last = UINT64_MAX;  // where the text held in text starts
  for (const int number : numbers) {
    if (number < 0 || number >= topicCount()) {
      text = HelpTopicText();
      last = UINT64_MAX;
    } else if (const TopicEntry& topic = topics_[static_cast<std::size_t>(number)];
               AbsoluteBit(topic.offset, topic.bit_count) != last) {
      // Topics at one position share one text, read once.
      text = HelpTopicText();
      last = AbsoluteBit(topic.offset, topic.bit_count);
      const auto next = std::upper_bound(starts.begin(), starts.end(), last);
      const std::uint64_t limit = next == starts.end() ? UINT64_MAX : *next;
      auto readLine = [&](std::string& buffer) {
        buffer.clear();
        const Position p = reader.GetPosition();
        if (AbsoluteBit(p.offset, p.bit_count) >= limit) return false;
        return reader.DecodeLine(buffer, kLineBufferSize);
      };
      if (reader.Seek(topic.offset, topic.bit_count)) ReadTopicLines(readLine, topicCount(), text);
    }
    if (!visit(number, text)) break;
  }
  return true;
}

void HelpAccess::ReleaseHelpFile() {
  CloseHelpFile();
  name_.reset();
  tree_.reset();
  topics_.clear();
  starts_.clear();
  textEnd_ = 0;
}

}  // namespace orvex::helpfile
