// A line trace for an outside decoder: the test writes the VCD of a few transfers and, next
// to it, the decoder's reading that those transfers call for. A CTest step then decodes the
// trace with sigrok-cli and compares the two.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "tests/win32/support/i2c_card.h"

using simtest::I2cCard;

namespace {

std::string TraceFolder() {
  std::string folder = simtest::ProgramFolder() + "..\\i2c_trace\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// sigrok's reading of the bus, one annotation a line; addresses as 7-bit numbers.
class Expected {
 public:
  void Start() { text_ += "Start\n"; }
  void RepeatedStart() { text_ += "Start repeat\n"; }
  void Stop() { text_ += "Stop\n"; }
  void Address(uint8_t byte, bool acked) {
    Line(byte & 1 ? "Address read" : "Address write", byte >> 1);
    text_ += acked ? "ACK\n" : "NACK\n";
  }
  void Sent(uint8_t byte, bool acked) {
    Line("Data write", byte);
    text_ += acked ? "ACK\n" : "NACK\n";
  }
  void Received(uint8_t byte, bool acked) {
    Line("Data read", byte);
    text_ += acked ? "ACK\n" : "NACK\n";
  }
  const std::string& text() const { return text_; }

 private:
  void Line(const char* what, unsigned value) {
    char line[40];
    snprintf(line, sizeof line, "%s: %02X\n", what, value);
    text_ += line;
  }
  std::string text_;
};

class Trace : public I2cCard {};

TEST_F(Trace, WritesTheLinesOfAWriteAReadAndAnUnansweredAddress) {
  InitLines();
  uint8_t data[3] = {0xDE, 0xAD, 0x0F};
  uint8_t buffer[3] = {};
  Expected e;
  ASSERT_EQ(I2c().GPIO_WriteI2C(0xA1, 0x10, data, 3), 1);
  e.Start();
  e.Address(0xA0, true);
  e.Sent(0x10, true);
  for (uint8_t b : data) e.Sent(b, true);
  e.Stop();
  ASSERT_EQ(I2c().GPIO_ReadI2C(0xA0, 0x10, buffer, 3), 1);
  e.Start();
  e.Address(0xA0, true);
  e.Sent(0x10, true);
  e.RepeatedStart();
  e.Address(0xA1, true);
  for (int i = 0; i < 3; ++i) e.Received(data[i], i < 2);
  e.Stop();
  ASSERT_EQ(I2c().GPIO_DirectWriteI2C(0x50, data, 1), 0);
  e.Start();
  e.Address(0x50, false);
  e.Stop();

  const std::string folder = TraceFolder();
  ASSERT_EQ(SimI2c_WriteVcd((folder + "trace.vcd").c_str()), 1);
  FILE* out = fopen((folder + "expected.txt").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fputs(e.text().c_str(), out);
  fclose(out);
  EXPECT_EQ(simtest::BusFaults(), "");
}

}  // namespace
