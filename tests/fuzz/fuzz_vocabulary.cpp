// The vocabulary file parser on any bytes, then lookups in what it built.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/vocabulary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::FreeVocabulary();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  orvex::LoadVocabularyData(text);
  for (int number : {0, 5, 30, 72, 80, 122, 999, 1000, 2147483647, -1}) {
    const std::string& found = orvex::VocabularyText(number);
    // A text comes from between two quotes of the input, or is the unknown-number mark.
    if (found != "(?)" && found.size() + 2 > size) std::abort();
  }
  // A second file on top: numbers already present fail the load, nothing else breaks.
  orvex::LoadVocabularyData(text);
  orvex::FreeVocabulary();
  return 0;
}
