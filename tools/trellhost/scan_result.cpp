/*
 * Turns a scan, or one entry of it, into text, JSON or an SVG picture, returning the result
 * instead of printing it. The builders test an entry in the same order: skipped, repeat in the
 * list, then its result, which must exist for an entry that is neither. ServicesOf reduces a
 * stream's programmes to service records; the text, JSON and mark labels read the services held in
 * EntryResult and do not filter them again. ScanSvg needs the whole scan, since a repeat borrows
 * its measurements from another entry.
 */
#include "scan_result.h"

#include <stdio.h>

#include "tools/picture/band_picture.h"

namespace trellhost {
namespace {

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

std::string Hex(uint16_t value) {
  // Six characters and the terminator fit in the 8 bytes: 0x1FF becomes "0x01FF".
  char text[8];
  snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// Only services marked named show their name. A named one without a provider gets no brackets, and
// level 2 adds the kind and PID of each stream.
std::string ServicesText(const EntryResult& f, const Output& out) {
  std::string text;
  for (const ServiceResult& s : f.services) {
    text += "  service " + std::to_string(s.serviceId) + ": " + (s.named ? "\"" + s.name + "\"" : "(unnamed)");
    if (s.named && !s.provider.empty()) text += " (" + s.provider + ")";
    text += ", PMT " + Hex(s.pmtPid);
    if (out.Says(2)) {
      for (const dvb::tables::PmtStream& st : s.streams) text += std::string(", ") + dvb::tables::StreamKind(st.streamType) + " " + Hex(st.pid);
    }
    text += "\n";
  }
  return text;
}

// Another transponder's tables come before a repeat, and both return early, so neither lists
// services. Otherwise the missing tables and, at level 2, the network name stand above the service
// lines.
std::string LockedText(const ScannedEntry& e, const EntryResult& f, const Output& out) {
  const tools::stream::TransponderTables& t = f.tables;
  if (!t.otherTransponder.empty()) {
    const std::string entry = f.otherEntry ? ", entry " + std::to_string(f.otherEntry) + " of the list" : "";
    return "  the tables that came are another transponder's (" + t.otherTransponder + entry + "): no services taken\n";
  }
  if (f.repeatOf != 0) {
    return "  the same transport stream as entry " + std::to_string(f.repeatOf) + ": its services are filed there, not written again\n";
  }
  std::string text;
  if (!t.missing.empty()) {
    text += "  within " + e.tablesTimeout + " s, missing: " + Joined(t.missing) + (t.sdtAgrees ? "" : " (services unnamed)") + "\n";
  }
  if (out.Says(2) && t.networkKnown) text += "  network: " + t.networkName + "\n";
  return text + ServicesText(f, out);
}

// The word under a mark: what the entry is, or how many services it has.
std::string MarkLabel(const ScannedEntry& e) {
  using tools::tuning::NotReceivable;
  const tools::tuning::ScanEntry& c = e.entry;
  if (!c.skipped.empty()) {
    // There is no default, so that a compiler can warn about an enumerator not handled here.
    switch (c.why) {
      case NotReceivable::kDvbS2: return "DVB-S2";
      case NotReceivable::kModulation: return "8PSK";
      case NotReceivable::kOutOfBand: return "out of band";
      case NotReceivable::kSymbolRate: return "symbol rate";
      case NotReceivable::kOther:
      case NotReceivable::kNo: return "not DVB-S";
    }
  }
  if (c.sameAs != 0) return "repeat of " + std::to_string(c.sameAs);
  // Only an entry neither skipped nor repeated in the list gets this far, so its result must be
  // set.
  const EntryResult& f = *e.result;
  if (!f.outcome.locked) return "no lock";
  if (f.repeatOf != 0) return "same TS as " + std::to_string(f.repeatOf);
  if (!f.tables.otherTransponder.empty()) return "another's tables";
  return std::to_string(f.services.size()) + (f.services.size() == 1 ? " service" : " services");
}

// Searches by the entry's printed number, not its position in the vector, and returns null when no
// entry has it. The pointer leads into scan.entries and is good only while that vector stays
// unchanged.
const ScannedEntry* EntryNumbered(const ScanResult& scan, size_t index) {
  for (const ScannedEntry& e : scan.entries) {
    if (e.index == index) return &e;
  }
  return nullptr;
}

tools::picture::BandMark MarkOf(const ScanResult& scan, const ScannedEntry& e) {
  tools::picture::BandMark m;
  // Dividing by 1000.0 keeps the fraction that integer division would drop: 11597500 kHz becomes
  // 11597.5.
  m.frequencyMHz = e.entry.choice.frequencyKHz / 1000.0;
  m.horizontal = e.entry.choice.horizontal;
  m.label = MarkLabel(e);
  if (!e.entry.skipped.empty()) {
    m.kind = tools::picture::MarkKind::kNotReceivable;
    return m;
  }
  // A repeat in the list stands as tall as the entry it repeats.
  const ScannedEntry* measured = e.entry.sameAs != 0 ? EntryNumbered(scan, e.entry.sameAs) : &e;
  // The two scales differ: strength is a percentage and quality is taken against 255, so 75 and 51
  // become 0.75 and 0.2. Without a result both keep BandMark's defaults.
  if (measured && measured->result) {
    m.strength = measured->result->outcome.signal.strengthPercent / 100.0;
    m.quality = measured->result->outcome.signal.quality / 255.0;
  }
  // A repeated stream has locked too, so this test must come before the lock test to mark it as a
  // repeat. It also keeps a list repeat, which may have no result, away from the dereference
  // below.
  if (e.entry.sameAs != 0 || (e.result && e.result->repeatOf != 0)) {
    m.kind = tools::picture::MarkKind::kRepeat;
  } else {
    m.kind = e.result->outcome.locked ? tools::picture::MarkKind::kLocked : tools::picture::MarkKind::kNoLock;
  }
  return m;
}

// The NIT's network name, as the first locked entry with one gives it; else the list's name.
std::string SatelliteName(const ScanResult& scan) {
  for (const ScannedEntry& e : scan.entries) {
    if (e.result && e.result->outcome.locked && e.result->tables.networkKnown && !e.result->tables.networkName.empty()) {
      return e.result->tables.networkName + " (the NIT's network name)";
    }
  }
  const size_t slash = scan.list.find_last_of("/\\");
  std::string name = slash == std::string::npos ? scan.list : scan.list.substr(slash + 1);
  // Only the last extension is cut: lists/east.v2.ini gives "east.v2". A name whose only dot comes
  // first, such as .ini, is kept whole.
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name + " (the list's file name)";
}

}  // namespace

// Returns an empty list without a lock, for another transponder's tables and for a stream already
// filed under an earlier entry, so a repeated stream does not list its services twice.
std::vector<ServiceResult> ServicesOf(const EntryResult& f) {
  std::vector<ServiceResult> services;
  if (!f.outcome.locked || !f.ours()) return services;
  for (const auto& [number, p] : f.map.programs()) {
    const bool named = f.tables.sdtAgrees && p.named;
    // name and provider are passed on even when named is false, so a reader must check named
    // before showing them.
    services.push_back({number, named, p.name, p.provider, p.serviceType, p.pmtPid, p.streams});
  }
  return services;
}

std::string ScanEntryText(const ScannedEntry& e, const Output& out) {
  const tools::tuning::ScanEntry& c = e.entry;
  const std::string head = "[" + std::to_string(e.index) + "/" + std::to_string(e.of) + "] " + c.label;
  if (!c.skipped.empty()) {
    // An entry outside the LNB's band or the card's rates is the list's fault or the preset's.
    const bool asWritten = c.why == tools::tuning::NotReceivable::kOutOfBand || c.why == tools::tuning::NotReceivable::kSymbolRate;
    // An empty string means that there is nothing to say at this level; a locked entry gives text
    // at any level.
    if (!out.Says(1)) return "";
    return head + ": " + (asWritten ? "not tuned" : "not receivable by this card (DVB-S, QPSK only)") + ": " + c.skipped + "\n";
  }
  if (c.sameAs != 0) {
    return out.Says(1) ? head + ": the same transponder as entry " + std::to_string(c.sameAs) + ", scanned once\n" : "";
  }
  const EntryResult& f = *e.result;
  const int port = tools::tuning::WhatTheCardDoes(c.choice).port;
  const std::string tuned = head + " port " + std::to_string(port);
  if (!f.outcome.locked) return out.Says(1) ? tuned + ": no lock\n" : "";
  return tuned + ": locked, quality " + std::to_string(f.outcome.signal.quality) + ", strength " +
         std::to_string(f.outcome.signal.strengthPercent) + "%\n" + LockedText(e, f, out);
}

// The keys vary with the entry, as each early return leaves out what does not apply. A reader
// should test receivable, then duplicate_of, before expecting port or locked.
nlohmann::json ScanEntryJson(const ScannedEntry& e) {
  const tools::tuning::ScanEntry& c = e.entry;
  nlohmann::json j = {{"index", e.index},
                      {"frequency_khz", c.choice.frequencyKHz},
                      {"polarization", c.choice.horizontal ? "H" : "V"},
                      {"symbol_rate", c.choice.symbolRate}};
  if (!c.skipped.empty()) {
    j["receivable"] = false;
    j["reason"] = c.skipped;
    return j;
  }
  j["receivable"] = true;
  if (c.sameAs != 0) {
    j["duplicate_of"] = c.sameAs;
    return j;
  }
  const EntryResult& f = *e.result;
  j["port"] = tools::tuning::WhatTheCardDoes(c.choice).port;
  j["lnb"] = tools::tuning::LnbName(c.choice.lnb);
  j["locked"] = f.outcome.locked;
  j["lock_ms"] = f.outcome.lockMs;
  j["quality"] = f.outcome.signal.quality;
  j["strength_percent"] = f.outcome.signal.strengthPercent;
  nlohmann::json services = nlohmann::json::array();
  // This runs before the lock test, so the services key is present for each tuned entry, if only
  // as an empty array.
  for (const ServiceResult& s : f.services) {
    services.push_back({{"service_id", s.serviceId},
                        {"name", s.named ? nlohmann::json(s.name) : nlohmann::json(nullptr)},
                        {"provider", s.named ? nlohmann::json(s.provider) : nlohmann::json(nullptr)},
                        {"service_type", s.serviceType},
                        {"pmt_pid", s.pmtPid}});
  }
  // An unlocked entry keeps its signal values but has no table fields, so a missing "complete"
  // differs from a false one.
  if (f.outcome.locked) {
    const tools::stream::TransponderTables& t = f.tables;
    const bool ours = t.otherTransponder.empty();
    const std::optional<uint16_t> ts = f.map.transportStreamId();
    // Null when the number is unknown or the tables are another transponder's; a repeated stream
    // keeps its number.
    j["transport_stream_id"] = ts && ours ? nlohmann::json(*ts) : nlohmann::json(nullptr);
    j["sdt"] = ours && t.sdtAgrees;
    if (t.networkKnown) {
      j["network"] = t.networkName;
    } else {
      j["network"] = nullptr;
      j["network_reason"] = "no NIT within " + e.tablesTimeout + " s";
    }
    j["complete"] = t.complete;
    j["missing"] = t.missing;
    if (!ours) j["other_transponder"] = t.otherTransponder;
    if (f.otherEntry != 0) j["stream_of_entry"] = f.otherEntry;
    if (f.repeatOf != 0) j["same_transport_stream_as"] = f.repeatOf;
  }
  j["services"] = services;
  return j;
}

std::string ScanTotalsText(const ScanResult& scan) {
  return tools::scan::TotalsLine(scan.totals, scan.channelFile, scan.written) + "\n";
}

nlohmann::json ScanTotalsJson(const ScanResult& scan) {
  const tools::scan::ScanTotals& t = scan.totals;
  const nlohmann::json notReceivable = {{"dvb_s2", t.dvbS2},         {"modulation", t.psk8},
                                        {"other", t.otherSystem},    {"out_of_band", t.outOfBand},
                                        {"symbol_rate", t.outOfRate}};
  // services depends on the file being written: 5 fresh and 20 kept give 25 when it was and 0 when
  // it was not, though fresh and kept are reported in both cases.
  return {{"transponders", t.entries},
          {"malformed", t.faulty},
          {"tuned", t.tuned},
          {"locked", t.locked},
          {"complete", t.whole},
          {"not_receivable", notReceivable},
          {"repeats", {{"list", t.listRepeats}, {"transport_stream", t.streamRepeats}}},
          {"services", scan.written ? t.fresh + t.kept : 0},
          {"fresh", t.fresh},
          {"kept", t.kept},
          {"channel_file", scan.channelFile},
          {"written", scan.written}};
}

// Draws one mark for each entry in list order, those not tuned included, so the picture shows the
// whole list and not just what locked.
std::string ScanSvg(const ScanResult& scan) {
  tools::picture::BandPicture picture;
  picture.title = SatelliteName(scan);
  picture.corner = "scanned " + scan.date;
  for (const ScannedEntry& e : scan.entries) picture.marks.push_back(MarkOf(scan, e));
  return tools::picture::BandSvg(picture);
}

}  // namespace trellhost
