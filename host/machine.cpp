/*
 * Owns the emulated devices and at most one front end. Attach hands the front end's raw pointer to
 * every device, so devices reach it without owning it. UseTerminal and UseHeadless detach, reset
 * the devices and then attach the new front end. front_end() picks one on first use, and
 * TheMachine is the single shared instance.
 */
#include "host/machine.h"

#include <unistd.h>

#include "host/headless.h"
#include "host/terminal.h"

namespace orvex::host {

Machine::Machine() {
  mouse_.set_video(&video_);
}

Machine::~Machine() {
  if (front_end_) front_end_->Release();
  // Clears every device's pointer before the owned front end is destroyed.
  Attach(nullptr);
}

void Machine::Attach(std::unique_ptr<FrontEnd> front_end) {
  // The old front end gives the display back, and every device is repointed before the old one is
  // destroyed by the move below.
  if (front_end_) front_end_->Release();
  FrontEnd* fe = front_end.get();
  video_.set_front_end(fe);
  mouse_.set_front_end(fe);
  keyboard_.set_front_end(fe);
  clock_.set_front_end(fe);
  speaker_.set_front_end(fe);
  front_end_ = std::move(front_end);
}

namespace {
void PowerOn(Machine& machine) {
  machine.video().Reset();
  machine.keyboard().PowerOn();
  machine.speaker().PowerOn();
}
}  // namespace

bool Machine::UseTerminal() {
  std::unique_ptr<FrontEnd> terminal = MakeTerminalFrontEnd(*this);
  // Without a terminal, the machine and its current front end are left unchanged.
  if (!terminal) return false;
  // Detaching first keeps the device resets from reaching either front end.
  Attach(nullptr);
  PowerOn(*this);
  Attach(std::move(terminal));
  mouse_.PowerOn();
  return true;
}

Headless& Machine::UseHeadless() {
  return UseHeadless(HeadlessOptions{});
}

Headless& Machine::UseHeadless(const HeadlessOptions& options) {
  Attach(nullptr);
  PowerOn(*this);
  auto headless = std::make_unique<Headless>(*this, options);
  Headless& result = *headless;
  Attach(std::move(headless));
  mouse_.PowerOn();
  // A headless machine always starts non-Greek; the terminal path leaves greek_ as it was.
  greek_ = false;
  return result;
}

bool Machine::is_terminal() const {
  // Any attached front end that is not a Headless counts as a terminal.
  return front_end_ && dynamic_cast<const Headless*>(front_end_.get()) == nullptr;
}

Headless* Machine::headless() {
  return dynamic_cast<Headless*>(front_end_.get());
}

FrontEnd& Machine::front_end() {
  if (!front_end_) {
    // Creates a terminal front end when standard output is a tty and creating one succeeds,
    // otherwise a headless one, so front_end_ is never null after this.
    if (!(isatty(STDOUT_FILENO) && UseTerminal())) UseHeadless();
  }
  return *front_end_;
}

bool Machine::InputWaiting(std::int64_t now) const {
  return keyboard_.waiting_count() != 0 || mouse_.input_waiting() ||
         mouse_.fresh_wheel_waiting(now) || keyboard_.FreshPasteWaiting(now);
}

void Machine::Pump(int wait_ms) {
  FrontEnd& fe = front_end();
  // The requested wait is passed through timers_.Limit together with the front end's current time.
  fe.Pump(timers_.Limit(wait_ms, fe.Now()));
}

void Machine::ReleaseScreen() {
  if (front_end_) front_end_->Release();
}

Machine& TheMachine() {
  // A function-local static, constructed on the first call.
  static Machine machine;
  // Devices reach the front end through their pointers; make sure there is one.
  machine.front_end();
  return machine;
}

}  // namespace orvex::host
