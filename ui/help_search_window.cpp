/*
 * Builds the search window centred over a help window: a words zone and three push buttons, Find,
 * All topics and Cancel. Every button and the window's close action share SearchCommand. That
 * handler reads the words, closes the window, then acts by the first character of its command
 * text. Enter and Escape in the words zone press Find and Cancel.
 */
#include "ui/help_search_window.h"

#include <algorithm>

#include "platform/vocabulary.h"
#include "ui/help_text_zone.h"

namespace orvex {
namespace {

// The search window takes the colour of a help window.
constexpr int kSearchColour = kGreen;

// The buttons' press action: "0" cancels, "1" finds in the topic, "2" searches all topics.
bool SearchCommand(TObject* object, const char* text) {
  // Only the buttons and close action of a THelpSearchWindow use this handler, so the cast holds.
  auto* window = static_cast<THelpSearchWindow*>(object->Window());
  THelpTextZone* zone = window->Zone();
  const std::string words = window->WordsZone()->Words();
  // The words are read before closing, and the window is closed before the search runs.
  window->Close();
  // Any command other than "1" or "2", such as Cancel's "0", only closes the window.
  switch (text[0]) {
    case '1':
      zone->FindWords(words);
      break;
    case '2':
      zone->SearchAllTopics(words);
      break;
    default:
      break;
  }
  return true;
}

int WindowWidth(THelpTextZone* zone) {
  return std::min(THelpSearchWindow::kWidth, zone->Window()->Width());
}

int WindowColumn(THelpTextZone* zone) {
  const TWindow* help = zone->Window();
  // Example: a help window at column 10 and 70 wide takes a 50-wide search window at column 10 +
  // (70 - 50) / 2 = 20.
  return help->ScreenColumn() + (help->Width() - WindowWidth(zone)) / 2;
}

int WindowRow(THelpTextZone* zone) {
  const TWindow* help = zone->Window();
  // At least one row below the help window's top: a help window 20 high gives (20 - 9) / 2 = 5,
  // one 9 high gives 1.
  return help->ScreenRow() + std::max(1, (help->Height() - THelpSearchWindow::kHeight) / 2);
}

}  // namespace

TSearchWordsZone::TSearchWordsZone(TObject* owner, int x, int y, int width)
    : TTextZone(owner, x, y, width, 3, VocabularyText(kSearchWords).c_str(), kSearchWordsLength, 0,
                true) {}

bool TSearchWordsZone::HandleKey(int key, int character) {
  auto* window = static_cast<THelpSearchWindow*>(window_);
  // Enter and Escape are taken only while the words zone holds the focus; the rest goes to the
  // text zone.
  if (focused_ && key == kKeyEnter) {
    window->FindButton()->Press();
    return true;
  }
  if (focused_ && key == kKeyEscape) {
    window->CancelButton()->Press();
    return true;
  }
  return TTextZone::HandleKey(key, character);
}

std::string TSearchWordsZone::Words() {
  return std::string(LineText(1), static_cast<std::size_t>(LineLength(1)));
}

void TSearchWordsZone::SetWords(const std::string& words, bool selected) {
  ClearText();
  ReplaceLine(1, words);
  // The cursor goes one column past the last character.
  SetCursor(LineLength(1) + 1, 1, true);
  if (selected && LineLength(1) > 0) Select(1, 1, LineLength(1) + 1, 1);
}

THelpSearchWindow::THelpSearchWindow(THelpTextZone* zone)
    : TWindow(kSearchColour, WindowColumn(zone), WindowRow(zone), WindowWidth(zone), kHeight,
              VocabularyText(kSearchTitle).c_str()),
      zone_(zone) {
  const int width = Width();
  words_ = new TSearchWordsZone(this, 2, 2, width - 4);
  // Three buttons spread like the help window's five.
  const int q = (width - 7) / 3;
  const int r = (width - 7) % 3;
  auto button = [&](int i, int caption, int flags, const char* command) {
    auto* b = new TPushButton(this, (r + 3) / 2 + i * (q + 1), 5, q,
                              VocabularyText(caption).c_str(), flags, 3, true);
    b->SetPressHandler(&SearchCommand, command);
    return b;
  };
  find_ = button(0, kSearchFind, kButtonDefault, "1");
  allTopics_ = button(1, kSearchAllTopics, 0, "2");
  cancel_ = button(2, kSearchCancel, kButtonCancel, "0");
  // Closing the window acts as Cancel.
  SetCloseHandler(&SearchCommand, "0");
}

THelpSearchWindow::~THelpSearchWindow() {
  // Closed before its children are deleted, which goes in reverse order of creation.
  if (IsOpened()) Close();
  delete cancel_;
  delete allTopics_;
  delete find_;
  delete words_;
}

void THelpSearchWindow::Ask(const std::string& words, bool selected) {
  words_->SetWords(words, selected);
  Open();
  // The words zone gets the keyboard only after the window is open.
  words_->Focus();
}

}  // namespace orvex
