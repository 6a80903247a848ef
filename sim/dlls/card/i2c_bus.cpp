// The card's I2C bus behind the Hal stand-in: one EEPROM reached by the hardware transfer and
// by the GPIO lines, serialised by one lock, with QueryPerformanceCounter stamps.
#include <windows.h>

#include <string.h>

#include <fstream>
#include <string>

#include "sim/models/bus/eeprom.h"
#include "card_clock.h"
#include "common/win32/critical_section.h"
#include "sim/models/bus/gpio_bus.h"
#include "sim/models/bus/hardware_i2c.h"
#include "shared_eeprom.h"
#include "sim_card.h"
#include "sim/models/bus/slave_set.h"
#include "sim/models/bus/vcd.h"

namespace {

// Owns the EEPROM and the two ways to reach it, which share one slave set and therefore the same
// contents. Bus work goes through Locked; only the hold events are used outside the lock.
class CardBus {
 public:
  CardBus() : eeprom_(0xA0), hardware_(slaves_), lines_(slaves_) {
    // Both events are manual reset. This one starts set, so transfers pass until a test holds
    // them; transferHeld_ starts clear because none is waiting.
    holdLifted_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    transferHeld_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    slaves_.Attach(&eeprom_);
    // With a contents file (as in the demo folder) the EEPROM keeps what is written from one
    // program to the next and is the same for every program; tests start from an erased one.
    kept_ = sim::card::SharedEeprom::ForContentsFile(eeprom_);
  }

  // Runs f on the bus under the lock, with the EEPROM as every program has it.
  template <typename F>
  auto Locked(F f) {
    // Writes of other programs are taken in before f and its own are published after it, all under
    // one hold of the lock. The result is kept in a variable across the publishing, so f must
    // return something, which is why callers with nothing to say return 0. It is also a copy, so
    // text taken from the bus stays valid after the lock is released.
    common::win32::SectionHold hold(lock_);
    if (kept_) kept_->TakeOthersWrites(eeprom_);
    auto result = f();
    if (kept_) kept_->PublishWrites(eeprom_);
    return result;
  }

  // One GPIO or register call of the driver.
  template <typename F>
  int32_t DriverCall(F f) {
    // The stamp is taken under the lock, so stamps follow the order in which calls reach the bus.
    return Locked([&] {
      Stamp();
      return f(lines_);
    });
  }

  int32_t Transfer(uint32_t address, void* buffer, uint32_t count) {
    // Taken before any hold, so the transfer's record shows when the driver called, not when the
    // transfer was let through.
    const int64_t stamp = sim::card::CounterNow();
    // A zero timeout only tests the event. A held transfer waits here without the lock, so a test
    // can still read or change the bus meanwhile, and transferHeld_ tells WaitForHeld that the
    // driver has arrived.
    if (WaitForSingleObject(holdLifted_, 0) == WAIT_TIMEOUT) {
      SetEvent(transferHeld_);
      WaitForSingleObject(holdLifted_, INFINITE);
      ResetEvent(transferHeld_);
    }
    return Locked([&] {
      Stamp();
      return hardware_.Transfer(static_cast<uint8_t>(address), static_cast<uint8_t*>(buffer), count, stamp);
    });
  }

  void Reset() {
    Locked([&] {
      eeprom_.Erase();
      hardware_.Reset();
      lines_.Reset();
      firstStamp_ = lastStamp_ = 0;
      return 0;
    });
    // Done after the wipe and outside the lock: a transfer held until now goes on against the
    // erased EEPROM.
    Hold(false);
    ResetEvent(transferHeld_);
  }

  // The event means "not held", so holding clears it and letting go sets it, which releases every
  // waiting transfer at once.
  void Hold(bool hold) {
    if (hold)
      ResetEvent(holdLifted_);
    else
      SetEvent(holdLifted_);
  }
  bool WaitForHeld(DWORD ms) { return WaitForSingleObject(transferHeld_, ms) == WAIT_OBJECT_0; }

  sim::bus::Eeprom& eeprom() { return eeprom_; }
  sim::bus::HardwareI2c& hardware() { return hardware_; }
  sim::bus::GpioBus& lines() { return lines_; }
  // Gives the first and last stamp since the previous take, then starts a new span. Zero stands
  // for "no call yet", so the result is false when nothing was stamped. Call it under the lock.
  bool TakeStamps(int64_t* first, int64_t* last) {
    *first = firstStamp_;
    *last = lastStamp_;
    firstStamp_ = lastStamp_ = 0;
    return *first != 0;
  }

 private:
  void Stamp() {
    lastStamp_ = sim::card::CounterNow();
    if (firstStamp_ == 0) firstStamp_ = lastStamp_;
  }

