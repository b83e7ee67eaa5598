/*
 * Keeps one language's messages in a single static State: ten buckets of singly linked entries,
 * each entry's bucket chosen by its number modulo ten. SetLanguage empties the table and loads the
 * QXVOCAB and VOCAB resources with the language's extension; each line is parsed by ParseEntry and
 * rejected if its number is already present. On failure SetLanguage reloads the previous language
 * once. VocabularyText reads the table by number, and FillText fills the %1 to %9 places of a
 * text.
 */
#include "vocabulary.h"

#include <array>
#include <climits>
#include <forward_list>
#include <optional>

#include "fatal.h"
#include "resource.h"
#include "text_helpers.h"

namespace orvex {
namespace {

struct Entry {
  int number;
  std::string text;
};

// Entry 1234 lands in bucket 4; numbers are kept non-negative so the bucket index stays in range.
constexpr int kBuckets = 10;
// Indexed by LanguageIndex, 0 to 6.
constexpr const char* kExtensions[] = {"ENG", "FRE", "GER", "ITA", "SPA", "DUT", "GRK"};

struct State {
  std::array<std::forward_list<Entry>, kBuckets> table;
  int language = -1;
  // Set while SetLanguage reloads the previous language, so a failure inside that reload does not
  // start another one.
  bool fallingBack = false;
};

State& Vocab() {
  static State state;
  return state;
}

bool Blank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// One entry line: number, comma, text between the first double quote after the comma and
// the last one of the line.
std::optional<Entry> ParseEntry(std::string_view line) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  long number = 0;
  // The INT_MAX bound is needed because long may be wider than int.
  if (!ParseLong(line.substr(0, comma), number) || number < 0 || number > INT_MAX) {
    return std::nullopt;
  }
  const std::size_t open = line.find('"', comma + 1);
  const std::size_t close = line.rfind('"');
  if (open == std::string_view::npos || close == open) return std::nullopt;
  // For 7,"Save^file?" the text is "Save", a line end, then "file?"; quotes between the first and
  // the last stay in the text.
  Entry entry{static_cast<int>(number), std::string(line.substr(open + 1, close - open - 1))};
  for (char& c : entry.text) {
    if (c == '^') c = '\n';
  }
  return entry;
}

bool Contains(int number) {
  for (const Entry& entry : Vocab().table[number % kBuckets]) {
    if (entry.number == number) return true;
  }
  return false;
}

bool LoadVocabularyFile(const std::string& name) {
  const auto data = LoadResource(name);
  if (!data) return false;
  return LoadVocabularyData(
      std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

}  // namespace

bool LoadVocabularyData(std::string_view data) {
  while (!data.empty()) {
    const std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A DOS editor may end the file with Ctrl+Z; inside a text it is an ordinary character.
    if (!line.empty() && line.front() == '\x1A') break;
    if (Blank(line) || line.front() == ';') continue;
    auto entry = ParseEntry(line);
    // A number repeated within one file, or across the two files of a language, fails the load.
    if (!entry || Contains(entry->number)) return false;
    const int number = entry->number;
    Vocab().table[number % kBuckets].push_front(std::move(*entry));
  }
  return true;
}

bool SetLanguage(int index) {
  State& state = Vocab();
  if (index == state.language) return true;
  if (index < 0 || index > 6) return false;
  const int previous = state.language;
  state.language = index;
  const std::string extension = kExtensions[index];
  FreeVocabulary();
  if (LoadVocabularyFile("QXVOCAB." + extension) && LoadVocabularyFile("VOCAB." + extension)) {
    return true;
  }
  FreeVocabulary();
  // On the first selection there is nothing to return to; if reloading the previous language also
  // fails, the program stops with the data file message.
  if (previous == -1 || state.fallingBack) return false;
  state.fallingBack = true;
  if (!SetLanguage(previous)) FatalMessage(DataFileMessage());
  state.fallingBack = false;
  return false;
}

int Language() {
  return Vocab().language;
}

const std::string& VocabularyText(int number) {
  static const std::string kUnknown = "(?)";
  if (number < 0) return kUnknown;
  for (const Entry& entry : Vocab().table[number % kBuckets]) {
    if (entry.number == number) return entry.text;
  }
  return kUnknown;
}

void FreeVocabulary() {
  for (auto& bucket : Vocab().table) bucket.clear();
}

void ResetLanguageForTesting() {
  FreeVocabulary();
  Vocab().language = -1;
  Vocab().fallingBack = false;
}

std::string FillText(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      // With two values, "%3" becomes empty and "%%1" becomes "%" followed by the first value.
      const auto place = static_cast<std::size_t>(text[i + 1] - '1');
      if (place < values.size()) out.append(*(values.begin() + place));
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace orvex
