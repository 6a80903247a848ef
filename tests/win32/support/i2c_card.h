#pragma once
// A test on the simulated card's I2C bus: the full Hal stand-in in place, the bus reset, and
// I2C.dll loaded by name on top of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counter_clock.h"
#include "i2c_view.h"
#include "sim/dlls/card/sim_card.h"
#include "sim_drivers.h"

namespace simtest {

class I2cCard : public ::testing::Test {
 protected:
  I2cCard() : drivers_("full", "") { SimI2c_Reset(); }

  const client::I2cExports& I2c() const { return *i2c_; }
  // GPIO_InitI2C, then the bus records forgotten so that a test sees only its own transfer.
  void InitLines();

  simtest::SimDrivers drivers_;
  client::I2cLibrary i2c_;
};

std::string BusEvents();
std::string BusPulses();
// Every protocol fault the bus model saw, one per line; empty when there was none.
std::string BusFaults();
std::vector<SimI2cTransfer> Transfers();

}  // namespace simtest
