// scan: every transponder of a list tuned in turn; lock, strength and quality, and for each
// locked one its programs and service names from its PAT, PMTs and SDT, written as a dvbv5
// channel file that tune and capture take back.
#include <fstream>
#include <sstream>
#include <vector>

#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "dvb/dvbv5/dvbv5_file.h"
#include "console.h"
#include "tools/tuning/channel_choice.h"
#include "tools/tuning/scan_list.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/transponder_tables.h"
#include "packet_sink.h"
#include "stream_output.h"
#include "dvb/ts/packet.h"

namespace trellhost {
namespace {

constexpr DWORD kPollMs = 50;

struct ScanCommand {
  Output out;
  std::string list;
  std::string outPath = "dvb_channel.conf";
  std::string lnb;
  std::string port;
  std::string timeout = "2";
  std::string tablesTimeout = "3";
};

using Candidate = tools::tuning::ScanEntry;

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

bool ReadCandidates(const ScanCommand& cmd, std::vector<Candidate>* out) {
  std::string text;
  if (!ReadText(cmd.list, &text)) {
    fprintf(stderr, "trellhost: cannot read %s\n", cmd.list.c_str());
    return false;
  }
  tools::tuning::LnbPreset lnb = tools::tuning::LnbPreset::kUniversal;
  if (!cmd.lnb.empty()) {
    const std::string error = tools::tuning::LnbFromText(cmd.lnb, &lnb);
    if (!error.empty()) {
      fprintf(stderr, "trellhost: %s\n", error.c_str());
      return false;
    }
  }
  const int port = cmd.port.empty() ? 0 : static_cast<int>(NumberOf(cmd.port));
  tools::tuning::ScanList list = tools::tuning::ReadScanList(text, lnb, port);
  if (!list.ok) {
    fprintf(stderr, "trellhost: %s line %d: %s\n", cmd.list.c_str(), list.errorLine, list.error.c_str());
    return false;
  }
  *out = std::move(list.entries);
  return true;
}

// Reads the stream's tables until those of the tuned transponder are all there, or the time
// is up. Only what comes after the lock counts: packets of the transponder tuned before may
// still be arriving, and the stream map starts afresh at a PAT of another transport stream.
tools::stream::StreamMap ReadTables(PacketSink& sink, const tools::tuning::TuneChoice& tuned, uint32_t timeoutMs) {
  tools::stream::StreamMap map;
  std::vector<uint8_t> chunk;
  const double start = NowMs();
  while (!Interrupted() && !tools::stream::JudgeTables(map, tuned).complete && NowMs() - start < timeoutMs) {
    Sleep(kPollMs);
    sink.Take(&chunk);
    for (size_t i = 0; i + dvb::ts::kPacketSize <= chunk.size(); i += dvb::ts::kPacketSize) map.Add(chunk.data() + i);
  }
  return map;
}

struct Found {
  Candidate candidate;
  TuneOutcome outcome;
  tools::stream::StreamMap map;
  tools::stream::TransponderTables tables;
};

std::vector<dvb::dvbv5::TuningEntry> ChannelsOf(const Found& f) {
  std::vector<dvb::dvbv5::TuningEntry> entries;
  if (!f.tables.otherTransponder.empty()) return entries;
  for (const auto& [number, p] : f.map.programs()) {
    const bool named = f.tables.sdtAgrees && p.named && !p.name.empty();
    const std::string name = named ? p.name : "service " + std::to_string(number);
    dvb::dvbv5::TuningEntry e = tools::tuning::EntryFromChoice(f.candidate.choice, name);
    e.serviceId = number;
    for (const dvb::tables::PmtStream& s : p.streams) {
      const std::string kind = dvb::tables::StreamKind(s.streamType);
      if (kind == "video") e.videoPids.push_back(s.pid);
      if (kind == "audio") e.audioPids.push_back(s.pid);
    }
    entries.push_back(e);
  }
  return entries;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

nlohmann::json TransponderJson(const ScanCommand& cmd, const Candidate& c, const Found* f) {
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
  if (f->outcome.locked) {
    const tools::stream::TransponderTables& t = f->tables;
    const bool ours = t.otherTransponder.empty();
    const std::optional<uint16_t> ts = f->map.transportStreamId();
    j["transport_stream_id"] = ts && ours ? nlohmann::json(*ts) : nlohmann::json(nullptr);
    for (const auto& [number, p] : f->map.programs()) {
      if (!ours) break;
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
      j["network_reason"] = "no NIT within " + cmd.tablesTimeout + " s";
    }
    j["complete"] = t.complete;
    j["missing"] = t.missing;
    if (!ours) j["other_transponder"] = t.otherTransponder;
  }
  j["services"] = services;
  return j;
}

void PrintTransponder(const ScanCommand& cmd, size_t index, size_t total, const Candidate& c, const Found* f) {
  if (cmd.out.json) {
    nlohmann::json j = TransponderJson(cmd, c, f);
    j["index"] = index + 1;
    printf("%s\n", j.dump().c_str());
    fflush(stdout);
    return;
  }
  if (!c.skipped.empty()) {
    if (cmd.out.Says(1)) printf("[%zu/%zu] %s: not receivable by this card (DVB-S, QPSK only): %s\n", index + 1, total,
                                c.label.c_str(), c.skipped.c_str());
    return;
  }
  if (c.sameAs != 0) {
    if (cmd.out.Says(1)) printf("[%zu/%zu] %s: the same transponder as entry %zu, scanned once\n", index + 1, total,
                                c.label.c_str(), c.sameAs);
    return;
  }
  const int port = tools::tuning::WhatTheCardDoes(c.choice).port;
  if (!f->outcome.locked) {
    if (cmd.out.Says(1)) printf("[%zu/%zu] %s port %d: no lock\n", index + 1, total, c.label.c_str(), port);
    fflush(stdout);
    return;
  }
  const tools::stream::TransponderTables& t = f->tables;
  printf("[%zu/%zu] %s port %d: locked, quality %u, strength %u%%\n", index + 1, total, c.label.c_str(), port,
         f->outcome.signal.quality, f->outcome.signal.strengthPercent);
  if (!t.otherTransponder.empty()) {
    printf("  the tables that came are another transponder's (%s): no services taken\n", t.otherTransponder.c_str());
    fflush(stdout);
    return;
  }
  if (!t.missing.empty()) {
    printf("  within %s s, missing: %s%s\n", cmd.tablesTimeout.c_str(), Joined(t.missing).c_str(),
           t.sdtAgrees ? "" : " (services unnamed)");
  }
  if (cmd.out.Says(2) && t.networkKnown) printf("  network: %s\n", t.networkName.c_str());
  for (const auto& [number, p] : f->map.programs()) {
    const bool named = t.sdtAgrees && p.named;
    printf("  service %u: %s", number, named ? ("\"" + p.name + "\"").c_str() : "(unnamed)");
    if (named && !p.provider.empty()) printf(" (%s)", p.provider.c_str());
    printf(", PMT 0x%04X", p.pmtPid);
    if (cmd.out.Says(2)) {
      for (const dvb::tables::PmtStream& s : p.streams) printf(", %s 0x%04X", dvb::tables::StreamKind(s.streamType), s.pid);
    }
    printf("\n");
  }
  fflush(stdout);
}

void PrintTotals(const ScanCommand& cmd, size_t transponders, size_t locked, size_t services, bool written) {
  if (cmd.out.json) {
    printf("%s\n", nlohmann::json({{"transponders", transponders}, {"locked", locked},
                                   {"services", services}, {"channel_file", cmd.outPath},
                                   {"written", written}})
                       .dump()
                       .c_str());
  } else if (written) {
    printf("scan: %zu of %zu transponders locked, %zu services written to %s\n", locked, transponders, services,
           cmd.outPath.c_str());
  } else {
    printf("scan: %zu of %zu transponders locked, no services found: %s left as it was\n", locked, transponders,
           cmd.outPath.c_str());
  }
}

int Run(ScanCommand& cmd) {
  std::vector<Candidate> candidates;
  if (!ReadCandidates(cmd, &candidates)) return kExitUsage;
  StreamOutput channelFile;
  if (!channelFile.Open(cmd.outPath)) {
    fprintf(stderr, "trellhost: %s: nothing scanned\n", channelFile.error().c_str());
    return kExitOutput;
  }
  PacketSink sink;
  CardSession card;
  const int opened = card.Open();
  if (opened != kExitOk) return opened;
  sink.MakeCurrent();
  card.host().ops().SetPacketCallback(&PacketSink::OnPacket);
  std::vector<dvb::dvbv5::TuningEntry> channels;
  size_t locked = 0;
  size_t handled = 0;  // entries done, in list order
  for (size_t i = 0; i < candidates.size() && !Interrupted(); ++i) {
    const Candidate& c = candidates[i];
    if (!c.skipped.empty() || c.sameAs != 0) {
      PrintTransponder(cmd, i, candidates.size(), c, nullptr);
      handled = i + 1;
      continue;
    }
    Tuning t;
    t.choice = c.choice;
    t.lockTimeoutMs = MillisecondsOf(cmd.timeout);
    Found f{c, card.Tune(t), {}, {}};
    if (f.outcome.interrupted) break;
    if (f.outcome.locked) {
      ++locked;
      sink.Restart();
      f.map = ReadTables(sink, c.choice, MillisecondsOf(cmd.tablesTimeout));
      f.tables = tools::stream::JudgeTables(f.map, c.choice);
    }
    if (Interrupted()) break;  // a transponder cut short is not listed as read
    handled = i + 1;
    PrintTransponder(cmd, i, candidates.size(), c, &f);
    for (const dvb::dvbv5::TuningEntry& e : ChannelsOf(f)) channels.push_back(e);
  }
  card.host().ops().SetPacketCallback(nullptr);
  // What was found is kept, also when Ctrl+C ends the scan; a scan that found nothing leaves
  // the channel file there was (a wrong LNB must not empty it).
  const bool write = !channels.empty();
  if (write) {
    const std::string text = dvb::dvbv5::WriteChannelFile(channels);
    if (!channelFile.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()) || !channelFile.Commit()) {
      fprintf(stderr, "trellhost: %s\n", channelFile.error().c_str());
      return kExitOutput;
    }
  } else {
    channelFile.Abandon();
  }
  if (Interrupted()) {
    fprintf(stderr, "trellhost: interrupted after %zu of %zu entries: %s\n", handled, candidates.size(),
            write ? (std::to_string(channels.size()) + " services written to " + cmd.outPath).c_str()
                  : (cmd.outPath + " left as it was").c_str());
    return kExitInterrupted;
  }
  PrintTotals(cmd, candidates.size(), locked, channels.size(), write);
  return locked > 0 ? kExitOk : kExitNoLock;
}

}  // namespace

void AddScan(CLI::App& app, int* exitCode) {
  static ScanCommand cmd;
  CLI::App* sub = app.add_subcommand("scan", "tune every transponder of a list; write the services as a channel file");
  sub->footer(
      "LIST is a dvbv5 scan table (as Debian's dtv-scan-tables installs under /usr/share/dvb/dvb-s,\n"
      "read as dvbv5-scan reads it). DVB-S2 and 8PSK entries are reported as not receivable and\n"
      "not tuned. Only the list is scanned: the\n"
      "NIT's other transponders are not followed (dvbv5-scan -F). The channel file is dvbv5's\n"
      "format, with LNB and SAT_NUMBER (the DiSEqC port less one) of each service. An entry the\n"
      "list repeats is scanned once. Only tables that come after the lock and agree on the\n"
      "transport stream count; what did not come in time is named. A scan that finds no service\n"
      "leaves an existing channel file as it was; Ctrl+C writes what was found so far.\n\n" +
      ExitCodesText("scan"));
  sub->add_option("list", cmd.list, "the transponder list")->type_name("LIST")->required();
  sub->add_option("-o,--output", cmd.outPath, "channel file to write (default dvb_channel.conf, as dvbv5-scan)")
      ->type_name("FILE");
  sub->add_option("-l,--lnb,--lnbf", cmd.lnb, "the LNB for a table that names none (default universal)")
      ->type_name("LNB");
  sub->add_option("--port", cmd.port, "DiSEqC port for a table that names none (default: none sent)")
      ->type_name("N")
      ->check(NumberIn(1, 4));
  sub->add_option("-t,--timeout", cmd.timeout, "seconds to wait for each lock (default 2)")->type_name("S")->check(SecondsUpTo(600));
  sub->add_option("--tables-timeout", cmd.tablesTimeout, "seconds to read each locked one's tables (default 3)")
      ->type_name("S")
      ->check(SecondsUpTo(600));
  AddOutputOptions(sub, &cmd.out, true);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
