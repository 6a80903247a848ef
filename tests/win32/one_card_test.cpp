// One card per machine: two programs using the simulated card at once share its tuner, so a
// tune in the second retunes the stream the first receives, and share its EEPROM, so that
// neither loses what the other wrote and the contents file holds every write as soon as it
// is made. The program is also the second program.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "tests/win32/support/scratch_dir.h"
#include "sim/dlls/card/sim_card.h"
#include "common/views/lock_block.h"
#include "dvb/ts/packet.h"

namespace {

const char kChildSwitch[] = "--second-program";
const char kChildDone[] = "TrellOneCardTest.SecondDone";
const char kParentGoOn[] = "TrellOneCardTest.FirstGoOn";

// Lock delay 0: a tune locks at once, so each step below sees its own tune's result.
const char kSky[] =
    "lnb 1 universal\n"
    "lnb 2 universal\n"
    "tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102\n"  // transport stream 1
    "tp 12188 H 27500 2 190 170 5000 301:0x300:0x301:0x302\n";  // transport stream 2

// The LockTuner block for a universal LNB, high band.
struct Tune {
  uint32_t frequencyMHz;
  uint8_t port;
  uint8_t polarity;  // 1 = 13 V (vertical), 2 = 18 V (horizontal)
};
constexpr Tune kFirst = {11778, 1, 1};
constexpr Tune kSecond = {12188, 2, 2};

void LockTo(const Tune& t) {
  uint8_t block[common::views::lock_block::kSize] = {};
  common::views::lock_block::LockFields f{};
  f.frequencyMHz = t.frequencyMHz;
  f.symbolRateKsps = 27500;
  f.switchMHz = 11700;
  f.lofHighMHz = 10600;
  f.lofLowMHz = 9750;
  f.diseqcPort = t.port;
  f.kuBand = 1;
  f.highBand = 1;
  f.polarity = t.polarity;
  common::views::lock_block::WriteLockFields(f, block);
  SimTuner_LockTuner(block);
}

// What a program's capture hardware receives now: the transport stream id of the PAT that
// opens each lock's stream, or -1 with no stream.
int StreamNow() {
  uint8_t p[dvb::ts::kPacketSize * 4];
  const uint32_t n = SimFilters_ReadStream(p, sizeof p);
  if (n < static_cast<uint32_t>(dvb::ts::kPacketSize) || p[0] != dvb::ts::kSyncByte || dvb::ts::Pid(p) != 0) return -1;
  return p[5 + 3] << 8 | p[5 + 4];
}

void WriteEepromByte(uint8_t offset, uint8_t value) {
  uint8_t message[2] = {offset, value};
  SimHal_I2cTransfer(0xA0, message, 2);
}

std::string FileText(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char chunk[512];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  fclose(f);
  return text;
}

// The byte at offset as the contents file holds it: the file's pairs in order after its comments.
int FileByte(const std::string& path, int offset) {
  const std::string text = FileText(path);
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#') {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (isspace(static_cast<unsigned char>(text[i]))) continue;
    if (count++ == offset) return static_cast<int>(strtoul(text.substr(i, 2).c_str(), nullptr, 16));
    ++i;
  }
  return -1;
}

