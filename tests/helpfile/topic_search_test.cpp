// The all-topics search on files compiled by our own compiler: counts per topic in the order
// of the file, the text as the zone holds it, progress and stopping, files that changed.
#include "helpfile/topic_search.h"

#include <filesystem>

#include "tests/compiler/fixture.h"

namespace orvex::helpfile {
namespace {

// Topic numbers: Contents 0, Index 1, Other 2, Printing 3, Wide 4; in the file Contents,
// Printing, Other, Wide, Index.
const std::string kSource =
    "<Contents>Welcome\n"
    "[kw]printing\n"
    "Print here: [..Printing]<Printing> files.\n"
    "PRINT again, and print.\n"
    "<Printing>How to print\n"
    "[kw]Printer\n"
    "[kw]x\ty\n"
    "Nothing to see.\n"
    "<Other>Other\n"
    "The \x82"
    "cole and the \x90"
    "COLE.\n"
    "<Wide>Wide\n" +
    std::string(120, 'x') + " print " + std::string(10, 'x') + " print\n";

class TopicSearchTest : public compiler::CompilerTest {
 protected:
  std::string Compile(const std::string& source) {
    Write("src.txt", compiler::Dos(source));
    const Result r = Run({"src.txt", "src.hlp"});
    EXPECT_EQ(r.code, 0) << r.out;
    return dir_ + "/src.hlp";
  }
  AllTopicsResult Search(std::string_view words, const SearchProgress& progress = {}) {
    AllTopicsResult result;
    EXPECT_TRUE(SearchAllTopics(help_, WordMatcher(words), result, progress));
    return result;
  }
  HelpAccess help_;
};

TEST_F(TopicSearchTest, CountsMatchesPerTopicInTheOrderOfTheFile) {
  ASSERT_TRUE(help_.ReadHelpIndex(Compile(kSource)));
  struct Case {
    std::string words;
    std::vector<TopicMatches> topics;
  };
  const Case cases[] = {
      // The title "How to print" is the caption, not text; in Wide the second "print" lies
      // beyond the 132 columns the zone keeps; the Index lists Printer and printing.
      {"print", {{0, 4, "Welcome"}, {4, 1, "Wide"}, {1, 2, ""}}},
      {"ECOLE", {{2, 2, "Other"}}},
      {"\x82"
       "cole and",
       {{2, 1, "Other"}}},
      // Across a link's key word: "Print here: Printing files."
      {"here: printing f", {{0, 1, "Welcome"}}},
      {"Printing]", {}},
      // A tab reaches the file only in a key word; in the zone it is spaces.
      {"x       y", {{1, 1, ""}}},
      {"x\ty", {}},
      {"nowhere at all", {}},
  };
  for (const Case& c : cases) {
    const AllTopicsResult r = Search(c.words);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.searched, 5);
    EXPECT_EQ(r.topics, c.topics) << c.words;
    long long total = 0;
    for (const TopicMatches& t : c.topics) total += t.count;
    EXPECT_EQ(r.matches, total) << c.words;
  }
  EXPECT_FALSE(help_.isOpen());
}

TEST_F(TopicSearchTest, TopicsReadInOneGoAreTheTopicsShownOneByOne) {
  ASSERT_TRUE(help_.ReadHelpIndex(Compile(kSource)));
  std::vector<int> numbers = {4, 0, 1, 1, 3, 2, -1, 7};
  std::vector<int> seen;
  ASSERT_TRUE(help_.ReadTopics(numbers, [&](int number, const HelpTopicText& text) {
    seen.push_back(number);
    HelpTopicText one;
    if (number < 0 || number >= help_.topicCount()) {
      EXPECT_FALSE(text.hasTitle);
      EXPECT_TRUE(text.lines.empty());
      return true;
    }
    EXPECT_TRUE(help_.LoadTopic(number, one));
    EXPECT_EQ(text.hasTitle, one.hasTitle) << number;
    EXPECT_EQ(text.title, one.title) << number;
    EXPECT_EQ(text.lines.size(), one.lines.size()) << number;
    for (std::size_t i = 0; i < std::min(text.lines.size(), one.lines.size()); ++i) {
      EXPECT_EQ(text.lines[i].text, one.lines[i].text) << number << " " << i;
      EXPECT_EQ(text.lines[i].links, one.lines[i].links) << number << " " << i;
    }
    return number != 3;  // stops after topic 3
  }));
  EXPECT_EQ(seen, (std::vector<int>{4, 0, 1, 1, 3}));
}

TEST_F(TopicSearchTest, ProgressIsReportedAndStopsTheSearch) {
  std::string source;
  for (int i = 0; i < 600; ++i) source += "<T" + std::to_string(i) + ">Title\nOne word.\n";
  ASSERT_TRUE(help_.ReadHelpIndex(Compile(source)));
  ASSERT_EQ(help_.topicCount(), 600);  // no key words, no Index

  std::vector<std::pair<int, int>> calls;
  AllTopicsResult r = Search("WORD", [&](int done, int total) {
    calls.emplace_back(done, total);
    return true;
  });
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.searched, 600);
  EXPECT_EQ(r.topics.size(), 600u);
  EXPECT_EQ(r.matches, 600);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 600}, {256, 600}, {512, 600}}));

  // Stopped at the second report: what was found so far is kept.
  r = Search("word", [&](int done, int) { return done < 256; });
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.searched, 256);
  EXPECT_EQ(r.topics.size(), 256u);
  // Stopped before the first topic.
  r = Search("word", [](int, int) { return false; });
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.searched, 0);
  EXPECT_TRUE(r.topics.empty());
}

