// Remote-control keys pressed on the simulated card, as the host window receives them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/support/host_view.h"
#include "tests/win32/support/host_window.h"
#include "tests/win32/support/key_unregister.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/watchdog.h"

using host::ThePlugin;
using simtest::Calls;
using simtest::HostWindow;
using simtest::KeyUnregister;
using simtest::kUnregisterKinds;
using simtest::SimDrivers;
using simtest::UnregisterKind;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

using Events = std::vector<std::string>;

std::string KeyEvent(const char* name, uint32_t group, uint32_t code) {
  char text[64];
  snprintf(text, sizeof text, "%s %x %x", name, group, code);
  return text;
}

std::string WindowEvent(uint32_t command) {
  char text[32];
  snprintf(text, sizeof text, "window 543 0 %x", command);
  return text;
}

// The key reports alone, and the window's key messages alone: the plug-in's relay sends each
// key after the driver's callback has returned, so the two interleave as the threads run.
Events KeyReports() {
  Events events;
  for (const SimCall& c : Calls()) {
    if (strncmp(c.name, "RemoteKey", 9) == 0) events.push_back(KeyEvent(c.name, c.args[0], c.args[1]));
  }
  return events;
}
Events WindowEvents(const Events& also = {}) {
  Events events;
  for (const SimCall& c : Calls()) {
    if (strncmp(c.name, "window", 6) == 0 || std::find(also.begin(), also.end(), c.name) != also.end()) {
      events.push_back(c.name);
    }
  }
  return events;
}

struct Key {
  uint32_t group, code;
  uint32_t command;  // 0: none
};

// Mapped and unmapped keys interleaved: an unmapped key sends nothing and the key after it
// still arrives.
const Key kKeys[] = {
    {0, 0x1C00, 1},      {0, 0xFFFF1CFF, 1}, {0, 0x0800, 0},  {0, 0x5B00, 25}, {0, 0x4B00, 26},
    {0x100, 0x0000, 47}, {0, 0x0B00, 37},    {0, 0x5C00, 0},  {1, 0x5C00, 15}, {1, 0x0E00, 0},
    {1, 0x5E00, 16},     {0, 0x0E00, 15},    {2, 0x1C00, 0},  {0xFF, 0x1C00, 0}, {0, 0x1A00, 16},
    {0x12345601, 0xAB5C12, 15},
};

TEST(RemoteKeys, EachKeyReachesTheHostWindowAsItsCommand) {
  SimDrivers drivers;
  HostWindow window;
  ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
  SimCard_Reset();
  for (const Key& k : kKeys) SimCard_PressKey(k.group, k.code);
  Events reports, commands;
  for (const Key& k : kKeys) {
    reports.push_back(KeyEvent("RemoteKey", k.group, k.code));
    reports.push_back(KeyEvent("RemoteKeyReturned", k.group, k.code));
    if (k.command) commands.push_back(WindowEvent(k.command));
  }
  ASSERT_TRUE(simtest::DispatchSentMessagesUntil([&] { return window.received().size() >= commands.size(); }));
  SimCard_WaitKeysHandled();

  // Every command, in the order of the keys, each sent and paused after before the next.
  EXPECT_EQ(KeyReports(), reports);
  EXPECT_EQ(WindowEvents(), commands);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  int64_t lastSent = 0;
  for (const SimCall& c : Calls()) {
    if (strncmp(c.name, "window", 6) != 0) continue;
    if (lastSent) {
      EXPECT_GE((c.stamp - lastSent) * 1000 / frequency.QuadPart, 100) << "no 100 ms pause after a key";
    }
    lastSent = c.stamp;
  }

  const DWORD hostThread = GetCurrentThreadId();
  for (const simtest::WindowMessage& m : window.received()) {
    EXPECT_EQ(m.message, 0x543u);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.threadId, hostThread) << "the window ran on a thread other than its own";
  }
  for (const SimCall& c : Calls()) {
    if (strcmp(c.name, "RemoteKey") == 0) {
      EXPECT_NE(c.threadId, hostThread) << "the key came from the host's thread";
    }

    if (strcmp(c.name, "RemoteKeyReturned") == 0) {
      EXPECT_EQ(c.args[2], 0u) << "the key callback removed its own arguments";
    }
  }
  ASSERT_EQ(Ops().CloseDevice(), 0);
}

