// The last word of a program that cannot go on: a broken rule of the library, a missing data
// file or exhausted memory. The screen is given back first; the report goes to standard error.
#pragma once

#include <string>
#include <string_view>

namespace orvex {

// Numbered report in the current language; never returns (exit code 1). For a rule of the
// library, one more line follows the report: the rule in words and what to do about it.
[[noreturn]] void FatalError(int code, const char* sourceModule, int line);

// That line for a check of the library ("twindow 10: a window was made before ..."), without
// its line end; empty for a code and module the library does not use. English: it speaks to
// the program's developer, and is also written when no vocabulary could be loaded.
std::string FatalRuleText(int code, const char* sourceModule, int line);

// Ready-made message report (code page bytes); never returns (exit code 1).
[[noreturn]] void FatalMessage(std::string_view message);

}  // namespace orvex
