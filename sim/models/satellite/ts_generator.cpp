#include "ts_generator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dvb/psi/ids.h"
#include "dvb/psi/section_writer.h"
#include "dvb/tables/nit.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/tables/sdt.h"
#include "dvb/ts/pcr.h"

namespace sim::satellite {
namespace {

constexpr uint64_t kTablePeriod = kClockHz / 10;        // PAT and PMT every 100 ms
constexpr uint64_t kSdtPeriod = kClockHz / 5;
constexpr uint64_t kNitPeriod = kClockHz / 2;
constexpr uint64_t kPcrPeriod = kClockHz * 30 / 1000;   // PCR at least every 30 ms
constexpr uint64_t kVideoFramePeriod = kClockHz / 25;
constexpr uint64_t kAudioFramePeriod = kClockHz * 24 / 1000;  // 1152 samples at 48 kHz
constexpr uint64_t kPresentationDelay = kClockHz * 7 / 10;    // PTS runs 700 ms ahead of the PCR
constexpr uint32_t kAudioFrameBytes = 576;                    // 192 kbit/s Layer II at 48 kHz
constexpr uint32_t kAudioBitRate = 192000;
constexpr int kPayload = dvb::ts::kPacketSize - 4;
constexpr uint8_t kStreamTypeMpeg2Video = 0x02;
constexpr uint8_t kStreamTypeMpeg1Audio = 0x03;

using dvb::psi::kNitPid;
using dvb::psi::kPatPid;
using dvb::psi::kSdtPid;

void PutPid(uint8_t* p, uint16_t pid, bool unitStart) { dvb::ts::PutHeader(p, pid, unitStart, 0); }

constexpr uint8_t kServiceTypeDigitalTelevision = 0x01;
constexpr uint8_t kRunning = 4;
constexpr uint8_t kVersion = 0;  // every table of the stream is version 0 and current

// The modulation_type the satellite delivery system descriptor announces.
uint8_t ModulationCode(Modulation m) {
  if (m == Modulation::Psk8) return 2;
  if (m == Modulation::Apsk16) return 3;
  // 32APSK has no code of its own here; it is announced as "auto" (0).
  if (m == Modulation::Apsk32) return 0;
  return 1;  // QPSK
}

dvb::psi::Sections PatSections(const Transponder& t) {
  std::vector<std::vector<uint8_t>> items = {dvb::tables::PatItem({0, kNitPid})};
  for (const Program& p : t.programs) items.push_back(dvb::tables::PatItem({p.number, p.pmtPid}));
  return dvb::tables::WritePat(t.transportStreamId, kVersion, items);
}

dvb::psi::Sections SdtSections(const Transponder& t) {
  std::vector<std::vector<uint8_t>> items;
  for (const Program& p : t.programs) {
    const dvb::tables::SdtService service{p.number, kServiceTypeDigitalTelevision, p.provider, p.name, p.nameCharset};
    items.push_back(dvb::tables::SdtServiceItem(service, kRunning));
  }
  return dvb::tables::WriteSdt(t.transportStreamId, kNetworkId, kVersion, items);
}

// Each transponder with its delivery parameters, every program a television service.
dvb::psi::Sections NitSections(const SatelliteTable& sky) {
  dvb::tables::Nit nit{kNetworkId, sky.networkName, {}};
  for (const Transponder& t : sky.transponders) {
    dvb::tables::NitTransport listed{};
    listed.transportStreamId = t.transportStreamId;
    listed.originalNetworkId = kNetworkId;
    listed.frequencyKHz = t.frequencyMHz * 1000;
    listed.polarization = t.polarization == Polarization::Horizontal ? 'H' : 'V';
    listed.symbolRate = t.symbolRateKsps * 1000;
    listed.dvbS2 = t.system == DeliverySystem::DvbS2;
    listed.modulation = ModulationCode(t.modulation);
    listed.fec = static_cast<uint8_t>(t.fec);
    for (const Program& p : t.programs) listed.services.push_back({p.number, kServiceTypeDigitalTelevision});
    nit.transports.push_back(std::move(listed));
  }
  return dvb::tables::WriteNit(nit, kVersion);
}

void PutTimestamp(std::vector<uint8_t>& v, uint64_t ticks90k) {
  v.push_back(static_cast<uint8_t>(0x21 | ((ticks90k >> 29) & 0x0E)));  // '0010' PTS only
  v.push_back(static_cast<uint8_t>(ticks90k >> 22));
  v.push_back(static_cast<uint8_t>(0x01 | ((ticks90k >> 14) & 0xFE)));
  v.push_back(static_cast<uint8_t>(ticks90k >> 7));
  v.push_back(static_cast<uint8_t>(0x01 | ((ticks90k << 1) & 0xFE)));
}

constexpr int kMacroblocksWide = 22;  // 352x288
constexpr int kMacroblocksHigh = 18;

// Writes bits most significant first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ == 0) out_.push_back(0);
      if ((bits >> i) & 1) out_.back() |= static_cast<uint8_t>(0x80 >> used_);
      used_ = (used_ + 1) & 7;
    }
  }
  void Align() { used_ = 0; }

 private:
  std::vector<uint8_t>& out_;
  int used_ = 0;
};

