// One run of the help compiler: command line in, console report and files out.
#pragma once

#include <string>
#include <vector>

#include "compiler/console.h"

namespace orvex::compiler {

// Runs the compiler with the arguments after the program name and returns the exit code: 0
// when the help file was generated, the usage pages were asked for (no argument, /?), or
// --help or --version answered; 1 otherwise, also when the usage pages were shown because
// the command line is wrong. Never ends the process itself.
int RunCompiler(const std::vector<std::string>& args, Console& console);

// The message of an exhausted allocator, written to the standard error stream.
inline constexpr char kOutOfMemoryMessage[] = "\nNot enough memory!\n";

}  // namespace orvex::compiler
