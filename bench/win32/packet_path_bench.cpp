// The whole packet road as the grabber drives it: TsBufferCallback with the shared named
// mutex and a host callback, timed with the performance counter. Under Wine every call on a
// named mutex is a round trip to wineserver, so the floor is a bare wait and release of the
// same mutex, measured in the same run; the road's own work is compared with a plain copy
// of the sample. Prints, per sample length, minimum and median of each and the check
// callback <= floor + 1.25 x copy. Run with --quick for a smoke run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ts_realigner.h"
#include "device_state.h"
#include "packet_path.h"

namespace {

using trell::kPacketSize;

volatile int32_t delivered = 0;

int32_t __stdcall CountPacket(const uint8_t*, int32_t) {
  delivered = delivered + 1;
  return 0;
}

// Starts one byte into the stream, like the native benchmark's samples.
std::vector<uint8_t> MisalignedSample(int32_t length) {
  std::vector<uint8_t> s(static_cast<std::size_t>(length), 0x5A);
  for (int32_t p = 1, k = 0; p < length; p += kPacketSize, ++k) {
    s[p] = trell::kSyncByte;
    if (p + 2 < length) {
      const trell::PID pid = k % 10 == 9 ? trell::kNullPid : static_cast<trell::PID>(0x100 + k % 8);
      s[p + 1] = static_cast<uint8_t>(pid >> 8);
      s[p + 2] = static_cast<uint8_t>(pid);
    }
  }
  return s;
}

uint8_t copyArea[trell::kBatchBytes];

double MicrosecondsPerTick() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return 1e6 / static_cast<double>(f.QuadPart);
}

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

struct Summary {
  double min;
  double median;
};

Summary Summarise(std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  return {us.front(), us[us.size() / 2]};
}

// The three measurements interleaved, so that a slow spell of wineserver hits all of them.
// The copy is repeated per sample to rise above the counter's 100 ns step.
void Measure(int32_t length, int rounds, double usPerTick) {
  const std::vector<uint8_t> sample = MisalignedSample(length);
  constexpr int kCopies = 50;
  std::vector<double> road, floor, copy;
  for (int k = 0; k < rounds; ++k) {
    LONGLONG t0 = Now();
    trell::TsBufferCallback(sample.data(), length);
    LONGLONG t1 = Now();
    WaitForSingleObject(trell::deviceState.deviceMutex, INFINITE);
    ReleaseMutex(trell::deviceState.deviceMutex);
    LONGLONG t2 = Now();
    for (int c = 0; c < kCopies; ++c) {
      std::memcpy(copyArea, sample.data(), sample.size());
      asm volatile("" : : "r"(copyArea) : "memory");
    }
    LONGLONG t3 = Now();
    road.push_back(static_cast<double>(t1 - t0) * usPerTick);
    floor.push_back(static_cast<double>(t2 - t1) * usPerTick);
    copy.push_back(static_cast<double>(t3 - t2) * usPerTick / kCopies);
  }
  const Summary r = Summarise(road), f = Summarise(floor), c = Summarise(copy);
  const bool minOk = r.min <= f.min + 1.25 * c.min;
  const bool medianOk = r.median <= f.median + 1.25 * c.median;
  std::printf("%6d bytes  callback %9.2f / %9.2f us  mutex pair %9.2f / %9.2f us  memcpy %7.2f / %7.2f us"
              "  (min / median)\n",
              length, r.min, r.median, f.min, f.median, c.min, c.median);
  std::printf("%6d bytes  (callback - pair) / memcpy: min %.2f, median %.2f; within pair + 1.25 x memcpy: "
              "min %s, median %s\n",
              length, (r.min - f.min) / c.min, (r.median - f.median) / c.median, minOk ? "yes" : "no",
              medianOk ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, trell::kDeviceMutexName);
  if (!mutex) {
    std::printf("cannot create \"%s\": error %lu\n", trell::kDeviceMutexName, GetLastError());
    return 1;
  }
  trell::deviceState.deviceMutex = mutex;
  trell::deviceState.tsCallback.store(&CountPacket);

  const double usPerTick = MicrosecondsPerTick();
  const int rounds = quick ? 5 : 400;
  for (int32_t length : {trell::kBatchBytes, 100 * kPacketSize, 1000}) Measure(length, rounds, usPerTick);
  std::printf("packets delivered: %ld\n", static_cast<long>(delivered));
  CloseHandle(mutex);
  return delivered > 0 ? 0 : 1;
}
