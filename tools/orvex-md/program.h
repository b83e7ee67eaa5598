// The orvex-md program: Markdown files in, a help source out, compiled on request.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "compiler/console.h"

namespace orvex::md {

// Runs orvex-md with the arguments after its name: notes and the summary go to out, a
// failure's one-line reason to err, the compiler's report (--compile) to console. Exit
// code 0 when the source was written (and compiled), 1 otherwise; a failed run leaves no
// file behind and never touches a file it was given.
int RunOrvexMd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               compiler::Console& console);

}  // namespace orvex::md
