// THelpSearchWindow: the small window a help text zone opens over its help window to ask for
// the words to search: a one-line text zone for the words and the buttons Find, All topics
// and Cancel. Enter finds in the topic, Escape cancels; the words searched last are offered
// again, selected, so that typing replaces them.
#pragma once

#include <string>

#include "ui/push_button.h"
#include "ui/text_zone.h"
#include "ui/window.h"

namespace orvex {

class THelpTextZone;

// Vocabulary numbers of the search window and of the notes of a search.
inline constexpr int kSearchTitle = 85;
inline constexpr int kSearchFind = 86;
inline constexpr int kSearchAllTopics = 87;
inline constexpr int kSearchCancel = 88;
inline constexpr int kSearchWords = 89;
inline constexpr int kNoteFromTop = 123;
inline constexpr int kNoteFromBottom = 124;
inline constexpr int kNoteNotFound = 125;
inline constexpr int kResultCaption = 126;
inline constexpr int kSearchProgress = 127;
inline constexpr int kNoteStopped = 128;
inline constexpr int kNoResult = 129;

// The longest words a search takes.
inline constexpr int kSearchWordsLength = 80;

// The words: one line; Enter presses Find and Escape Cancel, the rest is a text zone's.
class TSearchWordsZone : public TTextZone {
 public:
  TSearchWordsZone(TObject* owner, int x, int y, int width);
  bool HandleKey(int key, int character) override;
  // The words as typed (the first line).
  std::string Words();
  // Shows words with the cursor behind them; selected, typing or a paste replaces them and
  // a moving key drops the selection.
  void SetWords(const std::string& words, bool selected);
};

class THelpSearchWindow : public TWindow {
 public:
  static constexpr int kWidth = 50;
  static constexpr int kHeight = 9;

  // Centred over the zone's window, at most as wide as it.
  explicit THelpSearchWindow(THelpTextZone* zone);
  ~THelpSearchWindow() override;

  // Opens with words in the words zone, which has the keyboard: the words of the last search
  // offered selected, or words being typed taken up again as they were.
  void Ask(const std::string& words, bool selected = true);

  THelpTextZone* Zone() const { return zone_; }
  TSearchWordsZone* WordsZone() const { return words_; }
  TPushButton* FindButton() const { return find_; }
  TPushButton* AllTopicsButton() const { return allTopics_; }
  TPushButton* CancelButton() const { return cancel_; }

 private:
  THelpTextZone* zone_;
  TSearchWordsZone* words_ = nullptr;
  TPushButton* find_ = nullptr;
  TPushButton* allTopics_ = nullptr;
  TPushButton* cancel_ = nullptr;
};

}  // namespace orvex
