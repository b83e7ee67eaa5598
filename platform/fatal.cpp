// Placeholder until the screen and speaker are in: report and end.
#include "fatal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace orvex {

void FatalError(int code, const char* sourceModule, int line) {
  std::fprintf(stderr, "\n\nAbnormal program termination (%d) :\n%s (%d)\n\n", code, sourceModule,
               line);
  _exit(1);
}

void FatalMessage(std::string_view message) {
  std::string text = "\n\n" + std::string(message) + "\n\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  _exit(1);
}

}  // namespace orvex
