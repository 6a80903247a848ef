// Remote-control keys pressed on the simulated card, as the host window receives them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_view.h"
#include "host_window.h"
#include "sim_drivers.h"

using host::ThePlugin;
using simtest::Calls;
using simtest::HostWindow;
using simtest::SimDrivers;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

using Events = std::vector<std::string>;

std::string KeyEvent(const char* name, uint32_t group, uint32_t code) {
  char text[64];
  snprintf(text, sizeof text, "%s %x %x", name, group, code);
  return text;
}

std::string WindowEvent(uint32_t command) {
  char text[32];
  snprintf(text, sizeof text, "window 543 0 %x", command);
  return text;
}

// The key reports and window messages of the call log, and the calls named in `also`, in
// order.
Events KeyEvents(const Events& also = {}) {
  Events events;
  for (const SimCall& c : Calls()) {
    if (strncmp(c.name, "RemoteKey", 9) == 0) {
      events.push_back(KeyEvent(c.name, c.args[0], c.args[1]));
    } else if (strncmp(c.name, "window", 6) == 0 || std::find(also.begin(), also.end(), c.name) != also.end()) {
      events.push_back(c.name);
    }
  }
  return events;
}

struct Key {
  uint32_t group, code;
  uint32_t command;  // 0: none
};

// Mapped and unmapped keys interleaved: an unmapped key sends nothing and the key after it
// still arrives.
const Key kKeys[] = {
    {0, 0x1C00, 1},      {0, 0xFFFF1CFF, 1}, {0, 0x0800, 0},  {0, 0x5B00, 25}, {0, 0x4B00, 26},
    {0x100, 0x0000, 47}, {0, 0x0B00, 37},    {0, 0x5C00, 0},  {1, 0x5C00, 15}, {1, 0x0E00, 0},
    {1, 0x5E00, 16},     {0, 0x0E00, 15},    {2, 0x1C00, 0},  {0xFF, 0x1C00, 0}, {0, 0x1A00, 16},
    {0x12345601, 0xAB5C12, 15},
};

TEST(RemoteKeys, EachKeyReachesTheHostWindowAsItsCommand) {
  SimDrivers drivers;
  HostWindow window;
  ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
  SimCard_Reset();
  for (const Key& k : kKeys) SimCard_PressKey(k.group, k.code);
  SimCard_WaitKeysHandled();

  // Each command is sent, not posted: the window has it before the callback returns.
  Events want;
  for (const Key& k : kKeys) {
    want.push_back(KeyEvent("RemoteKey", k.group, k.code));
    if (k.command) want.push_back(WindowEvent(k.command));
    want.push_back(KeyEvent("RemoteKeyReturned", k.group, k.code));
  }
  EXPECT_EQ(KeyEvents(), want);

  const DWORD hostThread = GetCurrentThreadId();
  for (const simtest::WindowMessage& m : window.received()) {
    EXPECT_EQ(m.message, 0x543u);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.threadId, hostThread) << "the window ran on a thread other than its own";
  }
  for (const SimCall& c : Calls()) {
    if (strcmp(c.name, "RemoteKey") == 0) {
      EXPECT_NE(c.threadId, hostThread) << "the key came from the host's thread";
    }
    if (strcmp(c.name, "RemoteKeyReturned") == 0) {
      EXPECT_EQ(c.args[2], 0u) << "the key callback removed its own arguments";
    }
  }
  ASSERT_EQ(Ops().CloseDevice(), 0);
}

TEST(RemoteKeys, KeysOutsideTheOpenCardAreNotDelivered) {
  SimDrivers drivers;
  HostWindow window;
  SimCard_PressKey(0, 0x1C00);  // before any open
  SimCard_WaitKeysHandled();
  ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
  SimCard_PressKey(0, 0x0100);
  SimCard_WaitKeysHandled();
  ASSERT_EQ(Ops().CloseDevice(), 0);
  SimCard_PressKey(0, 0x0200);
  SimCard_PressKey(1, 0x5C00);
  SimCard_WaitKeysHandled();

  EXPECT_EQ(KeyEvents(), (Events{KeyEvent("RemoteKeyDropped", 0, 0x1C00), KeyEvent("RemoteKey", 0, 0x100),
                                 WindowEvent(34), KeyEvent("RemoteKeyReturned", 0, 0x100),
                                 KeyEvent("RemoteKeyDropped", 0, 0x200), KeyEvent("RemoteKeyDropped", 1, 0x5C00)}));
  ASSERT_EQ(window.received().size(), 1u);
}

// The closing thread owns the window a key in flight is sent to: the close still ends, and
// no key is reported after it.
TEST(RemoteKeys, CloseWithAKeyInFlightEndsAndStopsTheKeys) {
  SimDrivers drivers;
  HostWindow window;
  ASSERT_EQ(Ops().OpenDevice(0, window.handle()), 0);
  SimCard_Reset();
  SimCard_PressKey(0, 0x1F00);
  ASSERT_TRUE(SimCard_WaitForCall("RemoteKey", 1, 60000));
  SimCard_PressKey(0, 0x1D00);
  ASSERT_EQ(Ops().CloseDevice(), 0);
  SimCard_Mark("closed");
  SimCard_WaitKeysHandled();

  // The close may begin while the first key is still in the callback, after it, or after
  // the second key; in every case nothing is reported once it has begun.
  const std::string press6 = KeyEvent("RemoteKey", 0, 0x1F00), sent6 = WindowEvent(6),
                    done6 = KeyEvent("RemoteKeyReturned", 0, 0x1F00), press5 = KeyEvent("RemoteKey", 0, 0x1D00),
                    sent5 = WindowEvent(5), done5 = KeyEvent("RemoteKeyReturned", 0, 0x1D00),
                    dropped5 = KeyEvent("RemoteKeyDropped", 0, 0x1D00), unreg = "HalUnregIRkeyCallback";
  const std::vector<Events> allowed = {
      {press6, sent6, unreg, done6, dropped5, "closed"},
      {press6, unreg, sent6, done6, dropped5, "closed"},
      {press6, sent6, done6, unreg, dropped5, "closed"},
      {press6, sent6, done6, press5, sent5, done5, unreg, "closed"},
  };
  const Events events = KeyEvents({unreg, "closed"});
  std::string seen;
  for (const std::string& e : events) seen += e + "; ";
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), events), allowed.end()) << seen;
}

TEST(RemoteKeys, ANewOpenSendsToItsOwnWindow) {
  SimDrivers drivers;
  HostWindow first, second;
  ASSERT_EQ(Ops().OpenDevice(0, first.handle()), 0);
  ASSERT_EQ(Ops().CloseDevice(), 0);
  ASSERT_EQ(Ops().OpenDevice(0, second.handle()), 0);
  SimCard_PressKey(0, 0x0000);
  SimCard_WaitKeysHandled();
  ASSERT_EQ(Ops().CloseDevice(), 0);
  EXPECT_TRUE(first.received().empty());
  ASSERT_EQ(second.received().size(), 1u);
  EXPECT_EQ(second.received()[0].lParam, 47);
}

}  // namespace
