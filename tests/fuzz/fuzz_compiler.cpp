// The whole compiler on arbitrary source bytes, in a private folder; a run that reports
// success must leave a help file whose every topic decodes. Sources are also read as UTF-8
// (/UTF8), and a source compiled as code page 437 must give exactly what its UTF-8 form
// gives with /UTF8.
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/console.h"
#include "compiler/driver.h"
#include "helpfile/helpfile.h"
#include "tests/fuzz/private_folder.h"

namespace {

void EnterFolder() {
  if (EnterPrivateFolder("orvcomp")) {
    std::ofstream("inc.txt", std::ios::binary)
        << "<Inc>Included\r\n[kw]inc\r\ntext [..]<Contents>\r\n";
  }
}

// An include with accents, in UTF-8 for runs with /UTF8 and in code page 437 for the others.
void WriteAccents(bool utf8) {
  std::ofstream("acc.txt", std::ios::binary | std::ios::trunc)
      << (utf8 ? "<\xC3\x89t\xC3\xA9>\r\n[kw]cl\xC3\xA9\r\n\xE2\x94\x80\r\n"
               : "<\x90t\x82>\r\n[kw]cl\x82\r\n\xC4\r\n");
}

// Whether every include the source may name is one of the folder's own files, which have
// twins; anything else could be read differently as UTF-8 and as code page 437.
bool IncludesOnlyTwins(std::string_view source) {
  std::string lower(source);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t at = lower.find("[@"); at != std::string::npos; at = lower.find("[@", at + 2)) {
    const std::string_view line = std::string_view(lower).substr(at, lower.find('\n', at) - at);
    const std::optional<std::string> name = orvex::compiler::IncludeName(line);
    if (name && *name != "inc.txt" && *name != "acc.txt" && *name != "src.txt") return false;
  }
  return true;
}

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
  int code;
  std::string report, help, text;
};

Outcome Compile(const std::string& source, std::vector<std::string> args, int key) {
  bool utf8 = false;
  for (const std::string& a : args) utf8 = utf8 || a == "/UTF8" || a == "/utf8";
  WriteAccents(utf8);
  {
    std::ofstream src("src.txt", std::ios::binary | std::ios::trunc);
    src << source;
  }
  orvex::compiler::CapturingConsole console({key});
  Outcome o{orvex::compiler::RunCompiler(args, console), console.output(), ReadFile("out.hlp"),
            ReadFile("out.prn")};
  // A failure that names no place on the console names it on the error stream, in one line;
  // a successful run writes nothing there.
  const std::string& error = console.error();
  if (o.code == 0 && !error.empty()) std::abort();
  if (o.report.find("Abnormal program termination") != std::string::npos &&
      (error.empty() || error.find('\n') != error.size() - 1)) {
    std::abort();
  }
  if (o.code == 0) {
    orvex::helpfile::HelpFile help;
    if (orvex::helpfile::HelpFile::Open("out.hlp", help) != orvex::helpfile::Error::kNone) {
      std::abort();
    }
    std::string title;
    std::vector<std::string> lines;
    for (const auto& topic : help.topics()) {
      if (!help.ReadTopic(topic, title, lines)) std::abort();
    }
  } else if (std::filesystem::exists("out.hlp") || std::filesystem::exists("out.prn")) {
    std::abort();  // a failed run leaves no output behind
  }
  for (const auto& e : std::filesystem::directory_iterator("tmp")) {
    (void)e;
    std::abort();  // nor temporary files
  }
  std::filesystem::remove("out.hlp");
  std::filesystem::remove("out.prn");
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterFolder();
  if (size == 0) return 0;
  // The first byte picks the options and how the source is read.
  const std::uint8_t flags = data[0];
  std::vector<std::string> args = {"src.txt", "out.hlp"};
  if (flags & 1) args.push_back("/TEXT=out.prn");
  if (flags & 2) args.push_back("/WIDTH=" + std::to_string(static_cast<int>(flags) - 128));
  const int key = flags & 4 ? 'x' : 27;
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  if (flags & 8) {
    // The option in front or behind the others.
    args.insert(flags & 16 ? args.begin() : args.end(), "/UTF8");
    Compile(source, args, key);
  } else if (flags & 16 && IncludesOnlyTwins(source)) {
    const Outcome cp437 = Compile(source, args, key);
    args.insert(flags & 32 ? args.begin() : args.end(), "/utf8");
    const Outcome utf8 = Compile(orvex::compiler::Cp437NameToUtf8(source), args, key);
    if (utf8.code != cp437.code || utf8.report != cp437.report || utf8.help != cp437.help ||
        utf8.text != cp437.text) {
      std::abort();
    }
  } else {
    Compile(source, args, key);
  }
  return 0;
}
