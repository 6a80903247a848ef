#pragma once
// The card's two GPIO lines as open-drain wires shared by the driver's pin operations (the
// master) and the attached devices. Every driver call advances the model's clock by two
// ticks; a device answers a falling SCL one tick later. The model decodes start, stop, bytes
// and acknowledges from the line changes, hands the bytes to the devices, and notes every
// protocol fault it sees.
#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "slave_set.h"

namespace sim::bus {

constexpr uint32_t kSda = 13;
constexpr uint32_t kScl = 14;

struct LineLevels {
  uint64_t tick;
  uint8_t sda;
  uint8_t scl;
};

class GpioBus {
 public:
  explicit GpioBus(const SlaveSet& slaves);
  // Lines released and high, history, events, faults, scripts and registers cleared.
  void Reset();
  // Forgets events, pulses, faults, history and the call count, the clock starting again at 0;
  // the lines, the decoder, the scripts and the registers stay as they are.
  void ClearRecords();

  // The driver's operations; each returns the driver's result, 1 unless scripted.
  int32_t SetDirection(uint32_t line, uint32_t direction);
  int32_t Drive(uint32_t line, uint32_t level);
  int32_t Sample(uint32_t line, uint8_t* level);
  int32_t WriteRegister(uint32_t reg, uint32_t value);
  int32_t ReadRegister(uint32_t reg, uint32_t* value);

  // Driver call number index (0 = first since Reset) returns result. A result with bit 0
  // clear leaves the call's out-parameter unfilled; the call acts on the lines all the same.
  void ScriptResult(uint32_t index, int32_t result) { scripted_[index] = result; }
  // Byte number index that the master sends (address and data, 0 = first since Reset) goes
  // unacknowledged whatever the device says.
  void DropAcknowledge(uint32_t index) { droppedAcks_.insert(index); }
  void SetRegister(uint32_t reg, uint32_t value) { registers_[reg] = value; }
  uint32_t Register(uint32_t reg) const;

  uint32_t DriverCalls() const { return calls_; }
  // "S", "Sr", "P"; a byte the master sent as "A0+" (acknowledged) or "A0-"; a byte the
  // master received as "<5A+" (it acknowledged) or "<5A-"; separated by blanks.
  std::string Events() const;
  // SDA at every rising SCL edge, as '0' and '1'.
  const std::string& Pulses() const { return pulses_; }
  const std::vector<std::string>& Faults() const { return faults_; }
  // Levels after every change, starting with the levels at tick 0.
  const std::vector<LineLevels>& History() const { return history_; }

 private:
  enum class Phase { Idle, Address, MasterSends, MasterReceives };
  struct MasterPin {
    uint32_t direction;
    uint8_t level;
  };

  // Counts the call, advances the clock and gives the call's result.
  int32_t BeginCall();
  bool KnownLine(uint32_t line, const char* what);
  uint8_t SdaLevel() const;
  uint8_t SclLevel() const;
  // Recomputes the line levels after a change of master pins and reacts to the edges.
  void Settle();
  void OnSdaChangeWhileClockHigh();
  void OnClockRise();
  void OnClockFall();
  void AfterEightBits();
  void AfterNinthBit();
  void DriveNextBitFromSlave();
  void LoadByteFromSlave();
  void Fault(const std::string& what);
  void Note(const std::string& event) { events_.push_back(event); }
  void RecordLevels(uint64_t tick);

  const SlaveSet& slaves_;
  MasterPin sdaPin_{}, sclPin_{};
  bool slaveHoldsSda_ = false;
  uint8_t sda_ = 1, scl_ = 1;
  uint64_t tick_ = 0;
  uint32_t calls_ = 0;

  Phase phase_ = Phase::Idle;
  I2cSlave* selected_ = nullptr;
  int bitCount_ = 0;  // bits of the current 9-bit frame clocked so far
  bool risePending_ = false;      // SCL rose and no start or stop has taken the bit back
  uint8_t pendingBit_ = 1;       // SDA at the last rising clock
  bool masterDroveSda_ = false;  // the master drove SDA at the last rising clock
  uint8_t shift_ = 0;
  uint8_t outgoing_ = 0;  // the byte a device is sending
  bool acked_ = false;    // the last acknowledge slot was low
  bool reading_ = false;  // the last address byte asked to read
  uint32_t sentBytes_ = 0;

  std::map<uint32_t, int32_t> scripted_;
  std::set<uint32_t> droppedAcks_;
  std::map<uint32_t, uint32_t> registers_;
  std::vector<std::string> events_;
  std::string pulses_;
  std::vector<std::string> faults_;
  std::vector<LineLevels> history_;
};

}  // namespace sim::bus
