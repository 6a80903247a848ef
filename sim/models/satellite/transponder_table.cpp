/*
 * Reads the simulator's line-based satellite description into a SatelliteTable.
 * ParseSatelliteTable hands a dvbv5 list to its own parser; otherwise it feeds the text line by
 * line to ParseLine, which picks a handler by the first word. The handlers take their words from
 * one shared stream, so the order of the calls is the order of the fields. A LineError thrown at
 * any depth ends the reading and becomes a fault with the line number. Line order matters too: a
 * service line applies to the transponder above it and a provider line to the tp lines below it.
 */
#include "transponder_table.h"

#include <cstring>
#include <set>
#include <sstream>

#include "common/card_reception.h"
#include "common/number.h"
#include "dvb/text/dvb_text.h"
#include "scan_table_sky.h"

namespace sim::satellite {
namespace {

// Carries only the text of the problem; ParseSatelliteTable knows the line number and adds it when
// it catches this.
struct LineError {
  std::string what;
};

// The limits given here are what make the callers' narrowing casts lossless: a port of 1 to kPorts
// or a PID up to 0x1FFE fits its smaller type.
uint32_t ParseNumber(const std::string& word, uint32_t low, uint32_t high, const char* field) {
  uint32_t value = 0;
  const common::NumberStatus s = common::ParseNumberAs(word, low, high, &value);
  if (s != common::NumberStatus::kOk) throw LineError{common::NumberProblem(s, field, word, low, high)};
  return value;
}

// Returns an empty string once the line has no more words. ParseTransponder's loop and the check
// at the end of ParseLine both depend on that.
std::string Next(std::istringstream& words) {
  std::string w;
  words >> w;
  return w;
}

// For example, "101:256:257:258" is program 101 with PMT PID 256, video PID 257 and audio PID 258.
// The name and provider stay empty here and are filled in by later steps.
Program ParseProgram(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ':')) parts.push_back(part);
  if (parts.size() != 4) throw LineError{"program '" + text + "' is not NUMBER:PMTPID:VIDEOPID:AUDIOPID"};
  Program p;
  p.number = static_cast<uint16_t>(ParseNumber(parts[0], 1, 0xFFFF, "program number"));
  // 0x0000-0x001F are reserved for tables, 0x1FFF is the null packet.
  p.pmtPid = static_cast<uint16_t>(ParseNumber(parts[1], 0x20, 0x1FFE, "PMT PID"));
  p.videoPid = static_cast<uint16_t>(ParseNumber(parts[2], 0x20, 0x1FFE, "video PID"));
  p.audioPid = static_cast<uint16_t>(ParseNumber(parts[3], 0x20, 0x1FFE, "audio PID"));
  return p;
}

// The list is a single word, so no blanks may surround its commas. A doubled comma gives an empty
// item, which ParseProgram refuses because it has no parts.
std::vector<Program> ParsePrograms(const std::string& list) {
  if (list.empty()) throw LineError{"missing programs"};
  std::vector<Program> programs;
  std::string item;
  std::istringstream in(list);
  while (std::getline(in, item, ',')) programs.push_back(ParseProgram(item));
  if (programs.size() > kMaxProgramsPerTransponder) {
    throw LineError{std::to_string(programs.size()) + " programs, more than the " +
                    std::to_string(kMaxProgramsPerTransponder) + " a transponder carries here"};
  }
  return programs;
}

std::string Trimmed(const std::string& text, const char* field) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) throw LineError{std::string("missing ") + field};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// A name as the tables carry it: at most kMaxNameLength bytes of UTF-8 without control codes,
// or of printable ASCII unless utf8.
std::string Name(const std::string& name, const char* field, bool utf8) {
  // The limit counts bytes and not characters: 33 letters of two bytes each make 66 and are
  // refused.
  if (name.size() > kMaxNameLength) {
    throw LineError{std::string(field) + " longer than " + std::to_string(kMaxNameLength) + " bytes"};
  }
  if (utf8) {
    if (!dvb::text::FromUtf8(name, dvb::text::Charset::kUtf8)) {
      throw LineError{std::string(field) + " is not UTF-8 or has a control character"};
    }
    return name;
  }
  for (char c : name) {
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative, so
    // below 0x20, or above 0x7E.
    if (c < 0x20 || c > 0x7E) throw LineError{std::string(field) + " has a character other than printable ASCII"};
  }
  return name;
}

// The rest of a line after its keyword (and number), blanks trimmed.
std::string RestOfLine(std::istringstream& words, const char* field) {
  std::string rest;
  std::getline(words, rest);
  return Trimmed(rest, field);
}

struct Choice {
  const char* word;
  uint8_t value;
};

