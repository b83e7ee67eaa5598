#include "compiler/compilation.h"

namespace orvex::compiler {
namespace {

std::string UpperName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

void ExpandTabs(const std::string& in, std::string& out) {
  out.clear();
  for (char c : in) {
    if (c == '\t') {
      out.append(8 - out.size() % 8, ' ');
    } else {
      out.push_back(c);
    }
  }
}

bool IsDirective(std::string_view line) {
  if (line.size() < 3 || line[0] != '[') return false;
  return StartsIgnoreCase(line.substr(1), "kw") || line.compare(1, 2, "<<") == 0 ||
         line.compare(1, 2, ">>") == 0;
}

}  // namespace

bool Compilation::ExpandFile(std::FILE* file, const std::string& name, bool is_name,
                             std::string& out, int depth) {
  DosLineReader reader(file, utf8);
  const std::string record_name = UpperName(name);
  std::string piece;
  std::string line;
  std::string unit;
  std::int64_t counter = 0;
  LineNumbers numbers;
  while (reader.Next(piece)) {
    numbers.Next(piece);
    if (piece.empty() || piece.back() != '\n') piece.push_back('\n');
    if (piece.find('\t') != std::string::npos) {
      ExpandTabs(piece, line);
    } else {
      line.swap(piece);
    }
    ++counter;
    if (line[0] == '[' && line[1] == '@') {
      if (const std::optional<std::string> include = IncludeName(line)) {
        const IncludeFile inc = OpenInclude(*include, depth);
        if (!inc) {
          ReportPlace(
              {name, is_name, numbers.number(), "the included file cannot be opened", line});
          return false;
        }
        if (!ExpandFile(inc.get(), *include, false, out, depth + 1)) return false;
        continue;
      }
      Say("Failed\n    . Invalid macro : " + line);
      ReportPlace({name, is_name, numbers.number(), "a macro other than [@include(File)]", line});
      return false;
    }
    if (line[0] == ';') continue;

    const std::size_t first_gt = line[0] == '<' ? line.find('>') : std::string::npos;
    if (first_gt != std::string::npos) {
      // A header becomes a name line and a title line, scanned together below.
      std::string_view name = std::string_view(line).substr(1, first_gt - 1);
      while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      std::string_view title =
          std::string_view(line).substr(first_gt + 1, line.size() - first_gt - 2);
      title = TrimBlanks(title, false);
      unit.clear();
      unit.push_back('<');
      unit.append(name);
      unit.append(">\n");
      unit.append(title);
      unit.push_back('\n');
    } else {
      if (IsDirective(line)) {
        if (line[3] == ']') continue;
        suspicious.push_back({record_name, is_name, counter});
      }
      unit.swap(line);
    }

    // References: an empty key word gets the title of its target.
    const std::size_t unit_start = out.size();
    std::size_t last = 0;
    ScanReferences(unit, [&](const Reference& ref, bool complete) {
      if (!complete) suspicious.push_back({record_name, is_name, counter});
      if (!complete || ref.close != ref.open + 3) return ref.open + 3;
      out.append(unit, last, ref.open + 3 - last);
      last = ref.open + 3;
      if (Topic* t = Find(std::string_view(unit).substr(ref.lt + 1, ref.gt - ref.lt - 1))) {
        // The stored title loses its trailing blanks and tabs for good.
        while (!t->title.empty() && (t->title.back() == ' ' || t->title.back() == '\t')) {
          t->title.pop_back();
        }
        out.append(t->title);
      }
      return ref.gt + 1;
    });
    out.append(unit, last, std::string::npos);
    // Once a topic has begun, only lines that begin with '<' can be refused.
    if (!unresolvable_ && (!expanded_header_ || first_gt != std::string::npos || unit[0] == '<')) {
      // The line as read: a header's own line, else the text line (now in unit).
      NoteUnresolvable(std::string_view(out).substr(unit_start), name, is_name, numbers.number(),
                       first_gt != std::string::npos ? line : unit);
    }
  }
  return ReadToEnd(reader, name, is_name, numbers.number());
}

void Compilation::NoteUnresolvable(std::string_view text, const std::string& name, bool is_name,
                                   std::int64_t line, std::string_view found) {
  // The lines as link resolution takes them: a header's name line and title line, or a text
  // line.
  for (std::size_t start = 0; start < text.size();) {
    const bool first = start == 0;
    const std::string_view piece = TakeLine(text, start);
    const std::size_t gt = piece[0] == '<' ? piece.find('>') : std::string_view::npos;
    if (gt != std::string_view::npos) {
      if (piece.substr(0, 3) == "<#>") continue;
      if (Find(piece.substr(1, gt - 1)) == nullptr) {
        // Collection keeps the blanks inside < >, expansion drops them; a title read as a
        // header names what its first < > holds.
        unresolvable_ = SourcePlace{
            name, is_name, line,
            first ? "blanks inside the < > of a topic header" : "a title that begins with <name>",
            std::string(found)};
        return;
      }
      expanded_header_ = true;
    } else if (!expanded_header_) {
      unresolvable_ = SourcePlace{name, is_name, line, "text before the first topic header",
                                  std::string(found)};
      return;
    }
  }
}

bool Compilation::Expand(std::FILE* source, const std::string& source_name,
                         std::string& preprocessed) {
  return ExpandFile(source, source_name, true, preprocessed, 0);
}

}  // namespace orvex::compiler