// One slice per macroblock row, every macroblock intra with all six blocks flat (DC
// difference 0, then end of block): a decodable grey picture.
std::vector<uint8_t> GreySlices() {
  std::vector<uint8_t> v;
  for (int row = 0; row < kMacroblocksHigh; ++row) {
    v.insert(v.end(), {0, 0, 1, static_cast<uint8_t>(row + 1)});
    BitWriter bits(v);
    bits.Put(8, 5);  // quantiser scale code
    bits.Put(0, 1);  // no extra slice information
    for (int mb = 0; mb < kMacroblocksWide; ++mb) {
      bits.Put(1, 1);  // address increment 1
      bits.Put(1, 1);  // macroblock type: intra
      for (int block = 0; block < 4; ++block) bits.Put(0x12, 5);  // luminance DC size 0 '100', EOB '10'
      for (int block = 0; block < 2; ++block) bits.Put(0x2, 4);   // chrominance DC size 0 '00', EOB '10'
    }
    bits.Align();
  }
  return v;
}

// A 352x288 MPEG-2 intra picture: sequence and GOP headers on every twelfth frame, the
// picture header and its coding extension, the slices, and zero stuffing up to the frame's size.
void AppendVideoFrame(std::vector<uint8_t>& v, uint64_t index, uint32_t bytes) {
  static const std::vector<uint8_t> slices = GreySlices();
  const size_t start = v.size();
  if (index % 12 == 0) {
    // 352x288, 4:3, 25 frames/s, bit rate field 0x3FFFF (variable), VBV 112; Main profile at
    // Main level, interlaced 4:2:0.
    const uint8_t sequence[] = {0, 0, 1, 0xB3, 0x16, 0x01, 0x20, 0x23, 0xFF, 0xFF, 0xE3, 0x80,
                                0, 0, 1, 0xB5, 0x14, 0x82, 0x00, 0x01, 0x00, 0x00};
    v.insert(v.end(), std::begin(sequence), std::end(sequence));
    const uint8_t gop[] = {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40};  // closed GOP
    v.insert(v.end(), std::begin(gop), std::end(gop));
  }
  const uint16_t temporal = static_cast<uint16_t>(index % 12);
  v.insert(v.end(), {0, 0, 1, 0x00, static_cast<uint8_t>(temporal >> 2),
                     static_cast<uint8_t>((temporal << 6) | (1 << 3) | 0x07), 0xFF, 0xF8});
  // Frame picture, intra (f-codes unused), frame DCT only.
  v.insert(v.end(), {0, 0, 1, 0xB5, 0x8F, 0xFF, 0xF3, 0x40, 0x00});
  v.insert(v.end(), slices.begin(), slices.end());
  v.resize(std::max(v.size(), start + bytes), 0);
}

