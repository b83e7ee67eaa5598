// The whole compiler on arbitrary source bytes, in a private folder; a run that reports
// success must leave a help file whose every topic decodes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "compiler/driver.h"
#include "helpfile/helpfile.h"

namespace {

void EnterPrivateFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  static char templ[] = "/tmp/fuzz-orvcomp-XXXXXX";
  if (!::mkdtemp(templ)) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(templ, ignored);
  });
  std::filesystem::current_path(templ);
  std::filesystem::create_directory("tmp");
  ::setenv("TMPDIR", (std::string(templ) + "/tmp").c_str(), 1);
  std::ofstream("inc.txt", std::ios::binary)
      << "<Inc>Included\r\n[kw]inc\r\ntext [..]<Contents>\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterPrivateFolder();
  if (size == 0) return 0;
  // The first byte picks the options.
  const std::uint8_t flags = data[0];
  {
    std::ofstream src("src.txt", std::ios::binary | std::ios::trunc);
    src.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  std::vector<std::string> args = {"src.txt", "out.hlp"};
  if (flags & 1) args.push_back("/TEXT=out.prn");
  if (flags & 2) args.push_back("/WIDTH=" + std::to_string(static_cast<int>(flags) - 128));
  orvex::compiler::CapturingConsole console({flags & 4 ? 'x' : 27});
  const int code = orvex::compiler::RunCompiler(args, console);
  if (code == 0) {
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
  return 0;
}
