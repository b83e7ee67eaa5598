// The benchmark's generated sources: the same seed gives the same bytes, and a generated
// source compiles with a clean report, so the benchmark measures a realistic, valid help.
#include <gtest/gtest.h>

#include <string>

#include "bench/gensrc.h"
#include "tests/manual/run_compiler.h"

namespace fs = std::filesystem;
using orvex::bench::Generate;
using orvex::bench::ShapeByName;
using orvex::bench::SourceShape;

namespace {

SourceShape Shape(std::uint64_t seed) {
  SourceShape s;
  s.topics = 300;
  s.keywordsPerTopic = 6;
  s.linesPerTopic = 8;
  s.includeFiles = 3;
  s.seed = seed;
  return s;
}

std::string Concatenated(const orvex::bench::GeneratedSource& g) {
  std::string all;
  for (const auto& f : g.files) all += f.name + '\n' + f.bytes;
  return all;
}

TEST(GeneratedSource, SeedDecidesTheBytes) {
  const auto a = Generate(Shape(7));
  EXPECT_EQ(Concatenated(a), Concatenated(Generate(Shape(7))));
  EXPECT_NE(Concatenated(a), Concatenated(Generate(Shape(8))));
  EXPECT_EQ(a.files.size(), 4u);  // the main file and three includes
  EXPECT_EQ(a.topics, 300);
  std::size_t total = 0;
  for (const auto& f : a.files) total += f.bytes.size();
  EXPECT_EQ(a.totalBytes, total);
}

TEST(GeneratedSource, SizesByName) {
  struct Case {
    const char* name;
    bool valid;
    int topics;
  };
  for (const Case& c :
       {Case{"small", true, 1000}, Case{"medium", true, 10000}, Case{"limit", true, 32766},
        Case{"100K", true, 102}, Case{"64M", true, 32766}, Case{"", false, 0},
        Case{"big", false, 0}, Case{"10X", false, 0}, Case{"0", false, 0}}) {
    auto shape = ShapeByName(c.name);
    EXPECT_EQ(shape.has_value(), c.valid) << c.name;
    if (shape && c.valid) {
      EXPECT_EQ(shape->topics, c.topics) << c.name;
    }
  }
  // Past the topic limit the topics grow longer instead of more numerous.
  EXPECT_GT(ShapeByName("64M")->linesPerTopic, ShapeByName("20M")->linesPerTopic);
}

#ifdef ORVCOMP_PATH
// The benchmark's own small source, and a smaller one of another seed.
TEST(GeneratedSource, CompilesWithEveryCheckOk) {
  for (const SourceShape& shape : {orvex::bench::SmallShape(), Shape(11)}) {
    SCOPED_TRACE("seed " + std::to_string(shape.seed));
    orvex::testing::TempDir dir;
    orvex::bench::WriteSource(Generate(shape), dir.path());
    fs::create_directory(dir.path() / "tmp");
    const auto run = orvex::testing::RunCompilerIn(ORVCOMP_PATH, dir.path(),
                                                   {"help.txt", "help.hlp"}, dir.path() / "tmp");
    ASSERT_EQ(run.exitCode, 0) << run.report;
    const auto checks = orvex::testing::CheckResults(run.report);
    EXPECT_EQ(checks.size(), 7u) << run.report;
    for (const auto& [label, result] : checks) EXPECT_EQ(result, "Ok") << label << run.report;
  }
}
#endif

}  // namespace
