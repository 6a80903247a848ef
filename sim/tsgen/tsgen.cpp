// tsgen: writes the stream of one transponder of a satellite table, as the simulated card
// sends it from the moment of lock: the reference a capture is compared with, and a sample
// stream for any other reader.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/number.h"
#include "common/program_text.h"
#include "sim/models/satellite/transponder_table.h"
#include "sim/models/satellite/ts_generator.h"
#include "dvb/ts/packet.h"

namespace {

constexpr unsigned long kMaxPackets = 1000000000;  // 188 GB: far more than any test reads

const char kUsage[] =
    "usage: tsgen TABLE FREQ_MHZ PACKETS OUT.ts [--no-null]\n"
    "Writes PACKETS packets (1-1000000000) of the stream of the transponder at FREQ_MHZ\n"
    "(3000-13000) in TABLE (a transponder table such as sim/data/transponders.txt, or a dvbv5\n"
    "scan table) to OUT.ts, from its first packet as the simulated card sends it at each lock.\n"
    "  --no-null  leave out the null packets (the count is then of the others)\n"
    "exit codes: 0 written, 1 the table or the file failed, 2 bad command line\n";

// The C library's words for errno; tsgen has one thread, so strerror's shared buffer is its own.
const char* LastError() { return std::strerror(errno); }  // NOLINT(concurrency-mt-unsafe)

int Usage(const char* problem) {
  std::fprintf(stderr, "tsgen: %s\n%s", problem, kUsage);
  return 2;
}

// Whole numbers in the tools' one form: "-1", "12x" and "" are refused, not read as something else.
bool ParseCount(const char* text, unsigned long low, unsigned long high, unsigned long* out) {
  return common::ParseNumberAs(text, low, high, out) == common::NumberStatus::kOk;
}

bool ReadTable(const std::string& path, sim::satellite::SatelliteTable* table) {
  std::string text;
  if (!common::ReadWholeFile(path, &text)) {
    std::fprintf(stderr, "tsgen: cannot read %s\n", path.c_str());
    return false;
  }
  sim::satellite::ParseResult parsed = sim::satellite::ParseSatelliteTable(text);
  if (parsed.fault) {
    std::fprintf(stderr, "tsgen: %s line %d: %s\n", path.c_str(), parsed.fault->line, parsed.fault->text.c_str());
    return false;
  }
  *table = std::move(parsed.table);
  return true;
}

// Writes packet by packet and stops at the first failed write (a full disk, a closed pipe).
int Write(const sim::satellite::Transponder& t, const sim::satellite::SatelliteTable& sky, unsigned long packets, bool noNull,
          const std::string& path) {
  FILE* out = common::OpenFile(path, "wb");
  if (!out) {
    std::fprintf(stderr, "tsgen: cannot create %s: %s\n", path.c_str(), LastError());
    return 1;
  }
  sim::satellite::TsGenerator generator(t, sky);
  uint8_t packet[dvb::ts::kPacketSize];
  for (unsigned long written = 0; written < packets;) {
    generator.NextPacket(packet);
    if (noNull && dvb::ts::Pid(packet) == dvb::ts::kNullPid) continue;
    if (std::fwrite(packet, sizeof packet, 1, out) != 1 || (written + 1 == packets && std::fflush(out) != 0)) {
      std::fprintf(stderr, "tsgen: cannot write %s after %lu packets: %s\n", path.c_str(), written, LastError());
      (void)std::fclose(out);  // the write has failed already, and is said
      return 1;
    }
    ++written;
  }
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "tsgen: cannot write %s: %s\n", path.c_str(), LastError());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  bool noNull = false;
  for (const std::string& word : common::ProgramWords(argc, argv)) {
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (word == "--no-null") {
      noNull = true;
    } else if (word.rfind("--", 0) == 0) {
      return Usage(("unknown option " + word).c_str());
    } else {
      words.push_back(word);
    }
  }
  if (words.size() != 4) return Usage("takes TABLE FREQ_MHZ PACKETS OUT.ts");
  unsigned long frequency = 0;
  unsigned long packets = 0;
  if (!ParseCount(words[1].c_str(), sim::satellite::kMinFrequencyMHz, sim::satellite::kMaxFrequencyMHz, &frequency)) {
    return Usage((std::string("FREQ_MHZ '") + words[1] + "' is not a whole number 3000-13000").c_str());
  }
  if (!ParseCount(words[2].c_str(), 1, kMaxPackets, &packets)) {
    return Usage((std::string("PACKETS '") + words[2] + "' is not a whole number 1-1000000000").c_str());
  }
  sim::satellite::SatelliteTable sky;
  if (!ReadTable(words[0], &sky)) return 1;
  for (const sim::satellite::Transponder& t : sky.transponders) {
    if (t.frequencyMHz != frequency) continue;
    if (t.recording) {
      std::fprintf(stderr, "tsgen: the transponder at %lu MHz plays the recording %s: nothing to generate\n", frequency,
                   t.recording->path.c_str());
      return 1;
    }
    return Write(t, sky, packets, noNull, words[3]);
  }
  std::fprintf(stderr, "tsgen: no transponder at %lu MHz in %s\n", frequency, words[0].c_str());
  return 1;
}
