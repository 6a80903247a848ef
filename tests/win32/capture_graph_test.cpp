// The capture graph under Wine's own graph manager, against the simulated card's capture
// and grabber filters: building, registering, running and closing it, and every way the
// build can fail.
#include <gtest/gtest.h>

#include <dshow.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/win32/support/eventually.h"
#include "sim/dlls/filters/filter_ids.h"
#include "tests/win32/support/filter_registry.h"
#include "tests/win32/support/host_view.h"
#include "tests/common/numbered_stream.h"
#include "tests/win32/support/running_objects.h"
#include "tests/win32/support/scratch_dir.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/variant_watch.h"

using host::ThePlugin;
using simtest::CallNames;
using simtest::Eventually;
using simtest::ScratchDir;
using simtest::SimDrivers;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

// The messages of the log's lines, in order; a line not of the form "HH:MM:SS message\r\n"
// shows as itself between angle brackets.
std::vector<std::string> LoggedMessages(const ScratchDir& dir) {
  // An empty log gives an empty list, which is how the tests state that nothing was logged. A line
  // "10:20:30 Cannot connect pins" ended by CR LF gives "Cannot connect pins"; the same line
  // without its ending gives the whole line, time included, in angle brackets.
  std::vector<std::string> messages;
  std::string log = dir.Read("Kavelo_Trell.log");
  // The dot does not match a carriage return or line feed, so a line holding a stray one of either
  // fails the pattern and shows in brackets instead of passing as a message.
  static const std::regex kLine("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] (.*)");
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::smatch m;
    messages.push_back(std::regex_match(line, m, kLine) && end != std::string::npos ? m[1].str() : "<" + line + ">");
    // Skipping the two bytes of CR LF leaves start at the log's size after a properly ended last
    // line, so no empty message is added at the end.
    start = end == std::string::npos ? log.size() : end + 2;
  }
  return messages;
}

// The number fills the first eight digits: KeyOf(0x10000000) gives
// "{10000000-0000-0000-0000-000000000000}". That is 38 characters and a terminator, within the 40
// of the buffer.
std::wstring KeyOf(int n) {
  wchar_t key[40];
  swprintf(key, 40, L"{%08X-0000-0000-0000-000000000000}", n);
  return key;
}
// Instance keys before and after the card's own "{8A3C5E10-...}".
const std::wstring kBeforeCard = KeyOf(0x10000000);
const std::wstring kAlsoBeforeCard = KeyOf(0x20000000);
const std::wstring kStillBeforeCard = KeyOf(0x30000000);
// The value is above INT_MAX, hence the cast; %08X prints its bits as F0000000, which sorts after
// the card's 8A3C5E10.
const std::wstring kAfterCard = KeyOf(static_cast<int>(0xF0000000u));

// Gives each test a simulated card without faults, with fresh filter counts and a known stream,
// and afterwards checks that no filter object and no misuse of a VARIANT was left behind. The
// tests themselves open and close the device.
class CaptureGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(variants_.installed()) << "the plug-in imports no VariantInit and VariantClear to watch";
    CoInitialize(nullptr);
    SimCard_SetFilterFaults(0);
    SimCard_ResetFilterCounts();
    // A fixed sample size of 3760 bytes, twenty packets of 188.
    SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 20, 0, 0);
    // A known stream for the capture filter: 50 numbered packets.
    std::vector<uint8_t> stream = teststream::Stream(50);
    SimCard_SetStreamBytes(stream.data(), static_cast<uint32_t>(stream.size()), 0);
  }
  void TearDown() override {
    // Closing comes first because a test may end with the card still open, after a failed ASSERT
    // or by its own last line; the count of live objects below would otherwise include a running
    // graph. The faults are cleared only after it.
    Ops().CloseDevice();
    SimCard_SetFilterFaults(0);
    EXPECT_EQ(SimCard_LiveFilterObjects(), 0) << "filter objects outlived the test";
    EXPECT_EQ(variants_.faults(), std::vector<std::string>{});
    CoUninitialize();
  }

  // Samples the grabber took stay as many for a while after `now`.
  static void ExpectNoMoreSamples(const char* after) {
    // The wait is longer than the simulator's slow state change by 100 ms, so a sample still on
    // its way when the close returned would arrive within it and raise the count.
    uint32_t samples = SimCard_SamplesGrabbed();
    Sleep(SIM_SLOW_CHANGE_MS + 100);
    EXPECT_EQ(SimCard_SamplesGrabbed(), samples) << "samples reached the grabber after " << after;
  }

  // Declared before variants_, so it is constructed first and destroyed last; both still exist
  // while TearDown closes the card.
  SimDrivers drivers_;
  // Every search runs with VARIANTs as Windows 7 treats them.
  simtest::VariantWatch variants_{ThePlugin().module};
};

