// scan: every transponder of a list tuned in turn; lock, strength and quality, and for each
// locked one its programs and service names from its PAT, PMTs and SDT, written as a dvbv5
// channel file that tune and capture take back.
#include <time.h>

#include <vector>

#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "common/files.h"
#include "common/number.h"
#include "common/program_text.h"
#include "dvb/dvbv5/dvbv5_file.h"
#include "console.h"
#include "tools/tuning/channel_choice.h"
#include "tools/tuning/scan_list.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/transponder_tables.h"
#include "tools/scan/carrier.h"
#include "tools/scan/filed_streams.h"
#include "tools/scan/kept_channels.h"
#include "packet_sink.h"
#include "progress_line.h"
#include "scan_result.h"
#include "stream_output.h"
#include "dvb/ts/packet.h"

namespace trellhost {
namespace {

constexpr DWORD kPollMs = 50;

struct ScanCommand {
  Output out;
  std::string list;
  std::string outPath = "dvb_channel.conf";
  tools::tuning::LnbPreset lnb = tools::tuning::LnbPreset::kUniversal;
  int port = 0;  // 0: none sent
  uint32_t lockTimeoutMs = 2000;
  uint32_t tablesTimeoutMs = 3000;
  std::string svgPath;  // the band's picture, when asked for
};

using Candidate = tools::tuning::ScanEntry;

// The list's whole entries; a malformed one is named and passed over. A list that has nothing
// the LNB receives stops here, with the hint of its first entry.
bool ReadCandidates(const ScanCommand& cmd, std::vector<Candidate>* out, size_t* faulty) {
  std::string text;
  if (!common::ReadWholeFile(cmd.list, &text)) {
    common::Print(stderr, "trellhost: cannot read %s\n", cmd.list.c_str());
    return false;
  }
  tools::tuning::ScanList list = tools::tuning::ReadScanList(text, cmd.lnb, cmd.port);
  for (const dvb::dvbv5::EntryFault& f : list.faults) {
    common::Print(stderr, "trellhost: warning: %s line %d: %s%s\n", cmd.list.c_str(), f.fault.line, f.fault.text.c_str(),
            f.entry.empty() ? "" : (" (entry [" + f.entry + "] passed over)").c_str());
  }
  if (list.entries.empty()) {
    common::Print(stderr, "trellhost: %s: no entry to scan\n", cmd.list.c_str());
    return false;
  }
  if (!list.wrongLnb.empty()) {
    common::Print(stderr, "trellhost: %s: nothing of the list is for the %s LNB: %s\n", cmd.list.c_str(),
            tools::tuning::LnbName(cmd.lnb), list.wrongLnb.c_str());
    return false;
  }
  *faulty = list.faults.size();
  *out = std::move(list.entries);
  return true;
}

// The channel file there was, whose services stand for every transponder this scan does not
// read to the end. One with a malformed entry is not replaced, as that entry would be lost:
// the scan goes beside it, to FILE.new.
struct OldFile {
  std::vector<dvb::dvbv5::TuningEntry> entries;
  std::string writeTo;
};

OldFile ReadOldFile(const std::string& path) {
  OldFile old{{}, path};
  std::string text;
  if (!common::ReadWholeFile(path, &text)) return old;
  dvb::dvbv5::TuningFile file = dvb::dvbv5::ParseTuningFile(text);
  old.entries = std::move(file.entries);
  if (file.faults.empty()) return old;
  old.writeTo = path + ".new";
  common::Print(stderr, "trellhost: warning: %s line %d: %s: the file is left as it is, the scan goes to %s\n", path.c_str(),
          file.faults.front().fault.line, file.faults.front().fault.text.c_str(), old.writeTo.c_str());
  return old;
}

std::string TablesSoFar(const tools::stream::StreamMap& map) {
  size_t pmts = 0;
  for (const auto& [number, p] : map.programs()) pmts += p.pmtSeen ? 1 : 0;
  std::string text = map.patSeen() ? "PAT, " + std::to_string(pmts) + " of " + std::to_string(map.programs().size()) + " PMTs" : "no PAT yet";
  if (map.sdt()) text += ", SDT";
  if (map.nit()) text += ", NIT";
  return text;
}

// Reads the stream's tables until those of the tuned transponder are all there, or the time
// is up. Only what comes after the lock counts: packets of the transponder tuned before may
// still be arriving, and the stream map starts afresh at a PAT of another transport stream.
tools::stream::StreamMap ReadTables(PacketSink& sink, const tools::tuning::TuneChoice& tuned, uint32_t timeoutMs,
                               ProgressLine& progress, const std::string& head) {
  tools::stream::StreamMap map;
  std::vector<uint8_t> chunk;
  const double start = NowMs();
  while (!Interrupted() && !tools::stream::JudgeTables(map, tuned).complete && NowMs() - start < timeoutMs) {
    Sleep(kPollMs);
    sink.Take(&chunk);
    for (size_t i = 0; i + dvb::ts::kPacketSize <= chunk.size(); i += dvb::ts::kPacketSize) map.Add(chunk.data() + i);
    progress.Show(head + ": locked, tables: " + TablesSoFar(map));
  }
  return map;
}

std::vector<dvb::dvbv5::TuningEntry> ChannelsOf(const Candidate& c, const EntryResult& f) {
  std::vector<dvb::dvbv5::TuningEntry> entries;
  for (const ServiceResult& service : f.services) {
    const bool named = service.named && !service.name.empty();
    const std::string name = named ? service.name : "service " + std::to_string(service.serviceId);
    dvb::dvbv5::TuningEntry e = tools::tuning::EntryFromChoice(c.choice, name);
    e.serviceId = service.serviceId;
    for (const dvb::tables::PmtStream& s : service.streams) {
      const std::string kind = dvb::tables::StreamKind(s.streamType);
      if (kind == "video") e.videoPids.push_back(s.pid);
      if (kind == "audio") e.audioPids.push_back(s.pid);
    }
    entries.push_back(e);
  }
  return entries;
}

// The entry of the list (from 1) nearest where the NIT places a stream, within its carrier.
size_t EntryAt(const std::vector<Candidate>& candidates, uint32_t frequencyKHz, char polarization) {
  size_t found = 0;
  uint32_t nearest = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const tools::tuning::TuneChoice& c = candidates[i].choice;
    const bool linear = polarization == 'H' || polarization == 'V';
    if (linear && (polarization == 'H') != c.horizontal) continue;
    const uint32_t apart = tools::scan::ApartKHz(c.frequencyKHz, frequencyKHz);
    if (apart > tools::scan::CarrierHalfWidthKHz(c.symbolRate) || (found && apart >= nearest)) continue;
    found = i + 1;
    nearest = apart;
  }
  return found;
}

void CountSkipped(const Candidate& c, tools::scan::ScanTotals* t) {
  using tools::tuning::NotReceivable;
  switch (c.why) {
    case NotReceivable::kNo:
      ++t->listRepeats;
      return;
    case NotReceivable::kDvbS2:
      ++t->dvbS2;
      return;
    case NotReceivable::kModulation:
      ++t->psk8;
      return;
    case NotReceivable::kOther:
      ++t->otherSystem;
      return;
    case NotReceivable::kOutOfBand:
      ++t->outOfBand;
      return;
    case NotReceivable::kSymbolRate:
      ++t->outOfRate;
      return;
  }
}

struct Scan {
  ScanResult result;
  std::vector<tools::scan::ScannedTransponder> scanned;  // the entries read to an end, in list order
  tools::scan::FiledStreams filed;
  size_t handled = 0;  // entries done, in list order
};

// The entry said as soon as it is handled, and kept for the picture.
void Report(const ScanCommand& cmd, Scan* scan, ScannedEntry entry) {
  if (cmd.out.json) {
    common::Print(stdout, "%s\n", ScanEntryJson(entry).dump().c_str());
  } else {
    common::Puts(ScanEntryText(entry, cmd.out), stdout);
  }
  fflush(stdout);
  scan->result.entries.push_back(std::move(entry));
}

ScannedEntry EntryOf(const ScanCommand& cmd, const std::vector<Candidate>& candidates, size_t i) {
  ScannedEntry e;
  e.index = i + 1;
  e.of = candidates.size();
  e.entry = candidates[i];
  e.tablesTimeout = common::DecimalText(cmd.tablesTimeoutMs, 3);
  return e;
}

// Tunes an entry and reads its tables; false when Ctrl+C cut it short, which leaves it out.
bool ScanOneEntry(const ScanCommand& cmd, const std::vector<Candidate>& candidates, size_t i, CardSession& card,
               PacketSink& sink, ProgressLine& progress, Scan* scan) {
  const Candidate& c = candidates[i];
  const std::string head = "[" + std::to_string(i + 1) + "/" + std::to_string(candidates.size()) + "] " + c.label;
  progress.Show(head + ": tuning; " + std::to_string(scan->result.totals.fresh) + " services so far");
  Tuning t;
  t.choice = c.choice;
  t.lockTimeoutMs = cmd.lockTimeoutMs;
  EntryResult f{card.Tune(t), {}, {}, 0, 0, {}};
  if (f.outcome.interrupted) return false;
  ++scan->result.totals.tuned;
  if (f.outcome.locked) {
    ++scan->result.totals.locked;
    sink.Restart();
    f.map = ReadTables(sink, c.choice, cmd.tablesTimeoutMs, progress, head);
    f.tables = tools::stream::JudgeTables(f.map, c.choice);
  }
  if (Interrupted()) return false;  // a transponder cut short is not listed as read
  const std::optional<uint16_t> ts = f.map.transportStreamId();
  if (f.outcome.locked && !f.tables.otherTransponder.empty() && f.tables.placedKHz != 0) {
    f.otherEntry = EntryAt(candidates, f.tables.placedKHz, f.tables.placedPolarization);
    if (f.otherEntry == i + 1) f.otherEntry = 0;
  }
  if (f.outcome.locked && f.tables.otherTransponder.empty() && ts) {
    const tools::scan::StreamId id{f.tables.originalNetworkId, *ts};
    f.repeatOf = scan->filed.FiledBy(id);
    if (f.repeatOf == 0) scan->filed.File(id, i + 1);
  }
  if (f.repeatOf != 0) ++scan->result.totals.streamRepeats;
  if (f.tables.complete && f.repeatOf == 0) ++scan->result.totals.whole;
  f.services = ServicesOf(f);
  progress.Clear();
  // A repeat's stream is filed under its first entry: nothing of its own to keep or write.
  const bool whole = f.repeatOf != 0 || (f.tables.complete && f.ours());
  scan->scanned.push_back({tools::tuning::EntryFromChoice(c.choice, ""), whole, ChannelsOf(c, f)});
  ScannedEntry entry = EntryOf(cmd, candidates, i);
  entry.result = std::move(f);
  Report(cmd, scan, std::move(entry));
  return true;
}

// "2026-12-19 08:15 UTC"
std::string UtcNow() {
  const time_t now = time(nullptr);
  struct tm utc {};
  if (gmtime_s(&utc, &now) != 0) return "";
  char text[32];
  if (strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc) == 0) return "";
  return text;
}