void AppendAudioFrame(std::vector<uint8_t>& v) {
  // Layer II, 192 kbit/s, 48 kHz, stereo, no CRC; all allocations zero: silence.
  const size_t start = v.size();
  v.insert(v.end(), {0xFF, 0xFD, 0xA4, 0x00});
  v.resize(start + kAudioFrameBytes, 0);
}

void WriteNull(uint8_t* p) {
  dvb::ts::PutHeader(p, dvb::ts::kNullPid, false, 0);
  std::memset(p + 4, 0xFF, kPayload);
}

}  // namespace

TsGenerator::TsGenerator(const Transponder& t, const SatelliteTable& sky) : bitRateKbps_(t.bitRateKbps) {
  BuildTables(t, sky);
  // The programs share 85% of the bit rate; each gives its audio 192 kbit/s and the rest to video.
  const uint64_t perProgram = uint64_t{t.bitRateKbps} * 1000 * 85 / 100 / t.programs.size();
  const uint64_t videoBits = perProgram > uint64_t{kAudioBitRate} * 2 ? perProgram - uint64_t{kAudioBitRate} * 2 : kAudioBitRate;
  for (const Program& p : t.programs) {
    Elementary video{};
    video.pid = p.videoPid;
    video.video = true;
    video.framePeriod = kVideoFramePeriod;
    video.frameBytes = static_cast<uint32_t>(videoBits / 8 / 25);
    elementary_.push_back(video);
    Elementary audio{};
    audio.pid = p.audioPid;
    audio.framePeriod = kAudioFramePeriod;
    audio.frameBytes = kAudioFrameBytes;
    elementary_.push_back(audio);
  }
}

void TsGenerator::BuildTables(const Transponder& t, const SatelliteTable& sky) {
  AddTable(kPatPid, kTablePeriod, PatSections(t));
  for (const Program& p : t.programs) {
    const dvb::tables::Pmt pmt{p.number, p.videoPid, {{kStreamTypeMpeg2Video, p.videoPid}, {kStreamTypeMpeg1Audio, p.audioPid}}};
    AddTable(p.pmtPid, kTablePeriod, dvb::tables::WritePmt(pmt, kVersion));
  }
  AddTable(kSdtPid, kSdtPeriod, SdtSections(t));
  AddTable(kNitPid, kNitPeriod, NitSections(sky));
}

// Each section starts a packet of its own and the bytes after its end are stuffing, so that a
// reader finds every section at a unit start.
void TsGenerator::AddTable(uint16_t pid, uint64_t period, const dvb::psi::Sections& sections) {
  Table table{};
  table.pid = pid;
  table.period = period;
  dvb::psi::TablePayloads carried = dvb::psi::PayloadsOf(sections);
  table.payloads = std::move(carried.payloads);
  table.sectionStarts = std::move(carried.startsSection);
  table.nextPayload = table.payloads.size();
  tables_.push_back(std::move(table));
}

uint64_t TsGenerator::PacketTime(uint64_t n) const {
  return n * dvb::ts::kPacketSize * 8 * (kClockHz / 1000) / bitRateKbps_;
}

void TsGenerator::NextPacket(uint8_t* packet) {
  const uint64_t now = PacketTime(packetIndex_++);
  if (SendTableIfDue(now, packet) || SendOverduePcr(now, packet) || SendElementary(now, packet)) return;
  WriteNull(packet);
}

// A table whose repetition has begun sends its next packet before any other table begins.
bool TsGenerator::SendTableIfDue(uint64_t now, uint8_t* packet) {
  Table* sending = nullptr;
  for (Table& t : tables_) {
    if (t.nextPayload < t.payloads.size()) {
      sending = &t;
      break;
    }
  }
  for (size_t i = 0; !sending && i < tables_.size(); ++i) {
    Table& t = tables_[i];
    if (now < t.nextDue) continue;
    t.nextDue += t.period;
    t.nextPayload = 0;
    sending = &t;
  }
  if (!sending) return false;
  Table& t = *sending;
  dvb::ts::PutHeader(packet, t.pid, t.sectionStarts[t.nextPayload], t.continuity);
  t.continuity = (t.continuity + 1) & 0x0F;
  std::memcpy(packet + 4, t.payloads[t.nextPayload].data(), kPayload);
  ++t.nextPayload;
  return true;
}

