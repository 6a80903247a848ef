// Opening and closing the card from the threads real hosts use: host threads already in a
// COM apartment of their own, a close from another thread than the opener's, opens and
// closes at the same time, and a key the driver reports while the card is being opened.
#include <gtest/gtest.h>

#include <dshow.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/support/eventually.h"
#include "tests/win32/support/filter_registry.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/host_window.h"
#include "tests/win32/support/running_objects.h"
#include "tests/win32/support/scratch_dir.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/strict_com.h"

using host::ThePlugin;
using simtest::CallNames;
using simtest::Eventually;
using simtest::SimDrivers;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

std::atomic<uint32_t> packetsReceived{0};

int32_t __stdcall CountPacket(const uint8_t*, int32_t) {
  ++packetsReceived;
  return 0;
}

// Runs `work` on a thread of its own and waits for it.
void OnNewThread(const std::function<void()>& work) { std::thread(work).join(); }

// Graphs of this process in the Running Object Table, looked up from a thread of its own so
// that the looking leaves no COM behind on the test's threads.
size_t RegisteredGraphs() {
  size_t count = 0;
  OnNewThread([&count] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::vector<simtest::RunningEntry> entries = simtest::EntriesOfThisProcess();
    count = entries.size();
    simtest::ReleaseEntries(entries);
    CoUninitialize();
  });
  return count;
}

enum class Apartment { kNone, kSingle, kMulti };

const char* Named(Apartment a) {
  return a == Apartment::kNone ? "no COM" : a == Apartment::kSingle ? "a single-threaded apartment" : "the MTA";
}

void Join(Apartment a) {
  if (a == Apartment::kSingle) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  } else if (a == Apartment::kMulti) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  }
}

void Leave(Apartment a) {
  if (a != Apartment::kNone) CoUninitialize();
}

// What COM answers on this thread about the apartment it joined: S_FALSE while the thread is
// still in it, S_OK once it has no COM at all.
HRESULT Probe(Apartment a) {
  const HRESULT hr =
      CoInitializeEx(nullptr, a == Apartment::kMulti ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr;
}

// The thread's COM is as the host left it: still in the apartment it joined, and able to
// make objects there; or, if it had none, with none.
void ExpectComAsJoined(Apartment a, const char* after) {
  SCOPED_TRACE(after);
  if (a == Apartment::kNone) {
    EXPECT_EQ(Probe(Apartment::kSingle), S_OK) << "COM left initialised on a thread that had none";
    return;
  }
  EXPECT_EQ(Probe(a), S_FALSE) << "the thread's own COM was uninitialised";
  IGraphBuilder* graph = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK)
      << "the thread's COM no longer makes objects";
  if (graph) graph->Release();
}

std::vector<uint8_t> CountingPackets(int count) {
  std::vector<uint8_t> bytes(188 * count, 0x11);
  for (int i = 0; i < count; ++i) {
    uint8_t* p = &bytes[188 * i];
    p[0] = 0x47;
    p[1] = 0x01;
    p[3] = 0x10;
    p[4] = static_cast<uint8_t>(i);
  }
  return bytes;
}

class OpenCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(strictTable_.installed());
    SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 20, 0, 0);
    std::vector<uint8_t> stream = CountingPackets(50);
    SimCard_SetStreamBytes(stream.data(), static_cast<uint32_t>(stream.size()), 0);
    SimCard_ResetFilterCounts();
    SimCard_Reset();
  }
  void TearDown() override {
    SimCard_LetHeldCallGo();
    Ops().CloseDevice();
    ExpectCleanlyClosed();
  }

  static void ExpectDeliversPackets() {
    EXPECT_EQ(Ops().OpenCheckB(), 0) << "the card is not open";
    packetsReceived = 0;
    Ops().SetPacketCallback(&CountPacket);
    EXPECT_TRUE(Eventually([] { return packetsReceived >= 100; })) << "no packets reach the host";
    Ops().SetPacketCallback(nullptr);
  }
  static void ExpectCleanlyClosed() {
    EXPECT_EQ(Ops().OpenCheckB(), 1) << "the card is still open";
    EXPECT_EQ(SimCard_LiveFilterObjects(), 0) << "filter objects outlived the close";
    EXPECT_EQ(RegisteredGraphs(), 0u) << "the graph's registration outlived the close";
  }

  SimDrivers drivers_;
  simtest::StrictRunningObjectTable strictTable_{ThePlugin().module};
};

TEST_F(OpenCloseTest, AHostThreadInAnyApartmentOpensAndClosesAndKeepsItsCom) {
  for (Apartment a : {Apartment::kNone, Apartment::kSingle, Apartment::kMulti}) {
    SCOPED_TRACE(Named(a));
    OnNewThread([a] {
      SCOPED_TRACE(Named(a));  // traces are the thread's own
      Join(a);
      // The graph builds and runs in the multithreaded apartment too.
      ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
      ExpectDeliversPackets();
      ASSERT_EQ(Ops().CloseDevice(), 0);
      ExpectComAsJoined(a, "the close");
      Leave(a);
    });
    ExpectCleanlyClosed();
    // A failed open gives back what it took, too.
    simtest::ScratchDir dir("apartments");
    simtest::CardUnlisted unlisted;
    OnNewThread([a] {
      SCOPED_TRACE(Named(a));
      Join(a);
      EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1);
      ExpectComAsJoined(a, "a failed open");
      Leave(a);
    });
  }
}

