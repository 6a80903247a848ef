// The plug-in's boundary as a host uses it: the two exports, the small operations by state,
// opening and closing the card on the simulated drivers, and the failure log.
#include <gtest/gtest.h>

#include <regex>
#include <string.h>
#include <string>
#include <vector>

#include "tests/win32/support/host_view.h"
#include "tests/win32/support/mutex_hold.h"
#include "tests/win32/support/process_usage.h"
#include "tests/win32/support/scratch_dir.h"
#include "tests/win32/support/sim_drivers.h"

using host::ThePlugin;
using simtest::CallNames;
using simtest::Calls;
using simtest::ScratchDir;
using simtest::SimDrivers;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

// Copies the four bytes out, so the offset needs no alignment and a byte buffer is not read
// through another type. The value has the machine's byte order: 00 01 00 01 in memory reads as
// 0x01000100 on x86.
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

TEST(Exports, IdentificationRecordIsWrittenByteForByteAndNoFurther) {
  // The record ends at 0x210; the 16 bytes behind it are a guard that must come back unchanged.
  uint8_t info[0x210 + 16];
  // 0xFF is neither a terminator nor a letter of the name, so a byte the plug-in leaves alone can
  // be told from a zero it writes.
  memset(info, 0xFF, sizeof info);
  ASSERT_EQ(ThePlugin().DeviceGetInterfaceInfo(info), 0);

  const char name[] = "Kavelo Trell DM1105 DVB-S1";
  // sizeof counts the terminator: 26 characters and a zero make 27 bytes. The loop below then
  // wants bytes 27 to 255 still 0xFF, so a plug-in that zero-fills the field fails.
  EXPECT_EQ(memcmp(info, name, sizeof name), 0);
  for (size_t i = sizeof name; i < 256; ++i) ASSERT_EQ(info[i], 0xFF) << "name tail byte " << i;
  EXPECT_EQ(U32(info + 0x100), 0x01000100u);
  EXPECT_EQ(U32(info + 0x104), 0x01010000u);
  const char* contact = reinterpret_cast<const char*>(info + 0x108);
  // The search is bounded because an unterminated text would run on through the 0xFF fill. The
  // assertion on the length stops the test before strchr could read past the field.
  size_t contactLength = strnlen(contact, 256);
  ASSERT_LT(contactLength, 256u);
  EXPECT_NE(strchr(contact, '@'), nullptr);
  for (size_t i = 0x108 + contactLength + 1; i < 0x208; ++i) ASSERT_EQ(info[i], 0xFF) << "contact tail " << i;
  EXPECT_EQ(U32(info + 0x208), 0u);
  EXPECT_EQ(U32(info + 0x20C), 1u);
  for (size_t i = 0x210; i < sizeof info; ++i) ASSERT_EQ(info[i], 0xFF) << "past the record " << i;
}

TEST(Exports, TableHasThirteenDistinctEntriesAndLeavesTheFourteenthSlot) {
  void* table[14];
  // The marker shows which slots were written: the first 13 must lose it, and the last must keep
  // it.
  for (void*& slot : table) slot = reinterpret_cast<void*>(0xA5A5A5A5);
  ASSERT_EQ(ThePlugin().DeviceGetInterface(table), 0);
  for (int i = 0; i < 13; ++i) {
    EXPECT_NE(table[i], reinterpret_cast<void*>(0xA5A5A5A5)) << "entry " << i;
    // Compares each entry with those before it, which covers every pair once and catches one
    // function filed under two slots.
    for (int j = 0; j < i; ++j) EXPECT_NE(table[i], table[j]) << "entries " << j << " and " << i;
  }
  EXPECT_EQ(table[13], reinterpret_cast<void*>(0xA5A5A5A5));
}

// What each small operation answers; the same table is run closed and open.
struct SmallAnswer {
  const char* operation;
  // A plain function pointer: the lambdas in the table capture nothing and so convert to it.
  int32_t (*call)();
  // The expected return value with no card open; the next field is the one expected right after an
  // open.
  int32_t closed;
  int32_t open;
};

