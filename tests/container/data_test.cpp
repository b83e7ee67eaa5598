// The ORVEX.DAT that the build produces from data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/resource.h"
#include "platform/text_helpers.h"
#include "platform/vocabulary.h"
#include "test_files.h"

namespace orvex {
namespace {

// Source folder of every entry; each unpacked entry is compared byte for byte with its file here.
const std::filesystem::path kData = std::filesystem::path(ORVEX_SOURCE_ROOT) / "data";
// Path of the container built from data/, fixed at build time; the fixture skips every test when
// it is absent.
const std::filesystem::path kDatFile = ORVEX_DAT_PATH;

// One required container entry: its name, the data/ file it comes from, a size check and the
// method number its directory record must carry.
struct Expected {
  std::string name;  // entry name
  std::string file;  // source under data/
  std::size_t size;  // required unpacked size, 0 = the source file's size
  // Fonts and pointers use 0. Vocabularies use 2, the number resource_test sees recorded for
  // ContainerMethod::kLzari.
  int method;
};

// Lists the 29 entries the container must hold: 2 extensions by 2 widths by 3 heights gives 12
// fonts, then 3 pointer files, and 2 prefixes by 7 languages gives 14 vocabularies.
std::vector<Expected> AllEntries() {
  std::vector<Expected> entries;
  for (const char* ext : {"fnt", "grk"}) {
    for (int width : {8, 9}) {
      for (int height : {8, 14, 16}) {
        const std::string name =
            "qx" + std::to_string(width) + "x" + std::to_string(height) + "." + ext;
        // A font needs 256 times its height in bytes whatever its width, so qx9x14.grk must unpack
        // to 3584.
        entries.push_back({name, "fonts/" + name, 256u * height, 0});
      }
    }
  }
  for (int height : {8, 14, 16}) {
    const std::string name = "qx8x" + std::to_string(height) + ".ptr";
    // A pointer file needs 4 times its height plus 4 bytes, so qx8x16.ptr must unpack to 68.
    entries.push_back({name, "pointers/" + name, 4u * height + 4, 0});
  }
  for (const char* prefix : {"qxvocab", "vocab"}) {
    for (const char* ext : {"fre", "eng", "ger", "ita", "spa", "dut", "grk"}) {
      const std::string name = std::string(prefix) + "." + ext;
      entries.push_back({name, "vocab/" + name, 0, 2});
    }
  }
  return entries;
}

class RealContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program path names a file inside the container's folder, so LoadResource looks for
    // ORVEX.DAT there. The language is reset here and in TearDown so no test inherits another's
    // choice.
    if (!std::filesystem::exists(kDatFile)) GTEST_SKIP() << "ORVEX.DAT not built";
    // ORVEX.DAT beside a program of that folder, and no loose files.
    SetProgramPathForTesting((kDatFile.parent_path() / "orview-test").string());
    ResetLanguageForTesting();
  }
  void TearDown() override {
    SetProgramPathForTesting("");
    ResetLanguageForTesting();
  }
  // empty_ is declared before cwd_, so the empty folder exists when cwd_ is built from its path
  // and is destroyed after cwd_. An empty current folder leaves no loose file to stand in for an
  // entry.
  testing::TempDir empty_;
  testing::CurrentDir cwd_{empty_.path()};
};

TEST_F(RealContainer, EveryEntryLoadsWithItsRequiredSize) {
  const auto directory = ReadContainerDirectoryFromFile(kDatFile.string());
  ASSERT_TRUE(directory.has_value());
  std::size_t present = 0;
  for (const Expected& e : AllEntries()) {
    SCOPED_TRACE(e.name);
    const auto source = kData / e.file;
    if (!std::filesystem::exists(source)) continue;  // artwork not drawn yet
    ++present;
    // Names are compared exactly, so a record written in another case fails here.
    const auto record = std::find_if(directory->begin(), directory->end(),
                                     [&](const auto& r) { return r.name == e.name; });
    ASSERT_NE(record, directory->end());
    EXPECT_EQ(record->method, e.method);
    const auto data = LoadResource(e.name);
    ASSERT_TRUE(data.has_value());
    // LoadResource unpacks the entry, so equality with the source proves the recorded method
    // reverses to the original bytes.
    EXPECT_EQ(*data, testing::ReadBytes(source));
    if (e.size != 0) {
      EXPECT_EQ(data->size(), e.size);
    }
  }
  // Together with the count below, this means the container holds no entry beyond the list and
  // every listed source exists, so the skip above cannot hide a missing one once this passes.
  EXPECT_EQ(directory->size(), present);
  EXPECT_EQ(present, 29u);
}

