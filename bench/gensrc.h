// Large, realistic help sources for measuring the compiler: topics with titles, key words,
// previous/next chains, references and include files, all drawn from a seeded generator so
// that the same shape always gives the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::bench {

struct SourceShape {
  int topics = 1000;         // topics written by the author; the compiler adds Index
  int keywordsPerTopic = 6;  // average; each topic gets between half and one and a half
  int linesPerTopic = 10;    // average text lines of a topic
  int includeFiles = 8;      // 0 puts everything into the main file
  std::uint64_t seed = 1;
};

// The three sizes the benchmark reports: about 1 MB, about 10 MB, and a source at the
// limits of the help file format (32,767 topics with Index, several hundred thousand key
// words, tens of MB).
SourceShape SmallShape();
SourceShape MediumShape();
SourceShape LimitShape();

// "small", "medium", "limit", or a byte count with an optional K or M suffix.
std::optional<SourceShape> ShapeByName(std::string_view size);

struct SourceFile {
  std::string name;   // as named by the include macro; the main file first
  std::string bytes;  // code page 437, CR LF line ends
};

struct GeneratedSource {
  std::vector<SourceFile> files;
  std::size_t totalBytes = 0;
  int topics = 0;  // without the generated Index topic
  std::size_t keywords = 0;
};

GeneratedSource Generate(const SourceShape& shape, std::string_view mainName = "help.txt");

// Writes every file into dir; include names are relative to dir, so compile from there.
void WriteSource(const GeneratedSource& source, const std::filesystem::path& dir);

}  // namespace orvex::bench
