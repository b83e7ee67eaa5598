/*
 * Checks how the library ends a program on a fatal error. FatalError exits with status 1 after a
 * report: a headline in the current language, the code in parentheses except for 0, the module and
 * line, and for known codes and modules a one-line rule from FatalRuleText. FatalMessage writes a
 * given message the same way. The child must have given the screen back and sounded the speaker
 * first, and exit handlers must not run.
 */
#include "platform/fatal.h"

#include <gtest/gtest.h>

#include "platform/resource.h"
#include "platform/screen.h"
#include "platform_fixture.h"

namespace orvex {
namespace {

using ::testing::ExitedWithCode;
using testing::PlatformTest;

class FatalTest : public PlatformTest {
 protected:
  void SetUp() override {
    // The fast style forks the child from the running test, so it keeps the screen and language
    // that SetUp and the test set.
    GTEST_FLAG_SET(death_test_style, "fast");
    PlatformTest::SetUp();
  }
};

TEST_F(FatalTest, NumberedReport) {
  EXPECT_EXIT(FatalError(4, "tobject", 207), ExitedWithCode(1),
              "^\n\nAbnormal program termination \\(4\\) :\ntobject \\(207\\)\n\n"
              "tobject 4: an object was destroyed while its window was open on the screen\\. "
              "[^\n]+\n$");
  // With code 0 the headline has no number; code 77 gets no rule line at all.
  EXPECT_EXIT(FatalError(0, "tapplica", 12), ExitedWithCode(1),
              "^\n\nAbnormal program termination :\ntapplica \\(12\\)\n\ntapplica 0: [^\n]+\n$");
  // A code the library does not use (a program's own) gets the report alone.
  EXPECT_EXIT(FatalError(77, "myprog", 5), ExitedWithCode(1),
              "^\n\nAbnormal program termination \\(77\\) :\nmyprog \\(5\\)\n\n$");
}

TEST(FatalRuleTextTest, PicksTheRuleOfTheCheck) {
  const struct {
    int code;
    const char* module;
    int line;
    const char* begins;  // empty: no line in words
  } cases[] = {
      {10, "twindow", 36, "twindow 10: a window was made before the application object."},
      {2, "tobject", 66, "tobject 2: an object was destroyed while it still had children"},
      {29, "tapplica", 255, "tapplica 29: a window was opened before the application was"},
      {22, "tapplica", 92, "tapplica 22: the application object was destroyed while a window"},
      // Code 0 of the text zone has a rule per check line, and one for its other checks.
      {0, "ttextzn", 1429, "ttextzn 0: a text line number outside 1 to the zone's line count"},
      {0, "ttextzn", 3739, "ttextzn 0: characters were inserted into an editable text zone"},
      {0, "ttextzn", 873, "ttextzn 0: a text zone's editing found its text"},
      {10, "tobject", 1, ""},
      {0, "nosuch", 1, ""},
      {10, nullptr, 1, ""},
  };
  // An empty begins means no text, as for an unknown code, unknown module or null module; every
  // text is a single line. The three ttextzn rows share code 0 and differ only in line number.
  for (const auto& c : cases) {
    const std::string text = FatalRuleText(c.code, c.module, c.line);
    EXPECT_EQ(text.substr(0, std::string(c.begins).size()), c.begins) << text;
    if (*c.begins == '\0') {
      EXPECT_EQ(text, "");
    }
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

TEST_F(FatalTest, ReportInTheCurrentLanguage) {
  ASSERT_TRUE(SetLanguage(kGreek));
  EXPECT_EXIT(FatalError(31, "ttextzn", 5), ExitedWithCode(1),
              "^\n\nΤΟ ΠΡΟΓΡΑΜΜΑ ΤΕΡΜΑΤΙΣΕ ΜΕ ΠΡΟΒΛΗΜΑ \\(31\\) :\nttextzn \\(5\\)\n\nttextzn 31: "
              "[^\n]+\n$");
  EXPECT_EXIT(FatalMessage(DataFileMessage()), ExitedWithCode(1),
              "ΤΟ ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ ΔΕΝ ΕΙΝΑΙ ΕΓΚΥΡΟ Η ΔΕΝ ΥΠΑΡΧΕΙ !!!\n\n$");
}

TEST_F(FatalTest, HeadlineOfEveryLanguage) {
  const struct {
    int language;
    const char* extension;
    const char* headline;  // as the terminal shows the code page bytes
  } cases[] = {
      {kEnglish, "ENG", "Abnormal program termination"},
      {kFrench, "FRE", "Sortie anormale du programme"},
      {kGerman, "GER", "Abnormales Programmende"},
      {kItalian, "ITA", "Programma terminato in modo non corretto"},
      {kSpanish, "SPA", "Terminación anormal del programa"},
      {kDutch, "DUT", "Programma abnormaal beëindigen"},
      {kGreek, "GRK", "ΤΟ ΠΡΟΓΡΑΜΜΑ ΤΕΡΜΑΤΙΣΕ ΜΕ ΠΡΟΒΛΗΜΑ"},
  };
  for (const auto& c : cases) {
    // Empty files with both prefixes and the language's extension are written before each
    // SetLanguage call, which must then succeed.
    for (const char* prefix : {"QXVOCAB.", "VOCAB."}) {
      testing::WriteFile(std::string(prefix) + c.extension, {});
    }
    ASSERT_TRUE(SetLanguage(c.language)) << c.extension;
    EXPECT_EXIT(FatalError(9, "tapplica", 77), ExitedWithCode(1),
                std::string("^\n\n") + c.headline +
                    " \\(9\\) :\ntapplica \\(77\\)\n\ntapplica 9: [^\n]+\n$")
        << c.extension;
  }
}

TEST_F(FatalTest, MessageReport) {
  // A code page byte in the message is written converted, as the expected text shows.
  EXPECT_EXIT(FatalMessage("Out of memory \x82"), ExitedWithCode(1), "^\n\nOut of memory é\n\n$");
}

// The child checks the screen was given back before it reports, and that the tune sounded.
void StopThenReport() {
  ScreenStart();
  // The screen is filled first so that a screen given back can be told from one left as drawn.
  FillCells(1, 1, 80, 25, 0x1F, 'x');
  std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
  // The hook writes only while the speaker sounds, and says "the normal" only if the screen is
  // inactive, cell 0,0 holds 0x0720 and blink is on; the test wants that line twice and no "exit
  // handlers ran".
  host::TheMachine().headless()->SetPumpHook([] {
    host::VideoAdapter& video = host::TheMachine().video();
    if (host::TheMachine().speaker().sounding()) {
      std::fprintf(stderr, "sounding with %s screen\n",
                   !ScreenActive() && video.Cell(0, 0) == 0x0720 && video.blink() ? "the normal"
                                                                                  : "a wrong");
    }
  });
  FatalError(1, "tobject", 3);
}

TEST_F(FatalTest, GivesTheScreenBackSoundsAndSkipsExitHandlers) {
  EXPECT_EXIT(StopThenReport(), ExitedWithCode(1),
              "^\n\nAbnormal program termination \\(1\\) :\ntobject \\(3\\)\n\ntobject 1: [^\n]+\n"
              "sounding with the normal screen\nsounding with the normal screen\n$");
}

}  // namespace
}  // namespace orvex
