// orvex-md on arbitrary bytes as Markdown: the help source it writes must compile with
// /UTF8, and every check must say "Ok", except the window size when a code line was wider
// than the window (which the notes then list).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/console.h"
#include "compiler/driver.h"
#include "tests/fuzz/private_folder.h"
#include "tools/orvex-md/markdown.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterPrivateFolder("orvex-md");
  if (size < 1) return 0;
  // The first byte picks the width, the rest is split into two files at the first 0xFF.
  const int width = orvex::md::kMinWidth + data[0] % (orvex::md::kMaxWidth - 20 + 1);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = bytes.find('\xFF');
  std::vector<orvex::md::MarkdownFile> files = {{"a.md", bytes.substr(0, cut)}};
  if (cut != std::string::npos) files.push_back({"sub/../b.md", bytes.substr(cut + 1)});
  const orvex::md::Conversion conversion = orvex::md::ConvertMarkdown(files, width);
  if (conversion.topics > orvex::md::kMostTopics + 1) return 0;
  std::ofstream("src.txt", std::ios::binary | std::ios::trunc) << conversion.source;
  orvex::compiler::CapturingConsole console;
  const int code = orvex::compiler::RunCompiler(
      {"src.txt", "src.hlp", "/WIDTH=" + std::to_string(width), "/UTF8"}, console);
  if (code != 0) std::abort();
  bool wide = false;
  for (const std::string& note : conversion.notes) {
    wide = wide || note.find("wider than") != std::string::npos ||
           note.find("cut into pieces") != std::string::npos;
  }
  const std::string& report = console.output();
  for (std::size_t at = report.find("Not Ok"); at != std::string::npos;
       at = report.find("Not Ok", at + 1)) {
    const std::size_t line = report.rfind('\n', at);
    static const std::string kWindowSize = "  \xE2\x96\xBA Help window size";
    const bool windowSize = report.compare(line + 1, kWindowSize.size(), kWindowSize) == 0;
    if (!windowSize || !wide) std::abort();
  }
  return 0;
}
