// The help file reader on arbitrary bytes: tree, index, every topic, and the whole coded
// text line by line.
#include <cstdint>
#include <string>
#include <vector>

#include "helpfile/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::helpfile;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  HelpFile help;
  if (HelpFile::FromBytes(bytes, help) == Error::kNone) {
    std::string title;
    std::vector<std::string> lines;
    for (const TopicEntry& topic : help.topics()) help.ReadTopic(topic, title, lines);
    help.FindTopic("Contents");
  }
  DecodeTree tree;
  if (LoadTree(bytes, tree) == Error::kNone) {
    BitReader reader(tree, bytes);
    std::string line;
    while (reader.DecodeLine(line)) {
      const Position p = reader.GetPosition();
      if (p.offset < 0 || static_cast<std::size_t>(p.offset) > size) __builtin_trap();
    }
  }
  return 0;
}
