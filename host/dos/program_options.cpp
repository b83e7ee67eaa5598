/*
 * Answers the standard command-line options and checks for a usable terminal. FindStandardOption
 * scans whole arguments for --help or --version, and AnswerStandardOption prints the usage or
 * VersionText for the first one found. UsageAsked separates an asked-for usage page from one shown
 * because of an error. MissingTerminal probes standard output, standard input and /dev/tty.
 */
#include "host/dos/program_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace orvex::dos {

StandardOption FindStandardOption(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help") return StandardOption::kHelp;
    if (arg == "--version") return StandardOption::kVersion;
  }
  return StandardOption::kNone;
}

// argv[0] is skipped, and with no further arguments no vector is built.
StandardOption FindStandardOption(int argc, const char* const* argv) {
  if (argc <= 1) return StandardOption::kNone;
  return FindStandardOption(std::vector<std::string>(argv + 1, argv + argc));
}

std::string_view SystemVersion() {
  // ORVEX_VERSION must be defined at compile time as a string literal for this conversion to
  // compile.
  return ORVEX_VERSION;
}

std::string VersionText(std::string_view program) {
  std::string text(program);
  text += " (ORVEX Help) ";
  text += SystemVersion();
  text += '\n';
  return text;
}

bool AnswerStandardOption(int argc, const char* const* argv, std::string_view program,
                          std::string_view usage) {
  switch (FindStandardOption(argc, argv)) {
    case StandardOption::kHelp:
      // Written with an explicit size, so the usage text needs no terminating NUL.
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return true;
    case StandardOption::kVersion:
      std::fputs(VersionText(program).c_str(), stdout);
      return true;
    case StandardOption::kNone:
      break;
  }
  return false;
}

bool UsageAsked(int argc, const char* const* argv) {
  // A bare program name counts as asking for the usage page.
  if (argc <= 1) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "/?") return true;
  }
  return false;
}

std::string MissingTerminal(std::string_view program) {
  std::string line(program);
  // Standard output is checked first, because without a terminal to draw on the input does not
  // matter.
  if (!::isatty(STDOUT_FILENO))
    return line + " needs a terminal: its standard output is not one.\n";
  if (::isatty(STDIN_FILENO)) return {};
  // Input redirected: the keys come from the terminal the process belongs to, if any.
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  const bool usable = tty >= 0 && ::isatty(tty);
  if (tty >= 0) ::close(tty);
  if (usable) return {};
  return line + " needs a terminal: neither its standard input nor /dev/tty is one.\n";
}

}  // namespace orvex::dos
