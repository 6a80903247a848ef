// Host patterns: how real host applications call the plug-in, each a row that must end. A
// host's window thread (UI) runs a message loop; its workers (W, A, B) call from threads of
// their own; the driver's key thread sends keys to UI; the graph's streaming thread hands
// packets to the host's callback, which may send them on to UI. A row that hangs ends the
// program through the watchdog, naming the row, rather than waiting for CTest's time limit.
#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/support/eventually.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/host_window.h"
#include "tests/win32/support/key_unregister.h"
#include "tests/win32/support/mutex_hold.h"
#include "tests/win32/support/scratch_dir.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/watchdog.h"

using host::ThePlugin;
using simtest::Eventually;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

// Messages the host windows of these rows send themselves.
constexpr UINT kPacketMessage = WM_USER + 1;      // a packet handed to the window thread
constexpr UINT kPleaseClose = WM_USER + 2;        // a worker asks the window to close the card
constexpr UINT kStreamError = WM_USER + 3;        // the packet callback reports a fault
constexpr UINT kStatus = WM_USER + 4;             // a worker's status
constexpr UINT kRemoteKeyMessage = 0x543;

// A host's window thread: a window and a message loop, with work handed to it as a host
// hands work to its UI (posted, run between messages).
class WindowThread {
 public:
  WindowThread() {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] {
      simtest::HostWindow window;
      window_ = &window;
      MSG m;
      PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before work is posted
      threadId_ = GetCurrentThreadId();
      SetEvent(ready);
      while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (!m.hwnd && m.message == WM_APP) {
          auto* task = reinterpret_cast<std::function<void()>*>(m.lParam);
          (*task)();
          delete task;
          continue;
        }
        DispatchMessageA(&m);
      }
      window_ = nullptr;
    });
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
  }
  ~WindowThread() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  HWND window() const { return window_->handle(); }
  DWORD id() const { return threadId_; }

  void Post(std::function<void()> task) {
    PostThreadMessageA(threadId_, WM_APP, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
  }
  // Hands the thread a task and returns once it has begun: a message sent to the thread after
  // this returns waits in its queue while the task runs, rather than being handled by the
  // message loop before the task starts.
  void Begin(std::function<void()> task) {
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Post([task = std::move(task), started] {
      SetEvent(started);
      task();
    });
    WaitForSingleObject(started, INFINITE);
    CloseHandle(started);
  }
  // Runs the task on the window thread and waits for it (the rows' watchdog bounds the wait).
  void Run(const std::function<void()>& task) {
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Post([&task, done] {
      task();
      SetEvent(done);
    });
    WaitForSingleObject(done, INFINITE);
    CloseHandle(done);
  }
  void OnMessage(std::function<void(const simtest::WindowMessage&)> handler) {
    Run([&] { window_->SetHandler(std::move(handler)); });
  }
  size_t Received(UINT message) {
    size_t n = 0;
    Run([&] {
      n = static_cast<size_t>(std::count_if(window_->received().begin(), window_->received().end(),
                                            [message](const simtest::WindowMessage& m) { return m.message == message; }));
    });
    return n;
  }

 private:
  std::thread thread_;
  simtest::HostWindow* window_ = nullptr;
  DWORD threadId_ = 0;
};

// The host's packet callback does what the row gives it; packets are counted.
std::function<void()> packetAction;
std::mutex packetActionLock;
std::atomic<uint32_t> packets{0};
// True while the callback runs on the streaming thread.
std::atomic<bool> inPacketCallback{false};

int32_t __stdcall HostPacket(const uint8_t*, int32_t) {
  inPacketCallback = true;
  ++packets;
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> hold(packetActionLock);
    action = packetAction;
  }
  if (action) action();
  inPacketCallback = false;
  return 0;
}

void SetPacketAction(std::function<void()> action) {
  std::lock_guard<std::mutex> hold(packetActionLock);
  packetAction = std::move(action);
}

std::vector<uint8_t> Stream() {
  std::vector<uint8_t> bytes(188 * 50, 0x11);
  for (size_t k = 0; k < 50; ++k) {
    bytes[188 * k] = 0x47;
    bytes[188 * k + 1] = 0x01;
    bytes[188 * k + 3] = 0x10;
  }
  return bytes;
}

// The driver calls of the log, without key reports and window marks.
std::vector<std::string> DriverCalls() {
  std::vector<std::string> names;
  for (const std::string& n : simtest::CallNames()) {
    if (n.compare(0, 9, "RemoteKey") != 0 && n.compare(0, 6, "window") != 0 && n.compare(0, 4, "mark") != 0 &&
        n.find(' ') == std::string::npos) {
      names.push_back(n);
    }
  }
  return names;
}

const std::vector<std::string> kOneClose = {"HalUnregIRkeyCallback", "LockTuner", "CancelLock", "HalExitDevice"};

void ExpectClosedAndClean() {
  EXPECT_EQ(Ops().OpenCheckB(), 1) << "the card is still open";
  EXPECT_TRUE(Eventually([] { return SimCard_LiveFilterObjects() == 0; })) << "filter objects outlived the close";
}