// The 33 characters are 12 for "FilterGraph " with its space, 8 hex digits, 5 for " pid " and 8
// more digits. Upper-case digits do not match.
bool IsGraphItemName(const std::wstring& name) {
  static const std::wregex kName(L"FilterGraph [0-9a-f]{8} pid [0-9a-f]{8}");
  return name.size() == 33 && std::regex_match(name, kName);
}

TEST_F(CaptureGraphTest, OpenBuildsRegistersAndRunsTheGraphAndCloseTakesItAway) {
  ScratchDir dir("graph");
  // The second round shows that a close leaves the plug-in able to open again.
  for (uint32_t open = 1; open <= 2; ++open) {
    SCOPED_TRACE("open number " + std::to_string(open));
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    // The count is not reset between rounds, so it equals the round's number only if each open
    // made its own capture filter; a graph kept from the first round would leave it at 1.
    EXPECT_EQ(SimCard_CaptureFiltersMade(SIM_CAPTURE_CARD), open) << "not a new graph";

    std::vector<simtest::RunningEntry> entries = simtest::EntriesOfThisProcess();
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(entries.size(), 1u);
    // A reference into entries, so its last use has to come before ReleaseEntries.
    const std::wstring& name = entries[0].name;
    EXPECT_TRUE(IsGraphItemName(name)) << "item name of " << name.size() << " characters";
    // The graph lives in the plug-in's own apartment: what the table hands this thread is a
    // proxy, so the graph's address is taken from the filters it joined.
    const uintptr_t graph = SimCard_GraphJoinedAs(L"Video Capture");
    EXPECT_EQ(SimCard_GraphJoinedAs(L"Test Filter"), graph) << "the two filters are not in one graph";
    wchar_t pointer[16];
    swprintf(pointer, 16, L"%08x", static_cast<unsigned>(graph));
    // The address digits start at 12, right behind "FilterGraph ".
    EXPECT_EQ(name.substr(12, 8), pointer) << "the name does not show the graph's address";
    // Released before the close, so that a reference held by the test cannot keep the graph alive
    // and disturb the checks that follow it.
    simtest::ReleaseEntries(entries);

    EXPECT_TRUE(Eventually([] { return SimCard_SamplesGrabbed() >= 5; })) << "the graph does not run";
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"HalOpenDevice", "HalSetTSPassMode", "HalRegIRkeyCallback"}));

    ASSERT_EQ(Ops().CloseDevice(), 0);
    // Clears the recorded calls, so the next round compares only its own three.
    SimCard_Reset();
    EXPECT_TRUE(simtest::EntriesOfThisProcess().empty()) << "the registration outlived the close";
    EXPECT_EQ(SimCard_LiveFilterObjects(), 0) << "the close left filter objects";
    ExpectNoMoreSamples("the close");
  }
  EXPECT_TRUE(LoggedMessages(dir).empty());
}

// Devices listed beside the card, and which capture class the build binds.
struct DeviceListing {
  const char* what;
  std::vector<std::pair<std::wstring, const wchar_t*>> others;  // instance key, friendly name
  // In each listing one of the two counts is 1 and the other 0: exactly one device is bound, and
  // the count tells which class it belongs to.
  uint32_t cardsMade;
  uint32_t othersMade;
};