// The band's picture of what was scanned, also of a scan cut short.
bool WritePicture(const ScanCommand& cmd, Scan& scan, common::ReplacingFile& picture) {
  if (cmd.svgPath.empty()) return true;
  scan.result.date = UtcNow();
  const std::string svg = ScanSvg(scan.result);
  if (picture.Write(svg.data(), svg.size()) && picture.Commit()) return true;
  common::Print(stderr, "trellhost: %s\n", picture.error().c_str());
  return false;
}

int Run(ScanCommand& cmd) {
  std::vector<Candidate> candidates;
  Scan scan;
  tools::scan::ScanTotals& totals = scan.result.totals;
  scan.result.list = cmd.list;
  if (!ReadCandidates(cmd, &candidates, &totals.faulty)) return kExitUsage;
  totals.entries = candidates.size();
  const OldFile old = ReadOldFile(cmd.outPath);
  StreamOutput channelFile;
  if (!channelFile.Open(old.writeTo)) {
    common::Print(stderr, "trellhost: %s: nothing scanned\n", channelFile.error().c_str());
    return kExitOutput;
  }
  common::ReplacingFile picture;
  if (!cmd.svgPath.empty() && !picture.Open(cmd.svgPath)) {
    common::Print(stderr, "trellhost: %s: nothing scanned\n", picture.error().c_str());
    return kExitOutput;
  }
  PacketSink sink;
  CardSession card;
  const int opened = card.Open("scan", cmd.out.take);
  if (opened != kExitOk) return opened;
  sink.MakeCurrent();
  card.host().ops().SetPacketCallback(&PacketSink::OnPacket);
  ProgressLine progress(!cmd.out.json && cmd.out.Says(1) && IsTerminal(stdout));
  tools::card_use::Holder taker;
  bool taken = false;
  for (size_t i = 0; i < candidates.size() && !Interrupted(); ++i) {
    const Candidate& c = candidates[i];
    // The card is another program's now: a tune of ours would retune it under that one.
    if ((taken = card.claim().TakenFromUs(&taker))) break;
    if (!c.skipped.empty() || c.sameAs != 0) {
      CountSkipped(c, &totals);
      Report(cmd, &scan, EntryOf(cmd, candidates, i));
      scan.handled = i + 1;
      continue;
    }
    if (!ScanOneEntry(cmd, candidates, i, card, sink, progress, &scan)) break;
    scan.handled = i + 1;
    totals.fresh += scan.scanned.back().services.size();
  }
  progress.Clear();
  card.host().ops().SetPacketCallback(nullptr);
  // What was found is kept, also when Ctrl+C ends the scan, beside the old file's services of
  // every transponder not read to the end; a scan that found nothing leaves the channel file
  // there was (a wrong LNB must not empty it).
  const tools::scan::KeptChannels kept = tools::scan::KeepChannels(old.entries, scan.scanned);
  totals.fresh = kept.fresh;
  totals.kept = kept.kept;
  totals.keptTransponders = kept.keptTransponders;
  scan.result.channelFile = old.writeTo;
  scan.result.written = kept.fresh > 0;
  if (scan.result.written) {
    const std::string text = dvb::dvbv5::WriteChannelFile(kept.entries);
    if (!channelFile.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()) || !channelFile.Commit()) {
      common::Print(stderr, "trellhost: %s\n", channelFile.error().c_str());
      return kExitOutput;
    }
  } else {
    channelFile.Abandon();
  }
  if (!WritePicture(cmd, scan, picture)) return kExitOutput;
  const bool write = scan.result.written;
  const std::string keptText = kept.kept ? " (" + std::to_string(kept.kept) + " kept from the old file)" : "";
  if (taken) {
    common::Print(stderr, "trellhost: the card was taken over by %s: the scan stopped after %zu of %zu entries: %s\n",
            tools::card_use::HolderText(taker).c_str(), scan.handled, candidates.size(),
            write ? (std::to_string(kept.entries.size()) + " services written to " + old.writeTo + keptText).c_str()
                  : (old.writeTo + " left as it was").c_str());
    return kExitInUse;
  }
  if (Interrupted()) {
    common::Print(stderr, "trellhost: interrupted after %zu of %zu entries: %s\n", scan.handled, candidates.size(),
            write ? (std::to_string(kept.entries.size()) + " services written to " + old.writeTo + keptText).c_str()
                  : (old.writeTo + " left as it was").c_str());
    return kExitInterrupted;
  }
  if (cmd.out.json) {
    common::Print(stdout, "%s\n", ScanTotalsJson(scan.result).dump().c_str());
  } else {
    common::Puts(ScanTotalsText(scan.result), stdout);
  }
  return totals.locked > 0 ? kExitOk : kExitNoLock;
}

}  // namespace