uint8_t Choose(const std::string& word, const char* field, std::initializer_list<Choice> choices) {
  std::string all;
  for (const Choice& c : choices) {
    if (word == c.word) return c.value;
    // The list of accepted words grows as the comparisons fail, so it is complete by the time the
    // error needs it.
    all += all.empty() ? c.word : std::string(", ") + c.word;
  }
  throw LineError{std::string(field) + " '" + word + "' is not one of " + all};
}

// The optional NAME=VALUE words after a tp line's programs: what the uplink sends.
void ParseTransmission(const std::string& word, Transponder& t) {
  // Without an equals sign, find returns npos and the whole word becomes the name. A bare "fec"
  // therefore reaches Choose with an empty value and is refused there.
  const size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
  if (name == "system") {
    t.system = static_cast<DeliverySystem>(
        Choose(value, "system", {{"DVB-S", uint8_t(DeliverySystem::DvbS)}, {"DVB-S2", uint8_t(DeliverySystem::DvbS2)}}));
  } else if (name == "modulation") {
    t.modulation = static_cast<Modulation>(Choose(value, "modulation",
                                                  {{"QPSK", uint8_t(Modulation::Qpsk)},
                                                   {"8PSK", uint8_t(Modulation::Psk8)},
                                                   {"16APSK", uint8_t(Modulation::Apsk16)},
                                                   {"32APSK", uint8_t(Modulation::Apsk32)}}));
  } else if (name == "fec") {
    t.fec = static_cast<InnerFec>(Choose(
        value, "fec",
        {{"AUTO", uint8_t(InnerFec::Auto)}, {"1/2", uint8_t(InnerFec::R1_2)}, {"2/3", uint8_t(InnerFec::R2_3)},
         {"3/4", uint8_t(InnerFec::R3_4)}, {"5/6", uint8_t(InnerFec::R5_6)}, {"7/8", uint8_t(InnerFec::R7_8)},
         {"8/9", uint8_t(InnerFec::R8_9)}, {"3/5", uint8_t(InnerFec::R3_5)}, {"4/5", uint8_t(InnerFec::R4_5)},
         {"9/10", uint8_t(InnerFec::R9_10)}}));
  } else {
    throw LineError{"extra word '" + word + "' (not system=, modulation= or fec=)"};
  }
}

// FREQ POL SR PORT STRENGTH QUALITY, which tp and tp-file lines begin with.
Transponder ParseCarrier(std::istringstream& words) {
  // The braces set the fields without a default to zero, so a tp-file transponder, which states no
  // bit rate, keeps bitRateKbps at 0.
  Transponder t{};
  t.frequencyMHz = ParseNumber(Next(words), kMinFrequencyMHz, kMaxFrequencyMHz, "frequency");
  const std::string pol = Next(words);
  if (pol == "H") {
    t.polarization = Polarization::Horizontal;
  } else if (pol == "V") {
    t.polarization = Polarization::Vertical;
  } else {
    throw LineError{"polarization '" + pol + "' is not H or V"};
  }
  t.symbolRateKsps = ParseNumber(Next(words), kMinSymbolRateKsps, kMaxSymbolRateKsps, "symbol rate");
  t.port = static_cast<uint8_t>(ParseNumber(Next(words), 1, kPorts, "port"));
  t.strength = static_cast<uint8_t>(ParseNumber(Next(words), 0, 255, "strength"));
  t.quality = static_cast<uint8_t>(ParseNumber(Next(words), 0, 255, "quality"));
  return t;
}

Transponder ParseTransponder(std::istringstream& words) {
  Transponder t = ParseCarrier(words);
  t.bitRateKbps = ParseNumber(Next(words), 500, 80000, "bit rate");
  t.programs = ParsePrograms(Next(words));
  // The options may come in any order, and a repeated one overwrites the earlier value.
  for (std::string w = Next(words); !w.empty(); w = Next(words)) ParseTransmission(w, t);
  return t;
}

// Tests for the three known prefixes and not just for an equals sign, so that a path such as
// "take=2.ts" is still read as a path.
bool IsTransmissionWord(const std::string& word) {
  for (const char* name : {"system=", "modulation=", "fec="}) {
    if (word.compare(0, std::strlen(name), name) == 0) return true;
  }
  return false;
}

// "tp-file FREQ POL SR PORT STRENGTH QUALITY [system=S] [modulation=M] [fec=R] PATH": the
// transponder sends the recording at PATH, to the end of the line.
Transponder ParseRecordedTransponder(std::istringstream& words, int line) {
  Transponder t = ParseCarrier(words);
  std::string rest = RestOfLine(words, "recording path");
  // Peels options off the front until a word is not one. With "fec=3/4 my clip.ts", the first pass
  // sets the rate and leaves "my clip.ts"; the second sees "my", stops, and keeps the blank within
  // the path. A line with options but no path fails in Trimmed.
  for (;;) {
    const size_t blank = rest.find_first_of(" \t");
    const std::string word = rest.substr(0, blank);
    if (!IsTransmissionWord(word)) break;
    ParseTransmission(word, t);
    rest = Trimmed(blank == std::string::npos ? "" : rest.substr(blank), "recording path");
  }
  // Only the path and its line are set here; the player's file, layout and bit rate are not filled
  // in by this parser.
  RecordedStream recording;
  recording.path = rest;
  recording.line = line;
  t.recording = std::move(recording);
  return t;
}

