/*
 * Widens a range to whole multiples of a round step and lists a tick at each multiple.
 */
#include "tools/picture/axis.h"

#include <cmath>

namespace tools::picture {
namespace {

// Needs rough above zero for the logarithm: 23 gives power 10 and unit 2.3, so the step is 50.
double RoundStep(double rough) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  const double unit = rough / power;
  if (unit <= 1) return power;
  if (unit <= 2) return 2 * power;
  if (unit <= 5) return 5 * power;
  return 10 * power;
}

}  // namespace

Axis AxisOver(double low, double high, int ticks) {
  if (!(high > low)) high = low + 1;
  Axis a;
  a.step = RoundStep((high - low) / (ticks > 0 ? ticks : 1));
  a.low = std::floor(low / a.step) * a.step;
  a.high = std::ceil(high / a.step) * a.step;
  if (a.high <= a.low) a.high = a.low + a.step;
  const long count = std::lround((a.high - a.low) / a.step);
  for (long i = 0; i <= count; ++i) a.ticks.push_back(a.low + static_cast<double>(i) * a.step);
  return a;
}

}  // namespace tools::picture