void AddScan(CLI::App& app, int* exitCode) {
  static ScanCommand cmd;
  CLI::App* sub = app.add_subcommand("scan", "tune every transponder of a list; write the services as a channel file");
  sub->footer(
      "LIST is a dvbv5 scan table (as Debian's dtv-scan-tables installs under /usr/share/dvb/dvb-s,\n"
      "read as dvbv5-scan reads it). Each entry is checked as tune checks a channel: DVB-S2, 8PSK\n"
      "and circular entries are not receivable by this card, one outside the LNB's band or the\n"
      "card's symbol rates (a value in the wrong unit said so) is not tuned, a malformed one is\n"
      "named and passed over; a list with nothing in the LNB's band stops at once. Only the list\n"
      "is scanned: the NIT's other transponders are not followed (dvbv5-scan -F). The channel file\n"
      "is dvbv5's format, with LNB and SAT_NUMBER (the DiSEqC port less one) of each service. An\n"
      "entry the list repeats is scanned once. Only tables that come after the lock, agree on the\n"
      "transport stream and are placed by the NIT on the tuned carrier count; a transport stream\n"
      "already filed under an entry is that entry's repeat. What did not come in time is named.\n"
      "Over an existing channel file the fresh services replace those of each transponder read to\n"
      "the end, and the old ones of every other stay (Ctrl+C, no lock, tables cut short); a scan\n"
      "that finds no service leaves it as it was, and one with a malformed entry is left as it is,\n"
      "the scan going to FILE.new. On a terminal one line shows the entry being scanned.\n"
      "--svg draws the band as scanned: each entry a bar at its frequency in a row for its\n"
      "polarization, as tall as its strength and coloured by its quality; one that did not lock\n"
      "an outline, one not receivable hatched, a repeat framed; the satellite named by the NIT's\n"
      "network name (else by the list's file name) and the date in a corner.\n\n" +
      ExitCodesText("scan"));
  sub->add_option("list", cmd.list, "the transponder list")->type_name("LIST")->required();
  sub->add_option("-o,--output", cmd.outPath, "channel file to write (default dvb_channel.conf, as dvbv5-scan)")
      ->type_name("FILE");
  sub->add_option("-l,--lnb,--lnbf", cmd.lnb, "the LNB for a table that names none (default universal); an entry's own LNB stands, "
                  "unlike tune's --lnb, which stands before the channel file's")
      ->type_name("LNB")
      ->transform(tools::cli_words::LnbWord());
  sub->add_option("--port", cmd.port, "DiSEqC port for a table that names none (default: none sent)")
      ->type_name("N")
      ->transform(NumberIn(1, 4));
  sub->add_option("-t,--timeout", cmd.lockTimeoutMs, "seconds to wait for each lock (default 2)")->type_name("S")->transform(SecondsUpTo(600));
  sub->add_option("--tables-timeout", cmd.tablesTimeoutMs, "seconds to read each locked one's tables (default 3)")
      ->type_name("S")
      ->transform(SecondsUpTo(600));
  sub->add_option("--svg", cmd.svgPath, "also draw the scanned band as an SVG picture in FILE")->type_name("FILE");
  AddOutputOptions(sub, &cmd.out, true);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
