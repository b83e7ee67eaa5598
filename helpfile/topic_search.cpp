#include "helpfile/topic_search.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "host/dos/dosname.h"

namespace orvex::helpfile {

bool SearchAllTopics(HelpAccess& help, const WordMatcher& words, AllTopicsResult& result,
                     const SearchProgress& progress) {
  result = AllTopicsResult();
  const int total = help.topicCount();
  // The order of the file: topics as the author wrote them, the Index last.
  std::vector<int> order(static_cast<std::size_t>(total));
  std::iota(order.begin(), order.end(), 0);
  const auto& topics = help.topics();
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const TopicEntry& x = topics[static_cast<std::size_t>(a)];
    const TopicEntry& y = topics[static_cast<std::size_t>(b)];
    return std::pair(x.offset, x.bit_count & 7) < std::pair(y.offset, y.bit_count & 7);
  });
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
    if (previous && previous->offset == topic.offset &&
        (previous->bit_count & 7) == (topic.bit_count & 7)) {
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
    std::string title = ZoneLineText(t.title);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    if (title.empty() && t.topic >= 0 && static_cast<std::size_t>(t.topic) < topics.size()) {
      const std::string& name = topics[static_cast<std::size_t>(t.topic)].name;
      title = dos::EqualsIgnoreAsciiCase(name, "index") ? std::string(indexCaption)
                                                        : ZoneLineText(name);
    }
    if (title.empty()) title.append("#").append(std::to_string(t.topic));
    title.resize(std::min(title.size(), room));
    width = std::max(width, title.size());
    titles.push_back(std::move(title));
  }
  std::vector<HelpLine> lines;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const TopicMatches& t = result.topics[i];
    const std::string count = std::to_string(t.count);
    HelpLine line;
    line.text =
        titles[i] + std::string(width - titles[i].size() + 2 + digits - count.size(), ' ') + count;
    line.links.push_back(
        {1, static_cast<int>(titles[i].size()), static_cast<std::int16_t>(t.topic)});
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace orvex::helpfile