struct CrossThreadClose {
  Apartment opener, closer;
};

// Hosts close at shutdown from another thread than the one that opened. The closer's COM is
// the host's own, and the count the open took stays with the opener until it opens again.
TEST_F(OpenCloseTest, ACloseFromAnotherThreadReleasesTheGraphAndLeavesBothThreadsCom) {
  const CrossThreadClose kCloses[] = {
      {Apartment::kNone, Apartment::kSingle},  {Apartment::kSingle, Apartment::kMulti},
      {Apartment::kMulti, Apartment::kNone},   {Apartment::kNone, Apartment::kNone},
      {Apartment::kSingle, Apartment::kSingle},
  };
  for (const CrossThreadClose& c : kCloses) {
    const std::string row = std::string("opened in ") + Named(c.opener) + ", closed from " + Named(c.closer);
    SCOPED_TRACE(row);
    HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread opener([&c, &row, closed] {
      SCOPED_TRACE(row);  // traces are the thread's own
      Join(c.opener);
      ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
      OnNewThread([&c, &row] {
        SCOPED_TRACE(row);
        Join(c.closer);
        EXPECT_EQ(Ops().CloseDevice(), 0);
        ExpectComAsJoined(c.closer, "the close");
        Leave(c.closer);
      });
      SetEvent(closed);
      // Opening again on this thread and closing here gives back the count left with it.
      ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
      ASSERT_EQ(Ops().CloseDevice(), 0);
      Leave(c.opener);
      EXPECT_EQ(Probe(Apartment::kSingle), S_OK) << "the opener's thread kept a COM count of the plug-in's";
    });
    ASSERT_EQ(WaitForSingleObject(closed, 60000), WAIT_OBJECT_0);
    opener.join();
    CloseHandle(closed);
    ExpectCleanlyClosed();
  }
}

enum class Op { kOpen, kClose };

struct Interleaving {
  const char* what;
  bool openBefore;       // the card is open when the first call begins
  Op first;
  const char* heldCall;  // the first call waits inside this driver call
  Op second;             // begun while the first waits
  bool endsOpen;
  std::vector<std::string> calls;  // the driver calls of both, in order
};

int32_t Perform(Op op) { return op == Op::kOpen ? Ops().OpenDevice(0, nullptr) : Ops().CloseDevice(); }

// Each pair ends with a card that delivers packets or that is cleanly closed, and the second
// call waits for the first.
TEST_F(OpenCloseTest, OpensAndClosesFromTwoThreadsTakeTurns) {
  const std::vector<std::string> kOpenCalls = {"HalOpenDevice", "HalSetTSPassMode", "HalRegIRkeyCallback"};
  const std::vector<std::string> kCloseCalls = {"HalUnregIRkeyCallback", "LockTuner", "CancelLock", "HalExitDevice"};
  auto then = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Interleaving kPairs[] = {
      {"two closes", true, Op::kClose, "CancelLock", Op::kClose, false, kCloseCalls},
      {"an open during a close", true, Op::kClose, "CancelLock", Op::kOpen, true, then(kCloseCalls, kOpenCalls)},
      {"a close during an open", false, Op::kOpen, "HalOpenDevice", Op::kClose, false, then(kOpenCalls, kCloseCalls)},
      {"two opens", false, Op::kOpen, "HalOpenDevice", Op::kOpen, true, kOpenCalls},
  };
  for (const Interleaving& pair : kPairs) {
    SCOPED_TRACE(pair.what);
    if (pair.openBefore) {
      ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    }
    SimCard_Reset();
    SimCard_ResetFilterCounts();
    SimCard_HoldCall(pair.heldCall);
    int32_t firstResult = -1, secondResult = -1;
    std::atomic<bool> secondDone{false};
    std::thread first([&] { firstResult = Perform(pair.first); });
    ASSERT_TRUE(SimCard_WaitForCall(pair.heldCall, 1, 60000));
    std::thread second([&] {
      secondResult = Perform(pair.second);
      secondDone = true;
    });
    // Time for a second call that does not wait to show it.
    Sleep(300);
    EXPECT_FALSE(secondDone) << "the second call returned while the first was under way";
    SimCard_LetHeldCallGo();
    first.join();
    second.join();
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(secondResult, 0);
    EXPECT_EQ(CallNames(), pair.calls);
    if (pair.endsOpen) {
      EXPECT_EQ(SimCard_CaptureFiltersMade(SIM_CAPTURE_CARD), 1u) << "not one graph for the open card";
      ExpectDeliversPackets();
      ASSERT_EQ(Ops().CloseDevice(), 0);
    }
    ExpectCleanlyClosed();
  }
}

