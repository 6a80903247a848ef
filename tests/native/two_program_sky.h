#pragma once
// A transponder of two programs and the one-transponder sky it belongs to (which its NIT
// lists), for the native tests that generate a small stream and read it back.
#include "sim/models/satellite/transponder_table.h"

namespace teststream {

inline sim::satellite::Transponder TwoPrograms() {
  sim::satellite::Transponder t{};
  t.frequencyMHz = 11778;
  t.polarization = sim::satellite::Polarization::Vertical;
  t.symbolRateKsps = 27500;
  t.port = 1;
  t.bitRateKbps = 4000;
  t.programs = {{101, 0x100, 0x101, 0x102, "Trell One", "Trell"}, {102, 0x110, 0x111, 0x112, "Trell Two", "Trell"}};
  return t;
}

inline const sim::satellite::SatelliteTable& TwoProgramSky() {
  static const sim::satellite::SatelliteTable sky = [] {
    sim::satellite::SatelliteTable s;
    s.lnb[0] = sim::satellite::LnbType::Universal;
    s.transponders.push_back(TwoPrograms());
    return s;
  }();
  return sky;
}

}  // namespace teststream
