#include "packet_path.h"

#include <dshow.h>

#include <array>
#include <atomic>
#include <utility>

#include "core/ts_realigner.h"
#include "device_state.h"
#include "host_wait.h"
#include "module_pin.h"

namespace trell {
namespace {

// Lives as long as the plug-in; touched only with deviceMutex held, or while no road is open.
TsRealigner tsRealigner;

// One graph's way to the host.
struct GraphRoad {
  std::atomic<bool> open{false};
  CallsInProgress deliveries;
  IBaseFilter* grabberLetGo = nullptr;  // host threads only; set while a graph let go keeps it
};

// With all of them kept by graphs let go that still run, an open fails.
constexpr int kGraphRoads = 4;
GraphRoad roads[kGraphRoads];
int currentRoad = kGraphRoads - 1;  // host threads only

// The host may change its callback at any time without the lock: every packet reads the
// current one, and with none registered the packet is dropped.
struct HostPacketSink {
  void operator()(TsPacketView packet) const {
    const TsPacketCallback host = deviceState.tsCallback.load();
    if (host) host(packet.data(), kPacketSize);
  }
};

int32_t DeliverSample(GraphRoad& road, const uint8_t* data, int32_t length) {
  CountedCall counted(road.deliveries);
  // A closed road does not wait for the mutex: a graph let go may stream on at full speed.
  if (!road.open.load()) return 0;
  DeviceMutexHold hold;
  // Looked at again: the close may have begun while this sample waited for the mutex.
  if (road.open.load()) RealignBuffer(tsRealigner, data, length, HostPacketSink{});
  return 0;
}

template <int Road>
int32_t TRELL_CDECL TsBufferCallback(const uint8_t* data, int32_t length) {
  return DeliverSample(roads[Road], data, length);
}

template <int... Road>
constexpr std::array<BufferCallback, sizeof...(Road)> RoadCallbacks(std::integer_sequence<int, Road...>) {
  return {&TsBufferCallback<Road>...};
}
constexpr std::array<BufferCallback, kGraphRoads> kRoadCallbacks =
    RoadCallbacks(std::make_integer_sequence<int, kGraphRoads>{});

// A grabber that reports Stopped, with no change lingering, takes no further sample; one
// still inside the callback is let finish first.
void FreeRoadsOfStoppedGraphs() {
  for (GraphRoad& road : roads) {
    if (!road.grabberLetGo) continue;
    FILTER_STATE state = State_Running;
    if (road.grabberLetGo->GetState(0, &state) != S_OK || state != State_Stopped) continue;
    if (!road.deliveries.None()) continue;
    road.grabberLetGo->Release();
    road.grabberLetGo = nullptr;
  }
}

}  // namespace

BufferCallback BeginPacketDelivery() {
  FreeRoadsOfStoppedGraphs();
  // The bytes carried from the last graph's stream are no start of a packet of the next one:
  // joined to its first bytes they would forge a packet of two streams. No road is open and
  // no delivery is in progress here, so the mutex is not needed.
  tsRealigner.carryCount = 0;
  // The roads are taken in turn, so that a graph just closed is not followed by one on its
  // own callback.
  for (int step = 1; step <= kGraphRoads; ++step) {
    const int r = (currentRoad + step) % kGraphRoads;
    if (roads[r].grabberLetGo) continue;
    currentRoad = r;
    roads[r].open.store(true);
    return kRoadCallbacks[r];
  }
  return nullptr;
}

void EndPacketDelivery() {
  GraphRoad& road = roads[currentRoad];
  road.open.store(false);
  WaitUntilNoneInProgress(road.deliveries);
}

void KeepRoadOfGraphLetGo(IBaseFilter* grabber) {
  if (!grabber) return;
  roads[currentRoad].grabberLetGo = grabber;
  KeepPluginLoaded();
}

}  // namespace trell
