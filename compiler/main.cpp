// ORVCOMP: compiles a help source into a hypertext help file.
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "compiler/driver.h"

namespace {

// Exhausted memory ends the run at once, without clean-up.
void OutOfMemory() {
  const char* m = orvex::compiler::kOutOfMemoryMessage;
  [[maybe_unused]] const ssize_t n =
      ::write(STDERR_FILENO, m, sizeof orvex::compiler::kOutOfMemoryMessage - 1);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  std::vector<std::string> args(argv + 1, argv + argc);
  orvex::compiler::TerminalConsole console;
  return orvex::compiler::RunCompiler(args, console);
}
