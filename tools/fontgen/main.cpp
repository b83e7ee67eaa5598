// orvex-fontgen: writes the fonts, pointer shapes and ROM character sets under data/ from
// the console fonts of the system, and draws pictures of font files for review.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/dos/program_options.h"
#include "tools/fontgen/fontgen.h"

namespace {

using orvex::fontgen::Bytes;

constexpr const char* kUsage =
    "usage: orvex-fontgen generate <console font folder> <data folder>\n"
    "       orvex-fontgen grid <font file> <8|9> <picture.png|.pgm> [scale]\n"
    "       orvex-fontgen scene <font file> <8|9> <picture.png|.ppm> [scale]\n";

// Returns false for a folder, for a path that cannot be opened or for a missing path; otherwise it
// replaces the contents of bytes with the whole file. The error_code overload of is_directory
// reports a missing path as false, so the open that follows is what fails.
bool ReadFile(const std::string& path, Bytes& bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;  // reading one would throw
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The parent folders are created first, and any error there is ignored because opening the stream
// then fails too. Success is judged by the final flush, so a failed open or a failed write both
// return false.
bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// Every file is built in memory before any is written, so a bad source folder leaves the data
// folder untouched. A write failure stops the run, and the files already written stay in place.
int Generate(const std::string& sources, const std::string& data) {
  std::string error;
  auto files = orvex::fontgen::GenerateAll(sources, error);
  if (!files) {
    std::fprintf(stderr, "orvex-fontgen: %s\n", error.c_str());
    return 1;
  }
  for (const auto& file : *files) {
    const auto path = std::filesystem::path(data) / file.path;
    if (!WriteFile(path, file.bytes)) {
      std::fprintf(stderr, "orvex-fontgen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), file.bytes.size());
  }
  return 0;
}

int Picture(bool scene, const std::string& fontPath, const std::string& widthText,
            const std::string& out, int scale) {
  Bytes font;
  if (!ReadFile(fontPath, font)) {
    std::fprintf(stderr, "orvex-fontgen: cannot read %s\n", fontPath.c_str());
    return 1;
  }
  // A 256-glyph font of N lines is 256 × N bytes, so 3584 bytes gives 14 lines. An empty file
  // gives height 0, which is rejected.
  const int height = static_cast<int>(font.size() / 256);
  if (font.size() % 256 != 0 || height < 1 || height > 32) {
    std::fprintf(stderr, "orvex-fontgen: %s is not a font of 256 glyphs\n", fontPath.c_str());
    return 1;
  }
  // Any width text other than "9" means 8 dots.
  const int width = widthText == "9" ? 9 : 8;
  // This also catches atoi's 0 for text that is not a number.
  if (scale < 1 || scale > 8) scale = 2;
  const auto image = scene ? orvex::fontgen::RenderScene(font, height, width, scale)
                           : orvex::fontgen::RenderGrid(font, height, width, scale);
  // Only a name ending in ".png" with at least one character before it gets PNG. Every other name
  // gets PGM or PPM, whatever its extension.
  const bool png = out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0;
  const Bytes picture = png ? orvex::fontgen::EncodePng(image) : orvex::fontgen::EncodePnm(image);
  if (!WriteFile(out, picture)) {
    std::fprintf(stderr, "orvex-fontgen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (orvex::dos::AnswerStandardOption(argc, argv, "orvex-fontgen", kUsage)) return 0;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "generate" && argc == 4) return Generate(argv[2], argv[3]);
  if ((command == "grid" || command == "scene") && (argc == 5 || argc == 6)) {
    const int scale = argc == 6 ? std::atoi(argv[5]) : 2;
    return Picture(command == "scene", argv[2], argv[3], argv[4], scale);
  }
  std::fputs(kUsage, stderr);
  // A missing command or a help flag prints the usage and counts as success; any other unknown
  // command or wrong argument count fails.
  return command.empty() || command == "-h" || command == "--help" ? 0 : 1;
}