  common::win32::CriticalSection lock_;
  HANDLE holdLifted_;
  HANDLE transferHeld_;
  // Declared before hardware_ and lines_, which are constructed from it: members are built in the
  // order of declaration.
  sim::bus::SlaveSet slaves_;
  sim::bus::Eeprom eeprom_;
  sim::bus::HardwareI2c hardware_;
  sim::bus::GpioBus lines_;
  int64_t firstStamp_ = 0;
  int64_t lastStamp_ = 0;
  std::unique_ptr<sim::card::SharedEeprom> kept_;  // null: nothing kept
};

CardBus& TheBus() {
  static CardBus bus;
  return bus;
}

// Returns the full length even when the text is cut, so a caller can tell that its buffer was too
// small: "abcdef" into size 4 leaves "abc" with its terminator and returns 6. A size of zero or
// less writes nothing.
int CopyText(const std::string& text, char* out, int size) {
  if (size > 0) {
    size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

void SimI2c_Reset(void) { TheBus().Reset(); }

void SimI2c_ClearRecords(void) {
  TheBus().Locked([] {
    TheBus().lines().ClearRecords();
    return 0;
  });
}

void SimI2c_FailTransfers(uint32_t n) {
  TheBus().Locked([&] {
    TheBus().hardware().FailNext(n);
    return 0;
  });
}

int SimI2c_TransferCount(void) {
  return TheBus().Locked([] { return static_cast<int>(TheBus().hardware().Records().size()); });
}

int SimI2c_GetTransfer(int index, SimI2cTransfer* out) {
  return TheBus().Locked([&] {
    const auto& records = TheBus().hardware().Records();
    // An index outside the records returns 0 and leaves *out untouched.
    if (index < 0 || index >= static_cast<int>(records.size())) return 0;
    const sim::bus::TransferRecord& r = records[index];
    *out = SimI2cTransfer{r.address, r.count, r.firstByte, r.result, r.stamp};
    return 1;
  });
}

void SimI2c_HoldTransfers(int hold) { TheBus().Hold(hold != 0); }
int SimI2c_WaitForHeldTransfer(uint32_t timeoutMs) { return TheBus().WaitForHeld(timeoutMs) ? 1 : 0; }

void SimI2c_SetDriverResult(uint32_t index, int32_t result) {
  TheBus().Locked([&] {
    TheBus().lines().ScriptResult(index, result);
    return 0;
  });
}

void SimI2c_DropAcknowledge(uint32_t index) {
  TheBus().Locked([&] {
    TheBus().lines().DropAcknowledge(index);
    return 0;
  });
}

void SimI2c_SetRegister(uint32_t reg, uint32_t value) {
  TheBus().Locked([&] {
    TheBus().lines().SetRegister(reg, value);
    return 0;
  });
}

uint32_t SimI2c_GetRegister(uint32_t reg) { return TheBus().Locked([&] { return TheBus().lines().Register(reg); }); }

void SimI2c_SetEepromByte(uint32_t offset, uint8_t value) {
  TheBus().Locked([&] {
    // Only the low byte of the offset counts, so 0x105 reaches byte 0x05.
    TheBus().eeprom().Poke(static_cast<uint8_t>(offset), value);
    return 0;
  });
}

uint8_t SimI2c_GetEepromByte(uint32_t offset) {
  return TheBus().Locked([&] { return TheBus().eeprom().Peek(static_cast<uint8_t>(offset)); });
}

uint32_t SimI2c_DriverCallCount(void) { return TheBus().Locked([] { return TheBus().lines().DriverCalls(); }); }

int SimI2c_TakeCallStamps(int64_t* first, int64_t* last) {
  return TheBus().Locked([&] { return TheBus().TakeStamps(first, last) ? 1 : 0; });
}

int SimI2c_Events(char* text, int size) {
  // Locked returns its own copy of the text, so the copying into the caller's buffer needs no
  // lock.
  return CopyText(TheBus().Locked([] { return TheBus().lines().Events(); }), text, size);
}

int SimI2c_Pulses(char* text, int size) {
  return CopyText(TheBus().Locked([] { return TheBus().lines().Pulses(); }), text, size);
}

// Unlike SimI2c_Events and SimI2c_Pulses, this returns the number of faults, not the text length.
// The text has one fault to a line.
int SimI2c_Faults(char* text, int size) {
  std::string all;
  int n = TheBus().Locked([&] {
    for (const std::string& f : TheBus().lines().Faults()) all += f + "\n";
    return static_cast<int>(TheBus().lines().Faults().size());
  });
  CopyText(all, text, size);
  return n;
}

int SimI2c_WriteVcd(const char* path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  TheBus().Locked([&] {
    sim::bus::WriteVcd(TheBus().lines().History(), out);
    return 0;
  });
  // Closing flushes what is still buffered, so the stream is tested only afterwards: a write that
  // fails at the end also gives 0.
  out.close();
  return out ? 1 : 0;
}

int32_t SimHal_I2cTransfer(uint32_t address, void* buffer, uint32_t count) {
  // Does not use DriverCall, because a transfer may have to wait for a hold before it takes the
  // lock.
  return TheBus().Transfer(address, buffer, count);
}

int32_t SimHal_SetGpioDirection(uint32_t line, uint32_t direction) {
  return TheBus().DriverCall([&](sim::bus::GpioBus& b) { return b.SetDirection(line, direction); });
}

int32_t SimHal_DriveGpio(uint32_t line, uint32_t level) {
  return TheBus().DriverCall([&](sim::bus::GpioBus& b) { return b.Drive(line, level); });
}

int32_t SimHal_ReadGpio(uint32_t line, uint8_t* level) {
  return TheBus().DriverCall([&](sim::bus::GpioBus& b) { return b.Sample(line, level); });
}

int32_t SimHal_WriteRegister(uint32_t reg, uint32_t value) {
  return TheBus().DriverCall([&](sim::bus::GpioBus& b) { return b.WriteRegister(reg, value); });
}

int32_t SimHal_ReadRegister(uint32_t reg, uint32_t* value) {
  return TheBus().DriverCall([&](sim::bus::GpioBus& b) { return b.ReadRegister(reg, value); });
}

}  // extern "C"