// Every PID once per transponder, or the stream cannot be told apart.
void CheckPidsDistinct(const Transponder& t) {
  std::set<uint16_t> pids;
  std::set<uint16_t> numbers;
  for (const Program& p : t.programs) {
    if (!numbers.insert(p.number).second) throw LineError{"program number " + std::to_string(p.number) + " twice"};
    for (uint16_t pid : {p.pmtPid, p.videoPid, p.audioPid}) {
      if (!pids.insert(pid).second) throw LineError{"PID " + std::to_string(pid) + " used twice"};
    }
  }
}

// The character tables a service line's text= names, as the SDT writes a name in them.
dvb::text::Charset TextTable(const std::string& word) {
  using dvb::text::Charset;
  // Choice holds a uint8_t, so each Charset is narrowed to pass through Choose and cast back on
  // return.
  auto c = [](const char* name, Charset charset) { return Choice{name, static_cast<uint8_t>(charset)}; };
  return static_cast<Charset>(Choose(
      word, "text",
      {c("iso-6937", Charset::kIso6937),      c("iso-8859-1", Charset::kIso8859_1),
       c("iso-8859-2", Charset::kIso8859_2),  c("iso-8859-3", Charset::kIso8859_3),
       c("iso-8859-4", Charset::kIso8859_4),  c("iso-8859-5", Charset::kIso8859_5),
       c("iso-8859-6", Charset::kIso8859_6),  c("iso-8859-7", Charset::kIso8859_7),
       c("iso-8859-8", Charset::kIso8859_8),  c("iso-8859-9", Charset::kIso8859_9),
       c("iso-8859-10", Charset::kIso8859_10), c("iso-8859-11", Charset::kIso8859_11),
       c("iso-8859-13", Charset::kIso8859_13), c("iso-8859-14", Charset::kIso8859_14),
       c("iso-8859-15", Charset::kIso8859_15), c("ucs-2", Charset::kUcs2),
       c("gb2312", Charset::kGb2312),          c("utf-8", Charset::kUtf8)}));
}

// "service NUMBER [text=TABLE] NAME": names a program of the transponder the line follows, and
// the character table its SDT writes the name in.
void NameService(std::istringstream& words, SatelliteTable& table) {
  // This check also guards the call to back() below, which is undefined on an empty vector.
  if (table.transponders.empty()) throw LineError{"service before any tp line"};
  const uint32_t number = ParseNumber(Next(words), 1, 0xFFFF, "program number");
  std::string rest = RestOfLine(words, "service name");
  dvb::text::Charset charset = dvb::text::Charset::kIso6937;
  const std::string option = "text=";
  // The option is recognised only at the start, before the name. Without it the charset stays ISO
  // 6937, the same default as Program has.
  if (rest.compare(0, option.size(), option) == 0) {
    const size_t blank = rest.find_first_of(" \t");
    // If no blank follows, blank is npos and the difference is still a huge count, which substr
    // cuts to the end of the string. Trimmed then reports the missing name.
    charset = TextTable(rest.substr(option.size(), blank - option.size()));
    rest = Trimmed(blank == std::string::npos ? "" : rest.substr(blank), "service name");
  }
  const std::string name = Name(rest, "service name", true);
  // The conversion is only a test and its result is dropped: the program keeps the UTF-8 name
  // together with the charset to write it in.
  if (!dvb::text::FromUtf8(name, charset)) {
    throw LineError{"service name '" + name + "' has a character its text= table lacks"};
  }
  // Only the latest transponder is searched. One from a tp-file line has no programs, so a service
  // line directly after it is refused.
  for (Program& p : table.transponders.back().programs) {
    if (p.number == number) {
      p.name = name;
      p.nameCharset = charset;
      return;
    }
  }
  throw LineError{"the tp line above has no program " + std::to_string(number)};
}

// Names the tables give where the file names none, once the whole file is read.
void FillDefaultNames(SatelliteTable& table) {
  for (Transponder& t : table.transponders) {
    for (Program& p : t.programs) {
      if (p.name.empty()) p.name = DefaultServiceName(p.number);
      if (p.provider.empty()) p.provider = table.networkName;
    }
  }
}

