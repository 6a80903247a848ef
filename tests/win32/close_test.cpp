// The host unloads the plug-in right after closing the card, while threads of outside code
// may still be about to call it: the driver's key thread with a key in flight, and a graph
// the close could not stop. Each test loads the plug-in itself, as a host does, and nothing
// else in this program holds it, so an unload would unmap it were the plug-in not pinned
// from its first open.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/win32/support/eventually.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/host_window.h"
#include "tests/win32/support/key_unregister.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/watchdog.h"

using simtest::Eventually;
using simtest::SimDrivers;

namespace {

const char kPlugin[] = "Kavelo_Trell.dll";

// The plug-in loaded by name for one test, its operations taken as a host takes them.
class LoadedPlugin {
 public:
  LoadedPlugin() : module_(LoadLibraryA(kPlugin)) {
    auto get = reinterpret_cast<common::views::host_contract::DeviceGetInterfaceFn>(
        reinterpret_cast<void*>(module_ ? GetProcAddress(module_, "DeviceGetInterface") : nullptr));
    if (get) get(reinterpret_cast<void**>(&ops_));
  }
  ~LoadedPlugin() { Unload(); }
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  bool loaded() const { return ops_.OpenDevice != nullptr; }
  const host::Operations& ops() const { return ops_; }
  void Unload() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

 private:
  HMODULE module_;
  host::Operations ops_{};
};

TEST(UnloadAfterClose, RightAfterACloseWithAKeyInFlight) {
  for (const simtest::UnregisterKind& u : simtest::kUnregisterKinds) {
    SCOPED_TRACE(u.name);
    SimDrivers drivers;
    simtest::KeyUnregister unregister(u.kind);
    simtest::HostWindow window;
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded());
    ASSERT_EQ(plugin.ops().OpenDevice(0, window.handle()), 0);
    SimCard_PressKey(0, 0x1F00);
    // The plug-in's key relay is in SendMessageA, waiting for this thread.
    ASSERT_TRUE(simtest::WaitForMessageSentHere(60000));
    {
      simtest::Watchdog dog(std::string("a close with a key in flight, then an unload, ") + u.name, 20000);
      EXPECT_EQ(plugin.ops().CloseDevice(), 0);
      plugin.Unload();
      // The key relay may still be in its pause: it runs on in the plug-in, still mapped.
      EXPECT_NE(GetModuleHandleA(kPlugin), nullptr) << "unmapped with the key relay in it";
      SimCard_WaitKeysHandled();
    }
    EXPECT_EQ(window.received().size(), 1u);
  }
}

std::vector<uint8_t> PacketStream() {
  std::vector<uint8_t> bytes(188 * 50);
  for (size_t k = 0; k < 50; ++k) {
    bytes[188 * k] = 0x47;
    bytes[188 * k + 1] = 0x01;
  }
  return bytes;
}

std::atomic<uint32_t> packetsSeen{0};
int32_t __stdcall CountPackets(const uint8_t*, int32_t) {
  ++packetsSeen;
  return 0;
}

TEST(UnloadAfterClose, AfterACloseThatLetAGraphGoStillRunning) {
  SimDrivers drivers;
  SimCard_SetFilterFaults(SIM_FAULT_HELD_IN_RUN);
  SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 10, 0, 0);
  const std::vector<uint8_t> stream = PacketStream();
  SimCard_SetStreamBytes(stream.data(), static_cast<uint32_t>(stream.size()), 0);
  LoadedPlugin plugin;
  ASSERT_TRUE(plugin.loaded());
  plugin.ops().SetPacketCallback(&CountPackets);
  ASSERT_EQ(plugin.ops().OpenDevice(0, nullptr), 0);
  ASSERT_TRUE(Eventually([] { return packetsSeen >= 100; }));
  EXPECT_EQ(plugin.ops().CloseDevice(), 0);
  const uint32_t seenAtClose = packetsSeen;
  plugin.Unload();
  // The graph let go goes on handing samples to the plug-in's callback after the unload.
  const uint32_t grabbed = SimCard_SamplesGrabbed();
  EXPECT_TRUE(Eventually([&] { return SimCard_SamplesGrabbed() > grabbed + 200; }))
      << "the graph let go stopped: the unload was not put to the test";
  SimCard_SetFilterFaults(0);
  Sleep(100);
  EXPECT_EQ(packetsSeen, seenAtClose) << "packets of the graph let go reached the host";
}

}  // namespace
