// trelli2c: the card's I2C bus from the command line, over I2C.dll, in the manner of
// i2c-tools: detect, dump, get and set, on the hardware transfer or (--gpio) the bit-banged lines.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/i2c_text.h"
#include "core/options.h"
#include "core/version_text.h"
#include "i2c_library.h"

namespace {

enum ExitCode { kExitOk = 0, kExitNoAnswer = 1, kExitUsage = 2, kExitLibrary = 3 };

const char kUsage[] =
    "usage: trelli2c [--gpio] COMMAND ARGS\n"
    "  detect                        probe 0x03-0x77 with a one-byte read; print the grid\n"
    "  dump ADDRESS                  registers 0x00-0xff of a device, 16 per read\n"
    "  get ADDRESS REG               one register\n"
    "  set ADDRESS REG VALUE         write one register (no confirmation asked)\n"
    "ADDRESS is 7-bit (e.g. 0x50); REG and VALUE are bytes, decimal or 0x hex.\n"
    "--gpio uses the bit-banged lines instead of the driver's hardware transfer.\n"
    "exit codes: 0 ok, 1 the device did not answer, 2 bad command line, 3 I2C.dll failed\n";

struct Words {
  int address = 0;
  uint8_t reg = 0;
  uint8_t value = 0;
};

// Reads the positional words a command takes after its name; false (with a message) if wrong.
bool ReadWords(const std::vector<std::string>& w, size_t want, Words* out) {
  if (w.size() != want + 1) {
    fprintf(stderr, "trelli2c: %s takes %zu argument%s\n%s", w[0].c_str(), want, want == 1 ? "" : "s", kUsage);
    return false;
  }
  uint8_t address = 0;
  if (want >= 1 && !hostcore::ParseByteArgument(w[1], hostcore::kFirstProbeAddress, hostcore::kLastProbeAddress, &address)) {
    fprintf(stderr, "trelli2c: address '%s' is not a 7-bit address 0x03-0x77\n", w[1].c_str());
    return false;
  }
  out->address = address;
  if (want >= 2 && !hostcore::ParseByteArgument(w[2], 0, 255, &out->reg)) {
    fprintf(stderr, "trelli2c: register '%s' is not 0-255\n", w[2].c_str());
    return false;
  }
  if (want >= 3 && !hostcore::ParseByteArgument(w[3], 0, 255, &out->value)) {
    fprintf(stderr, "trelli2c: value '%s' is not 0-255\n", w[3].c_str());
    return false;
  }
  return true;
}

bool Answered(void* library, int address) { return static_cast<trelli2c::I2cLibrary*>(library)->Probe(address); }

int Detect(trelli2c::I2cLibrary& i2c) {
  fputs(hostcore::DetectGrid(&Answered, &i2c).c_str(), stdout);
  return kExitOk;
}

int Dump(trelli2c::I2cLibrary& i2c, const Words& w) {
  uint8_t bytes[256] = {};
  bool rowRead[16] = {};
  bool any = false;
  for (int row = 0; row < 16; ++row) {
    rowRead[row] = i2c.ReadRegisters(w.address, static_cast<uint8_t>(row * 16), bytes + row * 16, 16);
    any |= rowRead[row];
  }
  if (!any) {
    fprintf(stderr, "trelli2c: no answer from 0x%02x\n", w.address);
    return kExitNoAnswer;
  }
  fputs(hostcore::DumpTable(bytes, rowRead).c_str(), stdout);
  return kExitOk;
}

int Get(trelli2c::I2cLibrary& i2c, const Words& w) {
  uint8_t value = 0;
  if (!i2c.ReadRegisters(w.address, w.reg, &value, 1)) {
    fprintf(stderr, "trelli2c: no answer from 0x%02x reading register 0x%02x\n", w.address, w.reg);
    return kExitNoAnswer;
  }
  printf("0x%02x\n", value);
  return kExitOk;
}

int Set(trelli2c::I2cLibrary& i2c, const Words& w) {
  if (!i2c.WriteRegister(w.address, w.reg, w.value)) {
    fprintf(stderr, "trelli2c: no answer from 0x%02x writing register 0x%02x\n", w.address, w.reg);
    return kExitNoAnswer;
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--version") == 0) return hostcore::PrintVersion("trelli2c");
  const hostcore::ParsedOptions o =
      hostcore::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), {{"gpio", false}, {"help", false}});
  if (o.ok && o.Has("help")) {
    fputs(kUsage, stdout);
    return kExitOk;
  }
  if (!o.ok || o.positional.empty()) {
    fprintf(stderr, "%s%s", o.ok ? "" : ("trelli2c: " + o.error + "\n").c_str(), kUsage);
    return kExitUsage;
  }
  struct Command {
    const char* name;
    size_t words;
  } const commands[] = {{"detect", 0}, {"dump", 1}, {"get", 2}, {"set", 3}};
  const std::string& name = o.positional[0];
  const Command* command = nullptr;
  for (const Command& c : commands) {
    if (name == c.name) command = &c;
  }
  if (!command) {
    fprintf(stderr, "trelli2c: unknown command '%s'\n%s", name.c_str(), kUsage);
    return kExitUsage;
  }
  Words w;
  if (!ReadWords(o.positional, command->words, &w)) return kExitUsage;

  trelli2c::I2cLibrary i2c;
  std::string error;
  if (!i2c.Load(&error) || (o.Has("gpio") && !i2c.UseGpio(&error))) {
    fprintf(stderr, "trelli2c: %s\n", error.c_str());
    return kExitLibrary;
  }
  if (name == "detect") return Detect(i2c);
  if (name == "dump") return Dump(i2c, w);
  if (name == "get") return Get(i2c, w);
  return Set(i2c, w);
}
