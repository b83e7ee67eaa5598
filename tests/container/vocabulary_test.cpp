/*
 * Tests how SetLanguage builds the vocabulary table from two loose files per language, a QXVOCAB
 * library file and a VOCAB application file, whose numbered texts VocabularyText then returns,
 * with "(?)" for any number not loaded. The fixture clears the language state, points the program
 * path at a file that does not exist, and makes a fresh temp folder the current directory for each
 * test. The cases fix the accepted line syntax, the return to the previous table when a new
 * language fails, the exit when even the English fallback fails, and how FillText fills %N places.
 */
#include "platform/vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resource.h"
#include "test_files.h"

namespace orvex {
namespace {

using testing::CurrentDir;
using testing::TempDir;
using testing::WriteText;

// Covers what the loader accepts: a ; comment, blank and whitespace-only lines, blanks around
// number and comma, ^ as a line break, words after the closing quote ignored, empty text, inner
// quotes kept, and a last line without CR LF.
constexpr char kEnglishFile[] =
    "; Don't change !!!\r\n"
    "\r\n"
    "   80, \"~Contents\"\r\n"
    "    \r\n"
    "  101  ,  \"You must enter^a value\"\r\n"
    "   30, \"Index\" trailing words\r\n"
    "    5, \"\"\r\n"
    "   40, \"say \"hello\" twice\"";  // last line without CR LF

// Loose vocabulary files in a folder of their own; no container anywhere.
class VocabularyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears any language left by an earlier test, so each test starts with Language() at -1.
    ResetLanguageForTesting();
    SetProgramPathForTesting((dir_ / "no-program").string());
    WriteText(dir_ / "QXVOCAB.ENG", kEnglishFile);
    WriteText(dir_ / "VOCAB.ENG", "; application\r\n 1000, \"App\"\r\n");
  }
  void TearDown() override {
    ResetLanguageForTesting();
    SetProgramPathForTesting("");
  }

  // 1000 comes from VOCAB.ENG, all the other numbers from QXVOCAB.ENG.
  void ExpectEnglishTable() {
    EXPECT_EQ(Language(), kEnglish);
    EXPECT_EQ(VocabularyText(80), "~Contents");
    EXPECT_EQ(VocabularyText(101), "You must enter\na value");
    EXPECT_EQ(VocabularyText(30), "Index");
    EXPECT_EQ(VocabularyText(5), "");
    EXPECT_EQ(VocabularyText(40), "say \"hello\" twice");
    EXPECT_EQ(VocabularyText(1000), "App");
  }

  TempDir dir_;
  // Declared after dir_, so it is built once the folder exists and destroyed first, leaving the
  // folder before TempDir removes it.
  CurrentDir cwd_{dir_.path()};
};

TEST_F(VocabularyTest, LoadsEntriesOfBothFiles) {
  EXPECT_EQ(Language(), -1);
  ASSERT_TRUE(SetLanguage(kEnglish));
  ExpectEnglishTable();
  EXPECT_EQ(VocabularyText(999), "(?)");
  EXPECT_EQ(VocabularyText(-1), "(?)");
  // Once the table is freed, every lookup falls back to "(?)".
  FreeVocabulary();
  EXPECT_EQ(VocabularyText(80), "(?)");
}

TEST_F(VocabularyTest, SameLanguageAgainReloadsNothing) {
  ASSERT_TRUE(SetLanguage(kEnglish));
  // The file changes on disk; asking again for the current language returns true without rereading
  // it, so the old text stays.
  WriteText(dir_ / "QXVOCAB.ENG", "80, \"changed\"\r\n");
  EXPECT_TRUE(SetLanguage(kEnglish));
  EXPECT_EQ(VocabularyText(80), "~Contents");
}

TEST_F(VocabularyTest, IndexOutsideTheLanguagesChangesNothing) {
  ASSERT_TRUE(SetLanguage(kEnglish));
  // 7 and -1 are both refused, and the English table stays as it was.
  EXPECT_FALSE(SetLanguage(7));
  EXPECT_FALSE(SetLanguage(-1));
  ExpectEnglishTable();
}

