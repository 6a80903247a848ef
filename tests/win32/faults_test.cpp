// Faults around the plug-in and the I2C library, one case each: a driver entry point
// missing, a step of the capture graph's build failing, a log file that cannot be written, a
// current directory too long for the log's path, a lock left abandoned by a thread that
// ended inside it, a close while buffers arrive. Each case states what the caller sees;
// after every case the card opens again as usual.
#include <gtest/gtest.h>

#include <dshow.h>
#include <ctype.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/support/abandoned_mutex.h"
#include "tests/win32/support/eventually.h"
#include "sim/dlls/filters/filter_ids.h"
#include "tests/win32/support/filter_registry.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/i2c_view.h"
#include "tests/win32/support/mutex_hold.h"
#include "tests/common/numbered_stream.h"
#include "tests/win32/support/running_objects.h"
#include "tests/win32/support/scratch_dir.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/tuner_records.h"

using host::ThePlugin;
using simtest::CallNames;
using simtest::SimDrivers;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

const char kDeviceMutexName[] = "DM1105_DM1105_Mutex";

std::string Joined(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& item : items) s += (s.empty() ? "" : " ") + item;
  return "[" + s + "]";
}

std::string CurrentDirectory() {
  char path[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryA(sizeof path, path);
  return n < sizeof path ? std::string(path, n) : std::string();
}

std::string FileText(const std::string& path) {
  std::string content;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return content;
  char chunk[512];
  DWORD n;
  while (ReadFile(f, chunk, sizeof chunk, &n, nullptr) && n > 0) content.append(chunk, n);
  CloseHandle(f);
  return content;
}

// The log in the current directory, one entry per line: the message of a time-stamped line,
// anything else between angle brackets.
std::string LogText() {
  const std::string path = CurrentDirectory() + "\\Kavelo_Trell.log";
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes) &&
      !(attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "unreadable, " + std::to_string(attributes.nFileSizeLow) + " bytes";
    CloseHandle(f);
  }
  const std::string log = FileText(path);
  static const std::regex kLine("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] (.*)\r");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::smatch m;
    lines.push_back(end != std::string::npos && std::regex_match(line, m, kLine) ? m[1].str() : "<" + line + ">");
    start = end == std::string::npos ? log.size() : end + 1;
  }
  return Joined(lines);
}

// Files anywhere under a folder.
int FilesUnder(const std::string& folder) {
  int count = 0;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      count += FilesUnder(folder + "\\" + name);
    else
      ++count;
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return count;
}

// ---- Arrangements: each returns what undoes it ----

using Undo = std::shared_ptr<void>;

Undo Nothing() { return nullptr; }

Undo LogIsADirectory() {
  CreateDirectoryA("Kavelo_Trell.log", nullptr);
  return Undo(nullptr, [](void*) { RemoveDirectoryA("Kavelo_Trell.log"); });
}

