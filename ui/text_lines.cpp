// The line model of TTextZone: finding, storing, inserting, replacing and deleting lines, the
// padded cursor line, and DOS text files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/fatal.h"
#include "platform/pointer.h"
#include "ui/text_zone.h"

namespace orvex {

namespace {

constexpr const char* kModule = "ttextzn";
constexpr int kBadLineNumberLine = 1429;
constexpr int kLineTooLongLine = 3422;

void FreeLine(TextLine* line) {
  delete line->properties;
  delete line;
}

}  // namespace

TextLine* TTextZone::LineAt(int number) {
  if (number < 1 || number > lineCount_) FatalError(0, kModule, kBadLineNumberLine);
  if (number == recentLine_ && recentLineRecord_ != nullptr) return recentLineRecord_;
  // Walk from the nearest of the recent line, the top line, the first and the last line.
  auto distance = [number](int from) { return std::abs(static_cast<long long>(number) - from); };
  TextLine* start = topLineRecord_;
  int startNumber = topLine_;
  long long best = topLineRecord_ != nullptr ? distance(topLine_) : -1;
  if (recentLineRecord_ != nullptr && (best < 0 || distance(recentLine_) < best)) {
    start = recentLineRecord_;
    startNumber = recentLine_;
    best = distance(recentLine_);
  }
  if (best < 0 || static_cast<long long>(number) - 1 < best) {
    start = firstLine_;
    startNumber = 1;
    best = number - 1;
  }
  if (static_cast<long long>(lineCount_) - number < best) {
    start = lastLine_;
    startNumber = lineCount_;
  }
  TextLine* line = start;
  for (int n = startNumber; n < number; ++n) line = line->next;
  for (int n = startNumber; n > number; --n) line = line->previous;
  recentLine_ = number;
  recentLineRecord_ = line;
  return line;
}

int TTextZone::TrimmedLength(std::string_view text) const {
  if (static_cast<long long>(text.size()) > maxLineLength_) {
    FatalError(31, kModule, kLineTooLongLine);
  }
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? 0 : static_cast<int>(end + 1);
}

int TTextZone::LineLength(int number) {
  if (number < 1 || number > lineCount_) return 0;
  return TrimmedLength(LineAt(number)->text);
}

const char* TTextZone::LineText(int number) {
  lineCopy_.clear();
  if (number >= 1 && number <= lineCount_) {
    lineCopy_.assign(LineAt(number)->text, 0, static_cast<std::size_t>(LineLength(number)));
  }
  return lineCopy_.c_str();
}

void TTextZone::SetTabWidth(int width) {
  tabWidth_ = width < 1 ? 1 : width;
}

void TTextZone::StoreText(TextLine* line, std::string_view text) {
  // The text ends at a zero byte, as a stored line can hold none.
  text = text.substr(0, text.find('\0'));
  if (text.find('\n') != std::string_view::npos) text = {};
  line->text = StoredForm(text);
}

std::string TTextZone::StoredForm(std::string_view text) const {
  std::string stored;
  stored.reserve(std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxLineLength_)));
  const auto limit = static_cast<std::size_t>(maxLineLength_);
  for (std::size_t i = 0; i < text.size() && stored.size() < limit; ++i) {
    if (text[i] == '\t') {
      const std::size_t spaces = tabWidth_ - stored.size() % tabWidth_;
      stored.append(std::min(spaces, limit - stored.size()), ' ');
    } else {
      stored.push_back(text[i]);
    }
  }
  return stored;
}

void TTextZone::PadLine(int number) {
  if (number < 1 || number > lineCount_) return;
  std::string& text = LineAt(number)->text;
  TrimmedLength(text);
  text.resize(static_cast<std::size_t>(maxLineLength_), ' ');
}

void TTextZone::TrimLine(int number) {
  if (number < 1 || number > lineCount_) return;
  std::string& text = LineAt(number)->text;
  text.resize(static_cast<std::size_t>(TrimmedLength(text)));
  text.shrink_to_fit();
}

