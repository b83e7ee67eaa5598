// Languages and message vocabularies of the library.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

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

// A message with its places filled: "%1" to "%9" become the values in that order (a place
// without a value becomes empty); the values are not read again, and every other character,
// '%' included, stays. Message texts come from files a user may replace, so they are never
// used as a format of printf.
std::string FillText(std::string_view text, std::initializer_list<std::string_view> values);

// Adds the entries of one vocabulary file's bytes to the table; false at the first line that
// is not a blank line, a comment or a valid entry, or at a number already in the table (the
// entries added before stay until the table is dropped). A line starting with Ctrl+Z ends
// the file.
bool LoadVocabularyData(std::string_view data);

// Tests only: no language, empty table.
void ResetLanguageForTesting();

}  // namespace orvex