const SmallAnswer kSmallAnswers[] = {
    {"OpenCheckA", [] { return Ops().OpenCheckA(0x12345678); }, 1, 0},
    {"OpenCheckB", [] { return Ops().OpenCheckB(); }, 1, 0},
    {"IgnoredRequestA", [] { return Ops().IgnoredRequestA(0xFFFFFFFF); }, 0, 0},
    {"IgnoredRequestB", [] { return Ops().IgnoredRequestB(7); }, 0, 0},
    {"FixedStatusA", [] { return Ops().FixedStatusA(); }, 6, 6},
    {"FixedStatusB", [] { return Ops().FixedStatusB(); }, 6, 6},
    {"SetPacketCallback(null)", [] { return Ops().SetPacketCallback(nullptr); }, 0, 0},
    {"CloseDevice", [] { return Ops().CloseDevice(); }, 0, 0},
};

const uint8_t kCapsExpected[24] = {1, 12, 30, 40, 50, 70, 0, 60, 0, 0, 0, 0,
                                   1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0};

TEST(SmallOperations, AnswerByStateAndCallNoDriverWhenClosed) {
  SimDrivers drivers;
  // Runs every row, CloseDevice too, since closing a closed card must also answer 0. The card has
  // to be closed on entry, so a test that runs earlier must not leave it open.
  for (const SmallAnswer& a : kSmallAnswers) EXPECT_EQ(a.call(), a.closed) << a.operation << " closed";
  // One byte more than the 24 that GetCaps fills; the last shows a write past the end.
  uint8_t caps[25];
  memset(caps, 0xEE, sizeof caps);
  EXPECT_EQ(Ops().GetCaps(caps), 1);
  for (uint8_t b : caps) ASSERT_EQ(b, 0xEE) << "GetCaps wrote while closed";
  uint8_t record[32] = {};
  EXPECT_EQ(Ops().Tune(record, 0), 1);
  EXPECT_EQ(Ops().GetSignal(record, 0), 1);
  EXPECT_TRUE(CallNames().empty()) << "a closed plug-in called the driver";

  for (const SmallAnswer& a : kSmallAnswers) {
    if (strcmp(a.operation, "CloseDevice") == 0) continue;  // closes: checked below
    // Asked for before each row, though only the first pass finds the card closed: later passes
    // rely on an open of an open card answering 0.
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    EXPECT_EQ(a.call(), a.open) << a.operation << " open";
  }
  memset(caps, 0xEE, sizeof caps);
  EXPECT_EQ(Ops().GetCaps(caps), 0);
  EXPECT_EQ(memcmp(caps, kCapsExpected, 24), 0);
  EXPECT_EQ(caps[24], 0xEE);
  // This is the close the loop skipped. The calls after it check that the answers go back to those
  // of a closed card.
  EXPECT_EQ(Ops().CloseDevice(), 0);
  EXPECT_EQ(Ops().OpenCheckA(0), 1);
  EXPECT_EQ(Ops().OpenCheckB(), 1);
  EXPECT_EQ(Ops().GetCaps(caps), 1);
}

TEST(Lifecycle, OpenAndCloseDriveTheCardInOrder) {
  SimDrivers drivers;
  // A made-up handle will do, because no key is pressed in this test.
  HWND window = reinterpret_cast<HWND>(0x1234);
  ASSERT_EQ(Ops().OpenDevice(99, window), 0);
  std::vector<SimCall> open = Calls();
  ASSERT_EQ(CallNames(), (std::vector<std::string>{"HalOpenDevice", "HalSetTSPassMode", "HalRegIRkeyCallback"}));
  EXPECT_EQ(open[1].args[0], 1u);
  EXPECT_NE(open[2].args[0], 0u) << "no key callback registered";
  EXPECT_EQ(open[2].args[1], 0u);
  EXPECT_EQ(open[2].args[2], 0u);

  // Empties the call record, so that the indices and the count below cover the close alone.
  SimCard_Reset();
  DWORD before = GetTickCount();
  ASSERT_EQ(Ops().CloseDevice(), 0);
  // The time is taken around the whole close. The unsigned difference stays right even if the tick
  // count wraps in between.
  EXPECT_GE(GetTickCount() - before, 90u) << "no pause between LockTuner and CancelLock";
  std::vector<SimCall> close = Calls();
  ASSERT_EQ(CallNames(),
            (std::vector<std::string>{"HalUnregIRkeyCallback", "LockTuner", "CancelLock", "HalExitDevice"}));
  // This program never tunes, so every close hands over the all-zero block.
  const uint8_t zero[32] = {};
  EXPECT_EQ(memcmp(close[1].block, zero, 32), 0);
  EXPECT_EQ(Ops().CloseDevice(), 0);
  // Still the four calls of the first close, counted since the reset.
  EXPECT_EQ(SimCard_CallCount(), 4) << "a second close called the driver";
}