// A log already holding one line of an earlier run.
void MakeEarlierLog() {
  HANDLE f = CreateFileA("Kavelo_Trell.log", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  const char line[] = "01:02:03 earlier\r\n";
  DWORD written;
  WriteFile(f, line, sizeof line - 1, &written, nullptr);
  CloseHandle(f);
}

// The file held open by another handle, with or without sharing.
Undo LogHeld(DWORD share) {
  MakeEarlierLog();
  HANDLE held = CreateFileA("Kavelo_Trell.log", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return Undo(held, [](void* h) {
    CloseHandle(h);
    DeleteFileA("Kavelo_Trell.log");
  });
}

Undo FilterFaults(uint32_t mask) {
  SimCard_SetFilterFaults(mask);
  return Undo(nullptr, [](void*) { SimCard_SetFilterFaults(0); });
}

template <typename Edit, typename... Args>
Undo Edited(Args... args) {
  return std::make_shared<Edit>(args...);
}

Undo NamelessDeviceBeforeTheCard() {
  return Edited<simtest::DeviceEntry>(L"{10000000-0000-0000-0000-000000000000}", nullptr,
                                      sim::filters::kOtherCaptureClass);
}

Undo Both(Undo a, Undo b) { return Undo(nullptr, [a, b](void*) {}); }

// Makes the current directory a folder nested under the present one whose full path is
// exactly `length` characters; the undo goes back and removes the folders.
Undo CurrentDirectoryOfLength(size_t length) {
  const std::string base = CurrentDirectory();
  std::vector<std::string> made;
  std::string path = base;
  while (path.size() < length) {
    const size_t room = length - path.size() - 1;  // after the separator
    // Components of at most 200 characters; never leave a remainder of 0.
    size_t take = room > 200 ? (room - 200 >= 2 ? 200 : room - 2) : room;
    path += "\\" + std::string(take, 'd');
    CreateDirectoryA(path.c_str(), nullptr);
    made.push_back(path);
  }
  SetCurrentDirectoryA(path.c_str());
  auto undo = std::make_shared<std::function<void()>>([base, made] {
    SetCurrentDirectoryA(base.c_str());
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      DeleteFileA((*it + "\\Kavelo_Trell.log").c_str());
      RemoveDirectoryA(it->c_str());
    }
  });
  return Undo(nullptr, [undo](void*) { (*undo)(); });
}

// ---- Acts: each runs the faulted step and renders what the caller saw ----

using Outcome = std::string;

std::string LibrariesState() {
  const bool hal = GetModuleHandleA("Hal.dll") != nullptr, tuner = GetModuleHandleA("TunerS.dll") != nullptr;
  return !hal && !tuner ? "released" : std::string("kept") + (hal ? " Hal" : "") + (tuner ? " TunerS" : "");
}

// What a failed open left of its graph: filter objects alive, Running Object Table entries.
std::string GraphLeftovers() {
  std::vector<simtest::RunningEntry> entries = simtest::EntriesOfThisProcess();
  const size_t registered = entries.size();
  simtest::ReleaseEntries(entries);
  return "filter objects " + std::to_string(SimCard_LiveFilterObjects()) + ", registrations " +
         std::to_string(registered);
}

// An open on the given driver builds; the log and the files are read in the directory that
// was current during the open.
std::function<Outcome(const std::string&)> OpenOn(const char* hal, const char* tuner) {
  return [hal, tuner](const std::string& scratch) {
    Outcome out;
    {
      SimDrivers drivers(hal, tuner);
      const int32_t result = Ops().OpenDevice(0, nullptr);
      out = "open " + std::to_string(result) + ", calls " + Joined(CallNames());
      if (result == 0) Ops().CloseDevice();
    }
    return out + ", libraries " + LibrariesState() + ", log " + LogText() + ", files " +
           std::to_string(FilesUnder(scratch));
  };
}

// An open on the complete drivers whose graph cannot be built.
Outcome OpenWithBrokenGraph(const std::string&) {
  Outcome out;
  {
    SimDrivers drivers;
    const int32_t result = Ops().OpenDevice(0, nullptr);
    out = "open " + std::to_string(result) + ", calls " + Joined(CallNames()) + ", " + GraphLeftovers();
    if (result == 0) Ops().CloseDevice();
  }
  return out + ", libraries " + LibrariesState() + ", log " + LogText();
}

// ---- The stream: the simulated card sends packets as fast as the graph takes them ----

constexpr uint32_t kStreamPackets = 4096;

// The host's sink: counts packets, those out of sequence, blocks that are no packet (not 188
// bytes from a sync byte), those after the close returned, and whether a call was in progress
// at some moment.
struct Sink {
  std::atomic<uint32_t> packets{0}, outOfSequence{0}, unsynced{0}, late{0};
  std::atomic<int> inside{0};
  std::atomic<bool> closed{false};
  uint32_t next = UINT32_MAX;  // streaming thread only
};
Sink sink;

int32_t __stdcall HostSink(const uint8_t* packet, int32_t length) {
  ++sink.inside;
  if (sink.closed) ++sink.late;
  if (length != 188 || packet[0] != 0x47) ++sink.unsynced;
  const uint32_t k = teststream::PacketNumber(packet);
  if (sink.next != UINT32_MAX && k != sink.next) ++sink.outOfSequence;
  sink.next = (k + 1) % kStreamPackets;
  ++sink.packets;
  --sink.inside;
  return 0;
}

void StartStream(uint32_t low, uint32_t high) {
  static const std::vector<uint8_t> stream = teststream::Stream(kStreamPackets);
  SimCard_SetSampleSizes(SIM_SAMPLES_RANDOM, low, high, 5);
  SimCard_SetStreamBytes(stream.data(), static_cast<uint32_t>(stream.size()), 0);
  sink.packets = 0;
  sink.outOfSequence = 0;
  sink.unsynced = 0;
  sink.late = 0;
  sink.closed = false;
  sink.next = UINT32_MAX;
}

// Opens, lets packets flow, closes while they do; any host call after CloseDevice returned, or
// one still running at that moment, is counted.
std::function<Outcome(const std::string&)> CloseWhileStreaming(int cycles, DWORD lingerMs) {
  return [cycles, lingerMs](const std::string&) {
    SimDrivers drivers;
    int inProgressAtReturn = 0;
    uint32_t late = 0, outOfSequence = 0, unsynced = 0;
    bool flowed = true;
    for (int c = 0; c < cycles; ++c) {
      StartStream(564, 40000);
      Ops().SetPacketCallback(&HostSink);
      if (Ops().OpenDevice(0, nullptr) != 0) return Outcome("the card does not open");
      flowed = simtest::Eventually([] { return sink.packets > 500; }) && flowed;
      Ops().CloseDevice();
      inProgressAtReturn += sink.inside.load();
      sink.closed = true;
      // A host may set its callback for the next open at once.
      Ops().SetPacketCallback(&HostSink);
      Sleep(50);
      late += sink.late;
      outOfSequence += sink.outOfSequence;
      unsynced += sink.unsynced;
    }
    // Until a filter slow to stop has stopped.
    Sleep(lingerMs);
    late += sink.late;
    Ops().SetPacketCallback(nullptr);
    return std::string(flowed ? "flowed" : "did not flow") + ", in the host at return " +
           std::to_string(inProgressAtReturn) + ", late " + std::to_string(late) + ", out of sequence " +
           std::to_string(outOfSequence) + ", unsynced " + std::to_string(unsynced);
  };
}

// Graphs that will not stop, let go by one close after the other, still running when the
// card is opened again; then they stop.
Outcome OpenWhileAGraphStillStops(const std::string&) {
  SimDrivers drivers;
  const int32_t opened = Ops().OpenDevice(0, nullptr);
  Ops().CloseDevice();
  const int32_t refused = Ops().OpenDevice(0, nullptr);
  if (refused == 0) Ops().CloseDevice();
  const std::string log = LogText();
  SimCard_SetFilterFaults(0);  // the graph stops; the plug-in's thread then releases it
  const bool reopened = simtest::Eventually([] {
    if (Ops().OpenDevice(0, nullptr) != 0) return false;
    Ops().CloseDevice();
    return true;
  });
  return "open " + std::to_string(opened) + " then " + std::to_string(refused) + ", log " + log + ", once stopped " +
         (reopened ? "opens" : "refused");
}

// The device mutex abandoned while the stream runs: delivery goes on, in sequence.
Outcome DeliveryAfterAbandonedDeviceMutex(const std::string&) {
  SimDrivers drivers;
  StartStream(564, 20000);
  Ops().SetPacketCallback(&HostSink);
  if (Ops().OpenDevice(0, nullptr) != 0) return "the card does not open";
  const bool flowing = simtest::Eventually([] { return sink.packets > 500; });
  const bool abandoned = simtest::AbandonNamedMutex(kDeviceMutexName);
  const uint32_t atAbandon = sink.packets;
  const bool goesOn = simtest::Eventually([&] { return sink.packets > atAbandon + 2000; });
  Ops().CloseDevice();
  Ops().SetPacketCallback(nullptr);
  return std::string(flowing ? "flowing, " : "not flowing, ") + (abandoned ? "abandoned, " : "not abandoned, ") +
         (goesOn ? "delivery goes on" : "delivery stopped") + ", out of sequence " +
         std::to_string(sink.outOfSequence.load()) + ", unsynced " + std::to_string(sink.unsynced.load());
}


// On an open, locked card, the mutex is abandoned just before `step` runs.
std::function<Outcome(const std::string&)> AfterAbandonedDeviceMutex(const char* what,
                                                                    std::function<int32_t()> step) {
  return [what, step](const std::string&) {
    SimDrivers drivers;
    if (Ops().OpenDevice(0, nullptr) != 0) return Outcome("the card does not open");
    SimCard_Reset();
    SimCard_SetTunerResults(1, 80, 255);
    const bool abandoned = simtest::AbandonNamedMutex(kDeviceMutexName);
    const int32_t result = step();
    Outcome out = std::string(abandoned ? "abandoned, " : "not abandoned, ") + what + " " + std::to_string(result) +
                  ", calls " + Joined(CallNames()) + ", mutex " + (simtest::DeviceMutexIsFree() ? "free" : "held");
    Ops().CloseDevice();
    return out;
  };
}

int32_t TuneOnce() {
  simtest::TuneRequest request = simtest::MakeTuneRequest(11778000, 1, 27500000, 9750000);
  return Ops().Tune(request.bytes, 0);
}

int32_t SignalOnce() {
  uint8_t report[8] = {};
  return Ops().GetSignal(report, 0);
}

// I2C.dll loaded on the simulated bus; "I2CMutex" is abandoned just before `step` runs.
std::function<Outcome(const std::string&)> AfterAbandonedBusMutex(
    const char* what, std::function<int32_t(const client::I2cExports&)> step) {
  return [what, step](const std::string&) {
    SimDrivers drivers("full", "");
    SimI2c_Reset();
    client::I2cLibrary i2c;
    const bool abandoned = simtest::AbandonNamedMutex("I2CMutex");
    const int32_t result = step(*i2c);
    const bool free = simtest::NamedMutexIsFree("I2CMutex");
    return std::string(abandoned ? "abandoned, " : "not abandoned, ") + what + " " + std::to_string(result) +
           ", transfers " + std::to_string(SimI2c_TransferCount()) + ", mutex " + (free ? "free" : "held");
  };
}

struct FaultCase {
  const char* name;
  std::function<Undo()> arrange;
  std::function<Outcome(const std::string& scratch)> act;  // scratch: the case's own folder
  std::string expected;
};

const std::string kNoGraph = "filter objects 0, registrations 0";
const std::string kNotFound = "Failed to find Veltra Rev3.0 capture Device!";

// Every case logs through a missing entry point, so the log shows whether its line got out.
const char kLoggedLockTuner[] = "open 1, calls [], libraries released, log [Error on LockTuner], files 1";
const char kLostLine[] = "open 1, calls [], libraries released, log [earlier], files 1";
const char kLostLineHeld[] = "open 1, calls [], libraries released, log unreadable, 18 bytes, files 1";

const FaultCase kFaults[] = {
    // Each of the ten entry points missing, and each library absent.
    {"no HalOpenDevice", Nothing, OpenOn("without_HalOpenDevice", "full"),
     "open 1, calls [], libraries released, log [Error on HalOpenDevice], files 1"},
    {"no HalExitDevice", Nothing, OpenOn("without_HalExitDevice", "full"),
     "open 1, calls [], libraries released, log [Error on HalExitDevice], files 1"},
    {"no HalRegIRkeyCallback", Nothing, OpenOn("without_HalRegIRkeyCallback", "full"),
     "open 1, calls [], libraries released, log [Error on HalRegIRkeyCallback], files 1"},
    {"no HalUnregIRkeyCallback", Nothing, OpenOn("without_HalUnregIRkeyCallback", "full"),
     "open 1, calls [], libraries released, log [Error on HalUnregIRkeyCallback], files 1"},
    {"no HalSetTSPassMode, and no LockTuner after it", Nothing, OpenOn("without_HalSetTSPassMode", "without_LockTuner"),
     "open 1, calls [], libraries released, log [Error on HalSetTSPassMode], files 1"},
    {"no LockTuner", Nothing, OpenOn("full", "without_LockTuner"), kLoggedLockTuner},
    {"no GetLockStatus", Nothing, OpenOn("full", "without_GetLockStatus"),
     "open 1, calls [], libraries released, log [Error on GetLockStatus], files 1"},
    {"no GetSignalStrength", Nothing, OpenOn("full", "without_GetSignalStrength"),
     "open 1, calls [], libraries released, log [Error on GetSignalStrength], files 1"},
    {"no GetSignalQuality", Nothing, OpenOn("full", "without_GetSignalQuality"),
     "open 1, calls [], libraries released, log [Error on GetSignalQuality], files 1"},
    {"no CancelLock", Nothing, OpenOn("full", "without_CancelLock"),
     "open 1, calls [], libraries released, log [Error on CancelLock], files 1"},
    {"TunerS.dll absent", Nothing, OpenOn("full", ""), kLoggedLockTuner},
    {"Hal.dll absent", Nothing, OpenOn("", "full"),
     "open 1, calls [], libraries released, log [Error on HalOpenDevice], files 1"},
    {"both libraries absent", Nothing, OpenOn("", ""),
     "open 1, calls [], libraries released, log [Error on HalOpenDevice], files 1"},

    // Each step of the graph's build that a switch of the simulated filters or a registry edit
    // can fail: the open fails with the step's lines and leaves nothing of the graph.
    {"graph manager cannot be made", [] { return Edited<simtest::ClassUnloadable>(CLSID_FilterGraph); },
     OpenWithBrokenGraph, "open 1, calls [], " + kNoGraph + ", libraries released, log []"},
    {"capture graph builder cannot be made",
     [] { return Edited<simtest::ClassUnloadable>(CLSID_CaptureGraphBuilder2); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log []"},
    {"capture graph builder refuses the graph",
     [] { return Edited<simtest::ClassServerReplaced>(CLSID_CaptureGraphBuilder2, simtest::SimFilterServerPath()); },
     OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [Failed to set capture filter graph!]"},
    {"device enumerator cannot be made", [] { return Edited<simtest::ClassUnloadable>(CLSID_SystemDeviceEnum); },
     OpenWithBrokenGraph, "open 1, calls [], " + kNoGraph + ", libraries released, log [" + kNotFound + "]"},
    {"card not listed", [] { return Edited<simtest::CardUnlisted>(); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [" + kNotFound + "]"},
    {"a device before the card without a friendly name", NamelessDeviceBeforeTheCard, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph +
         ", libraries released, log [Unable to access Veltra DVB PCI Rev3.0 capture device! " + kNotFound + "]"},
    {"card's filter cannot be made", [] { return FilterFaults(SIM_FAULT_CAPTURE_CANNOT_BIND); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [Couldn't bind moniker to filter object! " +
         kNotFound + "]"},
    {"capture filter refuses the graph", [] { return FilterFaults(SIM_FAULT_CAPTURE_REFUSES_GRAPH); },
     OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [Couldn't add the capture filter to the graph!]"},
    {"grabber not registered", [] { return Edited<simtest::GrabberUnregistered>(); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph +
         ", libraries released, log [Cannot Add My Test Filter (grabber.ax, please register it)]"},
    {"grabber refuses the graph", [] { return FilterFaults(SIM_FAULT_GRABBER_REFUSES_GRAPH); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [Cannot Add Test filter to graph]"},
    {"every capture output pin connected", [] { return FilterFaults(SIM_FAULT_CAPTURE_PINS_CONNECTED); },
     OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [Cannot get KaveloUSB Capture output pin]"},
    {"grabber without an input pin", [] { return FilterFaults(SIM_FAULT_GRABBER_NO_INPUT); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [Cannot get TestFilter input pin]"},
    {"grabber without ITestFilter", [] { return FilterFaults(SIM_FAULT_GRABBER_NO_CONTROL); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [Cannot get TestFilter interface]"},
    {"pins refuse to connect", [] { return FilterFaults(SIM_FAULT_PINS_REFUSE); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log [Cannot connect pins]"},
    {"grabber not registered and the log path a directory",
     [] { return Both(Edited<simtest::GrabberUnregistered>(), LogIsADirectory()); }, OpenWithBrokenGraph,
     "open 1, calls [], " + kNoGraph + ", libraries released, log []"},

    // The log cannot be written: the line is lost and the open goes on as it would.
    {"log path is a directory", LogIsADirectory, OpenOn("full", "without_LockTuner"),
     "open 1, calls [], libraries released, log [], files 0"},
    {"log file held without sharing", [] { return LogHeld(0); }, OpenOn("full", "without_LockTuner"), kLostLineHeld},
    {"log file held with full sharing", [] { return LogHeld(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE); },
     OpenOn("full", "without_LockTuner"), kLostLine},

    // The directory and "\Kavelo_Trell.log" fill the 260-byte path, zero included, or not.
    {"current directory of 242 characters", [] { return CurrentDirectoryOfLength(242); },
     OpenOn("full", "without_LockTuner"), kLoggedLockTuner},
    {"current directory of 243 characters", [] { return CurrentDirectoryOfLength(243); },
     OpenOn("full", "without_LockTuner"), "open 1, calls [], libraries released, log [], files 0"},
    {"current directory of 258 characters", [] { return CurrentDirectoryOfLength(258); },
     OpenOn("full", "without_LockTuner"), "open 1, calls [], libraries released, log [], files 0"},
    {"a good open in a directory too long for the log", [] { return CurrentDirectoryOfLength(250); },
     OpenOn("full", "full"),
     "open 0, calls [HalOpenDevice HalSetTSPassMode HalRegIRkeyCallback], libraries released, log [], files 0"},

    // A thread ended while it held a lock; the next user takes the lock over and goes on.
    {"device mutex abandoned before Tune", Nothing, AfterAbandonedDeviceMutex("tune", TuneOnce),
     "abandoned, tune 0, calls [CancelLock LockTuner GetLockStatus], mutex free"},
    {"device mutex abandoned before GetSignal", Nothing, AfterAbandonedDeviceMutex("signal", SignalOnce),
     "abandoned, signal 0, calls [GetLockStatus GetSignalQuality GetSignalStrength], mutex free"},
    {"device mutex abandoned while packets are delivered", Nothing, DeliveryAfterAbandonedDeviceMutex,
     "flowing, abandoned, delivery goes on, out of sequence 0, unsynced 0"},
    {"bus mutex abandoned before a hardware write", Nothing,
     AfterAbandonedBusMutex("write",
                            [](const client::I2cExports& x) {
                              uint8_t data[2] = {0x10, 0x5A};
                              return x.Mp_WriteToIIC(0xA0, data, 2);
                            }),
     "abandoned, write 1, transfers 1, mutex free"},
    {"bus mutex abandoned before a write then read", Nothing,
     AfterAbandonedBusMutex("write-read",
                            [](const client::I2cExports& x) {
                              uint8_t buffer[4];
                              return x.Mp_WrRdMultiIIC(0xA0, 0x10, buffer, 4);
                            }),
     "abandoned, write-read 1, transfers 2, mutex free"},
    {"bus mutex abandoned before a GPIO set-up", Nothing,
     AfterAbandonedBusMutex("init", [](const client::I2cExports& x) { return x.GPIO_InitI2C(); }),
     "abandoned, init 1, transfers 0, mutex free"},

    // The host closes the card while buffers arrive at full speed, and sets its callback again
    // at once: no call reaches it after CloseDevice returns, none is still running then.
    {"close while buffers arrive", Nothing, CloseWhileStreaming(8, 100),
     "flowed, in the host at return 0, late 0, out of sequence 0, unsynced 0"},
    {"close while buffers arrive, graph slow to stop", [] { return FilterFaults(SIM_FAULT_SLOW_TO_LEAVE_RUN); },
     CloseWhileStreaming(2, SIM_SLOW_CHANGE_MS + 100), "flowed, in the host at return 0, late 0, out of sequence 0, unsynced 0"},
    {"close while buffers arrive, graph still running when the close stops waiting",
     [] { return FilterFaults(SIM_FAULT_STUCK_LEAVING_RUN); }, CloseWhileStreaming(1, SIM_STUCK_CHANGE_MS + 100),
     "flowed, in the host at return 0, late 0, out of sequence 0, unsynced 0"},
    // A graph the close could not stop keeps every later open out until it has stopped.
    {"a graph still running after its close, then an open", [] { return FilterFaults(SIM_FAULT_HELD_IN_RUN); },
     OpenWhileAGraphStillStops,
     "open 0 then 1, log [Capture graph of an earlier open still stopping], once stopped opens"},
};

// One test per case, so that CTest can run the table in shards at once.
class Faults : public ::testing::TestWithParam<const FaultCase*> {};

TEST_P(Faults, GivesItsOutcomeAndTheCardOpensAfterwards) {
  const FaultCase& fault = *GetParam();
  CoInitialize(nullptr);  // for the Running Object Table
  SimCard_SetFilterFaults(0);
  {
    simtest::ScratchDir dir("fault");
    Undo undo = fault.arrange();
    EXPECT_EQ(fault.act(dir.path()), fault.expected);
  }
  {
    SimDrivers drivers;
    EXPECT_EQ(Ops().OpenDevice(0, nullptr), 0) << "no open after the fault";
    EXPECT_EQ(Ops().CloseDevice(), 0);
  }
  CoUninitialize();
}

std::vector<const FaultCase*> AllFaults() {
  std::vector<const FaultCase*> all;
  for (const FaultCase& fault : kFaults) all.push_back(&fault);
  return all;
}

// The case's name in the words gtest allows: letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<const FaultCase*>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (const char* c = info.param->name; *c; ++c) name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EachFault, Faults, ::testing::ValuesIn(AllFaults()), CaseName);

}  // namespace
