// Which of the seven languages a program speaks: the user's locale, or a /LANG=xx option
// given on its command line. Pure functions; the program passes its environment in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// The language index of a language code or a whole locale name ("de", "de_DE.UTF-8",
// "fr_CA@euro"): its letters up to the first '_', '.' or '@', letter case ignored; fr, de,
// it, es, nl and el are French to Greek, anything else is English.
int LanguageFromCode(std::string_view code);

// The language of the locale: LC_ALL, else LC_MESSAGES, else LANG, taking the first that is
// set and not empty (a null pointer is a variable that is not set).
int LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// Takes every /LANG=xx out of the arguments ("LANG" in any letter case; an argument with a
// '/' after the '=' is a path, not the option) and answers the code of the last one.
std::optional<std::string> TakeLanguageOption(std::vector<std::string>& args);

// The option when there is one, else the locale.
int ChooseLanguage(const std::optional<std::string>& option, const char* lcAll,
                   const char* lcMessages, const char* lang);

}  // namespace orvex
