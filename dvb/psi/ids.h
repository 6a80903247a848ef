#pragma once
// The fixed PIDs, table ids and descriptor tags of the program-specific and service
// information every DVB transport stream carries.
#include <cstddef>
#include <cstdint>

namespace dvb::psi {

constexpr uint16_t kPatPid = 0x0000;
constexpr uint16_t kNitPid = 0x0010;  // unless the PAT names another
constexpr uint16_t kSdtPid = 0x0011;

constexpr uint8_t kPatTable = 0x00;
constexpr uint8_t kPmtTable = 0x02;
constexpr uint8_t kNitActualTable = 0x40;
constexpr uint8_t kSdtActualTable = 0x42;
constexpr uint8_t kStuffingTable = 0xFF;  // where a table id would be: the packet's rest is stuffing

constexpr uint8_t kNetworkNameDescriptor = 0x40;
constexpr uint8_t kServiceListDescriptor = 0x41;
constexpr uint8_t kSatelliteDeliveryDescriptor = 0x43;
constexpr uint8_t kServiceDescriptor = 0x48;

constexpr size_t kSectionHeaderSize = 3;  // table_id and the 12-bit section_length
constexpr size_t kLongHeaderSize = 8;     // up to last_section_number
constexpr size_t kCrcSize = 4;
constexpr size_t kMaxSectionSize = 1024;  // section_length at most 1021

}  // namespace dvb::psi
