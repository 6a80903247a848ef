// SendDiseqc's debugger-output text, caught by a real debugger: diseqc_caller runs as its
// debuggee and names each call it makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32/support/debug_output.h"
#include "tests/win32/support/sim_drivers.h"

namespace {

using Texts = std::vector<std::string>;

TEST(DiseqcDebugText, WrittenOnceAndExactlyForEveryCallClosedOrOpen) {
  const simtest::DebugRun run =
      simtest::RunUnderDebugger("\"" + simtest::ProgramFolder() + "diseqc_caller.exe\"", 60000);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.ended) << "the caller hung";
  EXPECT_EQ(run.exitCode, 0u);

  // Texts of the system's own libraries are left out; any text near ours stays, so that one
  // with a line end or a changed spelling shows.
  Texts ours;
  for (const std::string& t : run.texts)
    if (t.rfind("caller: ", 0) == 0 || t.find("Diseqc") != std::string::npos ||
        t.find("Funkcija") != std::string::npos)
      ours.push_back(t);

  const std::string text = "SendDiseqc Funkcija";
  const Texts want = {
      "caller: closed, port 2", text, "caller: result 1",
      "caller: closed, null",   text, "caller: result 1",
      "caller: closed, mode 3", text, "caller: result 1",
      "caller: open, port 2",   text, "caller: result 0",
      "caller: open, length 3", text, "caller: result 0",
      "caller: open, null",     text, "caller: result 0",
      "caller: open, mode 3",   text, "caller: result 2",
      "caller: open, mode 0xFFFFFFFF", text, "caller: result 2",
      "caller: end",
  };
  EXPECT_EQ(ours, want);
}

}  // namespace