// Every row: the simulated drivers, a stream, and the card's call log from the row's start.
class HostPatterns : public ::testing::Test {
 protected:
  void SetUp() override {
    SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 10, 0, 0);
    const std::vector<uint8_t> stream = Stream();
    SimCard_SetStreamBytes(stream.data(), static_cast<uint32_t>(stream.size()), 0);
    SimCard_SetFilterFaults(0);
    SimCard_Reset();
    packets = 0;
    SetPacketAction(nullptr);
  }
  void TearDown() override {
    SetPacketAction(nullptr);
    Ops().SetPacketCallback(nullptr);
    SimCard_SetFilterFaults(0);
    Ops().CloseDevice();
    simtest::KeyUnregister restore(SIM_KEY_UNREGISTER_DISPATCHES);
  }
  simtest::SimDrivers drivers_;
};

// A deadlock never ends; a row on a busy two-core machine, whose window thread handles every
// packet sent to it one message at a time, takes well over 30 s there. The bound is far
// beyond any row's slowest run and still well inside CTest's time limit.
constexpr DWORD kRowMs = 120000;
// Polls of 5 ms for what a row waits on: long enough for a host call to give up on a hold by
// host code on a busy machine, short of the row's bound.
constexpr int kRowPolls = 20000;

// 1. A worker closes (shutdown) while the user presses the standby key, whose handler closes.
TEST_F(HostPatterns, Row01_WorkerClosesWhileTheStandbyKeyHandlerCloses) {
  simtest::Watchdog dog("row 1: a worker's close and a standby key's close", kRowMs);
  simtest::KeyUnregister unregister(SIM_KEY_UNREGISTER_RETURNS);
  WindowThread ui;
  std::atomic<int> handlerClose{-1};
  std::thread worker;
  std::atomic<int> workerClose{-1};
  ui.OnMessage([&](const simtest::WindowMessage& m) {
    if (m.message != kRemoteKeyMessage || handlerClose != -1) return;
    worker = std::thread([&] { workerClose = Ops().CloseDevice(); });
    // The worker's close is under way (or waits for this key) when the handler closes too.
    SimCard_WaitForCall("HalUnregIRkeyCallback", 1, 2000);
    handlerClose = Ops().CloseDevice();
  });
  ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
  SimCard_Reset();
  SimCard_PressKey(0, 0x1F00);
  ASSERT_TRUE(Eventually([&] { return handlerClose != -1; }, 5000));
  worker.join();
  SimCard_WaitKeysHandled();
  EXPECT_EQ(handlerClose, 0);
  EXPECT_EQ(workerClose, 0);
  EXPECT_EQ(DriverCalls(), kOneClose);
  ExpectClosedAndClean();
}

// 1b. The same with packets: the packet callback sends each packet to the window thread, whose
// handler closes, while a worker's close waits for the delivery in progress.
TEST_F(HostPatterns, Row01b_WorkerClosesWhileThePacketHandlerCloses) {
  simtest::Watchdog dog("row 1b: a worker's close and a packet handler's close", kRowMs);
  WindowThread ui;
  std::atomic<bool> workerStarted{false};
  std::atomic<int> handlerClose{-1};
  ui.OnMessage([&](const simtest::WindowMessage& m) {
    if (m.message == kPacketMessage && workerStarted && handlerClose == -1) handlerClose = Ops().CloseDevice();
  });
  const HWND window = ui.window();
  SetPacketAction([window] { SendMessageA(window, kPacketMessage, 0, 0); });
  ui.Run([&] {
    Ops().SetPacketCallback(&HostPacket);
    ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0);
  });
  ASSERT_TRUE(Eventually([] { return packets > 10; }));
  SimCard_Reset();
  int32_t workerClose = -1;
  std::thread worker([&] {
    workerStarted = true;
    workerClose = Ops().CloseDevice();
  });
  worker.join();
  EXPECT_EQ(workerClose, 0);
  ui.Run([] {});
  EXPECT_EQ(DriverCalls(), kOneClose);
  ExpectClosedAndClean();
}

// 2. A worker sends "please close" to the window while a key is queued for it: the worker's
// SendMessage returns once the close has ended, never before.
TEST_F(HostPatterns, Row02_PleaseCloseIsAnsweredOnlyOnceTheCloseHasEnded) {
  simtest::Watchdog dog("row 2: please close with a key queued", kRowMs);
  WindowThread ui;
  ui.OnMessage([](const simtest::WindowMessage& m) {
    if (m.message == kPleaseClose) {
      EXPECT_EQ(Ops().CloseDevice(), 0);
    }
  });
  ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
  SimCard_Reset();
  HANDLE bothQueued = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE closeQueued = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The window thread is busy while both messages are sent to it.
  ui.Begin([=] {
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) Sleep(1);
    SetEvent(closeQueued);
    WaitForSingleObject(bothQueued, INFINITE);
  });
  bool closedWhenAnswered = false;
  std::thread worker([&] {
    SendMessageA(ui.window(), kPleaseClose, 0, 0);
    closedWhenAnswered = Ops().OpenCheckB() == 1 && DriverCalls() == kOneClose;
  });
  WaitForSingleObject(closeQueued, INFINITE);
  SimCard_PressKey(0, 0x1F00);
  ASSERT_TRUE(SimCard_WaitForCall("RemoteKey", 1, 10000));
  SetEvent(bothQueued);
  worker.join();
  SimCard_WaitKeysHandled();
  EXPECT_TRUE(closedWhenAnswered) << "the worker's message was answered before the close had ended";
  EXPECT_EQ(DriverCalls(), kOneClose);
  ExpectClosedAndClean();
  CloseHandle(bothQueued);
  CloseHandle(closeQueued);
}