void TTextZone::ReplaceLine(int number, std::string_view text, TLineProperties* properties) {
  if (!editable_ || number < 1 || number > lineCount_) {
    // The properties were handed over: they go unless the line already owns them.
    if (number < 1 || number > lineCount_ || LineAt(number)->properties != properties) {
      delete properties;
    }
    return;
  }
  ClearSelection();
  TextLine* line = LineAt(number);
  if (line->properties != properties) {
    delete line->properties;
    line->properties = properties;
  }
  StoreText(line, text);
  if (number == cursorLine_) {
    // Counts as a change of line: the new text is padded again while focused.
    cursorLine_ = 0;
    PlaceCursor(cursorColumn_, number, false);
  }
  RedrawLines(number, number);
  TextChanged();
}

void TTextZone::ReplaceLine(int number, std::string_view text) {
  ReplaceLine(number, text, nullptr);
}

void TTextZone::InsertLine(int number, std::string_view text, TLineProperties* properties) {
  if (!editable_ || lineCount_ >= kMaxLines || number < 1 ||
      static_cast<long long>(number) > static_cast<long long>(lineCount_) + 1) {
    delete properties;
    return;
  }
  ClearSelection();
  auto* line = new TextLine;
  if (number == lineCount_ + 1) {
    line->previous = lastLine_;
    (lastLine_ != nullptr ? lastLine_->next : firstLine_) = line;
    lastLine_ = line;
  } else {
    TextLine* before = LineAt(number);
    line->next = before;
    line->previous = before->previous;
    (before->previous != nullptr ? before->previous->next : firstLine_) = line;
    before->previous = line;
  }
  const bool wasEmpty = lineCount_ == 0;
  ++lineCount_;
  if (!wasEmpty) {
    if (number <= recentLine_) ++recentLine_;
    // The view shows the same numbers: its content moves down one row.
    if (number <= topLine_) topLineRecord_ = topLineRecord_->previous;
    if (number <= cursorLine_) {
      ++cursorLine_;
      PlaceCursor(cursorColumn_, cursorLine_, false);
    }
  } else {
    ChangeTopLine(1);
    ChangeLeftColumn(1);
    PlaceCursor(1, 1, false);
  }
  ReplaceLine(number, text, properties);
  RedrawLines(number + 1, lineCount_);
  PlaceCursor(cursorColumn_, cursorLine_, true);
  LinesChanged();
  TextChanged();
}

void TTextZone::InsertLine(int number, std::string_view text) {
  InsertLine(number, text, nullptr);
}

void TTextZone::EmptyLines() {
  for (TextLine* line = firstLine_; line != nullptr;) {
    TextLine* next = line->next;
    FreeLine(line);
    line = next;
  }
  firstLine_ = lastLine_ = topLineRecord_ = recentLineRecord_ = nullptr;
  lineCount_ = topLine_ = leftColumn_ = cursorColumn_ = cursorLine_ = recentLine_ = 0;
}

TTextZone::Text::~Text() {
  for (TextLine* line = first; line != nullptr;) {
    TextLine* next = line->next;
    FreeLine(line);
    line = next;
  }
}

std::unique_ptr<TTextZone::Text> TTextZone::TakeText() {
  auto text = std::make_unique<Text>();
  // The cursor line is padded while the zone has the focus.
  TrimLine(cursorLine_);
  text->first = firstLine_;
  text->last = lastLine_;
  text->count = lineCount_;
  text->cursorColumn = cursorColumn_;
  text->cursorLine = cursorLine_;
  text->topLine = topLine_;
  text->leftColumn = leftColumn_;
  text->selecting = selecting_;
  text->selStartColumn = selStartColumn_;
  text->selStartLine = selStartLine_;
  text->selEndColumn = selEndColumn_;
  text->selEndLine = selEndLine_;
  text->anchorColumn = anchorColumn_;
  text->anchorLine = anchorLine_;
  firstLine_ = lastLine_ = nullptr;
  selecting_ = false;
  EmptyLines();
  // A zone always holds a line, also a read-only one.
  const bool editable = editable_;
  editable_ = true;
  InsertLine(1, "");
  editable_ = editable;
  return text;
}

