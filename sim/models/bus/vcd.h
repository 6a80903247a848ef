#pragma once
// The line history as a value change dump: signals SCL and SDA, one tick per microsecond.
#include <ostream>
#include <vector>

#include "gpio_bus.h"

namespace sim::bus {

void WriteVcd(const std::vector<LineLevels>& history, std::ostream& out);

}  // namespace sim::bus
