// The last word of a program that cannot go on: a broken rule of the library, a missing data
// file or exhausted memory. The screen is given back first; the report goes to standard error.
#pragma once

#include <string_view>

namespace orvex {

// Numbered report in the current language; never returns (exit code 1).
[[noreturn]] void FatalError(int code, const char* sourceModule, int line);

// Ready-made message report (code page bytes); never returns (exit code 1).
[[noreturn]] void FatalMessage(std::string_view message);

}  // namespace orvex
