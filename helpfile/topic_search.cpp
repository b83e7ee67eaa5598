#include "helpfile/topic_search.h"

#include <algorithm>
#include <numeric>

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
      result.topics.push_back({number, count});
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

}  // namespace orvex::helpfile