TEST_F(TopicSearchTest, TopicsSharingAPositionShareTheirCount) {
  const std::string path = Compile(kSource);
  HelpFile file;
  ASSERT_EQ(HelpFile::Open(path, file), Error::kNone);
  // Other (2) points at the text of Contents (0), as a damaged index could.
  std::vector<TopicEntry> topics = file.topics();
  topics[2].offset = topics[0].offset;
  topics[2].bit_count = topics[0].bit_count;
  const std::string bytes(file.bytes());
  const std::size_t x = bytes.size() - IndexBytes(file.topics(), 0).size();
  Write("shared.hlp", bytes.substr(0, x) + IndexBytes(topics, static_cast<std::int32_t>(x)));
  ASSERT_TRUE(help_.ReadHelpIndex(dir_ + "/shared.hlp"));
  const AllTopicsResult r = Search("print");
  EXPECT_EQ(r.topics, (std::vector<TopicMatches>{
                          {0, 4, "Welcome"}, {2, 4, "Welcome"}, {4, 1, "Wide"}, {1, 2, ""}}));
}

// The generated topic of a result: titles as links, counts one below the other.
TEST(ResultLinesTest, TitlesAsLinksAndCountsAligned) {
  std::vector<TopicEntry> topics(4);
  topics[0].name = "Contents";
  topics[1].name = "INDEX";
  topics[2].name = "Untitled";
  AllTopicsResult result;
  result.topics = {
      {0, 4, "Welcome"}, {3, 12, "A longer title"}, {1, 2, ""}, {2, 1, " "}, {7, 1, ""}};
  const std::vector<HelpLine> lines = ResultLines(result, topics, "Indice");
  const std::vector<std::string> texts = {
      "Welcome          4", "A longer title  12", "Indice           2",
      "Untitled         1", "#7               1",
  };
  ASSERT_EQ(lines.size(), texts.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text, texts[i]);
    const int length = static_cast<int>(lines[i].text.find("  "));
    EXPECT_EQ(
        lines[i].links,
        (std::vector<HelpLink>{{1, length, static_cast<std::int16_t>(result.topics[i].topic)}}));
  }
  // A title too long for the zone is cut so that its count still shows.
  result.topics = {{0, 123456, std::string(200, 't')}};
  const std::vector<HelpLine> wide = ResultLines(result, topics, "Index");
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].text, std::string(124, 't') + "  123456");
  EXPECT_EQ(wide[0].links, (std::vector<HelpLink>{{1, 124, 0}}));
  EXPECT_TRUE(ResultLines(AllTopicsResult(), topics, "Index").empty());
}

TEST_F(TopicSearchTest, FileChangedSinceLoading) {
  const std::string path = Compile(kSource);
  ASSERT_TRUE(help_.ReadHelpIndex(path));
  Write(path, "not a help file");
  AllTopicsResult r;
  EXPECT_FALSE(SearchAllTopics(help_, WordMatcher("print"), r));
  EXPECT_EQ(help_.message().number, kMessageInvalid);
  std::filesystem::remove(path);
  EXPECT_FALSE(SearchAllTopics(help_, WordMatcher("print"), r));
  EXPECT_EQ(help_.message().number, kMessageNotFound);
  EXPECT_FALSE(help_.isOpen());

  HelpAccess none;
  EXPECT_FALSE(SearchAllTopics(none, WordMatcher("print"), r));
}

}  // namespace
}  // namespace orvex::helpfile
