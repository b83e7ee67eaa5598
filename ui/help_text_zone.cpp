/*
 * Shows help topics read through a HelpAccess in a read-only text zone. Links are kept as line
 * properties, drawn in their own attributes and followed with Tab and Enter or a double click.
 * Each topic left is pushed on a history that Back pops. ReloadHelpFile reads the file again and
 * matches topics by name across versions. TakeState and PutState hand the whole content to another
 * zone. Lines are filled through BeginFill, AddLine and EndFill: change notifications wait until
 * EndFill, and the zone's initial first line is deleted there.
 */
#include "ui/help_text_zone.h"

#include <algorithm>
#include <utility>

#include "host/dos/codepage.h"
#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/vocabulary.h"
#include "ui/drawing_surface.h"
#include "ui/help_search_window.h"
#include "ui/window.h"

namespace orvex {

namespace {

// The busy pointer shown while a topic is read.
constexpr int kBusyPointer = 1;

// Broken rules of showing a topic: its text read with no file open, or a seek that fails.
constexpr const char* kModule = "thelptz";
// Given as the line argument of FatalError in ShowTopicText.
constexpr int kNoOpenFileLine = 981;
constexpr int kFailedSeekLine = 984;

// Null both for lines without help properties and for empty link lists, so callers test only for
// null and may use front() or back().
const std::vector<HelpLink>* LinksOf(const TextLine* line) {
  auto* properties = dynamic_cast<const THelpLineProperties*>(line->properties);
  if (properties == nullptr || properties->Links().empty()) return nullptr;
  return &properties->Links();
}

}  // namespace

THelpTextZone::THelpTextZone(TObject* owner, int x, int y, int width, int height)
    : TTextZone(owner, x, y, width, height, " ", kHelpLineLength, kTextZoneBothBars, true),
      access_(std::make_unique<helpfile::HelpAccess>()) {
  editable_ = false;
}

THelpTextZone::~THelpTextZone() {
  searchWindow_.reset();
  history_.clear();
  access_.reset();
}

void THelpTextZone::SetButtons(const std::array<TObject*, kHelpButtonCount>& buttons) {
  buttons_ = buttons;
}

void THelpTextZone::EnableButton(int button, bool enable) {
  // button must be below kHelpButtonCount; slots left null are skipped.
  TObject* object = buttons_[static_cast<std::size_t>(button)];
  if (object == nullptr) return;
  if (enable) {
    object->Enable();
  } else {
    object->Disable();
  }
}

// Loading and showing topics.

bool THelpTextZone::LoadHelpFile(const std::string& name) {
  ResetHelp();
  helpFileName_ = name;
  if (!access_->ReadHelpIndex(name)) {
    ShowError(access_->message().caption, access_->message().number);
    // With loadFailed_ set, ShowTopic refuses later requests, so this error message stays shown.
    loadFailed_ = true;
    return false;
  }
  // Contents is shown first when the file has one, Index only otherwise; with neither, the zone
  // stays empty.
  const bool hasIndex = access_->FindTopic("Index") >= 0;
  if (hasIndex) EnableButton(kHelpButtonIndex, true);
  if (access_->FindTopic("Contents") >= 0) {
    EnableButton(kHelpButtonContents, true);
    ShowTopic("Contents", true);
  } else if (hasIndex) {
    ShowTopic("Index", true);
  }
  return true;
}

bool THelpTextZone::ReloadHelpFile() {
  if (helpFileName_.empty()) return false;
  // A note shown now gives way to the caption it hides.
  if (!noteCaption_.empty()) {
    if (caption_ == noteCaption_) SetCaption(noteHidden_.c_str());
    noteCaption_.clear();
  }
  // Read into a fresh access, so a failed read leaves the file already shown untouched.
  auto fresh = std::make_unique<helpfile::HelpAccess>();
  if (!fresh->ReadHelpIndex(helpFileName_)) {
    ShowNote(kNoteNotReloaded);
    return false;
  }
  if (!access_->loaded()) {
    // Nothing of it was shown (missing or damaged until now): opened as at the start.
    const std::string name = helpFileName_;
    LoadHelpFile(name);
    ShowNote(kNoteReloaded);
    return true;
  }
  // Copied before access_ is replaced, because renumber looks the old names up in it.
  const std::vector<helpfile::TopicEntry> old = access_->topics();
  access_ = std::move(fresh);
  // Topics are known by their names across versions; a topic that is gone becomes -1.
  auto renumber = [&](int topic) {
    // Example: old topic 3 named "Colours" becomes whatever number FindTopic now gives that name;
    // a negative number means it is gone.
    return topic >= 0 && topic < static_cast<int>(old.size())
               ? access_->FindTopic(old[static_cast<std::size_t>(topic)].name)
               : -1;
  };
  // Results are shared as const, so a renumbered copy is made and the original stays as it was.
  auto renumberResult = [&](const std::shared_ptr<const SearchResult>& result) {
    if (!result) return result;
    auto copy = std::make_shared<SearchResult>(*result);
    for (helpfile::HelpLine& line : copy->lines) {
      for (HelpLink& link : line.links)
        link.topic = static_cast<std::int16_t>(renumber(link.topic));
    }
    return std::shared_ptr<const SearchResult>(std::move(copy));
  };
  std::vector<HistoryEntry> history;
  for (HistoryEntry entry : history_) {
    // Result entries are kept with their links renumbered; a topic entry is dropped when its topic
    // no longer exists.
    if (entry.topic == kResultTopic) {
      entry.result = renumberResult(entry.result);
    } else if ((entry.topic = renumber(entry.topic)) < 0) {
      continue;
    }
    history.push_back(std::move(entry));
  }
  history_ = std::move(history);
  EnableButton(kHelpButtonBack, !history_.empty());
  EnableButton(kHelpButtonContents, access_->FindTopic("Contents") >= 0);
  EnableButton(kHelpButtonIndex, access_->FindTopic("Index") >= 0);
  typeAhead_.Reset();

  // The position is taken before anything is shown again, because showing a topic moves the
  // cursor.
  const HistoryEntry view{currentTopic_, leftColumn_, topLine_,
                          cursorColumn_, cursorLine_, ShowingResult() ? result_ : nullptr};
  bool same = false;
  if (view.topic == kResultTopic) {
    ShowResult(renumberResult(view.result));
    same = true;
  } else if (view.topic >= 0) {
    const int topic = renumber(view.topic);
    currentTopic_ = -1;  // shown again even under the same number
    if (topic >= 0) {
      same = GoToTopic(topic, false);
    } else {
      // The topic is gone: Contents or Index is shown unremembered, and the old position is not
      // restored.
      ShowTopic(access_->FindTopic("Contents") >= 0 ? "Contents" : "Index", false);
    }
  }
  // (A message shown in place of a topic stays as it is.)
  if (same) {
    ScrollToLine(view.topLine);
    ScrollToColumn(view.leftColumn);
    SetCursor(view.cursorColumn, view.cursorLine, true);
  }
  ShowNote(kNoteReloaded);
  return true;
}

void THelpTextZone::ResetHelp() {
  // Made editable for the clearing, then read-only again, the same pattern as in ClearLines and
  // ShowTopicText.
  SetEditable();
  ClearText();
  SetReadOnly();
  SetCaption(" ");
  for (int button = 0; button < kHelpButtonCount; ++button) EnableButton(button, false);
  access_->ReleaseHelpFile();
  helpFileName_.clear();
  history_.clear();
  loadFailed_ = false;
  currentTopic_ = -1;
  selectedLink_ = nullptr;
  selectedLinkLine_ = 0;
}

bool THelpTextZone::ShowTopic(std::string_view name, bool remember) {
  // "No help available on this topic." would hide why: the file was not found or is damaged.
  if (loadFailed_) return false;
  // Without a loaded file the topic is -1, so GoToTopic shows the no-help message.
  const int topic = access_->loaded() ? access_->FindTopic(name) : -1;
  return GoToTopic(topic, remember);
}

bool THelpTextZone::ShowTopicAfresh(std::string_view name) {
  bool shown = false;
  if (!loadFailed_) {
    const int topic = access_->loaded() ? access_->FindTopic(name) : -1;
    // GoToTopic does nothing for the current topic, so that case is rewound here instead.
    if (topic >= 0 && topic == currentTopic_) {
      // Already shown: back to its first line.
      ScrollToLine(1);
      ScrollToColumn(1);
      SetCursor(1, 1, true);
      shown = true;
    } else {
      shown = GoToTopic(topic, false);
    }
  }
  // Also the topic a missing one's message would go Back to is forgotten.
  history_.clear();
  EnableButton(kHelpButtonBack, false);
  return shown;
}

bool THelpTextZone::GoToTopic(int topic, bool remember) {
  // The message goes through ShowError, which also remembers the position being left.
  if (topic < 0 || topic >= access_->topicCount()) {
    ShowError("", helpfile::kMessageNoHelp);
    return false;
  }
  // The current topic is not shown again, and the history is not touched.
  if (topic == currentTopic_) return false;
  if (remember) RememberPosition();
  // The topic becomes current only once its file is open: a failure leaves the topic that was
  // left in the history once, so Back returns to it.
  if (!access_->OpenHelpFile(access_->helpFileName())) {
    // So the RememberPosition inside ShowError does not push the topic that was left a second
    // time.
    if (remember) currentTopic_ = -1;
    ShowError(access_->message().caption, access_->message().number);
    return false;
  }
  currentTopic_ = topic;
  ShowTopicText();
  // The file is open only while the topic's text is read.
  access_->CloseHelpFile();
  // The generated Index topic has no title of its own.
  if (IsIndexTopic()) SetCaption(VocabularyText(kIndexCaption).c_str());
  return true;
}

void THelpTextZone::ShowContents() {
  ShowTopic("Contents", true);
}

void THelpTextZone::ShowIndex() {
  ShowTopic("Index", true);
}

void THelpTextZone::ShowNext() {
  if (currentTopic_ < 0) return;
  const int next = access_->topics()[static_cast<std::size_t>(currentTopic_)].next;
  // -1 marks a topic with no next one; ShowPrevious works the same way.
  if (next != -1) GoToTopic(next, true);
}

void THelpTextZone::ShowPrevious() {
  if (currentTopic_ < 0) return;
  const int previous = access_->topics()[static_cast<std::size_t>(currentTopic_)].previous;
  if (previous != -1) GoToTopic(previous, true);
}

void THelpTextZone::RememberPosition() {
  // An error message, with no topic and no result, leaves nothing to return to.
  if (currentTopic_ < 0 && !ShowingResult()) return;
  history_.push_back({currentTopic_, leftColumn_, topLine_, cursorColumn_, cursorLine_,
                      ShowingResult() ? result_ : nullptr});
  EnableButton(kHelpButtonBack, true);
}

void THelpTextZone::GoBack() {
  if (history_.empty()) return;
  // A copy, because pop_back destroys the entry.
  const HistoryEntry entry = history_.back();
  history_.pop_back();
  if (entry.topic == kResultTopic) {
    ShowResult(entry.result);
  } else {
    GoToTopic(entry.topic, false);
  }
  // The saved position is applied to whatever is now shown, even when GoToTopic failed.
  ScrollToLine(entry.topLine);
  ScrollToColumn(entry.leftColumn);
  SetCursor(entry.cursorColumn, entry.cursorLine, true);
  if (history_.empty()) EnableButton(kHelpButtonBack, false);
}

void THelpTextZone::ShowTopicText() {
  const int pointer = PointerShape();
  SetPointerShape(kBusyPointer);
  ClearLines();
  const helpfile::TopicEntry& entry = access_->topics()[static_cast<std::size_t>(currentTopic_)];
  EnableButton(kHelpButtonPrevious, entry.previous != -1);
  EnableButton(kHelpButtonNext, entry.next != -1);
  // The title, then the lines up to the next marker line, straight into the zone. The index
  // was checked against the file when it was loaded, so a seek fails only when the caller
  // broke the rule of opening the file first.
  if (!access_->isOpen()) FatalError(0, kModule, kNoOpenFileLine);
  if (!access_->SeekTopicText(entry.offset, entry.bit_count)) {
    FatalError(0, kModule, kFailedSeekLine);
  }
  std::string buffer;
  // No title line: the zone is left empty, with the pointer restored on this path as on the normal
  // one.
  if (!access_->ReadTextLine(buffer)) {
    SetCaption(" ");
    SetReadOnly();
    SetPointerShape(pointer);
    return;
  }
  buffer.pop_back();  // the line end, or the last character a longer line kept
  SetCaption(buffer.empty() ? " " : buffer.c_str());
  const int topicCount = access_->topicCount();
  BeginFill();
  int number = 2;
  while (access_->ReadTextLine(buffer) && !helpfile::IsMarkerLine(buffer)) {
    buffer.pop_back();
    helpfile::HelpLine line = helpfile::ConvertReferences(buffer, topicCount);
    // Each line is cut to kHelpLineLength.
    helpfile::CutLine(line, kHelpLineLength);
    AddLine(number++, line);
  }
  EndFill();
  SetReadOnly();
  SetPointerShape(pointer);
}

void THelpTextZone::ClearLines() {
  SetEditable();
  ClearText();
  selectedLink_ = nullptr;
  selectedLinkLine_ = 0;
}

void THelpTextZone::BeginFill() {
  // The open state is saved and cleared during the fill; EndFill restores it.
  fillOpened_ = opened_;
  opened_ = false;
  filling_ = true;
}

void THelpTextZone::AddLine(int number, helpfile::HelpLine& line) {
  THelpLineProperties* properties =
      line.links.empty() ? nullptr : new THelpLineProperties(std::move(line.links));
  InsertLine(number, line.text, properties);
}

void THelpTextZone::EndFill() {
  // The initial empty line goes only when lines were added; an empty fill keeps it as the single
  // line.
  if (lineCount_ > 1) DeleteLine(1);
  filling_ = false;
  opened_ = fillOpened_;
  // The notifications held back during the fill are now sent once.
  LinesChanged();
  TextChanged();
  RedrawText();
  PlaceCursor(cursorColumn_, cursorLine_, true);
  CursorMoved();
}

void THelpTextZone::LinesChanged() {
  if (!filling_) TTextZone::LinesChanged();
}

void THelpTextZone::TextChanged() {
  if (!filling_) TTextZone::TextChanged();
}

void THelpTextZone::ShowError(const std::string& fileName, int number) {
  EnableButton(kHelpButtonPrevious, false);
  EnableButton(kHelpButtonNext, false);
  // The file's name as the system names it, in the screen's code page; a tilde of the name is
  // no hot-key mark.
  const std::string caption = PlainCaption(dos::NameToScreen(fileName, Language() == kGreek));
  SetCaption(caption.empty() ? " " : caption.c_str());
  // Remembered before the lines are cleared, so Back leaves the message for the last position.
  RememberPosition();
  ClearLines();
  ReplaceLine(1, VocabularyText(number), nullptr);
  SetReadOnly();
  // With no current topic, no later GoToTopic is taken for the same topic, and RememberPosition
  // skips this message.
  currentTopic_ = -1;
}

// Links.

const HelpLink* THelpTextZone::LinkAt(int column, int line) {
  if (line < 1 || line > lineCount_) return nullptr;
  const std::vector<HelpLink>* links = LinksOf(LineAt(line));
  if (links == nullptr) return nullptr;
  for (const HelpLink& link : *links) {
    // Both ends are inclusive: a link on columns 5 to 9 contains column 9.
    if (link.firstColumn <= column && column <= link.lastColumn) return &link;
  }
  return nullptr;
}

void THelpTextZone::CursorMoved() {
  // Links are not tracked while lines are being added.
  if (filling_) return;
  const HelpLink* link = LinkAt(cursorColumn_, cursorLine_);
  if (link != selectedLink_) {
    const int old = selectedLinkLine_;
    selectedLink_ = link;
    if (link != nullptr) selectedLinkLine_ = cursorLine_;
    // Only the lines of the old and new selected links are redrawn.
    if (old != 0) RedrawLines(old, old);
    // A new link on the same line is already covered by the old line's redraw.
    if (link != nullptr && selectedLinkLine_ != old)
      RedrawLines(selectedLinkLine_, selectedLinkLine_);
  }
  TTextZone::CursorMoved();
}

void THelpTextZone::DrawLine(TextLine* line, int number) {
  // Selections are drawn bright only in the focused zone of the active window.
  const bool bright = focused_ && WindowIsActive();
  const std::uint8_t normal = TDrawingSurface::TextAttribute(colour_);
  // The background comes from the low four bits of colour_, the foreground is 2: colour_ 7 gives
  // 0x72.
  const std::uint8_t link = static_cast<std::uint8_t>((colour_ & 0x0F) * 16 + 2);
  int from = 0;
  int to = 0;
  // to stays 0 when the selection does not touch this line.
  SelectionOnLine(number, from, to);
  const char* text = line->text.c_str();
  const int length = static_cast<int>(line->text.size());
  // next is the first column not yet drawn.
  int next = 1;
  // One segment in its attribute, its overlap with the selection in the selection's.
  auto segment = [&](int first, int last, std::uint8_t outside, std::uint8_t inside) {
    // Clamped to next, so no column is drawn twice.
    first = std::max(first, next);
    if (first > last) return;
    next = last + 1;
    // Example: a selection on columns 4 to 8 splits a segment 1 to 10 into 1 to 3 outside, 4 to 8
    // inside and 9 to 10 outside.
    if (to == 0 || to < first || from > last) {
      DrawLinePart(text, length, first, last, outside);
      return;
    }
    DrawLinePart(text, length, first, std::min(last, from - 1), outside);
    DrawLinePart(text, length, std::max(first, from), std::min(last, to), inside);
    DrawLinePart(text, length, std::max(first, to + 1), last, outside);
  };
  if (const std::vector<HelpLink>* links = LinksOf(line)) {
    for (const HelpLink& l : *links) {
      segment(next, l.firstColumn - 1, normal, bright ? 0x0F : 0x8F);
      if (&l == selectedLink_) {
        segment(l.firstColumn, l.lastColumn, kSelectedLinkAttribute,
                bright ? kSelectedLinkInSelection : kSelectedLinkInDimSelection);
      } else {
        segment(l.firstColumn, l.lastColumn, link, bright ? kLinkInSelection : kLinkInDimSelection);
      }
    }
  }
  // The rest of the line, up to the last visible column, in the normal attribute.
  segment(next, leftColumn_ + textColumns_ - 1, normal, bright ? 0x0F : 0x8F);
}

void THelpTextZone::NextLink() {
  if (cursorLine_ < 1 || cursorLine_ > lineCount_) return;
  TextLine* start = LineAt(cursorLine_);
  if (const std::vector<HelpLink>* links = LinksOf(start)) {
    for (const HelpLink& link : *links) {
      // First a link of the cursor's own line that starts right of the cursor.
      if (link.firstColumn > cursorColumn_) {
        SetCursor(link.firstColumn, cursorLine_, true);
        return;
      }
    }
  }
  int number = cursorLine_;
  TextLine* line = start;
  // Then the following lines, wrapping from the last to the first; a full turn ends on the start
  // line, whose first link is taken if it has one.
  do {
    line = line->next;
    ++number;
    if (line == nullptr) {
      line = firstLine_;
      number = 1;
    }
    if (const std::vector<HelpLink>* links = LinksOf(line)) {
      SetCursor(links->front().firstColumn, number, true);
      return;
    }
  } while (line != start);
}

void THelpTextZone::PreviousLink() {
  if (cursorLine_ < 1 || cursorLine_ > lineCount_) return;
  TextLine* start = LineAt(cursorLine_);
  if (const std::vector<HelpLink>* links = LinksOf(start)) {
    for (auto link = links->rbegin(); link != links->rend(); ++link) {
      if (link->lastColumn < cursorColumn_) {
        SetCursor(link->firstColumn, cursorLine_, true);
        return;
      }
    }
  }
  int number = cursorLine_;
  TextLine* line = start;
  do {
    line = line->previous;
    --number;
    if (line == nullptr) {
      line = lastLine_;
      number = lineCount_;
    }
    if (const std::vector<HelpLink>* links = LinksOf(line)) {
      // The last link of a previous line, the mirror of NextLink.
      SetCursor(links->back().firstColumn, number, true);
      return;
    }
  } while (line != start);
}

bool THelpTextZone::HandleKey(int key, int character) {
  if (TObject::HandleKey(key, character)) return true;
  // Only the focused zone handles the keys below.
  if (!focused_) return false;
  // Search keys come before the text zone's keys, so in the Index topic printable keys go to
  // type-ahead.
  if (SearchKey(key)) return true;
  switch (key) {
    case kKeyTab:
      NextLink();
      return true;
    case kKeyShiftTab:
      PreviousLink();
      return true;
    case kKeyEnter:
      // Enter is taken even with no link under the cursor.
      if (selectedLink_ != nullptr) FollowLink(selectedLink_->topic);
      return true;
    case kKeyEscape:
      // Escape closes the whole help window.
      window_->Close();
      return true;
    case kKeyCtrlC:
      // Copies the selection as Ctrl+Insert does, which some terminals keep for themselves.
      return TTextZone::HandleKey(kKeyCtrlInsert, 0xFF);
    default:
      return TTextZone::HandleKey(key, character);
  }
}

bool THelpTextZone::MouseDoubleClick(int column, int row) {
  if (TObject::MouseDoubleClick(column, row)) return true;
  const int left = ScreenX() + textLeft_;
  const int top = ScreenY() + textTop_;
  if (column < left || column >= left + textColumns_ || row < top || row >= top + textRows_) {
    return false;
  }
  // Screen to text coordinates: with left at 10 and leftColumn_ at 1, a click at column 14 is text
  // column 5.
  if (const HelpLink* link = LinkAt(column - left + leftColumn_, row - top + topLine_)) {
    FollowLink(link->topic);
  }
  // Any double click inside the text is taken, link or not.
  return true;
}

// Handing the zone's content to another zone.

std::unique_ptr<THelpTextZone::State> THelpTextZone::TakeState() {
  auto state = std::make_unique<State>();
  state->access = std::move(access_);
  // The zone gets an empty access so it can go on without a file.
  access_ = std::make_unique<helpfile::HelpAccess>();
  state->loadFailed = std::exchange(loadFailed_, false);
  state->currentTopic = currentTopic_;
  state->history = std::move(history_);
  state->caption = caption_;
  // The view carries no result; the result travels in state->result.
  state->view = {currentTopic_, leftColumn_, topLine_, cursorColumn_, cursorLine_, nullptr};
  state->searchWords = searchWords_;
  state->result = result_;
  state->helpFileName = std::move(helpFileName_);
  helpFileName_.clear();
  for (TextLine* line = firstLine_; line != nullptr; line = line->next) {
    helpfile::HelpLine copy;
    copy.text = line->text;
    // Links are copied, so the lines stay valid in this zone until it is cleared.
    if (const std::vector<HelpLink>* links = LinksOf(line)) copy.links = *links;
    state->lines.push_back(std::move(copy));
  }
  for (int button = 0; button < kHelpButtonCount; ++button) {
    TObject* object = buttons_[static_cast<std::size_t>(button)];
    state->enabled[static_cast<std::size_t>(button)] = object != nullptr && object->IsEnabled();
  }
  // history_ was moved from, so it is emptied explicitly.
  history_.clear();
  currentTopic_ = -1;
  selectedLink_ = nullptr;
  selectedLinkLine_ = 0;
  return state;
}

void THelpTextZone::PutState(std::unique_ptr<State> state) {
  // state must not be null.
  access_ = std::move(state->access);
  loadFailed_ = state->loadFailed;
  history_ = std::move(state->history);
  ClearLines();
  BeginFill();
  int number = 2;
  // AddLine moves the links out of the state's lines.
  for (helpfile::HelpLine& line : state->lines) AddLine(number++, line);
  EndFill();
  SetReadOnly();
  SetCaption(state->caption.c_str());
  currentTopic_ = state->currentTopic;
  searchWords_ = std::move(state->searchWords);
  result_ = std::move(state->result);
  helpFileName_ = std::move(state->helpFileName);
  for (int button = 0; button < kHelpButtonCount; ++button) {
    EnableButton(button, state->enabled[static_cast<std::size_t>(button)]);
  }
  ScrollToLine(state->view.topLine);
  ScrollToColumn(state->view.leftColumn);
  SetCursor(state->view.cursorColumn, state->view.cursorLine, false);
  // The link under the cursor stays selected even when the cursor did not move.
  selectedLink_ = LinkAt(cursorColumn_, cursorLine_);
  selectedLinkLine_ = selectedLink_ != nullptr ? cursorLine_ : 0;
  // Redrawn after selectedLink_ is set, so the link under the cursor shows selected.
  RedrawText();
}

}  // namespace orvex
