/*
 * Builds the one-line summary of a scan from its counters. TotalsLine gathers the parts into a
 * list and joins them, leaving out those that are zero except tuned, locked and whole. The ending
 * then depends on whether the channel file was written.
 */
#include "tools/scan/scan_totals.h"

#include <vector>

namespace tools::scan {
namespace {

// Zero takes the plural, as in "0 entries".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Listed(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
  return text;
}

// Empty when each of these counters is zero; TotalsLine calls it only when NotReceivable() is not.
std::string WhyNotReceivable(const ScanTotals& t) {
  std::vector<std::string> why;
  if (t.dvbS2) why.push_back(std::to_string(t.dvbS2) + " DVB-S2");
  if (t.psk8) why.push_back(std::to_string(t.psk8) + " 8PSK or another modulation");
  if (t.otherSystem) why.push_back(std::to_string(t.otherSystem) + " other system or polarization");
  if (t.outOfBand) why.push_back(std::to_string(t.outOfBand) + " out of band");
  if (t.outOfRate) why.push_back(std::to_string(t.outOfRate) + " symbol rate out of range");
  return Listed(why);
}

}  // namespace

std::string TotalsLine(const ScanTotals& t, const std::string& channelFile, bool written) {
  std::vector<std::string> parts{std::to_string(t.tuned) + " tuned",
                                 std::to_string(t.locked) + " locked (" + std::to_string(t.whole) + " with every table)"};
  if (t.NotReceivable()) parts.push_back(std::to_string(t.NotReceivable()) + " not receivable by this card (" + WhyNotReceivable(t) + ")");
  const size_t repeats = t.listRepeats + t.streamRepeats;
  if (repeats) parts.push_back(Count(repeats, "repeat", "repeats"));
  if (t.faulty) parts.push_back(Count(t.faulty, "malformed entry", "malformed entries") + " passed over");
  std::string line = "scan: " + Count(t.entries, "entry", "entries") + ": " + Listed(parts) + "; ";
  // Nothing was written, so the fresh and kept counts are not mentioned.
  if (!written) return line + "no services found: " + channelFile + " left as it was";
  // The total covers both sources: 12 fresh and 3 kept give "15 services", and the bracket then
  // names the 3.
  line += Count(t.fresh + t.kept, "service", "services") + " written to " + channelFile;
  if (t.kept) {
    line += " (" + std::to_string(t.kept) + " kept from the old file, of transponders this scan did not read to the end)";
  }
  return line;
}

}  // namespace tools::scan