// 3. The window thread has already been told of a key sent to it (it looked at its queue)
// when it closes behind a worker's close: its wait still handles the key.
TEST_F(HostPatterns, Row03_AKeyTheWindowWasToldOfIsStillHandled) {
  simtest::Watchdog dog("row 3: a key already seen in the queue", kRowMs);
  WindowThread ui;
  ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
  SimCard_Reset();
  HANDLE told = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE closeNow = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  int32_t uiClose = -1;
  ui.Begin([&] {
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) Sleep(1);
    SetEvent(told);
    WaitForSingleObject(closeNow, INFINITE);
    uiClose = Ops().CloseDevice();
  });
  SimCard_HoldCall("CancelLock");
  SimCard_PressKey(0, 0x1F00);
  ASSERT_EQ(WaitForSingleObject(told, 10000), WAIT_OBJECT_0);
  int32_t workerClose = -1;
  std::thread worker([&] { workerClose = Ops().CloseDevice(); });
  // The worker's close under way (held in CancelLock here; or waiting for the key) when the
  // window thread closes too.
  SimCard_WaitForCall("CancelLock", 1, 2000);
  SetEvent(closeNow);
  Sleep(50);
  SimCard_LetHeldCallGo();
  worker.join();
  ui.Run([] {});
  SimCard_WaitKeysHandled();
  EXPECT_EQ(workerClose, 0);
  EXPECT_EQ(uiClose, 0);
  EXPECT_EQ(ui.Received(kRemoteKeyMessage), 1u);
  EXPECT_EQ(DriverCalls(), kOneClose);
  ExpectClosedAndClean();
  CloseHandle(told);
  CloseHandle(closeNow);
}

// 5. B holds its own lock, which the packet callback takes, and reopens (a channel change)
// while A closes and waits for the delivery in progress.
TEST_F(HostPatterns, Row05_AReopenUnderTheHostsLockWhileAnotherThreadCloses) {
  simtest::Watchdog dog("row 5: a reopen under the host's lock during a close", kRowMs);
  CRITICAL_SECTION hostLock;
  InitializeCriticalSection(&hostLock);
  std::atomic<bool> callbackWaits{false};
  SetPacketAction([&] {
    callbackWaits = true;
    EnterCriticalSection(&hostLock);
    LeaveCriticalSection(&hostLock);
  });
  Ops().SetPacketCallback(&HostPacket);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  ASSERT_TRUE(Eventually([] { return packets > 10; }));
  int32_t reopen = -1, closeA = -1;
  std::thread b([&] {
    EnterCriticalSection(&hostLock);
    callbackWaits = false;
    Eventually([&] { return callbackWaits.load(); });
    std::thread a([&] { closeA = Ops().CloseDevice(); });
    Sleep(100);  // A's close under way
    reopen = Ops().OpenDevice(0, nullptr);
    LeaveCriticalSection(&hostLock);
    a.join();
  });
  b.join();
  EXPECT_EQ(closeA, 0);
  EXPECT_TRUE(reopen == 0 || reopen == 1) << reopen;
  SetPacketAction(nullptr);
  if (reopen == 0) {
    EXPECT_EQ(Ops().CloseDevice(), 0);
  }
  // A reopen refused while the last graph stopped comes good once it has.
  EXPECT_TRUE(Eventually([] {
    if (Ops().OpenDevice(0, nullptr) != 0) return false;
    return Ops().CloseDevice() == 0;
  }));
  ExpectClosedAndClean();
  DeleteCriticalSection(&hostLock);
}

// 6. The packet callback sends "stream error" to the window, whose handler closes.
TEST_F(HostPatterns, Row06_ThePacketCallbacksStreamErrorClosesFromTheWindow) {
  simtest::Watchdog dog("row 6: a close from the stream error handler", kRowMs);
  WindowThread ui;
  std::atomic<int> handlerClose{-1};
  std::atomic<uint32_t> packetsAtClose{0};
  ui.OnMessage([&](const simtest::WindowMessage& m) {
    if (m.message != kStreamError || handlerClose != -1) return;
    handlerClose = Ops().CloseDevice();
    packetsAtClose = packets.load();
  });
  const HWND window = ui.window();
  std::atomic<bool> sent{false};
  SetPacketAction([window, &sent] {
    if (!sent.exchange(true)) SendMessageA(window, kStreamError, 0, 0);
  });
  ui.Run([&] {
    Ops().SetPacketCallback(&HostPacket);
    ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0);
  });
  ASSERT_TRUE(Eventually([&] { return handlerClose != -1; }));
  EXPECT_EQ(handlerClose, 0);
  ui.Run([] {});
  Sleep(100);
  EXPECT_EQ(packets, packetsAtClose) << "packets reached the host after the close returned";
  ExpectClosedAndClean();
}

