#pragma once
// Plays the key script TRELL_SIM_KEYS names, once per process, from the moment a key callback
// is first registered: each press waits its pause and goes through the card's key thread.
namespace sim::card {

void StartKeyScript();

}  // namespace sim::card
