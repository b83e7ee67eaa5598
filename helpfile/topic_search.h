// Searching every topic of a help file for words: each topic decoded as a help text zone
// shows it (references turned into their key words, lines as the zone holds them) and its
// text lines searched with the fold of key word ordering.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "helpfile/help_access.h"
#include "helpfile/text_match.h"

namespace orvex::helpfile {

struct TopicMatches {
  int topic = -1;     // topic number
  int count = 0;      // matches in its text lines
  std::string title;  // its title line
};

inline bool operator==(const TopicMatches& a, const TopicMatches& b) {
  return a.topic == b.topic && a.count == b.count && a.title == b.title;
}

struct AllTopicsResult {
  bool complete = false;             // false when the search was stopped
  std::vector<TopicMatches> topics;  // topics with matches, in the order of the file
  long long matches = 0;             // all matches of those topics
  int searched = 0;                  // topics searched before the end or the stop
};

// Called with the topics searched so far and the number of topics, before the first and
// then every kSearchProgressStep topics; answering false stops the search.
using SearchProgress = std::function<bool(int done, int total)>;
inline constexpr int kSearchProgressStep = 256;

// The order a search of all topics reads them in: the order of the file, the Index last.
std::vector<int> SearchOrder(const std::vector<TopicEntry>& topics);

// What a result shows for a topic: its title line as the zone holds it, trailing blanks
// dropped; a topic without title its name, the Index indexCaption; "#" and the number when
// even that is empty.
std::string ResultTitle(std::string_view title, int topic, const std::vector<TopicEntry>& topics,
                        std::string_view indexCaption);

// Searches the loaded file of help. False with message 120 or 121 in help when the file
// cannot be read; true otherwise, also when stopped (result.complete tells).
bool SearchAllTopics(HelpAccess& help, const WordMatcher& words, AllTopicsResult& result,
                     const SearchProgress& progress = {});

// The lines of the generated topic that shows a result: one line per topic found, its title
// as a link to it (a topic without title shows its name, the Index indexCaption), then the
// number of its matches, the numbers one below the other.
std::vector<HelpLine> ResultLines(const AllTopicsResult& result,
                                  const std::vector<TopicEntry>& topics,
                                  std::string_view indexCaption);

}  // namespace orvex::helpfile