// 7. The close's waits run the host's window procedure: a close and an open nested in it have
// a defined answer and leave the outer close whole.
TEST_F(HostPatterns, Row07_CallsNestedInTheClosesWaitLeaveItWhole) {
  simtest::Watchdog dog("row 7: calls nested in a close", kRowMs);
  WindowThread ui;
  int32_t nestedClose = -1, nestedOpen = -1;
  size_t callsAtNested = 99;
  ui.OnMessage([&](const simtest::WindowMessage& m) {
    if (m.message != kPleaseClose) return;
    nestedClose = Ops().CloseDevice();
    nestedOpen = Ops().OpenDevice(0, nullptr);
    callsAtNested = DriverCalls().size();
  });
  ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
  SimCard_Reset();
  // The device mutex held elsewhere (a tune, another process): the close waits for it.
  simtest::HeldElsewhere held("DM1105_DM1105_Mutex");
  int32_t outerClose = -1;
  std::atomic<bool> closing{false};
  ui.Post([&] {
    closing = true;
    outerClose = Ops().CloseDevice();
  });
  // Sent once the window thread runs the close: it is handled inside the close's wait.
  ASSERT_TRUE(Eventually([&] { return closing.load(); }));
  SendMessageA(ui.window(), kPleaseClose, 0, 0);
  held.LetGo();
  ui.Run([] {});
  EXPECT_EQ(nestedClose, 0);
  EXPECT_EQ(nestedOpen, 1);
  EXPECT_EQ(callsAtNested, 0u) << "the nested close tore the outer one down";
  EXPECT_EQ(outerClose, 0);
  EXPECT_EQ(DriverCalls(), kOneClose);
  ExpectClosedAndClean();
}

// 8. A graph a close left still running, opened on a thread whose apartment has ended; a later
// open on another thread.
TEST_F(HostPatterns, Row08_AGraphLeftRunningOutlivesItsOpenersApartment) {
  simtest::Watchdog dog("row 8: a graph left running after its apartment ended", kRowMs);
  SimCard_SetFilterFaults(SIM_FAULT_HELD_IN_RUN);
  std::thread a([] {
    CoInitialize(nullptr);
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    EXPECT_EQ(Ops().CloseDevice(), 0);
    CoUninitialize();
  });
  a.join();
  SimCard_SetFilterFaults(0);
  std::thread b([] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_TRUE(Eventually([] { return Ops().OpenDevice(0, nullptr) == 0; }));
    Ops().SetPacketCallback(&HostPacket);
    EXPECT_TRUE(Eventually([] { return packets > 10; }));
    EXPECT_EQ(Ops().CloseDevice(), 0);
    CoUninitialize();
  });
  b.join();
  ExpectClosedAndClean();
}

// 9. The host closes from inside its own packet callback.
TEST_F(HostPatterns, Row09_ACloseFromInsideThePacketCallback) {
  simtest::Watchdog dog("row 9: a close from the packet callback", kRowMs);
  std::atomic<int> inside{-1};
  SetPacketAction([&] {
    if (inside == -1) inside = Ops().CloseDevice();
  });
  Ops().SetPacketCallback(&HostPacket);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  ASSERT_TRUE(Eventually([&] { return inside != -1; }));
  SetPacketAction(nullptr);
  EXPECT_TRUE(inside == 0 || inside == 1) << inside;
  EXPECT_EQ(Ops().CloseDevice(), 0);
  ExpectClosedAndClean();
}

// A worker thread of the host that runs calls handed to it, in order.
class Worker {
 public:
  Worker() : ui_() {}
  void Run(const std::function<void()>& task) { ui_.Run(task); }

 private:
  WindowThread ui_;
};

// 10. Open on A, close on B, open on B, close on A: neither thread's COM is changed.
TEST_F(HostPatterns, Row10_OpenAndCloseCrossingTwoThreadsLeaveTheirComAlone) {
  simtest::Watchdog dog("row 10: opens and closes crossing two threads", kRowMs);
  Worker a, b;
  a.Run([] { ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0); });
  b.Run([] { ASSERT_EQ(Ops().CloseDevice(), 0); });
  b.Run([] { ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0); });
  a.Run([] { ASSERT_EQ(Ops().CloseDevice(), 0); });
  for (Worker* w : {&a, &b}) {
    w->Run([] {
      const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      EXPECT_EQ(hr, S_OK) << "the thread was left in an apartment of the plug-in's";
      if (SUCCEEDED(hr)) CoUninitialize();
    });
  }
  ExpectClosedAndClean();
}

// 11. A viewer whose packet callback sends to its window, and whose window polls the signal on
// a timer and changes channel.
TEST_F(HostPatterns, Row11_TheWindowPollsTheSignalAndTunesWhilePacketsAreSentToIt) {
  simtest::Watchdog dog("row 11: signal and tune from the window thread packets are sent to", kRowMs);
  WindowThread ui;
  const HWND window = ui.window();
  SetPacketAction([window] { SendMessageA(window, kPacketMessage, 0, 0); });
  ui.Run([&] {
    Ops().SetPacketCallback(&HostPacket);
    ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0);
  });
  ASSERT_TRUE(Eventually([] { return packets > 10; }));
  int signals = 0, tunes = 0;
  ui.Run([&] {
    uint8_t report[16] = {};
    uint8_t request[32] = {};
    // Each call waits for the delivery in progress, whose packet waits for this thread.
    for (int i = 0; i < 20; ++i) {
      signals += Ops().GetSignal(report, 0) == 1;  // not locked
      if (i % 5 == 0) tunes += Ops().Tune(request, 0) == 1;
    }
  });
  EXPECT_EQ(signals, 20);
  EXPECT_EQ(tunes, 4);
  ui.Run([] { EXPECT_EQ(Ops().CloseDevice(), 0); });
  ExpectClosedAndClean();
}

