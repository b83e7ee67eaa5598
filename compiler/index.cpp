/*
 * Appends the index topic and turns the help text into its linked form. AddIndexTopic adds an
 * Index topic that lists each key word as a reference to its topic, then the closing <#> marker.
 * ResolveLinks rewrites each topic header as <> and each reference target as a topic number, and
 * stops at the first header it cannot find or at text before any header.
 */
#include <cstdio>

#include "compiler/compilation.h"

namespace orvex::compiler {

void Compilation::AddIndexTopic(std::string& out) {
  if (!keywords.empty()) {
    // A letter rule is width characters long: the two marks, two blanks and the letter make five,
    // then width-5 more follow. The floor of 5 keeps width-5 from wrapping.
    const std::size_t width = std::max<std::size_t>(longest_keyword, 5);
    out += "\n<Index>\n\n";
    bool first = true;
    char letter = 0;
    for (const KeyWord& k : keywords) {
      const char l = UpperAscii(k.folded[0]);
      // A new rule starts whenever the first letter differs from the previous key word's, so
      // letters are grouped only where equal letters sit next to each other in keywords.
      if (first || l != letter) {
        if (!first) out += '\n';
        out += "\xC4 ";
        out += l;
        out += " \xC4";
        out.append(width - 5, '\xC4');
        out += "\n\n";
        first = false;
        letter = l;
      }
      out += "[..";
      out += k.text;
      out += "]<";
      out += topics[k.topic].name;
      out += ">\n";
    }
  }
  out += "\n<#>\n";
  Say("Done\n");
}

bool Compilation::ResolveLinks(std::string_view in, std::string& out) {
  out.reserve(in.size());
  bool have_topic = false;
  for (std::size_t start = 0; start < in.size();) {
    const std::string_view line = TakeLine(in, start);
    if (line[0] == '<' && line.find('>') != std::string_view::npos) {
      if (line.substr(0, 3) == "<#>") {
        out.append(line);
        continue;
      }
      if (!Find(line.substr(1, line.find('>') - 1))) {
        Say("Failed\n    . Abnormal program termination\n");
        // The source place recorded during expansion, if there is one, points the user to the line
        // that caused this.
        if (unresolvable_) ReportPlace(*unresolvable_);
        return false;
      }
      have_topic = true;
      out += "<>\n";
      continue;
    }
    if (!have_topic) {
      Say("Failed\n    . Abnormal program termination\n");
      if (unresolvable_) ReportPlace(*unresolvable_);
      return false;
    }
    std::size_t last = 0;
    ScanReferences(line, [&](const Reference& ref, bool complete) {
      if (!complete) return ref.open + 3;
      // Example: "[..Open]<Files>", with Files numbered 10, becomes "[..Open]<000A>". Everything
      // up to '<' is copied, and last stops at '>' so that the next append keeps it.
      out.append(line, last, ref.lt + 1 - last);
      if (const Topic* t = Find(line.substr(ref.lt + 1, ref.gt - ref.lt - 1))) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(t->number));
        out += hex;
      } else {
        out += "FFFF";
      }
      last = ref.gt;
      return ref.gt + 1;
    });
    out.append(line, last, std::string_view::npos);
  }
  Say("Done\n");
  return true;
}

}  // namespace orvex::compiler