void TTextZone::PutText(std::unique_ptr<Text> text) {
  if (text == nullptr || text->first == nullptr) return;
  ClearSelection();
  EmptyLines();
  firstLine_ = std::exchange(text->first, nullptr);
  lastLine_ = std::exchange(text->last, nullptr);
  lineCount_ = std::exchange(text->count, 0);
  for (TextLine* line = firstLine_; line != nullptr; line = line->next) {
    if (static_cast<long long>(line->text.size()) > maxLineLength_) {
      line->text.resize(static_cast<std::size_t>(maxLineLength_));
    }
  }
  // The scroll bars take the new range before the view moves.
  LinesChanged();
  ScrollToLine(text->topLine);
  ScrollToColumn(text->leftColumn);
  PlaceCursor(text->cursorColumn, text->cursorLine, true);
  if (focused_) PadLine(cursorLine_);
  anchorColumn_ = text->anchorColumn;
  anchorLine_ = text->anchorLine;
  if (text->selecting && text->selStartLine >= 1 && text->selEndLine <= lineCount_) {
    selecting_ = true;
    selStartColumn_ = text->selStartColumn;
    selStartLine_ = text->selStartLine;
    selEndColumn_ = std::min(text->selEndColumn, maxLineLength_);
    selEndLine_ = text->selEndLine;
    SelectionChanged();
  }
  RedrawText();
  TextChanged();
}

void TTextZone::DeleteLine(int number) {
  if (!editable_ || number < 1 || number > lineCount_) return;
  ClearSelection();
  if (lineCount_ == 1) {
    EmptyLines();
    InsertLine(1, "");
    return;
  }
  TextLine* line = LineAt(number);
  TextLine* next = line->next;
  TextLine* previous = line->previous;
  (previous != nullptr ? previous->next : firstLine_) = next;
  (next != nullptr ? next->previous : lastLine_) = previous;
  const bool wasLast = next == nullptr;
  FreeLine(line);
  --lineCount_;
  if (number < recentLine_) {
    --recentLine_;
  } else if (number == recentLine_) {
    recentLineRecord_ = previous;
    --recentLine_;
  }
  const int oldTop = topLine_;
  if (number < topLine_) {
    --topLine_;
  } else if (number == topLine_) {
    if (wasLast) {
      topLineRecord_ = previous;
      --topLine_;
    } else {
      topLineRecord_ = next;
    }
  }
  if (number < cursorLine_) {
    --cursorLine_;
    PlaceCursor(cursorColumn_, cursorLine_, false);
  } else if (number == cursorLine_) {
    cursorLine_ = 0;
    PlaceCursor(cursorColumn_, wasLast ? number - 1 : number, false);
  }
  const int shiftedTop = topLine_;
  if (static_cast<long long>(topLine_) + textRows_ - 1 > lineCount_) {
    ChangeTopLine(std::max(1, lineCount_ - textRows_ + 1));
  }
  // The view shows the same lines under a smaller number: the vertical bar learns it now, or
  // the range it gets from LinesChanged would scroll the view back to the old number.
  if (topLine_ == shiftedTop && shiftedTop != oldTop) TopLineChanged();
  RedrawText();
  PlaceCursor(cursorColumn_, cursorLine_, true);
  LinesChanged();
  TextChanged();
}

void TTextZone::ClearText() {
  if (!editable_) return;
  ClearSelection();
  EmptyLines();
  InsertLine(1, "");
}