// Earlier real hosts: the window thread already in the multithreaded apartment opens, takes
// packets and closes; its COM is as it was.
TEST_F(HostPatterns, Row12_AWindowThreadInTheMtaOpensAndClosesAndKeepsItsCom) {
  simtest::Watchdog dog("row 12: a window thread in the MTA", kRowMs);
  WindowThread ui;
  ui.Run([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    Ops().SetPacketCallback(&HostPacket);
    ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0);
  });
  EXPECT_TRUE(Eventually([] { return packets > 10; }));
  ui.Run([] {
    EXPECT_EQ(Ops().CloseDevice(), 0);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "the thread's own COM was changed";
    CoUninitialize();
    CoUninitialize();
  });
  ExpectClosedAndClean();
}

// Earlier real hosts: the standby key's handler closes the card, for each way a driver's
// unregister may treat the key in progress.
TEST_F(HostPatterns, Row13_TheStandbyKeysHandlerCloses) {
  for (const simtest::UnregisterKind& u : simtest::kUnregisterKinds) {
    SCOPED_TRACE(u.name);
    simtest::Watchdog dog(std::string("row 13: a close from the key's handler, ") + u.name, kRowMs);
    simtest::KeyUnregister unregister(u.kind);
    WindowThread ui;
    std::atomic<int> handlerClose{-1};
    ui.OnMessage([&](const simtest::WindowMessage& m) {
      if (m.message == kRemoteKeyMessage && handlerClose == -1) handlerClose = Ops().CloseDevice();
    });
    ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
    SimCard_Reset();
    SimCard_PressKey(0, 0x1F00);
    SimCard_PressKey(0, 0x1D00);
    EXPECT_TRUE(Eventually([&] { return handlerClose != -1; }, kRowPolls));
    SimCard_WaitKeysHandled();
    ui.Run([] {});
    EXPECT_EQ(handlerClose, 0);
    EXPECT_EQ(ui.Received(kRemoteKeyMessage), 1u) << "a key was sent after the close began";
    EXPECT_EQ(DriverCalls(), kOneClose);
    ExpectClosedAndClean();
  }
}

// Earlier real hosts: the window thread closes while the key thread waits in SendMessage for
// it, and the key's handler (run inside the close) closes and opens again.
TEST_F(HostPatterns, Row14_TheWindowClosesWithAKeyInFlight) {
  simtest::Watchdog dog("row 14: a close with a key in flight", kRowMs);
  WindowThread ui;
  int32_t nestedClose = -1, nestedOpen = -1;
  ui.OnMessage([&](const simtest::WindowMessage& m) {
    if (m.message != kRemoteKeyMessage) return;
    nestedClose = Ops().CloseDevice();
    nestedOpen = Ops().OpenDevice(0, nullptr);
  });
  ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
  SimCard_Reset();
  int32_t close = -1;
  ui.Begin([&] {
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) Sleep(1);
    close = Ops().CloseDevice();
  });
  SimCard_PressKey(0, 0x1F00);
  SimCard_WaitKeysHandled();
  ui.Run([] {});
  EXPECT_EQ(close, 0);
  EXPECT_EQ(ui.Received(kRemoteKeyMessage), 1u);
  EXPECT_EQ(nestedClose, 0);
  EXPECT_EQ(nestedOpen, 1);
  EXPECT_EQ(DriverCalls(), kOneClose);
  ExpectClosedAndClean();
}

// Earlier real hosts: several threads tune and read the signal while packets flow, and a
// thread other than the opener's closes.
TEST_F(HostPatterns, Row15_SeveralThreadsTuneAndReadWhileAnotherCloses) {
  simtest::Watchdog dog("row 15: tunes and readings from several threads during a close", kRowMs);
  Ops().SetPacketCallback(&HostPacket);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  ASSERT_TRUE(Eventually([] { return packets > 10; }));
  std::atomic<bool> stop{false};
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t) {
    callers.emplace_back([&stop, t] {
      uint8_t report[16] = {};
      uint8_t request[32] = {};
      while (!stop) {
        if (t == 0) Ops().Tune(request, 0);
        else Ops().GetSignal(report, 0);
      }
    });
  }
  Sleep(200);
  std::thread closer([] { EXPECT_EQ(Ops().CloseDevice(), 0); });
  closer.join();
  stop = true;
  for (std::thread& c : callers) c.join();
  ExpectClosedAndClean();
}

// ---- Rows run with each way a driver's unregister may treat a key in progress ----
// It may return at once, wait for the key's callback dispatching sent messages, or wait for it
// plainly; none of these may hang a row.
class HostPatternsByUnregister : public HostPatterns, public ::testing::WithParamInterface<simtest::UnregisterKind> {
 protected:
  void SetUp() override {
    HostPatterns::SetUp();
    SimCard_SetKeyUnregister(GetParam().kind);
  }
  std::string Row(const std::string& what) const { return what + ", " + GetParam().name; }
};

INSTANTIATE_TEST_SUITE_P(EachUnregister, HostPatternsByUnregister, ::testing::ValuesIn(simtest::kUnregisterKinds),
                         [](const ::testing::TestParamInfo<simtest::UnregisterKind>& p) {
                           switch (p.param.kind) {
                             case SIM_KEY_UNREGISTER_DISPATCHES: return std::string("Dispatches");
                             case SIM_KEY_UNREGISTER_WAITS: return std::string("Waits");
                             default: return std::string("Returns");
                           }
                         });

