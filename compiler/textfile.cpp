/*
 * Writes the help text out as plain text. Each title is framed by two rule lines of width
 * characters. Each reference becomes its key word followed by a number such as " (01)". After each
 * topic, a list maps those numbers to the titles, or the names, of their targets. The scan moves
 * from a header to its title line and then to the text lines, and the <#> marker ends the output.
 */
#include <cstdio>

#include "compiler/compilation.h"
#include "helpfile/helpfile.h"

namespace orvex::compiler {

void Compilation::WriteTextHelp(std::string_view in, int width, std::string& out) {
  const std::size_t rule_width = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::string upper = std::string(rule_width, '\xDF') + "\n";
  const std::string lower = std::string(rule_width, '\xDC') + "\n";
  enum class State { kLooking, kTitle, kText } state = State::kLooking;
  std::string remembered;
  std::vector<int> refs;                       // target source indices, in order of first use
  std::vector<int> ref_number(topics.size());  // per source index, 0 when not listed
  std::size_t highest = 0;

  auto write_list = [&] {
    out += "\n\xB3\n";
    for (std::size_t n = 1; n <= highest; ++n) {
      const Topic& t = topics[refs[n - 1]];
      char number[32];
      std::snprintf(number, sizeof number, "\xB3 (%02zu) \t-> ", n);
      out += number;
      out += t.title.empty() ? t.name : t.title;
      out += '\n';
    }
    out += "\xB3\n";
  };

  for (std::size_t start = 0; start < in.size();) {
    const std::string_view line = TakeLine(in, start);
    const bool header = helpfile::IsMarkerLine(line);
    // A marker line inside the text closes the topic and is handled as the next header in the same
    // pass.
    if (state == State::kText && header) state = State::kLooking;
    switch (state) {
      case State::kLooking:
        if (!header) break;
        // The previous topic's list is written before the next header, including the closing <#>,
        // so the last topic gets its list too.
        if (highest > 0) {
          write_list();
          highest = 0;
        }
        remembered.assign(line.substr(1, std::min(line.find('>') - 1, kMaxTopicName)));
        if (line.substr(0, 3) == "<#>") return;
        state = State::kTitle;
        break;
      case State::kTitle: {
        // Numbering starts again for each topic; only the entries listed in refs are cleared, not
        // the whole vector.
        for (int r : refs) ref_number[r] = 0;
        refs.clear();
        std::string_view title = line;
        if (!title.empty() && title.back() == '\n') title.remove_suffix(1);
        out += '\n';
        out += upper;
        out += ' ';
        out.append(title.empty() ? std::string_view(remembered) : title);
        out += '\n';
        out += lower;
        out += '\n';
        state = State::kText;
        break;
      }
      case State::kText: {
        std::size_t last = 0;
        ScanReferences(line, [&](const Reference& ref, bool complete) {
          if (!complete) return ref.open + 3;
          const std::string_view key = line.substr(ref.open + 3, ref.close - ref.open - 3);
          out.append(line, last, ref.open - last);
          out.append(key);
          // An empty key word leaves nothing behind, not even a number, and a target that is not
          // found leaves only the key word. Example: the third distinct target found in a topic
          // gets " (03)", and each later reference to it gets " (03)" again.
          if (!key.empty()) {
            if (const Topic* t = Find(line.substr(ref.lt + 1, ref.gt - ref.lt - 1))) {
              int& number = ref_number[t->source_index];
              if (number == 0) {
                refs.push_back(t->source_index);
                number = static_cast<int>(refs.size());
              }
              highest = std::max(highest, static_cast<std::size_t>(number));
              char mark[32];
              std::snprintf(mark, sizeof mark, " (%02d)", number);
              out += mark;
            }
          }
          last = ref.gt + 1;
          return ref.gt + 1;
        });
        out.append(line, last, std::string_view::npos);
        break;
      }
    }
  }
}

}  // namespace orvex::compiler