TEST(RemoteKeys, KeysOutsideTheOpenCardAreNotDelivered) {
  SimDrivers drivers;
  HostWindow window;
  SimCard_PressKey(0, 0x1C00);  // before any open
  SimCard_WaitKeysHandled();
  ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
  SimCard_PressKey(0, 0x0100);
  ASSERT_TRUE(simtest::DispatchSentMessagesUntil([&] { return !window.received().empty(); }));
  ASSERT_EQ(Ops().CloseDevice(), 0);
  SimCard_PressKey(0, 0x0200);
  SimCard_PressKey(1, 0x5C00);
  SimCard_WaitKeysHandled();

  EXPECT_EQ(KeyReports(), (Events{KeyEvent("RemoteKeyDropped", 0, 0x1C00), KeyEvent("RemoteKey", 0, 0x100),
                                  KeyEvent("RemoteKeyReturned", 0, 0x100), KeyEvent("RemoteKeyDropped", 0, 0x200),
                                  KeyEvent("RemoteKeyDropped", 1, 0x5C00)}));
  EXPECT_EQ(WindowEvents(), Events{WindowEvent(34)});
}

// ---- Closing the card while keys come in ----
// A driver's unregister may wait for a key report in progress while dispatching messages
// sent to its caller, wait plainly, or not wait at all. For each, a close from the host
// window's thread ends, and no key is sent once it has begun.

// A deadlock ends the program; the close and the keys take well under a second otherwise.
constexpr DWORD kHangMs = 20000;

size_t KeyMessages(const HostWindow& window) {
  return static_cast<size_t>(std::count_if(window.received().begin(), window.received().end(),
                                           [](const simtest::WindowMessage& m) { return m.message == 0x543; }));
}

// The host closes the card from its handler of the first key: the plug-in's relay is then
// inside SendMessageA, waiting for that very handler. A second key is already queued.
TEST(RemoteKeys, AWindowProcedureThatClosesOnTheFirstKeyReturns) {
  for (const UnregisterKind& u : kUnregisterKinds) {
    SCOPED_TRACE(u.name);
    SimDrivers drivers;
    KeyUnregister unregister(u.kind);
    HostWindow window;
    int closeResult = -1, callbackRunningAtReturn = -1;
    window.SetHandler([&](const simtest::WindowMessage& m) {
      if (m.message != 0x543 || closeResult != -1) return;
      closeResult = Ops().CloseDevice();
      callbackRunningAtReturn = SimCard_KeyCallbackRunning();
      SimCard_Mark("closed");
    });
    ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
    SimCard_Reset();
    SimCard_PressKey(0, 0x1F00);
    SimCard_PressKey(0, 0x1D00);
    {
      simtest::Watchdog dog(std::string("a close from the key's handler, ") + u.name, kHangMs);
      EXPECT_TRUE(simtest::DispatchSentMessagesUntil([&] { return closeResult != -1; }));
      SimCard_WaitKeysHandled();
    }
    EXPECT_EQ(closeResult, 0);
    // An unregister that waits has the callback ended; one that does not leaves it in its pause,
    // in a plug-in that stays mapped.
    if (u.kind != SIM_KEY_UNREGISTER_RETURNS) {
      EXPECT_EQ(callbackRunningAtReturn, 0) << "the key callback was still running when the close returned";
    }
    EXPECT_EQ(KeyMessages(window), 1u) << "a key was sent after the close began";
    EXPECT_EQ(Ops().OpenCheckB(), 1);
  }
}