// The name has to match in case and in full length: a trailing space, an added "2", a missing last
// letter and an empty name are all passed over. Among exact matches the first one listed wins. The
// search ends there, so a nameless device after the card does no harm, while one before it makes
// the build fail, as the failure table shows.
TEST_F(CaptureGraphTest, TheFirstDeviceWithTheWholeExactNameIsBound) {
  const DeviceListing kListings[] = {
      {"near names before the card",
       {{kBeforeCard, L"dm1105 avstream capture"},
        {kAlsoBeforeCard, L"DM1105 AVStream Capture "},
        {kStillBeforeCard, L"DM1105 AVStream Capture2"}},
       1, 0},
      {"a shorter name and an empty one before the card",
       {{kBeforeCard, L"DM1105 AVStream Captur"}, {kAlsoBeforeCard, L""}},
       1, 0},
      {"the exact name before the card", {{kBeforeCard, L"DM1105 AVStream Capture"}}, 0, 1},
      {"the exact name after the card", {{kAfterCard, L"DM1105 AVStream Capture"}}, 1, 0},
      {"a nameless device after the card", {{kAfterCard, nullptr}}, 1, 0},
  };
  for (const DeviceListing& listing : kListings) {
    SCOPED_TRACE(listing.what);
    ScratchDir dir("match");
    SimCard_ResetFilterCounts();
    // Owns the extra devices for one listing only; they are unregistered at the end of the loop
    // body, also when an ASSERT leaves early, so the next listing starts with the card alone.
    std::vector<std::unique_ptr<simtest::DeviceEntry>> entries;
    for (const auto& other : listing.others) {
      // The extra devices get another class than the card, since two devices of the same name
      // could not be told apart otherwise.
      entries.emplace_back(new simtest::DeviceEntry(other.first, other.second, sim::filters::kOtherCaptureClass));
    }
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    EXPECT_EQ(SimCard_CaptureFiltersMade(SIM_CAPTURE_CARD), listing.cardsMade);
    EXPECT_EQ(SimCard_CaptureFiltersMade(SIM_CAPTURE_OTHER), listing.othersMade);
    EXPECT_TRUE(Eventually([] { return SimCard_SamplesGrabbed() >= 2; }));
    ASSERT_EQ(Ops().CloseDevice(), 0);
    EXPECT_TRUE(LoggedMessages(dir).empty());
    EXPECT_EQ(SimCard_LiveFilterObjects(), 0);
  }
}

// One way the build fails, and the lines it must log.
struct BuildFailure {
  const char* what;
  // Called only when its row's turn comes, so one row's arrangement is not in force during
  // another's.
  std::function<std::shared_ptr<void>()> arrange;  // what it returns undoes the arrangement
  // Compared with the entire log, in order. An empty list means that the open must fail without
  // logging, as when the graph manager cannot be made.
  std::vector<std::string> lines;
};

// The pointer is null on purpose: a shared_ptr runs its custom deleter even then, which a
// unique_ptr would not do. The faults are therefore cleared when the last copy goes.
std::shared_ptr<void> Faults(uint32_t mask) {
  SimCard_SetFilterFaults(mask);
  return std::shared_ptr<void>(nullptr, [](void*) { SimCard_SetFilterFaults(0); });
}

// A shared_ptr<void> made from make_shared<Edit> still runs Edit's destructor, so edits of
// different types fit one table, and each undoes itself on release.
template <typename Edit, typename... Args>
std::shared_ptr<void> Edited(Args... args) {
  return std::make_shared<Edit>(args...);
}

const char kNotFound[] = "Failed to find Veltra Rev3.0 capture Device!";

