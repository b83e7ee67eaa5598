/*
 * Hands the pasted text waiting in the machine's keyboard to the caller, and passes clipboard
 * offers on to its front end.
 */
#include "clipboard.h"

#include "host/machine.h"

namespace orvex {

bool ReadPaste(std::string& text) {
  return host::TheMachine().keyboard().TakePaste(text);
}

void OfferSystemClipboard(std::string_view text) {
  host::TheMachine().front_end().OfferClipboard(text);
}

}  // namespace orvex
