// I2C.dll in a program that is given no hal=native override: "Hal.dll" is then the platform's
// own hal.dll (Wine's builtin here; on Windows the kernel's HAL in the system folder), as on a
// machine where the card's driver is not beside the program. Its ordinals are no card calls:
// the library must refuse to load on it rather than call them.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/views/i2c_library.h"

namespace {

bool IsTheCardsHal(HMODULE hal) { return GetProcAddress(hal, "HalOpenDevice") != nullptr; }

TEST(PlatformHal, TheLibraryDoesNotLoadOnIt) {
  // The premise: this program's "Hal.dll" is the platform's, not the card's.
  HMODULE platformHal = LoadLibraryA("Hal.dll");
  ASSERT_NE(platformHal, nullptr) << "error " << GetLastError();
  ASSERT_FALSE(IsTheCardsHal(platformHal)) << "the card's Hal.dll was found: the override reached this program";

  SetLastError(0);
  HMODULE i2c = LoadLibraryA(common::views::i2c_library::kLibraryFile);
  const DWORD error = GetLastError();
  EXPECT_EQ(i2c, nullptr) << "I2C.dll loaded on the platform's hal.dll";
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleA(common::views::i2c_library::kLibraryFile), nullptr);
  // A refused load takes nothing: the bus mutex was never opened (no other program of this
  // prefix runs beside a test).
  HANDLE busMutex = OpenMutexA(SYNCHRONIZE, FALSE, "I2CMutex");
  EXPECT_EQ(busMutex, nullptr);
  if (busMutex) CloseHandle(busMutex);
  if (i2c) FreeLibrary(i2c);
  FreeLibrary(platformHal);
}

}  // namespace