// A video stream between frames still carries its clock: an adaptation-only packet.
bool TsGenerator::SendOverduePcr(uint64_t now, uint8_t* packet) {
  for (Elementary& es : elementary_) {
    if (!es.video || (es.pcrSent && now - es.lastPcr < kPcrPeriod)) continue;
    if (es.sent < es.pes.size()) continue;  // its next payload packet carries the PCR
    PutPid(packet, es.pid, false);
    // Adaptation only: the packet repeats the last counter, which does not advance.
    packet[3] = static_cast<uint8_t>(0x20 | ((es.continuity + 15) & 0x0F));
    packet[4] = kPayload - 1;
    packet[5] = 0x10;
    dvb::ts::PutPcr(packet + dvb::ts::kPcrOffset, now);
    std::memset(packet + 12, 0xFF, dvb::ts::kPacketSize - 12);
    es.lastPcr = now;
    es.pcrSent = true;
    return true;
  }
  return false;
}

bool TsGenerator::SendElementary(uint64_t now, uint8_t* packet) {
  for (size_t k = 0; k < elementary_.size(); ++k) {
    const size_t i = (nextElementary_ + k) % elementary_.size();
    Elementary& es = elementary_[i];
    if (es.sent >= es.pes.size()) {
      if (now < es.nextFrame * es.framePeriod) continue;
      StartFrame(es);
    }
    WritePayloadPacket(es, now, packet);
    nextElementary_ = (i + 1) % elementary_.size();
    return true;
  }
  return false;
}

void TsGenerator::StartFrame(Elementary& es) {
  const uint64_t pts = (es.nextFrame * es.framePeriod + kPresentationDelay) / 300;
  es.pes = {0, 0, 1, static_cast<uint8_t>(es.video ? 0xE0 : 0xC0), 0, 0, 0x80, 0x80, 5};
  PutTimestamp(es.pes, pts);
  if (es.video) {
    AppendVideoFrame(es.pes, es.nextFrame, es.frameBytes);
  } else {
    AppendAudioFrame(es.pes);
  }
  // Video PES packets may leave their length 0 (unbounded); audio ones state it.
  const size_t length = es.video ? 0 : es.pes.size() - 6;
  es.pes[4] = static_cast<uint8_t>(length >> 8);
  es.pes[5] = static_cast<uint8_t>(length);
  es.sent = 0;
  ++es.nextFrame;
}

void TsGenerator::WritePayloadPacket(Elementary& es, uint64_t now, uint8_t* packet) {
  const bool withPcr = es.video && (!es.pcrSent || now - es.lastPcr >= kPcrPeriod);
  const size_t left = es.pes.size() - es.sent;
  const size_t room = withPcr ? kPayload - 8 : kPayload;
  const size_t take = std::min(left, room);
  PutPid(packet, es.pid, es.sent == 0);
  const size_t adaptation = kPayload - take;  // bytes before the payload
  packet[3] = static_cast<uint8_t>((adaptation ? 0x30 : 0x10) | es.continuity);
  es.continuity = (es.continuity + 1) & 0x0F;
  if (adaptation) {
    packet[4] = static_cast<uint8_t>(adaptation - 1);
    if (adaptation > 1) {
      packet[5] = withPcr ? 0x10 : 0x00;
      std::memset(packet + 6, 0xFF, adaptation - 2);
      if (withPcr) {
        dvb::ts::PutPcr(packet + dvb::ts::kPcrOffset, now);
        es.lastPcr = now;
        es.pcrSent = true;
      }
    }
  }
  std::memcpy(packet + 4 + adaptation, es.pes.data() + es.sent, take);
  es.sent += take;
}

}  // namespace sim::satellite