// Every library number in every language, with the texts the viewer shows.
TEST_F(RealContainer, VocabulariesOfAllSevenLanguages) {
  // The numbers looked up in each language; every one except 72 in Greek must have a text.
  const int numbers[] = {0,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  30,  50,
                         51,  52,  53,  54,  55,  56,  57,  70,  71,  72,  80,  81,  82,  83,
                         84,  85,  86,  87,  88,  89,  100, 101, 102, 110, 111, 112, 113, 120,
                         121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132};
  for (int language = 0; language <= 6; ++language) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SetLanguage(language));
    for (int number : numbers) {
      // Greek is the only language allowed to lack a number, and it must lack 72.
      const bool expected = !(language == kGreek && number == 72);
      // VocabularyText returns "(?)" for a number with no text.
      EXPECT_EQ(VocabularyText(number) != "(?)", expected) << number;
    }
    // 999 and 1000, outside the list, have no text in any language.
    EXPECT_EQ(VocabularyText(999), "(?)");
    EXPECT_EQ(VocabularyText(1000), "(?)");
  }
  ASSERT_TRUE(SetLanguage(kEnglish));
  // The English text keeps its line breaks and %g fields as stored.
  EXPECT_EQ(VocabularyText(101), "You must enter\na value between\n%g and %g.");
}

