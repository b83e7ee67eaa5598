#include "tune.h"

#include <cstdint>

#include "host/machine.h"
#include "platform/keyboard.h"

namespace orvex {

namespace {

// Notes of frequency (100 Hz units) and duration (10 ms units), ended by a zero byte.
constexpr std::uint8_t kTune0[] = {20, 10, 10, 10, 0};
constexpr std::uint8_t kTune1[] = {4, 10, 0};
constexpr std::uint8_t kTune2[] = {2, 10, 4, 10, 8, 10, 16, 10, 0};
constexpr const std::uint8_t* kTunes[] = {kTune0, kTune1, kTune2};

constexpr std::uint8_t kGateBits = 0x03;  // timer gate and speaker data

}  // namespace

void PlayTune(int number) {
  // Only the three tunes exist; any other number plays nothing, like -1.
  if (number < 0 || number > 2) return;
  host::Speaker& speaker = host::TheMachine().speaker();
  for (const std::uint8_t* note = kTunes[number]; note[0] != 0; note += 2) {
    speaker.SetDivisor(static_cast<std::uint16_t>(ToneDivisor(note[0] * 100)));
    speaker.SetGate(speaker.gate() | kGateBits);
    if (note[1] == 0) break;
    Delay(note[1] * 10);
  }
  speaker.SetGate(speaker.gate() & ~kGateBits);
}

}  // namespace orvex