// 4. The window's "stop" handler starts a worker to close and joins it plainly while a key is
// in flight to the window.
TEST_P(HostPatternsByUnregister, Row04_StopHandlerJoinsAClosingWorkerWhileAKeyIsInFlight) {
  simtest::Watchdog dog(Row("row 4: a stop handler joining the closing worker"), kRowMs);
  WindowThread ui;
  ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
  SimCard_Reset();
  int32_t workerClose = -1;
  ui.Begin([&] {
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) Sleep(1);
    std::thread worker([&] { workerClose = Ops().CloseDevice(); });
    worker.join();  // a plain join: the key waits meanwhile
  });
  SimCard_PressKey(0, 0x1F00);
  ui.Run([] {});
  SimCard_WaitKeysHandled();
  EXPECT_EQ(workerClose, 0);
  EXPECT_EQ(DriverCalls(), kOneClose);
  ExpectClosedAndClean();
}

// 4b. A worker closes holding a lock of the host's that the window's key handler takes too.
TEST_P(HostPatternsByUnregister, Row04b_AWorkerClosesUnderALockTheKeyHandlerTakes) {
  simtest::Watchdog dog(Row("row 4b: a close under the host's lock the key handler takes"), kRowMs);
  CRITICAL_SECTION hostLock;
  InitializeCriticalSection(&hostLock);
  WindowThread ui;
  std::atomic<bool> handlerWaits{false};
  ui.OnMessage([&](const simtest::WindowMessage& m) {
    if (m.message != kRemoteKeyMessage) return;
    handlerWaits = true;
    EnterCriticalSection(&hostLock);
    LeaveCriticalSection(&hostLock);
  });
  ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
  SimCard_Reset();
  int32_t workerClose = -1;
  std::thread worker([&] {
    EnterCriticalSection(&hostLock);
    SimCard_PressKey(0, 0x1F00);
    Eventually([&] { return handlerWaits.load(); }, kRowPolls);
    workerClose = Ops().CloseDevice();
    LeaveCriticalSection(&hostLock);
  });
  worker.join();
  ui.Run([] {});
  EXPECT_TRUE(handlerWaits);
  EXPECT_EQ(workerClose, 0);
  EXPECT_EQ(DriverCalls(), kOneClose);
  ExpectClosedAndClean();
  DeleteCriticalSection(&hostLock);
}

// 16. The standby key's handler closes while other messages keep coming to the same window:
// each packet sent to it by the packet callback, or a worker's status every 5 ms.
TEST_P(HostPatternsByUnregister, Row16_TheStandbyKeyClosesWhileTheWindowIsSentOtherMessages) {
  for (const bool fromPackets : {true, false}) {
    const std::string sender = fromPackets ? "packets" : "a worker's status";
    SCOPED_TRACE(sender);
    simtest::Watchdog dog(Row("row 16: the standby key closes while the window is sent " + sender), kRowMs);
    SimCard_Reset();
    WindowThread ui;
    std::atomic<int> handlerClose{-1};
    ui.OnMessage([&](const simtest::WindowMessage& m) {
      if (m.message == kRemoteKeyMessage && handlerClose == -1) handlerClose = Ops().CloseDevice();
    });
    const HWND window = ui.window();
    if (fromPackets) SetPacketAction([window] { SendMessageA(window, kPacketMessage, 0, 0); });
    ui.Run([&] {
      Ops().SetPacketCallback(&HostPacket);
      ASSERT_EQ(Ops().OpenDevice(0, window), 0);
    });
    ASSERT_TRUE(Eventually([] { return packets > 10; }));
    std::atomic<bool> stop{false};
    std::thread status([&] {
      while (!fromPackets && !stop) {
        SendMessageA(window, kStatus, 0, 0);
        Sleep(5);
      }
    });
    SimCard_Reset();
    SimCard_PressKey(0, 0x1F00);
    EXPECT_TRUE(Eventually([&] { return handlerClose != -1; }, kRowPolls));
    stop = true;
    status.join();
    SetPacketAction(nullptr);
    ui.Run([] {});
    EXPECT_EQ(handlerClose, 0);
    EXPECT_EQ(DriverCalls(), kOneClose);
    ExpectClosedAndClean();
  }
}

// 17. The INFO key's handler reads the signal while a scan worker's tune holds the device
// mutex; another worker's "please close", handled inside that wait, closes. That worker's
// SendMessage returns only once the close has ended.
TEST_P(HostPatternsByUnregister, Row17_PleaseCloseHandledInsideTheInfoKeysSignalReading) {
  simtest::Watchdog dog(Row("row 17: please close inside the INFO key's signal reading"), kRowMs);
  WindowThread ui;
  std::atomic<bool> reading{false}, closing{false};
  std::atomic<int> signal{-1}, close{-1};
  ui.OnMessage([&](const simtest::WindowMessage& m) {
    if (m.message == kRemoteKeyMessage && !reading) {
      reading = true;
      uint8_t report[16] = {};
      signal = Ops().GetSignal(report, 0);
    }
    if (m.message == kPleaseClose) {
      closing = true;
      close = Ops().CloseDevice();
    }
  });
  ui.Run([&] { ASSERT_EQ(Ops().OpenDevice(0, ui.window()), 0); });
  SimCard_Reset();
  SimCard_HoldCall("LockTuner");
  std::thread scan([] {
    uint8_t request[32] = {};
    Ops().Tune(request, 0);
  });
  ASSERT_TRUE(SimCard_WaitForCall("LockTuner", 1, 10000));
  SimCard_PressKey(0, 0x1F00);
  ASSERT_TRUE(Eventually([&] { return reading.load(); }, kRowPolls));
  bool closedWhenAnswered = false;
  std::thread asker([&] {
    SendMessageA(ui.window(), kPleaseClose, 0, 0);
    const std::vector<std::string> calls = DriverCalls();
    closedWhenAnswered = Ops().OpenCheckB() == 1 && !calls.empty() && calls.back() == "HalExitDevice";
  });
  ASSERT_TRUE(Eventually([&] { return closing.load(); }, kRowPolls));
  SimCard_LetHeldCallGo();
  scan.join();
  asker.join();
  EXPECT_TRUE(Eventually([&] { return signal != -1; }, kRowPolls));
  EXPECT_TRUE(closedWhenAnswered) << "the worker's message was answered before the close had ended";
  EXPECT_EQ(close, 0);
  EXPECT_EQ(signal, 1);
  ui.Run([] {});
  ExpectClosedAndClean();
}

