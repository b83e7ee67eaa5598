/*
 * Searches every topic of a loaded help file for words and turns the result into lines of a
 * generated topic. SearchOrder sorts topic numbers by where their text starts. SearchAllTopics
 * reads topics in that order through HelpAccess, counting matches with a WordMatcher and asking
 * SearchProgress whether to go on. ResultLines lays out the found topics with ResultTitle's titles
 * and right-aligned counts.
 */
#include "helpfile/topic_search.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "host/dos/dosname.h"

namespace orvex::helpfile {

namespace {

// Where a topic's text begins in the file; topics that begin at one position share it.
auto TextPosition(const TopicEntry& topic) {
  // Positions compare by offset first, then by the low three bits of bit_count.
  return std::pair(topic.offset, topic.bit_count & 7);
}

}  // namespace

std::vector<int> SearchOrder(const std::vector<TopicEntry>& topics) {
  // The order of the file: topics as the author wrote them, the Index last.
  std::vector<int> order(topics.size());
  std::iota(order.begin(), order.end(), 0);
  // The sort is stable, so topics at one position keep ascending numbers and sit next to each
  // other.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return TextPosition(topics[static_cast<std::size_t>(a)]) <
           TextPosition(topics[static_cast<std::size_t>(b)]);
  });
  return order;
}

std::string ResultTitle(std::string_view title, int topic, const std::vector<TopicEntry>& topics,
                        std::string_view indexCaption) {
  std::string shown = ZoneLineText(title);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  if (shown.empty() && topic >= 0 && static_cast<std::size_t>(topic) < topics.size()) {
    const std::string& name = topics[static_cast<std::size_t>(topic)].name;
    shown =
        dos::EqualsIgnoreAsciiCase(name, "index") ? std::string(indexCaption) : ZoneLineText(name);
  }
  if (shown.empty()) shown.append("#").append(std::to_string(topic));
  return shown;
}

bool SearchAllTopics(HelpAccess& help, const WordMatcher& words, AllTopicsResult& result,
                     const SearchProgress& progress) {
  result = AllTopicsResult();
  const int total = help.topicCount();
  const std::vector<int> order = SearchOrder(help.topics());
  const auto& topics = help.topics();
  // Stopping here returns with complete still false and searched 0.
  if (progress && !progress(0, total)) return true;
  if (words.empty()) {
    result.complete = true;
    return true;
  }
  const TopicEntry* previous = nullptr;
  int previousCount = 0;
  bool stopped = false;
  const bool read = help.ReadTopics(order, [&](int number, const HelpTopicText& text) {
    const TopicEntry& topic = topics[static_cast<std::size_t>(number)];
    int count = 0;
    // Topics sharing one position share their text: it is counted once.
    if (previous && TextPosition(*previous) == TextPosition(topic)) {
      count = previousCount;
    } else {
      for (const HelpLine& line : text.lines) count += words.Count(ZoneLineText(line.text));
    }
    previous = &topic;
    previousCount = count;
    if (count > 0) {
      result.topics.push_back({number, count, text.title});
      result.matches += count;
    }
    ++result.searched;
    // The callback sees 256, 512 and so on, but not a final total that is no multiple of the step.
    if (progress && result.searched % kSearchProgressStep == 0 &&
        !progress(result.searched, total)) {
      stopped = true;
      return false;
    }
    return true;
  });
  if (!read) return false;
  result.complete = !stopped;
  return true;
}

std::vector<HelpLine> ResultLines(const AllTopicsResult& result,
                                  const std::vector<TopicEntry>& topics,
                                  std::string_view indexCaption) {
  // Titles are cut so that the widest count still fits in the zone's columns.
  std::size_t digits = 1;
  for (const TopicMatches& t : result.topics) {
    digits = std::max(digits, std::to_string(t.count).size());
  }
  const std::size_t room = static_cast<std::size_t>(kZoneLineColumns) - 2 - digits;
  std::vector<std::string> titles;
  std::size_t width = 0;
  for (const TopicMatches& t : result.topics) {
    std::string title = ResultTitle(t.title, t.topic, topics, indexCaption);
    title.resize(std::min(title.size(), room));
    width = std::max(width, title.size());
    titles.push_back(std::move(title));
  }
  std::vector<HelpLine> lines;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const TopicMatches& t = result.topics[i];
    const std::string count = std::to_string(t.count);
    HelpLine line;
    // E.g. "Alpha" with 12 and "Be" with 3 give digits 2 and width 5. "Alpha" gets 2 blanks and
    // "Be" 6, so both lines are 9 wide and the counts end in one column.
    line.text =
        titles[i] + std::string(width - titles[i].size() + 2 + digits - count.size(), ' ') + count;
    // The link spans columns 1 to the cut title's length.
    line.links.push_back(
        {1, static_cast<int>(titles[i].size()), static_cast<std::int16_t>(t.topic)});
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace orvex::helpfile