// Each of these French library files fails the whole load; English comes back whole.
TEST_F(VocabularyTest, MalformedFileRestoresThePreviousLanguage) {
  struct Case {
    const char* what;
    const char* file;
  };
  const Case cases[] = {
      {"line without comma", "80, \"So~mmaire\"\r\n81 \"~Index\"\r\n"},
      {"blank before the semicolon", "80, \"So~mmaire\"\r\n ; not a comment\r\n"},
      {"no number", " , \"x\"\r\n"},
      {"number followed by letters", "12a, \"x\"\r\n"},
      {"negative number", "-3, \"x\"\r\n"},
      {"number beyond 32 bits", "4294967296, \"x\"\r\n"},
      {"no quote after the comma", "80, x\r\n"},
      {"nothing after the comma", "80,\r\n"},
      {"single quote", "80, \"So~mmaire\r\n"},
      {"duplicate number", "80, \"a\"\r\n80, \"b\"\r\n"},
      {"duplicate across the two files", "1000, \"a\"\r\n"},
  };
  // VOCAB.FRE is valid on its own, so every failure comes from the library file; its number 1000
  // makes the last case a clash across the two files.
  WriteText(dir_ / "VOCAB.FRE", "1000, \"b\"\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts again from English, so the restored table is checked against a known
    // state.
    ResetLanguageForTesting();
    ASSERT_TRUE(SetLanguage(kEnglish));
    WriteText(dir_ / "QXVOCAB.FRE", c.file);
    EXPECT_FALSE(SetLanguage(kFrench));
    ExpectEnglishTable();
    // 81 occurs only in a French file and must not survive into the restored table.
    EXPECT_EQ(VocabularyText(81), "(?)");
  }
}

TEST_F(VocabularyTest, MissingApplicationFileFailsTheLanguage) {
  ASSERT_TRUE(SetLanguage(kEnglish));
  WriteText(dir_ / "QXVOCAB.GER", "80, \"In~halt\"\r\n");
  // QXVOCAB.GER exists but VOCAB.GER does not, so German fails as a whole.
  EXPECT_FALSE(SetLanguage(kGerman));
  ExpectEnglishTable();
}

TEST_F(VocabularyTest, FirstLanguageFailingLeavesAnEmptyTable) {
  std::filesystem::remove(dir_ / "VOCAB.ENG");
  EXPECT_FALSE(SetLanguage(kEnglish));
  // With no earlier language to return to, Language() still reports English while the table stays
  // empty.
  EXPECT_EQ(Language(), kEnglish);
  EXPECT_EQ(VocabularyText(80), "(?)");
  // The message the program ends with names the file that was missing.
  EXPECT_EQ(DataFileMessage().substr(0, 13), "VOCAB.ENG    ");
}

TEST_F(VocabularyTest, CtrlZEndsTheFileOnlyAtTheStartOfALine) {
  // Ctrl-Z is kept inside a quoted text; at the start of a line it ends the file, so the line
  // without a comma after it is never parsed.
  WriteText(dir_ / "VOCAB.ENG",
            "1000, \"App \x1A arrow\"\r\n1001, \"Next\"\x1A\r\n\x1A garbage without comma");
  ASSERT_TRUE(SetLanguage(kEnglish));
  EXPECT_EQ(VocabularyText(1000), "App \x1A arrow");
  EXPECT_EQ(VocabularyText(1001), "Next");
}

TEST_F(VocabularyTest, FailedFallBackEndsTheProgram) {
  ASSERT_TRUE(SetLanguage(kEnglish));
  WriteText(dir_ / "QXVOCAB.ITA", "no comma\r\n");
  std::filesystem::remove(dir_ / "QXVOCAB.ENG");
  // Italian fails, so the loader falls back to English, whose library file is gone; the process
  // then exits with code 1 and this message.
  EXPECT_EXIT(SetLanguage(kItalian), ::testing::ExitedWithCode(1),
              "QXVOCAB\\.ENG  \\(ORVEX\\.DAT\\)\nData file is invalid or missing !!!");
}

// %N with N from 1 to the number of values takes that value; a higher N becomes empty, %0 and a
// lone % stay, and inserted values are not scanned again.
TEST(FillTextTest, PlacesAreFilledAndNothingElseIsRead) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
    const char* filled;
  };
  const Case cases[] = {
      {"\"%1\": %2 matches in %3 topics",
       {"print", "12", "4"},
       "\"print\": 12 matches in 4 topics"},
      // Translations may put the places in another order.
      {"%2 von %1", {"a", "b"}, "b von a"},
      // Values are not read again, and printf's conversions mean nothing here.
      {"%1 %s %d %n %%1 100%", {"%2 %s"}, "%2 %s %s %d %n %%2 %s 100%"},
      {"%1%1", {"x"}, "xx"},
      {"%3 and %0", {"a"}, " and %0"},
      {"%", {}, "%"},
      {"", {"a"}, ""},
  };
  for (const Case& c : cases) {
    std::string filled;
    // FillText takes a braced list, so the vector is spread by its size; no case has more than
    // three values.
    switch (c.values.size()) {
      case 0:
        filled = FillText(c.text, {});
        break;
      case 1:
        filled = FillText(c.text, {c.values[0]});
        break;
      case 2:
        filled = FillText(c.text, {c.values[0], c.values[1]});
        break;
      default:
        filled = FillText(c.text, {c.values[0], c.values[1], c.values[2]});
        break;
    }
    EXPECT_EQ(filled, c.filled) << c.text;
  }
}

}  // namespace
}  // namespace orvex
