#pragma once
// An axis's range and its ticks at round steps (1, 2 or 5 times a power of ten), so the
// labels read as a person would write them.
#include <vector>

namespace tools::picture {

struct Axis {
  double low = 0;
  double high = 1;
  double step = 1;
  std::vector<double> ticks;  // the multiples of step from low to high
  // Where value falls along a length drawn from `from`, low there and high at from + length.
  double At(double value, double from, double length) const {
    return from + (value - low) / (high - low) * length;
  }
};

// The range low..high widened to whole steps, about `ticks` of them.
Axis AxisOver(double low, double high, int ticks);

}  // namespace tools::picture
