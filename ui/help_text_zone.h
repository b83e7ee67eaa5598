// THelpTextZone: the hypertext text area of a help window. A read-only text zone that shows one
// topic of a help file at a time, draws its references as links, moves from link to link with
// Tab and Shift+Tab, follows a link with Enter or a double click, walks the previous/next
// chains, Contents, Index and a history of visited topics, and enables the five buttons of its
// window. THelpLineProperties carries the links of one line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_access.h"
#include "helpfile/text_match.h"
#include "platform/colours.h"
#include "ui/help_window.h"
#include "ui/line_properties.h"
#include "ui/text_zone.h"

namespace orvex {

using helpfile::HelpLink;

// The links of one line, in order of appearance (left to right).
class THelpLineProperties : public TLineProperties {
 public:
  explicit THelpLineProperties(std::vector<HelpLink> links) : links_(std::move(links)) {}
  const std::vector<HelpLink>& Links() const { return links_; }

 private:
  std::vector<HelpLink> links_;
};

// Vocabulary number of the Index topic's caption.
inline constexpr int kIndexCaption = 30;
// Vocabulary numbers of the notes after a new version of the help file came.
inline constexpr int kNoteReloaded = 130;
inline constexpr int kNoteNotReloaded = 131;
// Lines of a help topic are cut to this many characters.
inline constexpr int kHelpLineLength = 132;

// Attributes of links (ordinary text uses the zone's own).
inline constexpr std::uint8_t kSelectedLinkAttribute = MakeAttribute(kYellow, kGreen);
inline constexpr std::uint8_t kLinkInSelection =
    MakeAttribute(kGreen, kBlack);  // zone focused, window active
inline constexpr std::uint8_t kSelectedLinkInSelection =
    MakeAttribute(kYellow, kBlack);                                                    // the same
inline constexpr std::uint8_t kLinkInDimSelection = MakeAttribute(kGreen, kDarkGrey);  // otherwise
inline constexpr std::uint8_t kSelectedLinkInDimSelection = MakeAttribute(kYellow, kDarkGrey);

class THelpSearchWindow;

// The topic number of the generated topic that shows the result of a search of all topics.
inline constexpr int kResultTopic = -2;

// A search of all topics as its generated topic shows it.
struct SearchResult {
  std::string words;
  std::string caption;
  std::vector<helpfile::HelpLine> lines;
};

class THelpTextZone : public TTextZone {
 public:
  // A topic left for another one, with the view it had.
  struct HistoryEntry {
    int topic = -1;
    int leftColumn = 0;
    int topLine = 0;
    int cursorColumn = 0;
    int cursorLine = 0;
    // The result shown, for the generated topic of a search.
    std::shared_ptr<const SearchResult> result;
  };

  // Everything a zone shows and knows, handed to a new zone when its window is laid out
  // again.
  struct State;

  THelpTextZone(TObject* owner, int x, int y, int width, int height);
  ~THelpTextZone() override;

  bool MouseDoubleClick(int column, int row) override;
  bool HandleKey(int key, int character) override;
  void DrawLine(TextLine* line, int number) override;
  void CursorMoved() override;
  // Held back while a topic's lines arrive, told once when they are all in.
  void LinesChanged() override;
  void TextChanged() override;

  // The buttons the zone enables and disables (null entries are skipped).
  void SetButtons(const std::array<TObject*, kHelpButtonCount>& buttons);

  bool LoadHelpFile(const std::string& name);
  bool IsLoaded() const { return access_->loaded(); }
  // Loads the file of the last LoadHelpFile again (it was compiled again) and shows the same
  // topic, by name, at the same view and cursor (clamped to the new text), else Contents,
  // else Index; the history keeps the topics that are still there, a search's result and the
  // search window stay. A note in the caption tells; a file that cannot be loaded is not
  // taken: what is shown stays, and the note says so. False then.
  bool ReloadHelpFile();
  void ResetHelp();
  // Nothing while a failed load's message is shown: it stays.
  bool ShowTopic(std::string_view name, bool remember);
  // The history emptied (Back disabled), then the topic shown from its first line.
  bool ShowTopicAfresh(std::string_view name);
  void ShowContents();
  void ShowIndex();
  void GoBack();
  void ShowPrevious();
  void ShowNext();

