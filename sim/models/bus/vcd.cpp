#include "vcd.h"

namespace sim::bus {

void WriteVcd(const std::vector<LineLevels>& history, std::ostream& out) {
  out << "$timescale 1 us $end\n"
         "$scope module card $end\n"
         "$var wire 1 c SCL $end\n"
         "$var wire 1 d SDA $end\n"
         "$upscope $end\n"
         "$enddefinitions $end\n";
  // Readers take the levels at #0 from a timed entry, not from $dumpvars.
  uint64_t last = 0;
  bool first = true;
  for (const LineLevels& l : history) {
    if (first || l.tick != last) out << '#' << l.tick << '\n';
    out << static_cast<int>(l.scl) << "c\n" << static_cast<int>(l.sda) << "d\n";
    last = l.tick;
    first = false;
  }
  // A last time stamp gives the final levels a duration.
  out << '#' << last + 2 << '\n';
}

}  // namespace sim::bus
