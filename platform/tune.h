// The three fixed speaker tunes.
#pragma once

namespace orvex {

// Plays tune 0, 1 or 2 and returns when the speaker is silent again; -1 plays nothing.
void PlayTune(int number);

// The timer divisor that sounds a frequency in Hz.
inline int ToneDivisor(int frequency) {
  return 1193046 / frequency;
}

}  // namespace orvex
