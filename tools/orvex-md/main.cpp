// orvex-md [--width N] [--compile HELPFILE] SOURCE FILE.md...: Markdown as a help source.
#include <iostream>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "tools/orvex-md/program.h"

namespace {

// The compiler's report below the notes written before it: the screen is not cleared.
class ReportConsole : public orvex::compiler::TerminalConsole {
 public:
  void ClearScreen() override {}
};

}  // namespace

int main(int argc, char** argv) {
  ReportConsole console;
  const int code = orvex::md::RunOrvexMd(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                         std::cerr, console);
  std::cout.flush();
  return code;
}
