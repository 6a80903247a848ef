#include "gpio_bus.h"

#include <stdio.h>

namespace sim::bus {
namespace {

constexpr uint32_t kOutput = 0;
constexpr uint32_t kInput = 1;

std::string Hex(uint8_t byte) {
  char text[3];
  snprintf(text, sizeof text, "%02X", byte);
  return text;
}

}  // namespace

GpioBus::GpioBus(const SlaveSet& slaves) : slaves_(slaves) { Reset(); }

void GpioBus::Reset() {
  // Both pins start as released inputs with their output latches high.
  sdaPin_ = {kInput, 1};
  sclPin_ = {kInput, 1};
  slaveHoldsSda_ = false;
  sda_ = scl_ = 1;
  phase_ = Phase::Idle;
  selected_ = nullptr;
  bitCount_ = 0;
  shift_ = 0;
  outgoing_ = 0;
  acked_ = false;
  reading_ = false;
  risePending_ = false;
  pendingBit_ = 1;
  masterDroveSda_ = false;
  scripted_.clear();
  droppedAcks_.clear();
  registers_.clear();
  ClearRecords();
}

void GpioBus::ClearRecords() {
  tick_ = 0;
  calls_ = 0;
  sentBytes_ = 0;
  events_.clear();
  pulses_.clear();
  faults_.clear();
  history_.clear();
  RecordLevels(0);
}

uint32_t GpioBus::Register(uint32_t reg) const {
  auto it = registers_.find(reg);
  return it == registers_.end() ? 0 : it->second;
}

std::string GpioBus::Events() const {
  std::string text;
  for (const std::string& e : events_) {
    if (!text.empty()) text += ' ';
    text += e;
  }
  return text;
}

int32_t GpioBus::BeginCall() {
  tick_ += 2;
  auto it = scripted_.find(calls_++);
  return it == scripted_.end() ? 1 : it->second;
}

bool GpioBus::KnownLine(uint32_t line, const char* what) {
  if (line == kSda || line == kScl) return true;
  Fault(std::string(what) + " of unknown line " + std::to_string(line));
  return false;
}

int32_t GpioBus::SetDirection(uint32_t line, uint32_t direction) {
  int32_t result = BeginCall();
  if (!KnownLine(line, "direction")) return 0;
  if (direction != kOutput && direction != kInput) {
    Fault("direction " + std::to_string(direction) + " for line " + std::to_string(line));
    return 0;
  }
  (line == kSda ? sdaPin_ : sclPin_).direction = direction;
  Settle();
  return result;
}

int32_t GpioBus::Drive(uint32_t line, uint32_t level) {
  int32_t result = BeginCall();
  if (!KnownLine(line, "drive")) return 0;
  (line == kSda ? sdaPin_ : sclPin_).level = (level & 0xFF) != 0 ? 1 : 0;
  // A device sending a 0 keeps SDA low whatever the master does: no stop can come.
  if (line == kSda && sdaPin_.level == 1 && scl_ == 1 && slaveHoldsSda_) Fault("SDA held low by the device against a stop");
  Settle();
  return result;
}

int32_t GpioBus::Sample(uint32_t line, uint8_t* level) {
  int32_t result = BeginCall();
  if (!KnownLine(line, "read")) return 0;
  if (line == kScl) Fault("SCL read");
  if (line == kSda && sdaPin_.direction == kOutput) Fault("SDA read while driven as output");
  if (result & 1) *level = line == kSda ? sda_ : scl_;
  return result;
}

int32_t GpioBus::WriteRegister(uint32_t reg, uint32_t value) {
  int32_t result = BeginCall();
  registers_[reg] = value;
  return result;
}

int32_t GpioBus::ReadRegister(uint32_t reg, uint32_t* value) {
  int32_t result = BeginCall();
  if (result & 1) *value = Register(reg);
  return result;
}

// Open drain: a line is low when any side pulls it low.
uint8_t GpioBus::SdaLevel() const {
  bool masterPulls = sdaPin_.direction == kOutput && sdaPin_.level == 0;
  return masterPulls || slaveHoldsSda_ ? 0 : 1;
}

uint8_t GpioBus::SclLevel() const { return sclPin_.direction == kOutput && sclPin_.level == 0 ? 0 : 1; }

void GpioBus::Settle() {
  const uint8_t scl = SclLevel();
  const uint8_t sda = SdaLevel();
  if (scl != scl_) {
    scl_ = scl;
    RecordLevels(tick_);
    if (scl) {
      OnClockRise();
    } else {
      OnClockFall();
      // A device answers the falling clock one tick later.
      const uint8_t answered = SdaLevel();
      if (answered != sda_) {
        sda_ = answered;
        RecordLevels(tick_ + 1);
      }
    }
  } else if (sda != sda_) {
    sda_ = sda;
    RecordLevels(tick_);
    if (scl_) OnSdaChangeWhileClockHigh();
  }
}

// SDA may change under a high clock only as a start or stop, and only between frames.
void GpioBus::OnSdaChangeWhileClockHigh() {
  if (bitCount_ != 0)
    Fault(std::string(sda_ ? "stop" : "start") + " after " + std::to_string(bitCount_) + " bits of a frame");
  if (sda_) {
    Note("P");
    phase_ = Phase::Idle;
  } else {
    Note(phase_ == Phase::Idle ? "S" : "Sr");
    phase_ = Phase::Address;
  }
  selected_ = nullptr;
  bitCount_ = 0;
  shift_ = 0;
  risePending_ = false;
}

// A rising clock only proposes a bit: a start or stop before the clock falls again takes
// it back (the set-up of a repeated start or stop raises SCL first).
void GpioBus::OnClockRise() {
  risePending_ = true;
  pendingBit_ = sda_;
  masterDroveSda_ = sdaPin_.direction == kOutput;
}

void GpioBus::OnClockFall() {
  if (!risePending_) return;  // the clock rose before a start: no bit
  risePending_ = false;
  if (phase_ == Phase::Idle) {
    Fault("clock pulse outside a transfer");
    return;
  }
  pulses_ += static_cast<char>('0' + pendingBit_);
  const bool deviceSends = (phase_ == Phase::MasterReceives) == (bitCount_ < 8);
  if (deviceSends && masterDroveSda_) Fault("SDA driven by the master while the device sends");
  if (bitCount_ < 8) {
    shift_ = static_cast<uint8_t>(shift_ << 1 | pendingBit_);
  } else {
    acked_ = pendingBit_ == 0;
    Note((phase_ == Phase::MasterReceives ? "<" : "") + Hex(shift_) + (acked_ ? "+" : "-"));
  }
  ++bitCount_;
  if (bitCount_ == 8)
    AfterEightBits();
  else if (bitCount_ == 9)
    AfterNinthBit();
  else if (phase_ == Phase::MasterReceives)
    DriveNextBitFromSlave();
}

// The acknowledge slot: a device pulls SDA for a byte it takes; the master's own
// acknowledge follows a byte it receives.
void GpioBus::AfterEightBits() {
  if (phase_ == Phase::MasterReceives) {
    slaveHoldsSda_ = false;
    return;
  }
  const bool dropped = droppedAcks_.count(sentBytes_++) != 0;
  bool ack = false;
  if (phase_ == Phase::Address) {
    reading_ = (shift_ & 1) != 0;
    selected_ = dropped ? nullptr : slaves_.Find(shift_);
    if (selected_) selected_->Begin(reading_);
    ack = selected_ != nullptr;
  } else {
    ack = !dropped && selected_ && selected_->WriteByte(shift_);
  }
  slaveHoldsSda_ = ack;
}

void GpioBus::AfterNinthBit() {
  bitCount_ = 0;
  shift_ = 0;
  slaveHoldsSda_ = false;
  if (phase_ == Phase::Address) {
    phase_ = reading_ ? Phase::MasterReceives : Phase::MasterSends;
    if (reading_) LoadByteFromSlave();
  } else if (phase_ == Phase::MasterReceives) {
    // A not-acknowledge ends what the device sends; it lets SDA go.
    if (!acked_) selected_ = nullptr;
    LoadByteFromSlave();
  }
}

void GpioBus::LoadByteFromSlave() {
  outgoing_ = selected_ ? selected_->ReadByte() : 0xFF;
  slaveHoldsSda_ = (outgoing_ & 0x80) == 0;
}

void GpioBus::DriveNextBitFromSlave() {
  const int bit = 8 - 1 - bitCount_;
  slaveHoldsSda_ = ((outgoing_ >> bit) & 1) == 0;
}

void GpioBus::Fault(const std::string& what) {
  faults_.push_back("call " + std::to_string(calls_) + ": " + what);
}

void GpioBus::RecordLevels(uint64_t tick) { history_.push_back({tick, sda_, scl_}); }

}  // namespace sim::bus