// 17b. A channel-up key's handler tunes while the packet callback sends "stream error" to the
// window; its handler, run inside the tune's wait, closes. The streaming thread's SendMessage
// returns only once that close has ended.
TEST_P(HostPatternsByUnregister, Row17b_StreamErrorHandledInsideTheChannelKeysTune) {
  simtest::Watchdog dog(Row("row 17b: stream error inside the channel key's tune"), kRowMs);
  WindowThread ui;
  std::atomic<bool> armed{false}, tuning{false}, sent{false};
  std::atomic<int> tune{-1}, close{-1};
  std::atomic<bool> closedWhenAnswered{false}, answered{false};
  ui.OnMessage([&](const simtest::WindowMessage& m) {
    if (m.message == kRemoteKeyMessage && !tuning) {
      tuning = true;
      uint8_t request[32] = {};
      tune = Ops().Tune(request, 0);
    }
    if (m.message == kStreamError) close = Ops().CloseDevice();
  });
  const HWND window = ui.window();
  SetPacketAction([&, window] {
    if (!armed || sent.exchange(true)) return;
    // The delivery holds the device mutex: the tune, once begun, waits for it.
    while (!tuning) Sleep(1);
    SendMessageA(window, kStreamError, 0, 0);
    closedWhenAnswered = Ops().OpenCheckB() == 1;
    answered = true;
  });
  ui.Run([&] {
    Ops().SetPacketCallback(&HostPacket);
    ASSERT_EQ(Ops().OpenDevice(0, window), 0);
  });
  ASSERT_TRUE(Eventually([] { return packets > 10; }));
  armed = true;
  SimCard_PressKey(0, 0x1F00);
  EXPECT_TRUE(Eventually([&] { return tune != -1; }, kRowPolls));
  // The tune may give up before the streaming thread has looked at the card.
  EXPECT_TRUE(Eventually([&] { return answered.load(); }, kRowPolls));
  SetPacketAction(nullptr);
  ui.Run([] {});
  EXPECT_EQ(close, 0);
  EXPECT_EQ(tune, 1);
  EXPECT_TRUE(closedWhenAnswered) << "the streaming thread was let go before the close had ended";
  ExpectClosedAndClean();
}

// 18. The window's handler of a packet sent from the packet callback reads the signal or tunes:
// the delivery waits for that handler, the call for the delivery. The call gives up, answers
// "no signal" or "not locked", and packets flow again.
TEST_P(HostPatternsByUnregister, Row18_ThePacketHandlerReadsTheSignalOrTunes) {
  for (const bool tunes : {false, true}) {
    const std::string call = tunes ? "Tune" : "GetSignal";
    SCOPED_TRACE(call);
    simtest::Watchdog dog(Row("row 18: " + call + " from the handler of a packet"), kRowMs);
    WindowThread ui;
    std::atomic<bool> armed{false};
    std::atomic<int> result{-1};
    ui.OnMessage([&](const simtest::WindowMessage& m) {
      if (m.message != kPacketMessage || !armed.exchange(false)) return;
      uint8_t report[16] = {};
      uint8_t request[32] = {};
      result = tunes ? Ops().Tune(request, 0) : Ops().GetSignal(report, 0);
    });
    const HWND window = ui.window();
    SetPacketAction([window] { SendMessageA(window, kPacketMessage, 0, 0); });
    ui.Run([&] {
      Ops().SetPacketCallback(&HostPacket);
      ASSERT_EQ(Ops().OpenDevice(0, window), 0);
    });
    ASSERT_TRUE(Eventually([] { return packets > 10; }));
    armed = true;
    EXPECT_TRUE(Eventually([&] { return result != -1; }, kRowPolls));
    EXPECT_EQ(result, 1);
    const uint32_t after = packets;
    EXPECT_TRUE(Eventually([&] { return packets > after + 10; })) << "packets stopped";
    ui.Run([] { EXPECT_EQ(Ops().CloseDevice(), 0); });
    SetPacketAction(nullptr);
    ExpectClosedAndClean();
  }
}