// The window's thread closes the card while a key waits in SendMessageA for that thread.
TEST(RemoteKeys, ACloseWhileAKeyIsInFlightReturns) {
  for (const UnregisterKind& u : kUnregisterKinds) {
    SCOPED_TRACE(u.name);
    SimDrivers drivers;
    KeyUnregister unregister(u.kind);
    HostWindow window;
    ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
    SimCard_Reset();
    SimCard_PressKey(0, 0x1F00);
    // The relay is in SendMessageA, waiting for this thread.
    ASSERT_TRUE(simtest::WaitForMessageSentHere(60000));
    SimCard_PressKey(0, 0x1D00);
    int callbackRunningAtReturn = -1;
    {
      simtest::Watchdog dog(std::string("a close with a key in flight, ") + u.name, kHangMs);
      EXPECT_EQ(Ops().CloseDevice(), 0);
      callbackRunningAtReturn = SimCard_KeyCallbackRunning();
      SimCard_Mark("closed");
      SimCard_WaitKeysHandled();
    }
    // An unregister that waits has the callback ended; one that does not leaves it in its pause,
    // in a plug-in that stays mapped.
    if (u.kind != SIM_KEY_UNREGISTER_RETURNS) {
      EXPECT_EQ(callbackRunningAtReturn, 0) << "the key callback was still running when the close returned";
    }
    // The key in flight was handled inside the close. The one after it was reported to the
    // callback during the close, or dropped, and sent nothing either way.
    Events reports = KeyReports();
    reports.erase(std::remove_if(reports.begin(), reports.end(),
                                 [](const std::string& e) { return e.find(" 1d00") != std::string::npos; }),
                  reports.end());
    EXPECT_EQ(reports, (Events{KeyEvent("RemoteKey", 0, 0x1F00), KeyEvent("RemoteKeyReturned", 0, 0x1F00)}));
    EXPECT_EQ(WindowEvents({"closed"}), (Events{WindowEvent(6), "closed"}));
  }
}

// The window's thread closes while a key is in flight, and the host's handler of that key,
// run inside the close, closes and opens the card again: both answer at once, and the close
// under way makes each of its driver calls once.
TEST(RemoteKeys, AKeyHandlerRunInsideACloseCannotCloseOrOpenAgain) {
  for (const UnregisterKind& u : kUnregisterKinds) {
    SCOPED_TRACE(u.name);
    SimDrivers drivers;
    KeyUnregister unregister(u.kind);
    HostWindow window;
    int nestedClose = -1, nestedOpen = -1;
    window.SetHandler([&](const simtest::WindowMessage& m) {
      if (m.message != 0x543) return;
      nestedClose = Ops().CloseDevice();
      nestedOpen = Ops().OpenDevice(0, window.handle());
    });
    ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
    SimCard_Reset();
    SimCard_PressKey(0, 0x1F00);
    ASSERT_TRUE(simtest::WaitForMessageSentHere(60000));
    {
      simtest::Watchdog dog(std::string("a close whose key handler closes and opens, ") + u.name, kHangMs);
      EXPECT_EQ(Ops().CloseDevice(), 0);
      SimCard_WaitKeysHandled();
    }
    EXPECT_EQ(nestedClose, 0);
    EXPECT_EQ(nestedOpen, 1);
    EXPECT_EQ(Ops().OpenCheckB(), 1);
    std::vector<std::string> driverCalls;
    for (const std::string& name : simtest::CallNames()) {
      if (name.compare(0, 9, "RemoteKey") != 0 && name.compare(0, 6, "window") != 0) driverCalls.push_back(name);
    }
    EXPECT_EQ(driverCalls, (std::vector<std::string>{"HalUnregIRkeyCallback", "LockTuner", "CancelLock", "HalExitDevice"}));
  }
}

