#pragma once
// The simulated card's one clock, the performance counter: raw for call stamps that tests
// compare across processes, and in microseconds and milliseconds for the models, which take
// time as a number.
#include <cstdint>

namespace sim::card {

int64_t CounterNow();
uint64_t NowUs();
uint64_t NowMs();

}  // namespace sim::card
