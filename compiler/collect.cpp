/*
 * Reads the source and its includes line by line to build the topic table and the key word list,
 * then numbers the topics. CollectTopics starts CollectFile on the main source. CollectFile
 * recurses into each include, sharing the header flag and the current topic, so a topic's header
 * lines may continue across an include. Header lines following a topic line add key words and
 * chain names. Number then appends an Index topic when there are key words, sorts the topics and
 * key words, and turns chain names into topic numbers.
 */
#include <algorithm>
#include <cstdio>
#include <memory>

#include "compiler/compilation.h"
#include "helpfile/text_match.h"
#include "host/dos/dosname.h"

namespace orvex::compiler {

// Only line is folded, so word must already be lower case: "[KW]x" starts with "[kw]" but never
// with "[KW]".
bool StartsIgnoreCase(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

namespace {

std::string_view WithoutLineEnd(std::string_view line) {
  // Only a line feed is removed; a piece cut from a long line has none.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

}  // namespace

std::optional<std::string> IncludeName(std::string_view line) {
  if (!StartsIgnoreCase(line, "[@include")) return std::nullopt;
  const std::size_t open = line.find('(');
  // With no '(' close stays npos, so a missing '(' and a missing ')' both give no name.
  const std::size_t close = open == std::string_view::npos ? open : line.find(')', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  // At most 259 characters are kept, and "()" gives an empty name.
  return std::string(line.substr(open + 1, std::min(close - open - 1, kMaxIncludeName)));
}

Compilation::IncludeFile Compilation::OpenInclude(const std::string& name, int depth) {
  // Each nested include keeps its file open; past the cap a cycle ends as if files ran out.
  // A UTF-8 source names its includes in UTF-8, as the file system does.
  const std::string path = orvex::dos::FindDosName(utf8 ? Cp437NameToUtf8(name) : name);
  // The main source has depth 0, so an include found at depth 198 still opens and one found at
  // depth 199 fails. This keeps at most 200 files open.
  IncludeFile file(depth + 1 < kMaxOpenIncludes ? std::fopen(path.c_str(), "rb") : nullptr,
                   [](std::FILE* f) { return f ? std::fclose(f) : 0; });
  if (!file) Say("Failed\n    . Cannot open included file '" + name + "'\n");
  return file;
}

bool Compilation::AddTopic(std::string name, std::string title) {
  // The limit counts the Index topic too, which Number adds after collection.
  if (topics.size() >= static_cast<std::size_t>(kMaxTopics)) {
    Say("Failed\n    . Too many topics (max : 32767)\n");
    return false;
  }
  Topic t;
  // source_index is the position in topics, which chain resolution uses to find a topic's
  // neighbours in the source.
  t.source_index = static_cast<int>(topics.size());
  t.name = std::move(name);
  t.title = std::move(title);
  topics.push_back(std::move(t));
  // The name is registered at once, so Find already sees this topic.
  IndexName(static_cast<int>(topics.size()) - 1);
  return true;
}

void Compilation::AddKeyWord(std::string_view text, int topic) {
  // Blanks and tabs are trimmed at both ends, and a key word that trims to nothing is dropped.
  text = TrimBlanks(text, true);
  if (text.empty()) return;
  KeyWord k;
  k.text.assign(text);
  k.folded.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // folded is the first sort key; added keeps insertion order for breaking ties between
    // identical words.
    k.folded[i] = static_cast<char>(helpfile::FoldKeyChar(static_cast<unsigned char>(text[i])));
  }
  k.topic = topic;
  k.added = keywords.size();
  longest_keyword = std::max(longest_keyword, text.size());
  keywords.push_back(std::move(k));
}

void Compilation::ReportPlace(const SourcePlace& place) {
  if (place.is_name) {
    console.WriteErrorName(place.file);
  } else {
    console.WriteError(place.file);
  }
  std::string text;
  // A line of 0 means the file as a whole: no line number and no quoted text. Otherwise the result
  // looks like help.txt:12: a reserved topic name: "<Index>".
  if (place.line > 0) {
    text += ':';
    text += std::to_string(place.line);
  }
  text += ": " + place.what;
  if (place.line > 0) {
    // Enough of the line to recognise it.
    constexpr std::size_t kShown = 60;
    std::string_view found = place.found;
    if (!found.empty() && found.back() == '\n') found.remove_suffix(1);
    text += ": \"";
    // Text past 60 characters is cut and marked with "...".
    text += found.substr(0, kShown);
    text += found.size() > kShown ? "...\"" : "\"";
  }
  text += "\n";
  console.WriteError(text);
}

bool Compilation::ReadToEnd(const DosLineReader& reader, const std::string& name, bool is_name,
                            std::int64_t line) {
  // A read error may cut a sequence short: it is the error, not the bytes, that counts.
  if (reader.error()) {
    Say("Failed\n    . Error while reading file\n");
    ReportPlace(
        {name, is_name, 0, "error while reading the file after line " + std::to_string(line), ""});
    return false;
  }
  // A fault with no bytes is a character that code page 437 lacks, shown as U+ and four hex
  // digits. Otherwise the broken bytes are listed one by one in the form " 80h".
  if (const Utf8Fault* fault = reader.fault()) {
    char hex[16];
    if (fault->bytes.empty()) {
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(fault->character));
      Say(std::string("Failed\n    . Character ") + hex + " cannot be written in code page 437 ('");
    } else {
      Say(fault->bytes.size() == 1 ? "Failed\n    . Invalid UTF-8 byte"
                                   : "Failed\n    . Invalid UTF-8 bytes");
      for (char b : fault->bytes) {
        std::snprintf(hex, sizeof hex, " %02Xh", static_cast<unsigned char>(b));
        Say(hex);
      }
      Say(" ('");
    }
    if (is_name) {
      console.WriteName(name);
    } else {
      Say(name);
    }
    Say("', line " + std::to_string(fault->line) + ")\n");
    return false;
  }
  return true;
}

bool Compilation::CollectFile(std::FILE* file, const std::string& name, bool is_name,
                              bool& in_header, int& current, int depth) {
  DosLineReader reader(file, utf8);
  LineNumbers numbers;
  std::string line;
  auto fail_here = [&](std::string what) {
    ReportPlace({name, is_name, numbers.number(), std::move(what), line});
    return false;
  };
  while (reader.Next(line)) {
    // numbers counts lines, not pieces, so a failure names the source line that a long piece came
    // from.
    numbers.Next(line);
    // Comment lines are skipped without ending a header; an empty piece ends one.
    if (line.empty() || line[0] == ';') {
      if (line.empty() && in_header) in_header = false;
      continue;
    }
    if (const std::optional<std::string> include = IncludeName(line)) {
      const IncludeFile inc = OpenInclude(*include, depth);
      if (!inc) return fail_here("the included file cannot be opened");
      // The include shares in_header and current, so a topic begun in one file keeps collecting
      // header lines in the next. Any failure inside the include stops the whole collection.
      if (!CollectFile(inc.get(), *include, false, in_header, current, depth + 1)) return false;
      continue;
    }
    // in_header becomes true only after a topic line, so current is a valid index here. Bracket
    // lines other than [kw], [<<] and [>>] are ignored in a header.
    if (in_header && line[0] == '[') {
      if (StartsIgnoreCase(line, "[kw]")) {
        AddKeyWord(WithoutLineEnd(std::string_view(line).substr(4)), current);
      } else if (line.compare(0, 4, "[<<]") == 0 || line.compare(0, 4, "[>>]") == 0) {
        const bool previous = line[1] == '<';
        // The search starts at 3 to skip the two '<' of the marker itself; the target is what lies
        // between the next '<' and its '>'.
        const std::size_t lt = line.find('<', 3);
        const std::size_t gt = lt == std::string::npos ? lt : line.find('>', lt + 1);
        if (gt == std::string::npos) {
          Say(std::string("Failed\n    . Invalid ") + (previous ? "[<<]" : "[>>]") +
              " declaration in topic <" + topics[current].name + ">\n");
          return fail_here(std::string(previous ? "[<<]" : "[>>]") +
                           " names no topic between < and >");
        }
        // A target that trims to nothing is kept as an empty name, which Number resolves to this
        // topic's neighbour in the source.
        std::string target(TrimBlanks(std::string_view(line).substr(lt + 1, gt - lt - 1), true));
        (previous ? topics[current].previous_name : topics[current].next_name) = std::move(target);
      }
      continue;
    }
    // Any other line ends the header, including a topic line, which starts a new header below.
    in_header = false;
    if (line[0] == '<') {
      const std::size_t gt = line.find('>');
      // A '<' line without '>' is treated as ordinary text.
      if (gt == std::string::npos) continue;
      std::string topic = line.substr(1, gt - 1);
      // "#" is reserved only as written, while "index" is reserved in any ASCII case.
      if (topic == "#" || LowerAscii(topic) == "index") {
        Say("Failed\n    . Topic name <" + topic + "> is reserved\n");
        return fail_here("a reserved topic name");
      }
      if (topic.empty()) {
        Say("Failed\n    . Topic name <> is not valid\n");
        return fail_here("a topic header without a name");
      }
      // The title is everything after '>', without the line end.
      if (!AddTopic(std::move(topic), std::string(WithoutLineEnd(line).substr(gt + 1)))) {
        return fail_here("one topic more than a help file holds");
      }
      current = static_cast<int>(topics.size()) - 1;
      in_header = true;
    }
  }
  return ReadToEnd(reader, name, is_name, numbers.number());
}

bool Compilation::CollectTopics(std::FILE* source, const std::string& source_name) {
  bool in_header = false;
  int current = -1;
  if (!CollectFile(source, source_name, true, in_header, current, 0)) return false;
  if (topics.empty()) {
    Say("Failed\n    . No topic in source file\n");
    ReportPlace({source_name, true, 0, "no line begins with <name>, the header of a topic", ""});
    return false;
  }
  // Number fails only when the Index topic finds no room below the 32767-topic cap.
  if (!Number()) {
    ReportPlace({source_name, true, 0, "no room is left for the Index topic of the key words", ""});
    return false;
  }
  return true;
}

bool Compilation::Number() {
  // Index is added before sorting, so it gets a number like any other topic.
  if (!keywords.empty() && !AddTopic("Index", "")) return false;
  std::vector<std::string> lower(topics.size());
  for (std::size_t i = 0; i < topics.size(); ++i) lower[i] = LowerAscii(topics[i].name);
  order.resize(topics.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Among equal names the topic added last comes first.
  std::sort(order.begin(), order.end(), [&lower](int a, int b) {
    const int c = lower[a].compare(lower[b]);
    return c != 0 ? c < 0 : a > b;
  });
  for (std::size_t n = 0; n < order.size(); ++n) topics[order[n]].number = static_cast<int>(n);

  const int count = static_cast<int>(topics.size());
  for (Topic& t : topics) {
    if (t.previous_name) {
      if (t.previous_name->empty()) {
        // An empty name chains to the topic before it in the source. The first topic has no topic
        // before it, so its chain is marked bad.
        t.previous = t.source_index > 0 ? topics[t.source_index - 1].number : kBadChain;
      } else {
        const Topic* target = Find(*t.previous_name);
        t.previous = target ? target->number : kBadChain;
      }
      t.previous_name.reset();
    }
    if (t.next_name) {
      if (t.next_name->empty()) {
        // count includes an Index topic added above, so an empty next name on the last source
        // topic resolves to Index.
        t.next = t.source_index < count - 1 ? topics[t.source_index + 1].number : kBadChain;
      } else {
        const Topic* target = Find(*t.next_name);
        t.next = target ? target->number : kBadChain;
      }
      t.next_name.reset();
    }
  }

  // An exact duplicate key word goes in front of the earlier one.
  std::sort(keywords.begin(), keywords.end(), [](const KeyWord& a, const KeyWord& b) {
    // Folded text sorts first, exact text second and added last, which makes the order total even
    // though std::sort is not stable.
    if (const int c = a.folded.compare(b.folded); c != 0) return c < 0;
    if (const int c = a.text.compare(b.text); c != 0) return c < 0;
    return a.added > b.added;
  });
  return true;
}

}  // namespace orvex::compiler
