// The whole packet road as the grabber drives it: the buffer callback with the shared named
// mutex and a host callback, timed with the performance counter. Under Wine every call on a
// named mutex is a round trip to wineserver, so the floor is a bare wait and release of the
// same mutex, measured in the same run; the road's own work is compared with a plain copy
// of the sample. Prints, per sample length, the check callback <= floor + 1.25 x copy, and
// for scale what a plain copy under the same mutex costs. Run with --quick for a smoke run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugin/core/ts_packet.h"
#include "bench/misaligned_sample.h"
#include "plugin/device_state.h"
#include "plugin/delivery.h"

namespace {

using trell::kPacketSize;

volatile int32_t delivered = 0;

int32_t __stdcall CountPacket(const uint8_t*, int32_t) {
  delivered = delivered + 1;
  return 0;
}

using bench::MisalignedSample;

// 512 whole packets: the longest sample measured.
constexpr int32_t kLargeSample = 512 * kPacketSize;
uint8_t copyArea[kLargeSample];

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

double Microseconds(LONGLONG ticks, double usPerTick) { return static_cast<double>(ticks) * usPerTick; }

double Median(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The wineserver floor drifts by tens of microseconds from one moment to the next, far more
// than the work measured on top of it, and a pause lets wineserver go idle so that the next
// round trip costs more. So a callback, a copy under the mutex and a bare pair are timed
// back to back, again and again; each such triple gives the callback's and the locked
// copy's excess over the pair of that same moment, and the median over all triples is
// reported. The plain copy, without the mutex, is timed on its own afterwards in long
// rounds (the counter steps 100 ns) and its fastest round is taken.
void Measure(int32_t length, int triples, double usPerTick) {
  const std::vector<uint8_t> sample = MisalignedSample(length);
  HANDLE mutex = trell::deviceState.deviceMutex;
  static const trell::BufferCallback graphCallback = trell::BeginPacketDelivery();
  std::vector<double> roadExcess, lockedCopyExcess, pairs;
  for (int k = 0; k < triples; ++k) {
    const LONGLONG t0 = Now();
    graphCallback(sample.data(), length);
    const LONGLONG t1 = Now();
    WaitForSingleObject(mutex, INFINITE);
    std::memcpy(copyArea, sample.data(), sample.size());
    asm volatile("" : : "r"(copyArea) : "memory");
    ReleaseMutex(mutex);
    const LONGLONG t2 = Now();
    WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
    const LONGLONG t3 = Now();
    roadExcess.push_back(Microseconds((t1 - t0) - (t3 - t2), usPerTick));
    lockedCopyExcess.push_back(Microseconds((t2 - t1) - (t3 - t2), usPerTick));
    pairs.push_back(Microseconds(t3 - t2, usPerTick));
  }
  constexpr int kCopies = 1000;
  double copy = 1e300;
  for (int k = 0; k < 20; ++k) {
    const LONGLONG t0 = Now();
    for (int c = 0; c < kCopies; ++c) {
      std::memcpy(copyArea, sample.data(), sample.size());
      asm volatile("" : : "r"(copyArea) : "memory");
    }
    copy = std::min(copy, Microseconds(Now() - t0, usPerTick) / kCopies);
  }
  const double road = Median(roadExcess), locked = Median(lockedCopyExcess), pair = Median(pairs);
  std::printf("%6d bytes: mutex pair %6.2f us; over the pair: callback %6.2f us, memcpy under the mutex %6.2f us; "
              "memcpy %6.3f us\n",
              length, pair, road, locked, copy);
  std::printf("%6d bytes: (callback - pair) / memcpy %5.2f, within pair + 1.25 x memcpy: %s; "
              "(memcpy under the mutex - pair) / memcpy %5.2f\n",
              length, road / copy, road <= 1.25 * copy ? "yes" : "no", locked / copy);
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
  const int triples = quick ? 20 : 3000;
  for (int32_t length : {kLargeSample, 100 * kPacketSize, 1000}) Measure(length, triples, usPerTick);
  std::printf("packets delivered: %ld\n", static_cast<long>(delivered));
  CloseHandle(mutex);
  return delivered > 0 ? 0 : 1;
}
