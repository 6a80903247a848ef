// The simulated card's sky made from a real satellite's channel list, as Debian's
// dtv-scan-tables installs it (scripts/bootstrap.sh): the card reads the scan table named by
// TRELL_SIM_SATELLITE, locks its DVB-S transponders and streams them with named services,
// and never locks its DVB-S2 ones.
#include <gtest/gtest.h>
#include <windows.h>


#include <string>

#include "sim/dlls/card/sim_card.h"
#include "common/views/lock_block.h"
#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"

namespace {

const char kHotbird[] = "Z:\\usr\\share\\dvb\\dvb-s\\Hotbird-13.0E";

// A universal LNB's LockTuner block; the band as the frequency asks.
void LockTo(uint32_t frequencyMHz, uint32_t symbolRateKsps, uint8_t polarity) {
  uint8_t block[common::views::lock_block::kSize] = {};
  common::views::lock_block::LockFields f{};
  f.frequencyMHz = frequencyMHz;
  f.symbolRateKsps = symbolRateKsps;
  f.switchMHz = 11700;
  f.lofHighMHz = 10600;
  f.lofLowMHz = 9750;
  f.diseqcPort = 1;  // port 1: the Ku-band LNB
  f.kuBand = 1;
  f.highBand = frequencyMHz >= 11700 ? 1 : 0;
  f.polarity = polarity;
  common::views::lock_block::WriteLockFields(f, block);
  SimTuner_LockTuner(block);
}

constexpr uint8_t kVertical = 1, kHorizontal = 2;

// The first service name of the first SDT section in the stream's next bytes, or "".
std::string FirstServiceName() {
  constexpr uint32_t kPacket = dvb::ts::kPacketSize;
  static uint8_t bytes[kPacket * 4000];
  const uint32_t n = SimFilters_ReadStream(bytes, sizeof bytes);
  for (uint32_t at = 0; at + kPacket <= n; at += kPacket) {
    const uint8_t* p = bytes + at;
    const dvb::ts::PacketView view(p);
    if (view.pid() != dvb::psi::kSdtPid || !view.unitStart()) continue;
    const uint8_t* service = p + 5 + 11;  // after the pointer field and the SDT's header
    const uint8_t* descriptor = service + 5;
    const uint8_t providerLength = descriptor[3];
    const uint8_t* name = descriptor + 4 + providerLength;
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
  }
  return "";
}

TEST(ScanTableSky, DvbSTransponderLockWithNamedServicesAndDvbS2OnesNever) {
  SimHal_SetTSPassMode(1);
  struct Case {
    const char* what;
    uint32_t frequencyMHz;
    uint32_t symbolRateKsps;
    uint8_t polarity;
    bool locks;
    const char* firstService;
  } const cases[] = {
      {"the first entry, low band", 10719, 27500, kVertical, true, "Service 11"},
      {"the second entry, other polarization", 10723, 29900, kHorizontal, true, "Service 21"},
      {"the 45th entry, high band", 11727, 27500, kVertical, true, "Service 451"},
      {"a DVB-S2 8PSK entry", 11919, 27500, kVertical, false, ""},
      {"the first entry on the wrong polarization", 10719, 27500, kHorizontal, false, ""},
  };
  for (const Case& c : cases) {
    LockTo(c.frequencyMHz, c.symbolRateKsps, c.polarity);
    EXPECT_EQ(SimTuner_GetLockStatus(), c.locks ? 1 : 0) << c.what;
    EXPECT_EQ(FirstServiceName(), c.firstService) << c.what;
  }
  SimHal_SetTSPassMode(0);
}

}  // namespace

int main(int argc, char** argv) {
  // The card reads its sky at first use.
  SetEnvironmentVariableA("TRELL_SIM_SATELLITE", kHotbird);
  SetEnvironmentVariableA("TRELL_SIM_STREAM_PACE", "fast");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
