// The terminal front end: the machine shown on a colour text terminal without a VGA.
#pragma once

#include <memory>

#include "host/front_end.h"

namespace orvex::host {

class Machine;

// Nullptr when standard input or output is not a terminal.
std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(Machine& machine);

}  // namespace orvex::host
