// Many open/close cycles of the card and many load/unload cycles of both libraries: the
// process's handle count (from the system handle table), its committed private memory
// (summed by VirtualQuery) and its first free TLS slot stay where they were once the first
// cycles are behind.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>

#include "host_view.h"
#include "i2c_view.h"
#include "process_usage.h"
#include "sim_drivers.h"
#include "soak.h"

using host::ThePlugin;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

struct Usage {
  int handles;
  size_t privateBytes;
  unsigned long tlsSlot;
};

Usage Now() { return {simtest::ProcessHandleCount(), simtest::ProcessPrivateBytes(), simtest::FirstFreeTlsSlot()}; }

// Memory the heap may still take on for reasons of its own (a new segment, fragmentation)
// without any cycle leaking: far below what a leak of a few bytes per cycle adds up to over
// the long run.
constexpr size_t kHeapSlack = 256 * 1024;

// Runs `cycles` cycles; the first `settle` are not measured. Prints the figures.
void ExpectFlat(const char* what, int cycles, int settle, const std::function<bool()>& cycle) {
  for (int i = 0; i < settle; ++i) ASSERT_TRUE(cycle()) << what << " cycle " << i;
  const Usage first = Now();
  for (int i = settle; i < cycles; ++i) ASSERT_TRUE(cycle()) << what << " cycle " << i;
  const Usage last = Now();
  printf("%s: %d cycles; after cycle %d: %d handles, %zu private bytes, TLS slot %lu free; "
         "after cycle %d: %d handles, %zu private bytes, TLS slot %lu free\n",
         what, cycles, settle, first.handles, first.privateBytes, first.tlsSlot, cycles, last.handles,
         last.privateBytes, last.tlsSlot);
  ASSERT_GT(first.handles, 0) << "the handle table cannot be read";
  EXPECT_EQ(last.handles, first.handles) << what;
  EXPECT_LE(last.privateBytes, first.privateBytes + kHeapSlack) << what;
  EXPECT_EQ(last.tlsSlot, first.tlsSlot) << what << ": TLS slots taken and never given back";
}

constexpr int kLoadCyclesQuick = 200;
const int kLoadSettle = simtest::SoakScaled(50, 100);

// Declared first: the plug-in must not be loaded yet for its unloads to be real ones.
TEST(Cycles, LoadAndUnloadThePluginKeepHandlesAndMemoryFlat) {
  ASSERT_EQ(GetModuleHandleA("Kavelo_Trell.dll"), nullptr);
  ExpectFlat("Kavelo_Trell.dll load/unload", simtest::SoakScaled(kLoadCyclesQuick, 10000), kLoadSettle, [] {
    HMODULE plugin = LoadLibraryA("Kavelo_Trell.dll");
    return plugin && FreeLibrary(plugin) && !GetModuleHandleA("Kavelo_Trell.dll");
  });
}

TEST(Cycles, OpenAndCloseTheCardKeepHandlesAndMemoryFlat) {
  simtest::SimDrivers drivers;
  const int cycles = simtest::SoakScaled(40, 10000);
  ExpectFlat("OpenDevice/CloseDevice", cycles, simtest::SoakRun() ? 100 : 10, [] {
    const bool opened = Ops().OpenDevice(0, nullptr) == 0;
    return Ops().CloseDevice() == 0 && opened;
  });
}

TEST(Cycles, LoadAndUnloadTheI2cLibraryKeepHandlesAndMemoryFlat) {
  simtest::SimDrivers drivers("full", "");
  ExpectFlat("I2C.dll load/unload", simtest::SoakScaled(kLoadCyclesQuick, 10000), kLoadSettle, [] {
    HMODULE i2c = LoadLibraryA("I2C.dll");
    return i2c && FreeLibrary(i2c) && !GetModuleHandleA("I2C.dll");
  });
}

}  // namespace