// The close is held up (another thread holds the device mutex, as a long tune would) when a
// key comes: it is reported to the callback, which sends nothing and returns at once.
TEST(RemoteKeys, AKeyArrivingAfterTheCloseBeganSendsNothing) {
  for (const UnregisterKind& u : kUnregisterKinds) {
    SCOPED_TRACE(u.name);
    SimDrivers drivers;
    KeyUnregister unregister(u.kind);
    HostWindow window;
    ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
    SimCard_Reset();
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool returnedDuringTheClose = false;
    std::thread holder([&] {
      HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "DM1105_DM1105_Mutex");
      WaitForSingleObject(mutex, INFINITE);
      SetEvent(taken);
      if (SimCard_WaitForCall("closing", 1, 60000)) {
        Sleep(200);  // the close has begun and waits for the mutex
        SimCard_PressKey(0, 0x1C00);
        returnedDuringTheClose = SimCard_WaitForCall("RemoteKeyReturned", 1, 2000) != 0;
      }
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    });
    WaitForSingleObject(taken, INFINITE);
    {
      simtest::Watchdog dog(std::string("a close held up while a key comes, ") + u.name, kHangMs);
      SimCard_Mark("closing");
      EXPECT_EQ(Ops().CloseDevice(), 0);
      holder.join();
      SimCard_WaitKeysHandled();
    }
    CloseHandle(taken);
    EXPECT_TRUE(returnedDuringTheClose) << "the key callback waited for the closing thread";
    EXPECT_EQ(KeyMessages(window), 0u) << "a key was sent after the close began";
  }
}

// A burst while the host is busy with a key: the keys behind it wait, as many as the relay
// holds, in order; the rest of the burst is dropped.
TEST(RemoteKeys, ABurstWhileTheHostIsBusyKeepsItsFirstKeys) {
  SimDrivers drivers;
  HostWindow window;
  ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
  SimCard_Reset();
  SimCard_PressKey(0, 0x1C00);
  // The relay waits in SendMessageA for this thread, which handles nothing meanwhile.
  ASSERT_TRUE(simtest::WaitForMessageSentHere(60000));
  const uint32_t codes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x09, 0x0D,
                            0x0E, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
  const uint32_t commands[] = {47, 34, 13, 14, 20, 38, 18, 17, 4, 7, 15, 35, 10, 3, 19, 2, 11, 40, 12, 24};
  for (const uint32_t code : codes) SimCard_PressKey(0, code << 8);
  ASSERT_TRUE(SimCard_WaitForCall("RemoteKeyReturned", 1 + static_cast<int>(sizeof codes / sizeof codes[0]), 60000));
  constexpr size_t kKept = 16;  // the relay's queue
  ASSERT_TRUE(simtest::DispatchSentMessagesUntil([&] { return window.received().size() >= 1 + kKept; }));
  // Nothing more comes: the rest of the burst was dropped.
  simtest::DispatchSentMessagesUntil([] { return false; }, 500);
  Events want{WindowEvent(1)};
  for (size_t k = 0; k < kKept; ++k) want.push_back(WindowEvent(commands[k]));
  EXPECT_EQ(WindowEvents(), want);
  ASSERT_EQ(Ops().CloseDevice(), 0);
}

TEST(RemoteKeys, ANewOpenSendsToItsOwnWindow) {
  SimDrivers drivers;
  HostWindow first, second;
  ASSERT_EQ(Ops().OpenDevice(0, first.handle()), 0);
  ASSERT_EQ(Ops().CloseDevice(), 0);
  ASSERT_EQ(Ops().OpenDevice(0, second.handle()), 0);
  SimCard_PressKey(0, 0x0000);
  ASSERT_TRUE(simtest::DispatchSentMessagesUntil([&] { return !second.received().empty(); }));
  ASSERT_EQ(Ops().CloseDevice(), 0);
  EXPECT_TRUE(first.received().empty());
  ASSERT_EQ(second.received().size(), 1u);
  EXPECT_EQ(second.received()[0].lParam, 47);
}

}  // namespace