TEST(Lifecycle, CloseReleasesBothDriverLibraries) {
  {
    SimDrivers drivers;
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    ASSERT_EQ(Ops().CloseDevice(), 0);
  }
  // GetModuleHandleA adds no reference and returns null only once the library is unloaded, so one
  // load left without its FreeLibrary shows here.
  EXPECT_EQ(GetModuleHandleA("Hal.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleA("TunerS.dll"), nullptr);
}

TEST(Lifecycle, SecondOpenKeepsTheOpenCardAndOneCloseReleasesIt) {
  {
    SimDrivers drivers;
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    // Counted after the first open, so any handle the second one takes and keeps makes the numbers
    // differ.
    int handles = simtest::ProcessHandleCount();
    EXPECT_EQ(Ops().OpenDevice(0, nullptr), 0);
    EXPECT_EQ(simtest::ProcessHandleCount(), handles);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"HalOpenDevice", "HalSetTSPassMode", "HalRegIRkeyCallback"}));
    EXPECT_EQ(Ops().OpenCheckB(), 0);
    // Opens are not counted: after two of them a single close must leave the card closed.
    ASSERT_EQ(Ops().CloseDevice(), 0);
    EXPECT_EQ(Ops().OpenCheckB(), 1);
  }
  EXPECT_EQ(GetModuleHandleA("Hal.dll"), nullptr);
}

// Every open builds a capture graph, and Wine's graph manager and device enumerator keep a
// few events and registry keys per use. The handles the plug-in takes itself are mutexes,
// files and threads: those are counted, by kind.
TEST(Lifecycle, ManyCyclesDoNotGrowTheHandleCount) {
  SimDrivers drivers;
  // One cycle before counting, so that handles taken once and kept, such as the named mutex, are
  // already in the baseline.
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  ASSERT_EQ(Ops().CloseDevice(), 0);
  // One sample handle of each kind tells the counter what to look for. The samples are counted
  // too, so a count of zero means the counting failed, and comparing zero with zero later would
  // prove nothing.
  HANDLE mutexKind = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE fileKind = CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE threadKind = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
  const HANDLE kinds[] = {mutexKind, fileKind, threadKind};
  int first[3];
  for (int k = 0; k < 3; ++k) {
    first[k] = simtest::ProcessHandleCountLike(kinds[k]);
    ASSERT_GT(first[k], 0) << "kind " << k;
  }
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    ASSERT_EQ(Ops().CloseDevice(), 0);
  }
  // A leak of one handle per cycle would show as the first count plus 50.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(simtest::ProcessHandleCountLike(kinds[k]), first[k]) << "mutex, file, thread: " << k;
  for (HANDLE h : kinds) CloseHandle(h);
}

TEST(Lifecycle, TheNamedMutexServesOtherUsersWhileTheCardIsClosed) {
  {
    SimDrivers drivers;
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    ASSERT_EQ(Ops().CloseDevice(), 0);
  }
  // OpenMutexA never creates a mutex, and a named one vanishes with its last handle. Success
  // therefore means a handle to it was kept across the close.
  HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, "DM1105_DM1105_Mutex");
  ASSERT_NE(other, nullptr) << "the mutex is gone after a close";
  {
    // A zero timeout tries once without waiting. The inner block gives the mutex back before its
    // handle is closed.
    simtest::MutexHold hold(other, 0);
    EXPECT_EQ(hold.wait(), WAIT_OBJECT_0) << "a closed card left the mutex owned";
  }
  CloseHandle(other);
}

// The log's one line: a time stamp, a blank, the message, CR LF.
std::string LineRegex(const std::string& message) { return "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] " + message + "\r\n"; }

// A pair of driver folders to bind against, and the name the log line must then give.
struct MissingName {
  const char* halFolder;
  const char* tunerFolder;
  const char* logged;
};

