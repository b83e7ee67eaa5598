// The two options every program of the system answers beside its own usage rules, as Linux
// users expect of any program: --help shows the usage page and --version the program's name
// and version; both end with exit code 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex::dos {

enum class StandardOption { kNone, kHelp, kVersion };

// The first "--help" or "--version" among the arguments (whole arguments, after the
// program's name), or kNone.
StandardOption FindStandardOption(const std::vector<std::string>& args);
StandardOption FindStandardOption(int argc, const char* const* argv);

// The version of the system, as its build names it.
std::string_view SystemVersion();

// What --version prints: "orvcomp (ORVEX Help) 4.0" and a line feed.
std::string VersionText(std::string_view program);

// Answers --help with the usage text or --version with VersionText on standard output; true
// when it did, and the program then ends with exit code 0.
bool AnswerStandardOption(int argc, const char* const* argv, std::string_view program,
                          std::string_view usage);

// A usage page was asked for (no argument after the program's name, or "/?" among them)
// rather than shown because the command line is wrong: exit code 0, not 1.
bool UsageAsked(int argc, const char* const* argv);

// A full-screen program draws on its standard output and reads the keys from its standard
// input, or from its controlling terminal (/dev/tty) when the input is redirected. When it
// cannot, this is the line it prints on the standard error stream before it ends with exit code 1
// ("orvex-edit needs a terminal: its standard output is not one."); empty when it can.
std::string MissingTerminal(std::string_view program);

}  // namespace orvex::dos