// A driver may report a key the moment its callback is registered: it goes to the window of
// the open under way, not to the window of the open before.
TEST_F(OpenCloseTest, AKeyReportedAtRegistrationReachesTheNewWindow) {
  simtest::HostWindow before, now;
  ASSERT_EQ(Ops().OpenDevice(0, before.handle()), 0);
  ASSERT_EQ(Ops().CloseDevice(), 0);
  SimCard_PressKeyAtRegistration(0, 0x0000);
  ASSERT_EQ(Ops().OpenDevice(0, now.handle()), 0);
  SimCard_WaitKeysHandled();
  EXPECT_TRUE(simtest::DispatchSentMessagesUntil([&] { return !now.received().empty(); }));
  EXPECT_TRUE(before.received().empty()) << "the key went to the last open's window";
  ASSERT_EQ(now.received().size(), 1u);
  EXPECT_EQ(now.received()[0].lParam, 47);
}

}  // namespace

namespace {

// The host window's procedure as a host writes it for its power key: the first
// remote-control message closes the card, then the window handles the message as before.
WNDPROC recordingProcedure = nullptr;
std::atomic<int> closesFromWindow{0};

LRESULT CALLBACK ClosingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x543 && closesFromWindow++ == 0) {
    EXPECT_EQ(Ops().CloseDevice(), 0);
  }
  return CallWindowProcA(recordingProcedure, window, message, wParam, lParam);
}

void CloseOnFirstKey(const simtest::HostWindow& window) {
  closesFromWindow = 0;
  recordingProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window.handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClosingProcedure)));
}

// Driver calls of the log, without the key thread's reports and the window's marks.
std::vector<std::string> DriverCallNames() {
  std::vector<std::string> names;
  for (const std::string& name : CallNames()) {
    if (name.compare(0, 9, "RemoteKey") != 0 && name.compare(0, 6, "window") != 0) names.push_back(name);
  }
  return names;
}

// Waits for a thread that may be deadlocked; a deadlock ends the program with a failure
// rather than leaving it to the test runner's time limit.
void JoinOrEndProgram(std::thread& thread, HANDLE done, const char* what) {
  if (WaitForSingleObject(done, 30000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << what << " did not return: deadlock";
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 1);
  }
  thread.join();
}

// The key the driver reports during the registration goes to the window of this open, and
// reaches it once the window's thread handles sent messages again: its procedure closes, and
// the card ends closed.
TEST_F(OpenCloseTest, AWindowThatClosesOnAKeyReportedDuringTheOpenEndsClosed) {
  simtest::HostWindow window;
  CloseOnFirstKey(window);
  SimCard_PressKeyAtRegistration(0, 0x0000);
  ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
  SimCard_WaitKeysHandled();
  EXPECT_TRUE(simtest::DispatchSentMessagesUntil([] { return closesFromWindow != 0; }));
  EXPECT_EQ(closesFromWindow, 1);
  EXPECT_EQ(DriverCallNames(), (std::vector<std::string>{"HalOpenDevice", "HalSetTSPassMode", "HalRegIRkeyCallback",
                                                         "HalUnregIRkeyCallback", "LockTuner", "CancelLock",
                                                         "HalExitDevice"}));
  ExpectCleanlyClosed();
}

// A close on another thread waits for the driver's key thread, which is sending a key to the
// window of a thread that now closes too: that thread's wait for its turn handles the key.
TEST_F(OpenCloseTest, TheWindowThreadClosingBehindAnotherCloseHandlesTheKeySentToIt) {
  HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE closeNow = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE windowDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE otherDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread windowThread([=] {
    simtest::HostWindow window;
    EXPECT_EQ(Ops().OpenDevice(0, window.handle()), 0);
    SetEvent(opened);
    // Not dispatching: a key sent to the window now waits until this thread closes.
    WaitForSingleObject(closeNow, INFINITE);
    EXPECT_EQ(Ops().CloseDevice(), 0);
    SetEvent(windowDone);
  });
  ASSERT_EQ(WaitForSingleObject(opened, 60000), WAIT_OBJECT_0);
  SimCard_Reset();
  SimCard_HoldCall("RemoteKey");
  SimCard_PressKey(0, 0x0000);
  ASSERT_TRUE(SimCard_WaitForCall("RemoteKey", 1, 60000));
  std::thread otherThread([=] {
    EXPECT_EQ(Ops().CloseDevice(), 0);
    SetEvent(otherDone);
  });
  ASSERT_TRUE(SimCard_WaitForCall("HalUnregIRkeyCallback", 1, 60000));
  SimCard_LetHeldCallGo();
  SetEvent(closeNow);
  JoinOrEndProgram(windowThread, windowDone, "the window thread's close");
  JoinOrEndProgram(otherThread, otherDone, "the other thread's close");
  EXPECT_EQ(DriverCallNames(),
            (std::vector<std::string>{"HalUnregIRkeyCallback", "LockTuner", "CancelLock", "HalExitDevice"}));
  ExpectCleanlyClosed();
  for (HANDLE h : {opened, closeNow, windowDone, otherDone}) CloseHandle(h);
}

}  // namespace
