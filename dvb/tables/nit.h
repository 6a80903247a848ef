#pragma once
// The network information table of the actual network: its name and its transport streams,
// each with its satellite delivery parameters and the services it carries.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvb/psi/sections.h"

namespace dvb::tables {

struct NitService {
  uint16_t serviceId;
  uint8_t serviceType;
};
struct NitTransport {
  uint16_t transportStreamId = 0;
  uint16_t originalNetworkId = 0;
  uint32_t frequencyKHz = 0;  // 0 without a satellite delivery system descriptor
  char polarization = 0;      // 'H', 'V', 'L', 'R'; 0 without one
  uint32_t symbolRate = 0;    // symbols per second
  bool dvbS2 = false;
  uint8_t modulation = 0;  // modulation_type: 0 auto, 1 QPSK, 2 8PSK, 3 16APSK
  uint8_t fec = 0;         // FEC_inner: 0 not defined, 1 1/2, 2 2/3...
  std::vector<NitService> services;  // the service list descriptors'
};
struct Nit {
  uint16_t networkId;
  std::string networkName;  // UTF-8
  std::vector<NitTransport> transports;
};

// The whole table, its sections in number order; nothing when a section is not a NIT of the
// actual network or is cut short.
std::optional<Nit> ReadNit(const psi::Sections& table);

// The sections of a NIT: the network name descriptor, and for each transport its satellite
// delivery system descriptor (orbital position 0.0 east; none at frequency 0) and service list
// descriptors.
psi::Sections WriteNit(const Nit& nit, uint8_t version);

}  // namespace dvb::tables