// 18b. A worker tunes holding the host's demux lock, which the packet callback takes too.
TEST_P(HostPatternsByUnregister, Row18b_AWorkerTunesUnderTheDemuxLockThePacketCallbackTakes) {
  simtest::Watchdog dog(Row("row 18b: a tune under the host's demux lock"), kRowMs);
  CRITICAL_SECTION demuxLock;
  InitializeCriticalSection(&demuxLock);
  std::atomic<bool> callbackWaits{false};
  SetPacketAction([&] {
    callbackWaits = true;
    EnterCriticalSection(&demuxLock);
    LeaveCriticalSection(&demuxLock);
  });
  Ops().SetPacketCallback(&HostPacket);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  ASSERT_TRUE(Eventually([] { return packets > 10; }));
  int32_t tune = -1;
  std::thread worker([&] {
    EnterCriticalSection(&demuxLock);
    callbackWaits = false;
    Eventually([&] { return callbackWaits.load(); });
    uint8_t request[32] = {};
    tune = Ops().Tune(request, 0);
    LeaveCriticalSection(&demuxLock);
  });
  worker.join();
  EXPECT_EQ(tune, 1);
  const uint32_t after = packets;
  EXPECT_TRUE(Eventually([&] { return packets > after + 10; })) << "packets stopped";
  SetPacketAction(nullptr);
  EXPECT_EQ(Ops().CloseDevice(), 0);
  ExpectClosedAndClean();
  DeleteCriticalSection(&demuxLock);
}

// 19. The close went on without a delivery stuck in the host's callback, which the close's
// return sets free; the host opens again at once: the open waits for the earlier graph to stop.
TEST_P(HostPatternsByUnregister, Row19_AnOpenRightAfterACloseThatLeftADeliveryStuck) {
  simtest::Watchdog dog(Row("row 19: an open right after a close with a delivery stuck"), kRowMs);
  HANDLE closeReturned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> armed{false}, stuck{false};
  SetPacketAction([&] {
    if (!armed.exchange(false)) return;
    stuck = true;
    WaitForSingleObject(closeReturned, INFINITE);
  });
  Ops().SetPacketCallback(&HostPacket);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  ASSERT_TRUE(Eventually([] { return packets > 10; }));
  armed = true;
  ASSERT_TRUE(Eventually([&] { return stuck.load(); }));
  EXPECT_EQ(Ops().CloseDevice(), 0);
  SetEvent(closeReturned);
  EXPECT_EQ(Ops().OpenDevice(0, nullptr), 0) << "the open did not wait for the earlier graph to stop";
  Ops().SetPacketCallback(&HostPacket);
  EXPECT_TRUE(Eventually([] { return packets > 10; }));
  EXPECT_EQ(Ops().CloseDevice(), 0);
  SetPacketAction(nullptr);
  ExpectClosedAndClean();
  CloseHandle(closeReturned);
}

// 20. Another user of the device mutex never lets it go (another process whose delivery is
// stuck in its host's callback; a thread of the test stands for it): a tune, a signal reading
// and a close each give up on it, say so in the log, and the card closes.
TEST_P(HostPatternsByUnregister, Row20_AnotherUsersHoldOfTheDeviceMutexIsWaitedOutBounded) {
  simtest::Watchdog dog(Row("row 20: the device mutex held by another user"), kRowMs);
  simtest::ScratchDir dir("row20");
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  SimCard_Reset();
  simtest::HeldElsewhere held("DM1105_DM1105_Mutex");
  uint8_t report[16];
  std::fill(std::begin(report), std::end(report), uint8_t{0xAA});
  uint8_t request[32] = {};
  EXPECT_EQ(Ops().Tune(request, 0), 1);
  EXPECT_EQ(Ops().GetSignal(report, 0), 1);
  EXPECT_EQ(report[common::views::host_contract::signal_report::kLocked], 0) << "a reading given up on must say no signal";
  EXPECT_EQ(report[common::views::host_contract::signal_report::kQuality], 0);
  EXPECT_EQ(report[common::views::host_contract::signal_report::kStrength], 0);
  EXPECT_EQ(Ops().CloseDevice(), 0);
  held.LetGo();
  EXPECT_EQ(DriverCalls(), kOneClose) << "the tune or the reading reached the tuner";
  const std::string log = dir.Read("Kavelo_Trell.log");
  size_t lines = 0;
  for (size_t at = log.find("DM1105_DM1105_Mutex"); at != std::string::npos; at = log.find("DM1105_DM1105_Mutex", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u) << log;
  ExpectClosedAndClean();
}

// 21. SetPacketCallback returns only once the callback it replaces has returned, so the host
// may free what that callback uses; from inside the callback it returns at once.
TEST_P(HostPatternsByUnregister, Row21_SetPacketCallbackReturnsOnceTheReplacedOneHasReturned) {
  simtest::Watchdog dog(Row("row 21: SetPacketCallback while the callback runs"), kRowMs);
  SetPacketAction([] { Sleep(1); });
  Ops().SetPacketCallback(&HostPacket);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  int stillRunning = 0;
  for (int i = 0; i < 200; ++i) {
    const uint32_t before = packets;
    ASSERT_TRUE(Eventually([&] { return packets > before; }));
    Ops().SetPacketCallback(nullptr);
    stillRunning += inPacketCallback ? 1 : 0;
    Ops().SetPacketCallback(&HostPacket);
  }
  EXPECT_EQ(stillRunning, 0) << "SetPacketCallback returned while the callback it replaced still ran";
  std::atomic<int> inside{-1};
  SetPacketAction([&] {
    if (inside == -1) inside = Ops().SetPacketCallback(&HostPacket);
  });
  EXPECT_TRUE(Eventually([&] { return inside != -1; }));
  EXPECT_EQ(inside, 0);
  SetPacketAction(nullptr);
  EXPECT_EQ(Ops().CloseDevice(), 0);
  ExpectClosedAndClean();
}

}  // namespace