TEST_F(CaptureGraphTest, EachFailedBuildLogsItsLinesFailsTheOpenAndLeavesNothing) {
  const BuildFailure kFailures[] = {
      {"the capture graph builder refuses the graph",
       [] { return Edited<simtest::ClassServerReplaced>(CLSID_CaptureGraphBuilder2, simtest::SimFilterServerPath()); },
       {"Failed to set capture filter graph!"}},
      {"no video input device", [] { return Edited<simtest::CardUnlisted>(); }, {kNotFound}},
      {"only devices of near names",
       [] {
         auto card = std::make_shared<simtest::CardUnlisted>();
         auto a = std::make_shared<simtest::DeviceEntry>(kBeforeCard, L"DM1105 AVSTREAM CAPTURE",
                                                         sim::filters::kOtherCaptureClass);
         auto b = std::make_shared<simtest::DeviceEntry>(kAfterCard, L"DM1105 AVStream Capture  ",
                                                         sim::filters::kOtherCaptureClass);
         // The deleter's captures keep all three edits alive after this lambda returns; they are
         // undone when the returned pointer is destroyed.
         return std::shared_ptr<void>(nullptr, [card, a, b](void*) {});
       },
       {kNotFound}},
      {"a nameless device before the card",
       [] { return Edited<simtest::DeviceEntry>(kBeforeCard, nullptr, sim::filters::kOtherCaptureClass); },
       {"Unable to access Veltra DVB PCI Rev3.0 capture device!", kNotFound}},
      {"another named device, then a nameless one, then the card",
       [] {
         // The search gets past a device with another name but gives up at the nameless one, so
         // the card listed after both is not bound and two lines are logged.
         auto named = std::make_shared<simtest::DeviceEntry>(kBeforeCard, L"USB Video Device",
                                                             sim::filters::kOtherCaptureClass);
         auto nameless = std::make_shared<simtest::DeviceEntry>(kAlsoBeforeCard, nullptr, sim::filters::kOtherCaptureClass);
         return std::shared_ptr<void>(nullptr, [named, nameless](void*) {});
       },
       {"Unable to access Veltra DVB PCI Rev3.0 capture device!", kNotFound}},
      {"the card's filter cannot be made",
       [] { return Faults(SIM_FAULT_CAPTURE_CANNOT_BIND); },
       {"Couldn't bind moniker to filter object!", kNotFound}},
      {"the capture filter refuses the graph",
       [] { return Faults(SIM_FAULT_CAPTURE_REFUSES_GRAPH); },
       {"Couldn't add the capture filter to the graph!"}},
      {"the grabber is not registered",
       [] { return Edited<simtest::GrabberUnregistered>(); },
       {"Cannot Add My Test Filter (grabber.ax, please register it)"}},
      {"the grabber refuses the graph", [] { return Faults(SIM_FAULT_GRABBER_REFUSES_GRAPH); },
       {"Cannot Add Test filter to graph"}},
      {"every capture output pin is connected (an input pin is free)",
       [] { return Faults(SIM_FAULT_CAPTURE_PINS_CONNECTED); },
       {"Cannot get KaveloUSB Capture output pin"}},
      {"the grabber has no input pin", [] { return Faults(SIM_FAULT_GRABBER_NO_INPUT); },
       {"Cannot get TestFilter input pin"}},
      {"the grabber lacks ITestFilter", [] { return Faults(SIM_FAULT_GRABBER_NO_CONTROL); },
       {"Cannot get TestFilter interface"}},
      {"the pins refuse to connect", [] { return Faults(SIM_FAULT_PINS_REFUSE); }, {"Cannot connect pins"}},
      {"the graph manager cannot be made", [] { return Edited<simtest::ClassUnloadable>(CLSID_FilterGraph); }, {}},
      {"the capture graph builder cannot be made",
       [] { return Edited<simtest::ClassUnloadable>(CLSID_CaptureGraphBuilder2); },
       {}},
      {"the device enumerator cannot be made",
       [] { return Edited<simtest::ClassUnloadable>(CLSID_SystemDeviceEnum); },
       {kNotFound}},
  };
  for (const BuildFailure& failure : kFailures) {
    SCOPED_TRACE(failure.what);
    ScratchDir dir("fail");
    // The sample count checked at the end of each row must start from zero.
    SimCard_ResetFilterCounts();
    {
      // Its scope covers the open, the checks and the close, so the failure stays arranged through
      // all of them and is undone before the next row.
      std::shared_ptr<void> arranged = failure.arrange();
      EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1);
      // The failure is still reported after the open has returned.
      EXPECT_EQ(Ops().OpenCheckB(), 1);
      EXPECT_EQ(SimCard_LiveFilterObjects(), 0) << "the failed build left filter objects";
      EXPECT_TRUE(simtest::EntriesOfThisProcess().empty()) << "the failed build left a registration";
      // No card call may be recorded, which requires that the graph is built before the card is
      // driven.
      EXPECT_TRUE(CallNames().empty()) << "the card was driven after a failed build";
      // A close after the failed open has nothing to release.
      EXPECT_EQ(Ops().CloseDevice(), 0);
      EXPECT_TRUE(CallNames().empty());
    }
    EXPECT_EQ(LoggedMessages(dir), failure.lines);
    EXPECT_EQ(SimCard_SamplesGrabbed(), 0u);
  }
  // Every arrangement undone: the card opens as before.
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
}

// The simulated graph takes its time to leave the running state, so a close that returned without
// waiting for it would let samples through afterwards. Two rounds show that the open after such a
// close works too.
TEST_F(CaptureGraphTest, NoSampleReachesTheGrabberOnceCloseReturnsFromAGraphSlowToStop) {
  ScratchDir dir("slow");
  SimCard_SetFilterFaults(SIM_FAULT_SLOW_TO_LEAVE_RUN);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    // Samples must be flowing before the close; with a graph that had not started, the check after
    // it would pass without proving anything.
    ASSERT_TRUE(Eventually([] { return SimCard_SamplesGrabbed() >= 5; }));
    ASSERT_EQ(Ops().CloseDevice(), 0);
    ExpectNoMoreSamples("a close of a graph slow to stop");
    EXPECT_EQ(SimCard_LiveFilterObjects(), 0);
  }
  EXPECT_TRUE(LoggedMessages(dir).empty());
}

}  // namespace