// An absent library is logged like one that lacks its first name: with no TunerS.dll the line
// names LockTuner, just as in the row where only LockTuner is missing.
const MissingName kMissingNames[] = {
    {"without_HalOpenDevice", "full", "HalOpenDevice"},
    {"without_HalExitDevice", "full", "HalExitDevice"},
    {"without_HalRegIRkeyCallback", "full", "HalRegIRkeyCallback"},
    {"without_HalUnregIRkeyCallback", "full", "HalUnregIRkeyCallback"},
    {"without_HalSetTSPassMode", "without_LockTuner", "HalSetTSPassMode"},  // Hal's name comes first
    {"full", "without_LockTuner", "LockTuner"},
    {"full", "without_GetLockStatus", "GetLockStatus"},
    {"full", "without_GetSignalStrength", "GetSignalStrength"},
    {"full", "without_GetSignalQuality", "GetSignalQuality"},
    {"full", "without_CancelLock", "CancelLock"},
    {"full", "", "LockTuner"},         // TunerS.dll absent
    {"", "full", "HalOpenDevice"},     // Hal.dll absent
};

TEST(Binding, EachMissingNameFailsTheOpenWithOneLogLineAndReleasesBothLibraries) {
  for (const MissingName& m : kMissingNames) {
    SCOPED_TRACE(std::string("Hal ") + m.halFolder + ", TunerS " + m.tunerFolder);
    // A new directory for each row, so the log read below holds only this row's lines.
    ScratchDir dir("bind");
    {
      SimDrivers drivers(m.halFolder, m.tunerFolder);
      EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1);
      EXPECT_EQ(Ops().OpenCheckA(0), 1);
      EXPECT_TRUE(CallNames().empty()) << "the card was driven after a failed bind";
    }
    // regex_match must cover the whole file, so a second line or stray text fails as surely as a
    // missing line.
    EXPECT_TRUE(std::regex_match(dir.Read("Kavelo_Trell.log"), std::regex(LineRegex(std::string("Error on ") + m.logged))))
        << "log: " << dir.Read("Kavelo_Trell.log");
    EXPECT_EQ(GetModuleHandleA("Hal.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleA("TunerS.dll"), nullptr);
  }
}

TEST(Log, LinesAppendInTheCurrentDirectoryOfTheMoment) {
  ScratchDir first("log1");
  {
    // Two failed opens in one directory: the second must add its line and not replace the first.
    SimDrivers drivers("full", "without_CancelLock");
    EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1);
    EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1);
  }
  std::string twoLines = LineRegex("Error on CancelLock") + LineRegex("Error on CancelLock");
  EXPECT_TRUE(std::regex_match(first.Read("Kavelo_Trell.log"), std::regex(twoLines)));
  {
    // The current directory changes while the plug-in stays loaded, so a log path fixed at the
    // first write would fail here. A different name is missing this time, which makes a misplaced
    // line easy to recognise.
    ScratchDir second("log2");
    SimDrivers drivers("full", "without_GetSignalQuality");
    EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1);
    EXPECT_TRUE(std::regex_match(second.Read("Kavelo_Trell.log"), std::regex(LineRegex("Error on GetSignalQuality"))));
  }
  EXPECT_TRUE(std::regex_match(first.Read("Kavelo_Trell.log"), std::regex(twoLines)))
      << "a line went to the earlier directory";
}

TEST(Log, AFileHeldWithoutSharingLosesTheLineSilently) {
  ScratchDir dir("held");
  // Share mode 0 makes any other open of the file fail until this handle is closed. CREATE_NEW
  // also ensures that no earlier log is there, so the size starts at zero.
  HANDLE held = CreateFileA("Kavelo_Trell.log", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  {
    SimDrivers drivers("full", "without_LockTuner");
    // The open reports the same failure whether or not its line could be written.
    EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1);
  }
  EXPECT_EQ(GetFileSize(held, nullptr), 0u);
  CloseHandle(held);
  // With the file free again the next failure is written as usual.
  {
    SimDrivers drivers("full", "without_LockTuner");
    EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1);
  }
  // Exactly one line: the one lost earlier is not kept back and written later.
  EXPECT_TRUE(std::regex_match(dir.Read("Kavelo_Trell.log"), std::regex(LineRegex("Error on LockTuner"))));
}

}  // namespace
