#include "host/terminal.h"

namespace orvex::host {

std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(Machine& machine) {
  (void)machine;
  return nullptr;
}

}  // namespace orvex::host
