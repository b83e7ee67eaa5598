// Searching in a help text zone: the search window, finding words in the topic (F3,
// Shift+F3), all topics as a generated topic with links, and type-ahead in the Index.
#include <algorithm>
#include <memory>
#include <string>

#include "helpfile/topic_search.h"
#include "host/dos/dosname.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/tune.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/help_search_window.h"
#include "ui/help_text_zone.h"

namespace orvex {
namespace {

constexpr int kKeySlash = '/';
// The refusal beep of the library.
constexpr int kRefusalTune = 1;
// The busy pointer shown while all topics are searched.
constexpr int kBusyPointer = 1;
// A search that lasts longer than this shows its progress, redrawn at most this often.
constexpr std::int64_t kProgressAfterMs = 150;
constexpr std::int64_t kProgressEveryMs = 100;

}  // namespace

bool THelpTextZone::SearchKey(int key) {
  // A note lasts until the next key.
  if (!noteCaption_.empty()) {
    if (caption_ == noteCaption_) SetCaption(noteHidden_.c_str());
    noteCaption_.clear();
  }
  switch (key) {
    case kKeyCtrlF:
    case kKeySlash:
      OpenSearch();
      return true;
    case kKeyF3:
      FindAgain(true);
      return true;
    case kKeyShiftF3:
      FindAgain(false);
      return true;
    default:
      return TypeAhead(key);
  }
}

void THelpTextZone::OpenSearch() {
  if (!searchWindow_) searchWindow_ = std::make_unique<THelpSearchWindow>(this);
  if (searchWindow_->IsOpened()) {
    // Left behind the help window by a click there: back in front with what was typed.
    const std::string typed = searchWindow_->WordsZone()->Words();
    searchWindow_->Close();
    searchWindow_->Ask(typed, false);
    return;
  }
  searchWindow_->Ask(searchWords_);
}

bool THelpTextZone::FindWords(const std::string& words) {
  const helpfile::WordMatcher matcher(words);
  if (matcher.empty()) return false;
  searchWords_ = matcher.words();
  return FindAgain(true);
}

bool THelpTextZone::FindAgain(bool forward) {
  const helpfile::WordMatcher matcher(searchWords_);
  if (matcher.empty()) {
    OpenSearch();
    return false;
  }
  const helpfile::LineSource lines = [this](int n) { return std::string_view(LineAt(n)->text); };
  const helpfile::FoundMatch found =
      helpfile::FindFromCursor(matcher, lineCount_, lines, cursorColumn_, cursorLine_, forward);
  if (!found.found) {
    ShowNote(kNoteNotFound);
    PlayTune(kRefusalTune);
    return false;
  }
  SelectMatch(found);
  if (found.wrapped) ShowNote(forward ? kNoteFromTop : kNoteFromBottom);
  return true;
}

void THelpTextZone::SelectMatch(const helpfile::FoundMatch& match) {
  // The cursor on the first character of the match, the match selected.
  Select(match.match.lastColumn + 1, match.line, match.match.firstColumn, match.line);
}

void THelpTextZone::ShowNote(int message) {
  const std::string hidden = noteCaption_.empty() ? caption_ : noteHidden_;
  std::string note = VocabularyText(message);
  if (hidden != " " && !hidden.empty()) note = hidden + " - " + note;
  SetCaption(note.c_str());
  noteHidden_ = hidden;
  noteCaption_ = caption_;
}

bool THelpTextZone::SearchAllTopics(const std::string& words) {
  const helpfile::WordMatcher matcher(words);
  if (matcher.empty() || !access_->loaded()) return false;
  searchWords_ = matcher.words();
  const int pointer = PointerShape();
  SetPointerShape(kBusyPointer);
  const std::string caption = caption_;
  const std::int64_t start = ClockMilliseconds();
  std::int64_t shownAt = 0;
  bool progressShown = false;
  // Between pieces of the work: Escape stops it, found among the keys typed without waiting
  // for more (the others wait their turn after the result), and the progress is shown once
  // the search takes its time, redrawn now and then.
  auto progress = [&](int done, int total) {
    if (TakeWaitingKey(kKeyEscape)) return false;
    const std::int64_t now = ClockMilliseconds();
    const bool due =
        progressShown ? now - shownAt >= kProgressEveryMs : now - start >= kProgressAfterMs;
    if (due) {
      const std::string text =
          FillText(VocabularyText(kSearchProgress), {std::to_string(done), std::to_string(total)});
      SetCaption(text.c_str());
      progressShown = true;
      shownAt = now;
      if (Application() != nullptr) Application()->UpdateScreen();
    }
    return true;
  };
  helpfile::AllTopicsResult found;
  const bool read = helpfile::SearchAllTopics(*access_, matcher, found, progress);
  SetPointerShape(pointer);
  if (progressShown) SetCaption(caption.c_str());
  if (!read) {
    ShowError(access_->message().caption, access_->message().number);
    return false;
  }
  if (!found.complete) {
    ShowNote(kNoteStopped);
    return false;
  }
  auto result = std::make_shared<SearchResult>();
  result->words = searchWords_;
  result->caption =
      FillText(VocabularyText(kResultCaption),
               {searchWords_, std::to_string(found.matches), std::to_string(found.topics.size())});
  result->lines = helpfile::ResultLines(found, access_->topics(), VocabularyText(kIndexCaption));
  if (result->lines.empty()) result->lines.push_back({VocabularyText(kNoResult), {}});
  RememberPosition();
  ShowResult(std::move(result));
  return true;
}

void THelpTextZone::ShowResult(std::shared_ptr<const SearchResult> result) {
  if (!result) return;
  result_ = std::move(result);
  currentTopic_ = kResultTopic;
  ClearLines();
  BeginFill();
  int number = 2;
  for (const helpfile::HelpLine& line : result_->lines) {
    helpfile::HelpLine copy = line;
    AddLine(number++, copy);
  }
  EndFill();
  SetReadOnly();
  SetCaption(result_->caption.empty() ? " " : result_->caption.c_str());
  EnableButton(kHelpButtonPrevious, false);
  EnableButton(kHelpButtonNext, false);
  SetCursor(1, 1, true);
}

void THelpTextZone::FollowLink(int topic) {
  const std::shared_ptr<const SearchResult> from = ShowingResult() ? result_ : nullptr;
  if (!GoToTopic(topic, true) || !from) return;
  // From a result: the first match of its words in the topic.
  const helpfile::WordMatcher matcher(from->words);
  const helpfile::LineSource lines = [this](int n) { return std::string_view(LineAt(n)->text); };
  const helpfile::FoundMatch found =
      helpfile::FindFromCursor(matcher, lineCount_, lines, 0, 1, true);
  searchWords_ = from->words;
  if (found.found) SelectMatch(found);
}

bool THelpTextZone::IsIndexTopic() const {
  if (currentTopic_ < 0) return false;
  const std::string& name = access_->topics()[static_cast<std::size_t>(currentTopic_)].name;
  return dos::EqualsIgnoreAsciiCase(name, "index");
}

bool THelpTextZone::TypeAhead(int key) {
  if (!IsIndexTopic()) return false;
  if (key == kKeyBackspace) {
    typeAhead_.Reset();
    return true;
  }
  if (!IsPrintableKey(key)) return false;
  const std::string& letters =
      typeAhead_.Type(static_cast<char>(key), static_cast<std::uint64_t>(ClockMilliseconds()));
  // A line's key word: the link that starts the line, as the Index lists them.
  const helpfile::LineSource keyWords = [this](int n) -> std::string_view {
    const TextLine* line = LineAt(n);
    const auto* properties = dynamic_cast<const THelpLineProperties*>(line->properties);
    if (properties == nullptr || properties->Links().empty()) return {};
    const HelpLink& link = properties->Links().front();
    if (link.firstColumn != 1) return {};
    return std::string_view(line->text).substr(0, static_cast<std::size_t>(link.lastColumn));
  };
  const int line = helpfile::FirstKeyWordLine(lineCount_, keyWords, letters);
  if (line == 0) {
    typeAhead_.Drop();
    PlayTune(kRefusalTune);
    return true;
  }
  SetCursor(1, line, true);
  return true;
}

}  // namespace orvex