// The state carried from line to line. The provider is kept outside the table because it is only a
// running default, copied into programs as they are added.
struct Reading {
  SatelliteTable table;
  std::string provider;  // of the programs on the tp lines that follow
};

void AddTransponder(Transponder t, Reading& reading) {
  SatelliteTable& table = reading.table;
  // The limit keeps size() + 1 within 16 bits: the last transponder accepted gets identifier
  // 65535.
  if (table.transponders.size() >= 0xFFFF) throw LineError{"more than 65535 transponders"};
  t.transportStreamId = static_cast<uint16_t>(table.transponders.size() + 1);
  // An empty provider means no provider line has been seen yet, and FillDefaultNames later
  // replaces it with the network name.
  for (Program& p : t.programs) p.provider = reading.provider;
  table.transponders.push_back(std::move(t));
}

void ParseLine(const std::string& line, int number, Reading& reading) {
  SatelliteTable& table = reading.table;
  // A comment starts at the first '#' wherever it stands, so names and recording paths cannot
  // contain one. Without a '#', find gives npos and the whole line is kept.
  std::istringstream words(line.substr(0, line.find('#')));
  const std::string keyword = Next(words);
  if (keyword.empty()) return;
  if (keyword == "lnb") {
    const uint32_t port = ParseNumber(Next(words), 1, kPorts, "port");
    const std::string type = Next(words);
    if (type == "universal") {
      // ParseNumber has limited the port to 1 to kPorts, so port - 1 is a valid index.
      table.lnb[port - 1] = LnbType::Universal;
    } else if (type == "c-band") {
      table.lnb[port - 1] = LnbType::CBand;
    } else {
      throw LineError{"LNB type '" + type + "' is not universal or c-band"};
    }
  } else if (keyword == "lock-delay-ms") {
    table.lockDelayMs = ParseNumber(Next(words), 0, 60000, "lock delay");
  } else if (keyword == "fade") {
    // Both times start at 1, so a fade line cannot set the 0 that the table holds when no fade is
    // given.
    table.fadeAfterMs = ParseNumber(Next(words), 1, 3600000, "time to the fade");
    table.fadeForMs = ParseNumber(Next(words), 1, 3600000, "fade length");
  } else if (keyword == "tp") {
    Transponder t = ParseTransponder(words);
    CheckPidsDistinct(t);
    AddTransponder(std::move(t), reading);
  } else if (keyword == "tp-file") {
    AddTransponder(ParseRecordedTransponder(words, number), reading);
  } else if (keyword == "network") {
    table.networkName = Name(RestOfLine(words, "network name"), "network name", false);
  } else if (keyword == "provider") {
    reading.provider = Name(RestOfLine(words, "provider name"), "provider name", false);
  } else if (keyword == "service") {
    NameService(words, table);
  } else {
    throw LineError{"unknown keyword '" + keyword + "'"};
  }
  // Catches leftovers after keywords with a fixed number of fields, such as "lnb 1 universal x".
  // Handlers that use RestOfLine have already consumed the stream, so for them this finds nothing.
  if (!Next(words).empty()) throw LineError{"extra words at the end"};
}

}  // namespace

std::string DefaultServiceName(uint16_t programNumber) { return "Service " + std::to_string(programNumber); }

bool ReceivableByCard(const Transponder& t) {
  // Indexed by the Modulation value, so the order must match the enum: Psk8 is 1 and gives
  // "PSK/8". The words are the spellings of the dvbv5 format, not the "8PSK" of a tp line.
  static const char* const kModulations[] = {"QPSK", "PSK/8", "APSK/16", "APSK/32"};
  const char* system = t.system == DeliverySystem::DvbS ? "DVBS" : "DVBS2";
  // The callee answers with a reason, and an empty reason means that the card can receive it.
  return common::WhyCardCannotReceive(system, kModulations[static_cast<int>(t.modulation)]).empty();
}

ParseResult ParseSatelliteTable(const std::string& text) {
  // A scan table returns before FillDefaultNames, which it does not need: its programs are given a
  // name and a provider as they are built.
  if (LooksLikeScanTable(text)) return ParseScanTableSky(text);
  Reading reading;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // With CRLF line ends, getline leaves the '\r' in place. Trimmed strips only spaces and tabs,
    // so it would otherwise end up in a recording path or make a network name fail the printable
    // ASCII test.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      ParseLine(line, number, reading);
    } catch (const LineError& e) {
      // The first bad line discards all that was read before it, and the table returned is empty.
      // The number counts from 1 and includes blank and comment lines, so it matches what an
      // editor shows.
      return ParseResult{{}, common::Fault{number, e.what}};
    }
  }
  FillDefaultNames(reading.table);
  return ParseResult{std::move(reading.table), std::nullopt};
}

}  // namespace sim::satellite
