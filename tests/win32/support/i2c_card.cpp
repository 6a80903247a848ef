/*
 * Reads the simulated bus's records back as strings and vectors for tests built on I2cCard, whose
 * InitLines sets up the I2C lines and then clears what that setup recorded.
 */
#include "i2c_card.h"

namespace simtest {
namespace {

std::string Text(int (*get)(char*, int)) {
  int n = get(nullptr, 0);
  // The extra character leaves room for the terminating NUL, which the resize below drops again.
  std::string s(n + 1, '\0');
  get(&s[0], n + 1);
  s.resize(n);
  return s;
}

}  // namespace

void I2cCard::InitLines() {
  ASSERT_EQ(I2c().GPIO_InitI2C(), 1);
  SimI2c_ClearRecords();
}

std::string BusEvents() { return Text(SimI2c_Events); }
std::string BusPulses() { return Text(SimI2c_Pulses); }

std::string BusFaults() {
  char text[4096] = {};
  SimI2c_Faults(text, sizeof text);
  return text;
}

std::vector<SimI2cTransfer> Transfers() {
  std::vector<SimI2cTransfer> t(SimI2c_TransferCount());
  for (size_t i = 0; i < t.size(); ++i) SimI2c_GetTransfer(static_cast<int>(i), &t[i]);
  return t;
}

}  // namespace simtest
