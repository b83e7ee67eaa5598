// The language a program takes from the locale and from /LANG=xx.
#include "platform/language_choice.h"

#include <gtest/gtest.h>

#include "platform/vocabulary.h"

namespace orvex {
namespace {

TEST(LanguageChoiceTest, LocaleAndOptionTable) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::optional<std::string> option;
    int language;
  };
  const std::optional<std::string> none;
  const Case cases[] = {
      // Each of the seven, from LANG alone.
      {nullptr, nullptr, "fr_FR.UTF-8", none, kFrench},
      {nullptr, nullptr, "de_DE.UTF-8", none, kGerman},
      {nullptr, nullptr, "it_IT", none, kItalian},
      {nullptr, nullptr, "es_ES@euro", none, kSpanish},
      {nullptr, nullptr, "nl", none, kDutch},
      {nullptr, nullptr, "el_GR.UTF-8", none, kGreek},
      {nullptr, nullptr, "en_GB.UTF-8", none, kEnglish},
      // Anything else is English.
      {nullptr, nullptr, "pt_BR.UTF-8", none, kEnglish},
      {nullptr, nullptr, "C", none, kEnglish},
      {nullptr, nullptr, "POSIX", none, kEnglish},
      {nullptr, nullptr, "C.UTF-8", none, kEnglish},
      {nullptr, nullptr, "deu", none, kEnglish},
      {nullptr, nullptr, "d", none, kEnglish},
      {nullptr, nullptr, "DE_de", none, kGerman},
      {nullptr, nullptr, nullptr, none, kEnglish},
      // LC_ALL, else LC_MESSAGES, else LANG; an empty variable counts as not set.
      {"fr_FR", "de_DE", "it_IT", none, kFrench},
      {nullptr, "de_DE", "it_IT", none, kGerman},
      {"", "de_DE", "it_IT", none, kGerman},
      {"", "", "it_IT", none, kItalian},
      {"C", "de_DE", "it_IT", none, kEnglish},
      {"", "", "", none, kEnglish},
      // The option wins over the locale, whatever it says.
      {"fr_FR", "de_DE", "it_IT", "nl", kDutch},
      {"fr_FR", nullptr, nullptr, "EL", kGreek},
      {"fr_FR", nullptr, nullptr, "en", kEnglish},
      {"fr_FR", nullptr, nullptr, "xx", kEnglish},
      {"fr_FR", nullptr, nullptr, "", kEnglish},
      {nullptr, nullptr, nullptr, "es_MX.UTF-8", kSpanish},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLanguage(c.option, c.lcAll, c.lcMessages, c.lang), c.language)
        << (c.lcAll ? c.lcAll : "(unset)") << " / " << (c.lcMessages ? c.lcMessages : "(unset)")
        << " / " << (c.lang ? c.lang : "(unset)") << " / " << c.option.value_or("(none)");
  }
}

TEST(LanguageChoiceTest, OptionIsTakenOutOfTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> left;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {{"manual.hlp"}, {"manual.hlp"}, std::nullopt},
      {{"/LANG=de", "manual.hlp"}, {"manual.hlp"}, "de"},
      {{"manual.hlp", "/lang=FR"}, {"manual.hlp"}, "FR"},
      // The last one counts; all of them go.
      {{"/LANG=de", "a.hlp", "/Lang=it"}, {"a.hlp"}, "it"},
      {{"/LANG=de"}, {}, "de"},
      {{"/LANG="}, {}, ""},
      // A path under a folder named LANG=x is a file name, and so are other options.
      {{"/LANG=x/manual.hlp"}, {"/LANG=x/manual.hlp"}, std::nullopt},
      {{"/LANGUAGE=de", "/?"}, {"/LANGUAGE=de", "/?"}, std::nullopt},
      {{"LANG=de"}, {"LANG=de"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    EXPECT_EQ(TakeLanguageOption(args), c.code) << c.args.size();
    EXPECT_EQ(args, c.left);
  }
}

}  // namespace
}  // namespace orvex
