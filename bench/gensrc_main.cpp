// orvex-gensrc SIZE OUT [SEED]: writes a generated help source to OUT and its include files
// beside it. Compile it from OUT's folder, since include names are relative to the current
// directory.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/gensrc.h"
#include "host/dos/program_options.h"

namespace {

const char kUsage[] =
    "Usage: orvex-gensrc SIZE OUT [SEED]\n"
    "  SIZE  small (about 1 MB), medium (about 10 MB), limit (32,767 topics),\n"
    "        or a byte count such as 500K or 20M\n"
    "  OUT   the main source file; include files are written beside it\n";

}  // namespace

int main(int argc, char** argv) {
  if (orvex::dos::AnswerStandardOption(argc, argv, "orvex-gensrc", kUsage)) return 0;
  if (argc < 3 || argc > 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  auto shape = orvex::bench::ShapeByName(argv[1]);
  if (!shape) {
    std::fprintf(stderr, "orvex-gensrc: unknown size '%s'\n", argv[1]);
    return 2;
  }
  if (argc == 4) {
    char* end = nullptr;
    shape->seed = std::strtoull(argv[3], &end, 10);
    if (*argv[3] == '\0' || *end != '\0') {
      std::fprintf(stderr, "orvex-gensrc: invalid seed '%s'\n", argv[3]);
      return 2;
    }
  }
  try {
    std::filesystem::path out(argv[2]);
    auto source = orvex::bench::Generate(*shape, out.filename().string());
    orvex::bench::WriteSource(source, out.has_parent_path() ? out.parent_path() : ".");
    std::printf("%s: %zu bytes in %zu files, %d topics, %zu key words\n", argv[2],
                source.totalBytes, source.files.size(), source.topics, source.keywords);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex-gensrc: %s\n", e.what());
    return 1;
  }
  return 0;
}
