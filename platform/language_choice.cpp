/*
 * Picks a language index from a /LANG= command-line option or, when none was taken out of the
 * arguments, from the locale variables the caller passes in; a present option always wins over the
 * locale.
 */
#include "platform/language_choice.h"

#include <algorithm>

#include "platform/vocabulary.h"

namespace orvex {
namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return Lower(a) == Lower(b); });
}

}  // namespace

int LanguageFromCode(std::string_view code) {
  // find_first_of answers npos when there is no '_', '.' or '@', so min keeps the whole code; an
  // empty code matches no entry and gives English.
  code = code.substr(0, std::min(code.find_first_of("_.@"), code.size()));
  std::string lower(code);
  for (char& c : lower) c = Lower(c);
  static constexpr struct {
    std::string_view code;
    int language;
  } kCodes[] = {{"fr", kFrench},  {"de", kGerman}, {"it", kItalian},
                {"es", kSpanish}, {"nl", kDutch},  {"el", kGreek}};
  for (const auto& entry : kCodes) {
    if (lower == entry.code) return entry.language;
  }
  return kEnglish;
}

int LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    // The first non-empty variable decides even when it names no known language: LC_ALL=C with
    // LANG=de gives English.
    if (value && *value) return LanguageFromCode(value);
  }
  return kEnglish;
}

std::optional<std::string> TakeLanguageOption(std::vector<std::string>& args) {
  static constexpr std::string_view kOption = "/LANG=";
  std::optional<std::string> code;
  std::erase_if(args, [&](const std::string& arg) {
    // The prefix test ignores letter case, so "/lang=de" gives "de", while "/LANG=C:/x" stays in
    // the arguments as a path.
    if (!StartsIgnoreCase(arg, kOption) || arg.find('/', kOption.size()) != std::string::npos) {
      return false;
    }
    code = arg.substr(kOption.size());
    return true;
  });
  return code;
}

int ChooseLanguage(const std::optional<std::string>& option, const char* lcAll,
                   const char* lcMessages, const char* lang) {
  // A bare "/LANG=" is still an option: its empty code gives English, not the locale.
  return option ? LanguageFromCode(*option) : LanguageFromLocale(lcAll, lcMessages, lang);
}

}  // namespace orvex