// The texts the viewer shows, byte for byte: code page 437, Greek in code page 737 with the
// Latin letters (hot keys, "KA") kept Latin.
TEST_F(RealContainer, ShownTextsInEveryLanguage) {
  struct Row {
    int number;
    const char* texts[7];  // by language index
  };
  // Language indexes run English, French, German, Italian, Spanish, Dutch, Greek, as the texts
  // show. Literals are split after a \x escape when the next letter is a hex digit, since the
  // escape would otherwise take it in: "~Zur\x81" "ck" is the byte 0x81 followed by ck.
  const Row rows[] = {
      {30,
       {"Index", "Index", "Index", "Indice", "Indice", "Index", "KA\x92\x80\x8A\x8E\x82\x8E\x91"}},
      {80,
       {"~Contents", "So~mmaire", "In~halt", "~Contenuto", "~Contenido", "In~houd",
        "\x8F~E\x90\x88\x84\x95\x8E\x8B\x84\x8C\x80"}},
      {81,
       {"~Index", "~Index", "~Index", "~Indice", "~Indice", "~Index",
        "~KA\x92\x80\x8A\x8E\x82\x8E\x91"}},
      {82,
       {"~Back", "~Retour",
        "~Zur\x81"
        "ck",
        "I~ndietro", "~Volver", "~Terug", "\x8F~I\x91\x97"}},
      {83,
       {"~Previous",
        "~Pr\x82"
        "c\x82"
        "dent",
        "~Voriges", "~Precedente", "~Previo", "V~orige",
        "\x8F\x90~O\x86\x82\x8E\x93\x8B\x84\x8C\x8E"}},
      {84,
       {"~Next", "~Suivant",
        "~N\x84"
        "chstes",
        "P~rossimo", "~Siguiente", "~Volgende", "\x84\x8F\x8E\x8B\x84~N\x8E"}},
      {120,
       {"Help file not found.", "Fichier d'aide non trouv\x82.", "Hilfedatei nicht gefunden.",
        "File aiuto non trovato.", "Fichero de ayuda no encontrado.", "Helpbestand niet gevonden.",
        "\x92\x8E \x80\x90\x95\x84\x88\x8E \x81\x8E\x86\x87\x84\x88\x80\x91 \x83\x84 "
        "\x81\x90\x84\x87\x86\x89\x84."}},
      {121,
       {"Invalid help file.", "Fichier d'aide invalide.", "Hilfedatei ung\x81ltig.",
        "File aiuto non valido.", "Fichero de ayuda no v\xA0lido.", "Ongeldig helpbestand.",
        "\x8A\x80\x87\x8E\x91 \x80\x90\x95\x84\x88\x8E \x81\x8E\x86\x87\x84\x88\x80\x91."}},
      {122,
       {"No help available on this topic.", "Rubrique d'aide inexistante.",
        "Zu diesem Thema ist keine Hilfe verf\x81gbar.",
        "Nessun aiuto disponibile per l'argomento.", "No hay ayuda para ese tema.",
        "Geen hulp beschikbaar voor dit onderdeel.",
        "\x83\x84\x8C \x93\x8F\x80\x90\x95\x84\x88 \x81\x8E\x86\x87\x84\x88\x80 "
        "\x82\x88'\x80\x93\x92\x8E \x92\x8E \x87\x84\x8B\x80."}},
      // The search window and its notes.
      {85,
       {"Search", "Recherche", "Suche", "Ricerca", "B\xA3squeda", "Zoeken",
        "\x80\x8C\x80\x85\x86\x92\x86\x91\x86"}},
      {86,
       {"~Find", "~Chercher", "~Suchen", "~Trova", "~Buscar", "~Zoek", "~E\x93\x90\x84\x91\x86"}},
      {87,
       {"~All topics", "~Partout", "~Alle Themen", "~Ovunque", "~Todos", "~Overal",
        "\x91\x84 ~O\x8A\x80"}},
      {88,
       {"Cancel", "Annuler", "Abbrechen", "Annulla", "Cancelar", "Annuleren",
        "\x80\x89\x93\x90\x8E"}},
      {89,
       {"~Words :", "~Mots :", "~W\x94rter :", "~Parole :", "~Palabras :", "~Woorden :",
        "\x8A\x84\x8D\x84~I\x91 :"}},
      {123,
       {"Continued from the top",
        "Reprise au d\x82"
        "but",
        "Weiter am Anfang", "Ripreso dall'inizio", "Continuado desde el principio",
        "Verder vanaf het begin",
        "\x91\x93\x8C\x84\x95\x84\x88\x80 \x80\x8F\x8E \x92\x86\x8C \x80\x90\x95\x86"}},
      {124,
       {"Continued from the bottom", "Reprise \x85 la fin", "Weiter am Ende", "Ripreso dalla fine",
        "Continuado desde el final", "Verder vanaf het einde",
        "\x91\x93\x8C\x84\x95\x84\x88\x80 \x80\x8F\x8E \x92\x8E \x92\x84\x8A\x8E\x91"}},
      {125,
       {"Not found", "Introuvable", "Nicht gefunden", "Non trovato", "No encontrado",
        "Niet gevonden", "\x83\x84 \x81\x90\x84\x87\x86\x89\x84"}},
      {126,
       {"\"%1\": %2 matches in %3 topics", "\"%1\" : %2 occurrences dans %3 rubriques",
        "\"%1\": %2 Treffer in %3 Themen", "\"%1\": %2 occorrenze in %3 argomenti",
        "\"%1\": %2 coincidencias en %3 temas", "\"%1\": %2 treffers in %3 onderdelen",
        "\"%1\": %2 \x84\x93\x90\x86\x8B\x80\x92\x80 \x91\x84 %3 \x87\x84\x8B\x80\x92\x80"}},
      {127,
       {"Searching: %1 of %2 topics", "Recherche : %1 rubriques sur %2", "Suche: %1 von %2 Themen",
        "Ricerca: %1 di %2 argomenti", "Buscando: %1 de %2 temas", "Zoeken: %1 van %2 onderdelen",
        "\x80\x8C\x80\x85\x86\x92\x86\x91\x86: %1 \x80\x8F\x8E %2 \x87\x84\x8B\x80\x92\x80"}},
      {128,
       {"Search stopped", "Recherche interrompue", "Suche abgebrochen", "Ricerca interrotta",
        "B\xA3squeda interrumpida", "Zoeken afgebroken",
        "\x86 \x80\x8C\x80\x85\x86\x92\x86\x91\x86 \x83\x88\x80\x89\x8E\x8F\x86\x89\x84"}},
      {129,
       {"No topic holds these words.", "Aucune rubrique ne contient ces mots.",
        "Kein Thema enth\x84lt diese W\x94rter.", "Nessun argomento contiene queste parole.",
        "Ning\xA3n tema contiene estas palabras.", "Geen onderdeel bevat deze woorden.",
        "\x89\x80\x8C\x84\x8C\x80 \x87\x84\x8B\x80 \x83\x84\x8C \x8F\x84\x90\x88\x84\x95\x84\x88 "
        "\x80\x93\x92\x84\x91 \x92\x88\x91 \x8A\x84\x8D\x84\x88\x91."}},
      // The note of a terminal below a program's smallest size.
      {132,
       {"Terminal too small\nat least %1 x %2", "Terminal trop petit\nau moins %1 x %2",
        "Terminal zu klein\nmindestens %1 x %2", "Terminale troppo piccolo\nalmeno %1 x %2",
        "Terminal demasiado peque\xA4o\nal menos %1 x %2", "Terminal te klein\nminstens %1 x %2",
        "\x8F\x8E\x8A\x93 \x8B\x88\x89\x90\x8E \x92\x84\x90\x8B\x80\x92\x88\x89\x8E\n"
        "\x92\x8E\x93\x8A\x80\x95\x88\x91\x92\x8E\x8C %1 x %2"}},
  };
  for (int language = 0; language <= 6; ++language) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SetLanguage(language));
    // Each text must match exactly, tildes included, for all seven indexes of every row.
    for (const Row& row : rows) EXPECT_EQ(VocabularyText(row.number), row.texts[language]);
  }
}

// In every language the buttons of one window answer to different hot keys, so each one can
// be pressed from the keyboard: the help window's five, the search window's words and two
// buttons.
TEST_F(RealContainer, HotKeysOfOneWindowDiffer) {
  // Button numbers per window. 85 and 88 carry no tilde in any language and are left out.
  const std::vector<std::vector<int>> windows = {{80, 81, 82, 83, 84}, {86, 87, 89}};
  for (int language = 0; language <= 6; ++language) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SetLanguage(language));
    for (const std::vector<int>& numbers : windows) {
      // Maps each hot key seen so far to the number that claimed it; it starts empty for each
      // window and language.
      std::map<char, int> seen;
      for (int number : numbers) {
        const char key = LabelHotKey(VocabularyText(number));
        // A zero key means the label yields no hot key at all.
        EXPECT_NE(key, 0) << number;
        // emplace leaves the map unchanged when the key exists and returns the earlier entry, so
        // the message names both clashing numbers.
        const auto [at, fresh] = seen.emplace(key, number);
        EXPECT_TRUE(fresh) << number << " has the hot key of " << at->second;
      }
    }
  }
}

}  // namespace
}  // namespace orvex