  // Shows topic number topic of the index (message 122 for a number outside it); with
  // remember the topic left goes on the history.
  bool GoToTopic(int topic, bool remember);

  // Searching (help_search.cpp). Ctrl+F or '/' opens the search window; F3 and Shift+F3
  // find the words again forward and backward; printable keys in the Index jump to the key
  // word that begins with the letters typed so far.
  void OpenSearch();
  // Finds words from the cursor forward, as the search window's Find button does.
  bool FindWords(const std::string& words);
  // F3 (forward) and Shift+F3: the next or previous match of the last words, wrapping around.
  bool FindAgain(bool forward);
  // Searches every topic for words and shows the result as a generated topic; false when it
  // was stopped or the file could not be read.
  bool SearchAllTopics(const std::string& words);
  const std::string& SearchWords() const { return searchWords_; }
  bool ShowingResult() const { return currentTopic_ == kResultTopic; }
  THelpSearchWindow* SearchWindow() const { return searchWindow_.get(); }

  // The first link of the line that covers the column, or null.
  const HelpLink* LinkAt(int column, int line);

  // Takes the shown topic, the history, the loaded file and the view out of the zone, which
  // is left empty; PutState gives them to another zone (of any size) of an open window.
  std::unique_ptr<State> TakeState();
  void PutState(std::unique_ptr<State> state);

  int CurrentTopic() const { return currentTopic_; }
  const std::vector<HistoryEntry>& History() const { return history_; }
  const HelpLink* SelectedLink() const { return selectedLink_; }
  int SelectedLinkLine() const { return selectedLinkLine_; }
  helpfile::HelpAccess& Access() { return *access_; }

 protected:
  void ShowTopicText();
  // A message of the help file in the zone, with the file's name (UTF-8, as the system
  // names it) as the caption.
  void ShowError(const std::string& fileName, int number);
  void RememberPosition();
  void EnableButton(int button, bool enable);
  // Empties the text, editable, for new lines; no link stays selected.
  void ClearLines();
  // A topic's lines go in after the empty line ClearText left, which EndFill removes. Nothing
  // is drawn and nobody is told until the last line is in: a topic can have hundreds of
  // thousands of lines.
  void BeginFill();
  void AddLine(int number, helpfile::HelpLine& line);
  void EndFill();
  // Tab and Shift+Tab: the cursor to the next or previous link, wrapping around the text.
  void NextLink();
  void PreviousLink();

  // Searching (help_search.cpp).
  bool SearchKey(int key);
  // Follows a link: to its topic, and from a search's result to the first match there.
  void FollowLink(int topic);
  void ShowResult(std::shared_ptr<const SearchResult> result);
  void SelectMatch(const helpfile::FoundMatch& match);
  // A note in the caption until the next key; the caption comes back unless it changed.
  void ShowNote(int message);
  bool IsIndexTopic() const;
  bool TypeAhead(int key);

  std::unique_ptr<helpfile::HelpAccess> access_;
  // The last load failed; its message is shown.
  bool loadFailed_ = false;
  int currentTopic_ = -1;
  // Top last.
  std::vector<HistoryEntry> history_;
  const HelpLink* selectedLink_ = nullptr;
  int selectedLinkLine_ = 0;
  std::array<TObject*, kHelpButtonCount> buttons_{};
  bool filling_ = false;
  bool fillOpened_ = false;
  std::string searchWords_;
  std::shared_ptr<const SearchResult> result_;  // shown while currentTopic_ is kResultTopic
  helpfile::TypeAhead typeAhead_;
  std::string noteCaption_;  // the caption that shows a note
  std::string noteHidden_;   // the caption the note hides
  std::unique_ptr<THelpSearchWindow> searchWindow_;
  std::string helpFileName_;  // as given to LoadHelpFile
};

struct THelpTextZone::State {
  std::unique_ptr<helpfile::HelpAccess> access;
  bool loadFailed = false;
  int currentTopic = -1;
  std::vector<HistoryEntry> history;
  std::string caption;
  std::vector<helpfile::HelpLine> lines;
  HistoryEntry view;
  std::array<bool, kHelpButtonCount> enabled{};
  std::string searchWords;
  std::shared_ptr<const SearchResult> result;
  std::string helpFileName;
};

}  // namespace orvex
