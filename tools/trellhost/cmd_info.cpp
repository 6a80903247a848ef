// info: the plug-in's identification record and, with the card open, its capabilities.
#include <stdio.h>
#include <string.h>

#include "commands.h"
#include "plugin_host.h"

namespace trellhost {
namespace {

const char kUsage[] =
    "usage: trellhost info\n"
    "Prints the plug-in's identification record, then opens the card and prints its\n"
    "capabilities record.\n";

// The texts are the host's fixed 256-byte fields; never read past them.
std::string FieldText(const char* field) { return std::string(field, strnlen(field, 256)); }

}  // namespace

int RunInfo(const Args& args) {
  hostcore::ParsedOptions o;
  const int early = ParseOrUsage(args, {}, kUsage, &o);
  if (early >= 0) return early;
  PluginHost host;
  if (!host.Load()) {
    fprintf(stderr, "trellhost: %s\n", host.error().c_str());
    return kExitDevice;
  }
  InterfaceInfo info;
  if (!host.ReadInfo(&info)) {
    fprintf(stderr, "trellhost: DeviceGetInterfaceInfo failed\n");
    return kExitDevice;
  }
  printf("device:       %s\n", FieldText(info.deviceName).c_str());
  printf("contact:      %s\n", FieldText(info.authorContact).c_str());
  printf("info codes:   0x%08X 0x%08X %u %u\n", info.infoCode1, info.infoCode2, info.infoCode3, info.infoCode4);
  if (!host.Open()) {
    fprintf(stderr, "trellhost: %s\n", host.error().c_str());
    return kExitDevice;
  }
  uint8_t caps[24] = {};
  if (host.ops().GetCaps(caps) != 0) {
    fprintf(stderr, "trellhost: GetCaps failed on an open card\n");
    return kExitDevice;
  }
  printf("capabilities: bytes");
  for (int i = 0; i < 8; ++i) printf(" %u", caps[i]);
  uint32_t values[4];
  memcpy(values, caps + 8, sizeof values);
  printf(", values %u %u %u %u\n", values[0], values[1], values[2], values[3]);
  printf("status:       OpenCheck %d/%d, fixed %d/%d\n", host.ops().OpenCheckA(0), host.ops().OpenCheckB(),
         host.ops().FixedStatusA(), host.ops().FixedStatusB());
  return kExitOk;
}

}  // namespace trellhost
