/*
 * Prints scan results straight to standard output, one entry at a time and then the totals.
 * PrintEntry chooses JSON or prose by out.json, and both sort an entry in the same order: not
 * receivable, repeat in the list, no lock, locked. The result pointer is first read after the
 * first two cases, so it must be set for an entry that is neither. Each entry's JSON object is one
 * line, flushed at once, so a reader can follow the scan as it runs.
 */
#include "scan_report.h"

#include <stdio.h>

#include "common/program_text.h"

namespace trellhost {
namespace {

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

// Builds the object in stages and returns early, so the keys depend on what became of the entry: a
// skipped one adds a reason, a repeat adds duplicate_of, and port, signal and services appear only
// for a tuned one.
nlohmann::json EntryJson(const std::string& tablesTimeout, const tools::tuning::ScanEntry& c, const EntryResult* f) {
  nlohmann::json j = {{"frequency_khz", c.choice.frequencyKHz},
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
  j["port"] = tools::tuning::WhatTheCardDoes(c.choice).port;
  j["lnb"] = tools::tuning::LnbName(c.choice.lnb);
  j["locked"] = f->outcome.locked;
  j["lock_ms"] = f->outcome.lockMs;
  j["quality"] = f->outcome.signal.quality;
  j["strength_percent"] = f->outcome.signal.strengthPercent;
  nlohmann::json services = nlohmann::json::array();
  // Without a lock the table fields are left out, while services is still written as an empty
  // array.
  if (f->outcome.locked) {
    const tools::stream::TransponderTables& t = f->tables;
    const bool ours = t.otherTransponder.empty();
    const std::optional<uint16_t> ts = f->map.transportStreamId();
    // Null when the number is unknown or the tables belong to another transponder; a repeated
    // stream still shows its number.
    j["transport_stream_id"] = ts && ours ? nlohmann::json(*ts) : nlohmann::json(nullptr);
    for (const auto& [number, p] : f->map.programs()) {
      // ours() does not change during the loop, so this leaves services empty for a repeated
      // stream or another transponder's tables.
      if (!f->ours()) break;
      // A name is used only if sdtAgrees holds as well; otherwise name and provider are null, not
      // empty strings.
      const bool named = t.sdtAgrees && p.named;
      services.push_back({{"service_id", number},
                          {"name", named ? nlohmann::json(p.name) : nlohmann::json(nullptr)},
                          {"provider", named ? nlohmann::json(p.provider) : nlohmann::json(nullptr)},
                          {"service_type", p.serviceType},
                          {"pmt_pid", p.pmtPid}});
    }
    j["sdt"] = ours && t.sdtAgrees;
    if (t.networkKnown) {
      j["network"] = t.networkName;
    } else {
      j["network"] = nullptr;
      j["network_reason"] = "no NIT within " + tablesTimeout + " s";
    }
    j["complete"] = t.complete;
    j["missing"] = t.missing;
    if (!ours) j["other_transponder"] = t.otherTransponder;
    if (f->otherEntry != 0) j["stream_of_entry"] = f->otherEntry;
    if (f->repeatOf != 0) j["same_transport_stream_as"] = f->repeatOf;
  }
  j["services"] = services;
  return j;
}

// Builds each service's line from several prints and ends it with one newline. The caller must
// have ruled out repeats and another transponder's tables, which are not checked here.
void PrintServices(const Output& out, const EntryResult& f) {
  const tools::stream::TransponderTables& t = f.tables;
  for (const auto& [number, p] : f.map.programs()) {
    const bool named = t.sdtAgrees && p.named;
    common::Print(stdout, "  service %u: %s", number, named ? ("\"" + p.name + "\"").c_str() : "(unnamed)");
    if (named && !p.provider.empty()) common::Print(stdout, " (%s)", p.provider.c_str());
    common::Print(stdout, ", PMT 0x%04X", p.pmtPid);
    if (out.Says(2)) {
      for (const dvb::tables::PmtStream& s : p.streams) common::Print(stdout, ", %s 0x%04X", dvb::tables::StreamKind(s.streamType), s.pid);
    }
    common::Print(stdout, "\n");
  }
}

}  // namespace

void PrintEntry(const Output& out, const std::string& tablesTimeout, size_t index, size_t total,
                const tools::tuning::ScanEntry& c, const EntryResult* f) {
  if (out.json) {
    nlohmann::json j = EntryJson(tablesTimeout, c, f);
    // index counts from 0 in the call and from 1 in the output, so it agrees with the entry
    // numbers in duplicate_of.
    j["index"] = index + 1;
    common::Print(stdout, "%s\n", j.dump().c_str());
    fflush(stdout);
    return;
  }
  const std::string head = "[" + std::to_string(index + 1) + "/" + std::to_string(total) + "] " + c.label;
  if (!c.skipped.empty()) {
    // An entry outside the LNB's band or the card's rates is the list's fault or the preset's.
    const bool asWritten = c.why == tools::tuning::NotReceivable::kOutOfBand || c.why == tools::tuning::NotReceivable::kSymbolRate;
    // Below level 1 the prose leaves out skipped, repeated and unlocked entries, but a locked
    // entry is printed at any level. The JSON branch above does not look at the level.
    if (out.Says(1)) {
      common::Print(stdout, "%s: %s: %s\n", head.c_str(), asWritten ? "not tuned" : "not receivable by this card (DVB-S, QPSK only)",
             c.skipped.c_str());
    }
    return;
  }
  if (c.sameAs != 0) {
    if (out.Says(1)) common::Print(stdout, "%s: the same transponder as entry %zu, scanned once\n", head.c_str(), c.sameAs);
    return;
  }
  const int port = tools::tuning::WhatTheCardDoes(c.choice).port;
  if (!f->outcome.locked) {
    if (out.Says(1)) common::Print(stdout, "%s port %d: no lock\n", head.c_str(), port);
    fflush(stdout);
    return;
  }
  const tools::stream::TransponderTables& t = f->tables;
  common::Print(stdout, "%s port %d: locked, quality %u, strength %u%%\n", head.c_str(), port, f->outcome.signal.quality,
         f->outcome.signal.strengthPercent);
  // Another transponder's tables are tested before a repeat, so a stream that is both is reported
  // as the former. Neither case lists services.
  if (!t.otherTransponder.empty()) {
    const std::string entry = f->otherEntry ? ", entry " + std::to_string(f->otherEntry) + " of the list" : "";
    common::Print(stdout, "  the tables that came are another transponder's (%s%s): no services taken\n", t.otherTransponder.c_str(),
           entry.c_str());
  } else if (f->repeatOf != 0) {
    common::Print(stdout, "  the same transport stream as entry %zu: its services are filed there, not written again\n", f->repeatOf);
  } else {
    if (!t.missing.empty()) {
      // With tablesTimeout "10" and missing tables A and B this prints "within 10 s, missing: A,
      // B", followed by the note on unnamed services if sdtAgrees is false.
      common::Print(stdout, "  within %s s, missing: %s%s\n", tablesTimeout.c_str(), Joined(t.missing).c_str(),
             t.sdtAgrees ? "" : " (services unnamed)");
    }
    if (out.Says(2) && t.networkKnown) common::Print(stdout, "  network: %s\n", t.networkName.c_str());
    PrintServices(out, *f);
  }
  fflush(stdout);
}

void PrintTotals(const Output& out, const tools::scan::ScanTotals& t, const std::string& channelFile, bool written) {
  if (!out.json) {
    common::Print(stdout, "%s\n", tools::scan::TotalsLine(t, channelFile, written).c_str());
    return;
  }
  const nlohmann::json notReceivable = {{"dvb_s2", t.dvbS2},         {"modulation", t.psk8},
                                        {"other", t.otherSystem},    {"out_of_band", t.outOfBand},
                                        {"symbol_rate", t.outOfRate}};
  // services is 0 unless the file was written: 12 fresh and 30 kept give 42 when written and 0
  // otherwise, while fresh and kept show their own counts either way.
  common::Print(stdout, "%s\n", nlohmann::json({{"transponders", t.entries},
                                 {"malformed", t.faulty},
                                 {"tuned", t.tuned},
                                 {"locked", t.locked},
                                 {"complete", t.whole},
                                 {"not_receivable", notReceivable},
                                 {"repeats", {{"list", t.listRepeats}, {"transport_stream", t.streamRepeats}}},
                                 {"services", written ? t.fresh + t.kept : 0},
                                 {"fresh", t.fresh},
                                 {"kept", t.kept},
                                 {"channel_file", channelFile},
                                 {"written", written}})
                     .dump()
                     .c_str());
}

}  // namespace trellhost