std::string EnvironmentValue(const char* name) {
  char value[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? value : "";
}

// The second program: tunes elsewhere and writes a byte of its own, then says what it saw.
int RunSecondProgram(const char* resultPath) {
  SimHal_SetTSPassMode(1);
  const int before = StreamNow();
  LockTo(kSecond);
  const int locked = SimTuner_GetLockStatus();
  const int stream = StreamNow();
  const int firstsByte = SimI2c_GetEepromByte(0x40);
  WriteEepromByte(0x41, 0x22);
  FILE* out = fopen(resultPath, "w");
  if (!out) return 1;
  fprintf(out, "%d %d %d %d\n", before, locked, stream, firstsByte);
  fclose(out);
  HANDLE done = OpenEventA(EVENT_MODIFY_STATE, FALSE, kChildDone);
  HANDLE goOn = OpenEventA(SYNCHRONIZE, FALSE, kParentGoOn);
  if (!done || !goOn) return 1;
  SetEvent(done);
  // Stays until the first program has looked, as a second program still running would.
  WaitForSingleObject(goOn, 30000);
  return 0;
}

TEST(OneCard, ASecondProgramRetunesTheFirstsStreamAndBothKeepTheirEepromWrites) {
  const std::string eeprom = EnvironmentValue("TRELL_SIM_EEPROM");
  SimHal_SetTSPassMode(1);
  LockTo(kFirst);
  ASSERT_EQ(SimTuner_GetLockStatus(), 1);
  EXPECT_EQ(StreamNow(), 1) << "the first program's own tune";
  WriteEepromByte(0x40, 0x11);
  EXPECT_EQ(FileByte(eeprom, 0x40), 0x11) << "in the file as soon as the write is done";

  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, kChildDone);
  HANDLE goOn = CreateEventA(nullptr, TRUE, FALSE, kParentGoOn);
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string result = EnvironmentValue("TEMP") + "\\trell_one_card_second.txt";
  std::string command = std::string("\"") + self + "\" " + kChildSwitch + " \"" + result + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WaitForSingleObject(done, 30000), WAIT_OBJECT_0) << "the second program did not get through";

  int before = 0, locked = 0, stream = 0, firstsByte = 0;
  FILE* in = fopen(result.c_str(), "r");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(fscanf(in, "%d %d %d %d", &before, &locked, &stream, &firstsByte), 4);
  fclose(in);
  DeleteFileA(result.c_str());
  EXPECT_EQ(before, 1) << "the second program, before it tunes, receives what the card is tuned to";
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(stream, 2) << "the second program's tune";
  EXPECT_EQ(firstsByte, 0x11) << "the second program reads the first one's write";

  // The first program, still running, now receives the second's transponder from its start.
  EXPECT_EQ(SimTuner_GetLockStatus(), 1);
  EXPECT_EQ(StreamNow(), 2) << "retuned by the second program";
  EXPECT_EQ(SimI2c_GetEepromByte(0x41), 0x22) << "the first program reads the second one's write";
  EXPECT_EQ(FileByte(eeprom, 0x40), 0x11);
  EXPECT_EQ(FileByte(eeprom, 0x41), 0x22) << "neither write lost";

  SimTuner_CancelLock();
  SetEvent(goOn);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(pi.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(done);
  CloseHandle(goOn);
  EXPECT_EQ(SimTuner_GetLockStatus(), 0);

  // The file is replaced whole: no temporary file stays beside it.
  WIN32_FIND_DATAA found;
  HANDLE left = FindFirstFileA((eeprom + ".*.tmp").c_str(), &found);
  EXPECT_EQ(left, INVALID_HANDLE_VALUE) << "left behind: " << found.cFileName;
  if (left != INVALID_HANDLE_VALUE) FindClose(left);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], kChildSwitch) == 0) return RunSecondProgram(argv[2]);
  // The card reads its sky and its EEPROM's file at first use: both are set before.
  simtest::ScratchDir dir("onecard");
  FILE* sky = fopen((dir.path() + "\\sky.txt").c_str(), "w");
  FILE* eeprom = fopen((dir.path() + "\\eeprom.txt").c_str(), "w");
  if (!sky || !eeprom) return 1;
  fputs(kSky, sky);
  for (int i = 0; i < 256; ++i) fprintf(eeprom, "ff%c", i % 16 == 15 ? '\n' : ' ');
  fclose(sky);
  fclose(eeprom);
  SetEnvironmentVariableA("TRELL_SIM_SATELLITE", (dir.path() + "\\sky.txt").c_str());
  SetEnvironmentVariableA("TRELL_SIM_EEPROM", (dir.path() + "\\eeprom.txt").c_str());
  SetEnvironmentVariableA("TRELL_SIM_STREAM_PACE", "fast");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
