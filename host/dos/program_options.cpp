#include "host/dos/program_options.h"

namespace orvex::dos {

StandardOption FindStandardOption(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help") return StandardOption::kHelp;
    if (arg == "--version") return StandardOption::kVersion;
  }
  return StandardOption::kNone;
}

StandardOption FindStandardOption(int argc, const char* const* argv) {
  if (argc <= 1) return StandardOption::kNone;
  return FindStandardOption(std::vector<std::string>(argv + 1, argv + argc));
}

std::string_view SystemVersion() {
  return ORVEX_VERSION;
}

std::string VersionText(std::string_view program) {
  std::string text(program);
  text += " (ORVEX Help) ";
  text += SystemVersion();
  text += '\n';
  return text;
}

}  // namespace orvex::dos
