// Languages and message vocabularies of the library.
#pragma once

#include <string>

namespace orvex {

enum LanguageIndex : int {
  kEnglish = 0,
  kFrench = 1,
  kGerman = 2,
  kItalian = 3,
  kSpanish = 4,
  kDutch = 5,
  kGreek = 6,
};

// Selects a language and loads QXVOCAB.ext and VOCAB.ext; falls back to the previous
// language on failure.
bool SetLanguage(int index);

// The current language, -1 before the first selection.
int Language();

// The message text (code page bytes), or "(?)". Valid until the next language change.
const std::string& VocabularyText(int number);

void FreeVocabulary();

}  // namespace orvex
