// Many open/close cycles of the card and many load/unload cycles of both libraries: the
// process's handle count (from the system handle table), its committed private memory
// (summed by VirtualQuery) and its first free TLS slot stay where they were once the first
// cycles are behind.
#include <gtest/gtest.h>

#include <dshow.h>
#include <stdio.h>

#include <functional>

#include "tests/win32/support/host_view.h"
#include "tests/win32/support/i2c_view.h"
#include "tests/win32/support/process_usage.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/soak.h"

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

// What a number of cycles added to the process's usage.
struct Growth {
  int handles;
  long long privateBytes;
};

// Runs `cycles` cycles; the first `settle` are not measured. Prints the figures. The handles
// and memory may grow by `allowed`, which is what the system itself keeps per cycle.
void ExpectFlat(const char* what, int cycles, int settle, const std::function<bool()>& cycle,
                Growth allowed = Growth{0, 0}) {
  for (int i = 0; i < settle; ++i) ASSERT_TRUE(cycle()) << what << " cycle " << i;
  const Usage first = Now();
  for (int i = settle; i < cycles; ++i) ASSERT_TRUE(cycle()) << what << " cycle " << i;
  const Usage last = Now();
  printf("%s: %d cycles; after cycle %d: %d handles, %zu private bytes, TLS slot %lu free; "
         "after cycle %d: %d handles, %zu private bytes, TLS slot %lu free\n",
         what, cycles, settle, first.handles, first.privateBytes, first.tlsSlot, cycles, last.handles,
         last.privateBytes, last.tlsSlot);
  ASSERT_GT(first.handles, 0) << "the handle table cannot be read";
  EXPECT_LE(last.handles, first.handles + allowed.handles) << what;
  EXPECT_LE(static_cast<long long>(last.privateBytes),
            static_cast<long long>(first.privateBytes) + allowed.privateBytes + static_cast<long long>(kHeapSlack))
      << what;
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

// What an open uses of Wine's DirectShow on its own, with every object released: a graph
// manager, and the search of the video input devices with each friendly name read. Wine
// keeps an event per graph manager and registry keys per search.
void WineGraphUse() {
  CoInitialize(nullptr);
  IGraphBuilder* graph = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                 reinterpret_cast<void**>(&graph))))
    graph->Release();
  ICreateDevEnum* devices = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                 reinterpret_cast<void**>(&devices)))) {
    IEnumMoniker* each = nullptr;
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &each, 0) == S_OK) {
      IMoniker* device = nullptr;
      while (each->Next(1, &device, nullptr) == S_OK) {
        IPropertyBag* bag = nullptr;
        if (SUCCEEDED(device->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
          VARIANT name;
          VariantInit(&name);
          name.vt = VT_BSTR;
          bag->Read(L"FriendlyName", &name, nullptr);
          VariantClear(&name);
          bag->Release();
        }
        device->Release();
      }
      each->Release();
    }
    devices->Release();
  }
  CoUninitialize();
}

TEST(Cycles, OpenAndCloseTheCardKeepHandlesAndMemoryFlat) {
  simtest::SimDrivers drivers;
  const int cycles = simtest::SoakScaled(40, 10000);
  const int settle = simtest::SoakScaled(10, 100);
  // Wine's own share first, over as many cycles.
  for (int i = 0; i < settle; ++i) WineGraphUse();
  const Usage before = Now();
  for (int i = settle; i < cycles; ++i) WineGraphUse();
  const Usage after = Now();
  const Growth wine{after.handles - before.handles,
                    static_cast<long long>(after.privateBytes) - static_cast<long long>(before.privateBytes)};
  printf("Wine's DirectShow alone over %d cycles: %d handles, %lld private bytes more\n", cycles - settle,
         wine.handles, wine.privateBytes);
  ExpectFlat("OpenDevice/CloseDevice", cycles, settle, [] {
    // The simulated card logs every driver call; forgotten each cycle, so that only the
    // plug-in's own use shows.
    SimCard_Reset();
    const bool opened = Ops().OpenDevice(0, nullptr) == 0;
    return Ops().CloseDevice() == 0 && opened;
  }, wine);
}

TEST(Cycles, LoadAndUnloadTheI2cLibraryKeepHandlesAndMemoryFlat) {
  simtest::SimDrivers drivers("full", "");
  ExpectFlat("I2C.dll load/unload", simtest::SoakScaled(kLoadCyclesQuick, 10000), kLoadSettle, [] {
    HMODULE i2c = LoadLibraryA("I2C.dll");
    return i2c && FreeLibrary(i2c) && !GetModuleHandleA("I2C.dll");
  });
}

}  // namespace
