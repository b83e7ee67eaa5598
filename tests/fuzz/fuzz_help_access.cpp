// The viewer's reading of a help file on arbitrary bytes: the index, every topic, and
// every link followed to its topic, and the all-topics search. Nothing may crash, hang or
// point outside a line.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "helpfile/help_access.h"
#include "helpfile/topic_search.h"

namespace {

const std::string& HelpFilePath() {
  static std::string path;
  if (path.empty()) {
    static char templ[] = "/tmp/fuzz-help-access-XXXXXX";
    if (!::mkdtemp(templ)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(templ, ignored);
    });
    path = std::string(templ) + "/fuzz.hlp";
  }
  return path;
}

void CheckLine(const orvex::helpfile::HelpLine& line, int topicCount) {
  for (const orvex::helpfile::HelpLink& link : line.links) {
    if (link.firstColumn < 1 || link.lastColumn < link.firstColumn ||
        static_cast<std::size_t>(link.lastColumn) > line.text.size() || link.topic < -1 ||
        link.topic >= topicCount) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::helpfile;
  const std::string& path = HelpFilePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  HelpAccess help;
  if (!help.ReadHelpIndex(path)) {
    if (help.message().number != kMessageNotFound && help.message().number != kMessageInvalid) {
      __builtin_trap();
    }
    return 0;
  }
  const int count = help.topicCount();
  help.FindTopic("Contents");
  HelpTopicText text;
  HelpTopicText target;
  for (int i = 0; i < count; ++i) {
    if (!help.LoadTopic(i, text)) __builtin_trap();
    for (HelpLine& line : text.lines) {
      if (line.text.size() + 1 > kLineBufferSize) __builtin_trap();
      CheckLine(line, count);
      CutLine(line, 132);
      CheckLine(line, count);
      for (const HelpLink& link : line.links) {
        if (link.topic >= 0 && !help.LoadTopic(link.topic, target)) __builtin_trap();
      }
    }
    const TopicEntry& t = help.topics()[static_cast<std::size_t>(i)];
    if (t.next >= count || t.previous >= count) __builtin_trap();
  }
  // The search reads what showing reads, up to where another topic begins at the most, so
  // it never finds more in a topic than the topic shows.
  const WordMatcher words("\x82");
  AllTopicsResult result;
  if (!SearchAllTopics(help, words, result)) __builtin_trap();
  if (!result.complete || result.searched != count) __builtin_trap();
  long long matches = 0;
  for (const TopicMatches& found : result.topics) {
    if (found.topic < 0 || found.topic >= count || found.count <= 0) __builtin_trap();
    matches += found.count;
    if (!help.LoadTopic(found.topic, text)) __builtin_trap();
    int shown = 0;
    for (const HelpLine& line : text.lines) shown += words.Count(ZoneLineText(line.text));
    if (found.count > shown) __builtin_trap();
  }
  if (matches != result.matches) __builtin_trap();
  return 0;
}
