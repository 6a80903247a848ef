#include "satellite_mode.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "card_clock.h"
#include "common/files.h"
#include "module_folder.h"
#include "sim/models/satellite/recorded_sky.h"

namespace sim::card {
namespace {

// The table file to use, or "" for test mode.
std::string TableFile() {
  char named[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("TRELL_SIM_SATELLITE", named, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return named;
  const std::string beside = SimCardFolder() + "transponders.txt";
  return GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES ? beside : "";
}

// A table that cannot be read leaves an empty sky, said once on stderr: the card then never
// locks, which is what the user would see with the dish unplugged.
SatelliteMode* LoadSatellite() {
  const std::string path = TableFile();
  if (path.empty()) return nullptr;
  std::string text;
  if (!common::ReadWholeFile(path, &text)) {
    fprintf(stderr, "simcard: cannot read the transponder table %s: no signal\n", path.c_str());
    return new SatelliteMode(sim::satellite::SatelliteTable{});
  }
  sim::satellite::ParseResult parsed = sim::satellite::ParseSatelliteTable(text);
  if (parsed.fault) {
    fprintf(stderr, "simcard: %s line %d: %s: no signal\n", path.c_str(), parsed.fault->line, parsed.fault->text.c_str());
    return new SatelliteMode(sim::satellite::SatelliteTable{});
  }
  for (const common::Fault& e : parsed.skipped) {
    fprintf(stderr, "simcard: %s line %d: %s: skipped\n", path.c_str(), e.line, e.text.c_str());
  }
  for (const common::Fault& e : sim::satellite::OpenRecordings(parsed.table, sim::satellite::FolderOf(path))) {
    fprintf(stderr, "simcard: %s line %d: %s: no signal there\n", path.c_str(), e.line, e.text.c_str());
  }
  return new SatelliteMode(std::move(parsed.table));
}

}  // namespace

SatelliteMode::SatelliteMode(sim::satellite::SatelliteTable table)
    : tuner_(std::move(table)), shared_("TrellSimCard.Tuner") {}

void SatelliteMode::Sync() {
  // A difference in padding alone only restores the same state again.
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
  if (memcmp(&*shared_, &tuner_.state(), sizeof(sim::satellite::TunerState)) != 0) tuner_.Restore(*shared_);
}

void SatelliteMode::Lock(const void* block) {
  common::win32::SectionHold hold(lock_);
  SharedRecordBase::Hold shared(shared_);
  Sync();
  tuner_.Lock(static_cast<const uint8_t*>(block), NowMs());
  *shared_ = tuner_.state();
}

void SatelliteMode::Cancel() {
  common::win32::SectionHold hold(lock_);
  SharedRecordBase::Hold shared(shared_);
  Sync();
  tuner_.Cancel();
  *shared_ = tuner_.state();
}

sim::satellite::TunerStatus SatelliteMode::Status() {
  common::win32::SectionHold hold(lock_);
  SharedRecordBase::Hold shared(shared_);
  Sync();
  return tuner_.Status(NowMs());
}

SatelliteMode::Locked SatelliteMode::LockedNow() {
  common::win32::SectionHold hold(lock_);
  SharedRecordBase::Hold shared(shared_);
  Sync();
  return Locked{tuner_.LockedTransponder(NowMs()), tuner_.lockNumber()};
}

// Made on first use and kept for the life of the process, like the card it stands for.
SatelliteMode* TheSatellite() {
  static SatelliteMode* const satellite = LoadSatellite();
  return satellite;
}

}  // namespace sim::card