bool TTextZone::LoadText(const char* fileName) {
  if (!editable_) return false;
  ClearText();
  linesCut_ = false;
  std::FILE* file = fileName != nullptr ? std::fopen(fileName, "rb") : nullptr;
  if (file == nullptr) return false;
  const int shape = PointerShape();
  SetPointerShape(1);
  const bool wasOpened = opened_;
  opened_ = false;  // no row is drawn while lines arrive

  const auto limit = static_cast<std::size_t>(maxLineLength_);
  std::string line;
  bool pending = false;   // a line was begun and not yet stored
  bool carriage = false;  // a carriage return waits to see whether a line feed follows
  // Bytes of the line that could not be kept: beyond the line length, or from a zero byte on.
  std::size_t lost = 0;
  char lastLost = 0;
  int number = 1;
  auto keep = [&](char c) {
    if (lost == 0 && c != '\0' && line.size() < limit) {
      line.push_back(c);
      return;
    }
    ++lost;
    lastLost = c;
  };
  auto store = [&] {
    ++number;
    InsertLine(number, line);
    // Tab expansion can still cut what the read kept.
    if (number <= lineCount_ && LineAt(number)->text.size() == limit) {
      std::size_t expanded = 0;
      for (char c : line) expanded += c == '\t' ? tabWidth_ - expanded % tabWidth_ : 1;
      if (expanded > limit) linesCut_ = true;
    }
    if (lost > 0) linesCut_ = true;
    line.clear();
    lost = 0;
    pending = false;
  };
  int c;
  while ((c = std::getc(file)) != EOF) {
    if (carriage) {
      carriage = false;
      if (c == '\n') {
        store();
        continue;
      }
      keep('\r');
    }
    pending = true;
    if (c == '\r') {
      carriage = true;
    } else if (c == '\n') {
      store();
    } else {
      keep(static_cast<char>(c));
    }
  }
  const bool failed = std::ferror(file) != 0;
  if (carriage) keep('\r');
  // A Ctrl+Z as the very last byte is the old end-of-file mark, not text.
  if (lost == 1 && lastLost == '\x1A') {
    lost = 0;
  } else if (lost == 0 && !line.empty() && line.back() == '\x1A') {
    line.pop_back();
  }
  if (pending && !failed && (!line.empty() || lost > 0)) store();
  std::fclose(file);
  SetPointerShape(shape);

  if (!failed) {
    DeleteLine(1);
    opened_ = wasOpened;
    RedrawText();
    PlaceCursor(cursorColumn_, cursorLine_, true);
    return true;
  }
  EmptyLines();
  InsertLine(1, "");
  opened_ = wasOpened;
  RedrawText();
  return false;
}

namespace {

// The file a name stands for: a symbolic link is followed, so saving keeps the link.
std::filesystem::path SaveTarget(const char* fileName) {
  std::filesystem::path path(fileName);
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (!error) return resolved;
  }
  return path;
}

}  // namespace

bool TTextZone::SaveText(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return false;
  // The text goes to a new file beside the target, which replaces the target only once it is
  // whole on the disk: a failure at any point leaves the old file as it was.
  const std::filesystem::path target = SaveTarget(fileName);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string temporary = target.filename().string();
  temporary.insert(0, 1, '.').append(".XXXXXX");
  std::string pattern = (folder / temporary).string();

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return false;

  const int shape = PointerShape();
  SetPointerShape(1);
  bool ok = false;
  int descriptor = ::mkstemp(pattern.data());
  if (descriptor >= 0) {
    mode_t mode;
    if (existed) {
      mode = old.st_mode & 07777;
      if (::fchown(descriptor, old.st_uid, old.st_gid) != 0) {
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);  // not kept for another owner
      }
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ok = ::fchmod(descriptor, mode) == 0;
    std::FILE* file = ok ? ::fdopen(descriptor, "wb") : nullptr;
    if (file == nullptr) {
      ::close(descriptor);
      ok = false;
    } else {
      for (int number = 1; ok && number <= lineCount_; ++number) {
        const char* text = LineText(number);
        const std::size_t length = lineCopy_.size();
        ok = std::fwrite(text, 1, length, file) == length && std::fputs("\r\n", file) >= 0;
      }
      ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
      ok = std::fclose(file) == 0 && ok;
    }
    ok = ok && std::rename(pattern.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(pattern.c_str());
  }
  SetPointerShape(shape);
  return ok;
}

}  // namespace orvex
