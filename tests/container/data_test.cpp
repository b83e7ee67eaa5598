// The ORVEX.DAT that the build produces from data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/resource.h"
#include "platform/vocabulary.h"
#include "test_files.h"

namespace orvex {
namespace {

const std::filesystem::path kData = std::filesystem::path(ORVEX_SOURCE_ROOT) / "data";
const std::filesystem::path kDatFile = ORVEX_DAT_PATH;

struct Expected {
  std::string name;  // entry name
  std::string file;  // source under data/
  std::size_t size;  // required unpacked size, 0 = the source file's size
  int method;
};

std::vector<Expected> AllEntries() {
  std::vector<Expected> entries;
  for (const char* ext : {"fnt", "grk"}) {
    for (int width : {8, 9}) {
      for (int height : {8, 14, 16}) {
        const std::string name =
            "qx" + std::to_string(width) + "x" + std::to_string(height) + "." + ext;
        entries.push_back({name, "fonts/" + name, 256u * height, 0});
      }
    }
  }
  for (int height : {8, 14, 16}) {
    const std::string name = "qx8x" + std::to_string(height) + ".ptr";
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
    if (!std::filesystem::exists(kDatFile)) GTEST_SKIP() << "ORVEX.DAT not built";
    // ORVEX.DAT beside a program of that folder, and no loose files.
    SetProgramPathForTesting((kDatFile.parent_path() / "orview-test").string());
    ResetLanguageForTesting();
  }
  void TearDown() override {
    SetProgramPathForTesting("");
    ResetLanguageForTesting();
  }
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
    const auto record = std::find_if(directory->begin(), directory->end(),
                                     [&](const auto& r) { return r.name == e.name; });
    ASSERT_NE(record, directory->end());
    EXPECT_EQ(record->method, e.method);
    const auto data = LoadResource(e.name);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, testing::ReadBytes(source));
    if (e.size != 0) {
      EXPECT_EQ(data->size(), e.size);
    }
  }
  EXPECT_EQ(directory->size(), present);
  EXPECT_EQ(present, 29u);
}

// Every library number in every language, with the texts the viewer shows.
TEST_F(RealContainer, VocabulariesOfAllSevenLanguages) {
  const int numbers[] = {0,  10, 11, 12,  13,  14,  15,  16,  17,  18,  19,  20,  30,
                         50, 51, 52, 53,  54,  55,  56,  57,  70,  71,  72,  80,  81,
                         82, 83, 84, 100, 101, 102, 110, 111, 112, 113, 120, 121, 122};
  for (int language = 0; language <= 6; ++language) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SetLanguage(language));
    for (int number : numbers) {
      const bool expected = !(language == kGreek && number == 72);
      EXPECT_EQ(VocabularyText(number) != "(?)", expected) << number;
    }
    EXPECT_EQ(VocabularyText(999), "(?)");
    EXPECT_EQ(VocabularyText(1000), "(?)");
  }
  ASSERT_TRUE(SetLanguage(kEnglish));
  EXPECT_EQ(VocabularyText(80), "~Contents");
  EXPECT_EQ(VocabularyText(101), "You must enter\na value between\n%g and %g.");
  EXPECT_EQ(VocabularyText(122), "No help available on this topic.");
  ASSERT_TRUE(SetLanguage(kGerman));
  EXPECT_EQ(VocabularyText(84),
            "~N\x84"
            "chstes");
  ASSERT_TRUE(SetLanguage(kGreek));
  // Latin K and A, then Greek capitals of code page 737.
  EXPECT_EQ(VocabularyText(30), "KA\x92\x80\x8A\x8E\x82\x8E\x91");
  EXPECT_EQ(VocabularyText(82), "\x8F~I\x91\x97");
}

}  // namespace
}  // namespace orvex
