// Remote-control keys pressed on the simulated card, as the host window receives them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "host_view.h"
#include "host_window.h"
#include "key_unregister.h"
#include "sim_drivers.h"
#include "watchdog.h"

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

// The key reports and window messages of the call log, and the calls named in `also`, in
// order.
Events KeyEvents(const Events& also = {}) {
  Events events;
  for (const SimCall& c : Calls()) {
    if (strncmp(c.name, "RemoteKey", 9) == 0) {
      events.push_back(KeyEvent(c.name, c.args[0], c.args[1]));
    } else if (strncmp(c.name, "window", 6) == 0 || std::find(also.begin(), also.end(), c.name) != also.end()) {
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
  SimCard_WaitKeysHandled();

  // Each command is sent, not posted: the window has it before the callback returns.
  Events want;
  for (const Key& k : kKeys) {
    want.push_back(KeyEvent("RemoteKey", k.group, k.code));
    if (k.command) want.push_back(WindowEvent(k.command));
    want.push_back(KeyEvent("RemoteKeyReturned", k.group, k.code));
  }
  EXPECT_EQ(KeyEvents(), want);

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
  SimCard_WaitKeysHandled();
  ASSERT_EQ(Ops().CloseDevice(), 0);
  SimCard_PressKey(0, 0x0200);
  SimCard_PressKey(1, 0x5C00);
  SimCard_WaitKeysHandled();

  EXPECT_EQ(KeyEvents(), (Events{KeyEvent("RemoteKeyDropped", 0, 0x1C00), KeyEvent("RemoteKey", 0, 0x100),
                                 WindowEvent(34), KeyEvent("RemoteKeyReturned", 0, 0x100),
                                 KeyEvent("RemoteKeyDropped", 0, 0x200), KeyEvent("RemoteKeyDropped", 1, 0x5C00)}));
  ASSERT_EQ(window.received().size(), 1u);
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

// The host closes the card from its handler of the first key: the driver's thread is then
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
    // The callback is in SendMessageA, waiting for this thread.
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
    Events events = KeyEvents({"closed"});
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const std::string& e) { return e.find(" 1d00") != std::string::npos; }),
                 events.end());
    EXPECT_EQ(events, (Events{KeyEvent("RemoteKey", 0, 0x1F00), WindowEvent(6),
                              KeyEvent("RemoteKeyReturned", 0, 0x1F00), "closed"}));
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

TEST(RemoteKeys, ANewOpenSendsToItsOwnWindow) {
  SimDrivers drivers;
  HostWindow first, second;
  ASSERT_EQ(Ops().OpenDevice(0, first.handle()), 0);
  ASSERT_EQ(Ops().CloseDevice(), 0);
  ASSERT_EQ(Ops().OpenDevice(0, second.handle()), 0);
  SimCard_PressKey(0, 0x0000);
  SimCard_WaitKeysHandled();
  ASSERT_EQ(Ops().CloseDevice(), 0);
  EXPECT_TRUE(first.received().empty());
  ASSERT_EQ(second.received().size(), 1u);
  EXPECT_EQ(second.received()[0].lParam, 47);
}

}  // namespace
