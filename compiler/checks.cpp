/*
 * Runs the compiler's checks, each writing Ok, Not Ok or Failed to the console, followed by
 * indented findings. Most of them walk the topics in name order, so the table must be numbered
 * first. CheckDuplicates relies on that order putting names that are equal but for ASCII case side
 * by side. CheckChains changes the table it reports on. CheckLinks decodes the compressed help
 * file and records each topic's offset, line count and width, and CheckWindowSize reads those
 * widths.
 */
#include <algorithm>

#include "compiler/compilation.h"

namespace orvex::compiler {
namespace {

// The number in a reference: the longest hexadecimal prefix of its four characters.
unsigned HexPrefix(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      // The first character that is not a hex digit ends the number: "1Fz0" gives 0x1F, and text
      // that begins with a non-digit gives 0.
      break;
    }
    value = value * 16 + static_cast<unsigned>(d);
  }
  return value;
}

}  // namespace

void Compilation::CheckSuspiciousLines() {
  if (suspicious.empty()) {
    Say("Ok\n");
    return;
  }
  Say("Not Ok\n");
  const SuspiciousLine* before = nullptr;
  for (const SuspiciousLine& s : suspicious) {
    // The file name line is written whenever the file differs from the entry just before, so
    // entries of one file are grouped only where they are adjacent in the list.
    if (!before || s.file != before->file) {
      Say("    . In '");
      if (s.is_name) {
        console.WriteName(s.file);
      } else {
        Say(s.file);
      }
      Say("' :\n");
    }
    Say("       - Line " + std::to_string(s.line) + "\n");
    before = &s;
  }
}

void Compilation::CheckNameLength() {
  bool found = false;
  for (int index : order) {
    const Topic& t = topics[index];
    if (t.name.size() <= kMaxTopicName) continue;
    if (!found) Say("Not Ok\n    . Too long (max : 80 characters)\n");
    found = true;
    Say("       - <" + t.name + ">\n");
  }
  if (!found) Say("Ok\n");
}

void Compilation::CheckSpecialTopics() {
  if (!Find("Contents")) {
    Say("Not Ok\n    . <Contents> is missing\n");
  } else {
    Say("Ok\n");
  }
}

void Compilation::CheckDuplicates() {
  bool found = false;
  // Equal names are found only as neighbours in name order. Three names that are equal ignoring
  // case make two pairs, so two lines are printed.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    const Topic& a = topics[order[i]];
    const Topic& b = topics[order[i + 1]];
    if (a.name.size() != b.name.size() || LowerAscii(a.name) != LowerAscii(b.name)) continue;
    if (!found) Say("Not Ok\n");
    found = true;
    Say("    . <" + a.name + ">\n");
  }
  if (!found) Say("Ok\n");
}

void Compilation::CheckChains() {
  bool found = false;
  for (int pass = 0; pass < 2; ++pass) {
    bool listed = false;
    for (int index : order) {
      Topic& t = topics[index];
      int& chain = pass == 0 ? t.previous : t.next;
      // A bad chain is listed once and reset to none, so a second call finds nothing to report.
      // Pass 0 handles previous chains and pass 1 next chains, each under its own heading.
      if (chain != kBadChain) continue;
      chain = kNoChain;
      if (!found) Say("Not Ok\n");
      found = true;
      if (!listed) {
        Say(pass == 0 ? "    . Invalid previous topic for : \n"
                      : "    . Invalid next topic for : \n");
      }
      listed = true;
      Say("       - <" + t.name + ">\n");
    }
  }
  if (!found) Say("Ok\n");
}

bool Compilation::CheckLinks(const helpfile::DecodeTree& tree, std::string_view file) {
  helpfile::BitReader reader(tree, file);
  std::string line;
  // The first decoded line must begin with '<'; anything else is taken as not being a help file.
  if (!reader.DecodeLine(line) || line[0] != '<') {
    Say("Failed\n    . Invalid help file\n");
    return false;
  }
  auto abnormal = [this] {
    Say("Failed\n    . Abnormal program termination\n");
    return false;
  };
  bool any_finding = false;
  std::size_t next_source = 0;
  Topic* current = nullptr;
  bool current_listed = false;
  for (;;) {
    // A line beginning "<#>" ends the text, and reaching it is the only way this returns true.
    if (line.compare(0, 3, "<#>") == 0) {
      if (!any_finding) Say("Ok\n");
      return true;
    }
    if (line.find('>') != std::string::npos) {
      // Each header line takes the next topic in source order. Headers beyond the table get no
      // topic, and their lines are decoded but not measured.
      current = next_source < topics.size() ? &topics[next_source] : nullptr;
      ++next_source;
      current_listed = false;
      if (current) {
        // The position just after the header line is where that topic's text will be read from.
        const helpfile::Position p = reader.GetPosition();
        current->offset = p.offset;
        current->bit_count = p.bit_count;
        current->width = 0;
        current->line_count = 0;
      }
      // The line after the header is decoded and then overwritten by the inner loop, so it is
      // neither counted nor measured.
      if (!reader.DecodeLine(line)) return abnormal();
    }
    for (;;) {
      if (!reader.DecodeLine(line)) return abnormal();
      // A line beginning '<' ends the topic; the outer loop then decides whether it is the end
      // marker or the next header.
      if (line[0] == '<') break;
      if (!current) continue;
      ++current->line_count;
      // The last character, the line end, is not measured. Each numbered reference takes 10 off
      // the width, so a 40-character line with two of them counts 20.
      const std::string_view text = std::string_view(line).substr(0, line.size() - 1);
      std::int64_t width = static_cast<std::int64_t>(text.size());
      // A reference counts only when ']', '<' and '>' follow it with exactly four characters
      // between '<' and '>'. For any other, the scan resumes just past its "[..".
      ScanReferences(text, [&](const Reference& ref, bool complete) {
        // Only a '>' five characters after the '<' closes a numbered reference.
        if (!complete || ref.gt != ref.lt + 5) return ref.open + 3;
        width -= 10;
        const std::string_view key = text.substr(ref.open + 3, ref.close - ref.open - 3);
        // A number of 0xFFFF is reported as an unknown topic for the key word. An empty key with
        // any other number is reported as a link without a key word.
        const unsigned number = HexPrefix(text.substr(ref.lt + 1, 4));
        if (key.empty() || number == 0xFFFF) {
          if (!any_finding) Say("Not Ok\n");
          any_finding = true;
          if (!current_listed) Say("    . In <" + current->name + ">\n");
          current_listed = true;
          if (number == 0xFFFF) {
            Say("       - unknown topic for key word '" + std::string(key) + "'\n");
          } else {
            Say("       - link without key word to a help window without title\n");
          }
        }
        return ref.gt + 1;
      });
      current->width = std::max(current->width, width);
    }
  }
}

void Compilation::CheckWindowSize(int width) {
  bool found = false;
  for (int index : order) {
    const Topic& t = topics[index];
    // The widths are those CheckLinks recorded; a width equal to the limit passes.
    if (t.width <= width) continue;
    if (!found) Say("Not Ok\n    . Too large (max : " + std::to_string(width) + " characters)\n");
    found = true;
    Say("       - <" + t.name + "> (" + std::to_string(t.width) + ")\n");
  }
  if (!found) Say("Ok\n");
}

}  // namespace orvex::compiler
