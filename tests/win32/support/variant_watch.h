#pragma once
// VARIANTs as Windows 7 treats them, for one module of the test process: for the watch's
// lifetime the module's imports of VariantInit and VariantClear are replaced. VariantInit
// sets only the type, as Windows 7 and earlier do, and leaves the value as it was; this Wine
// (like Windows 8.1 on) zeroes the whole VARIANT, which hides a string slot never emptied.
// The value left is kNotAString, so that VariantClear can tell when it is asked to free a
// string that was never there: it records that instead of freeing it. It also lists the
// strings it did free.
#include <windows.h>

#include <string>
#include <vector>

namespace simtest {

class VariantWatch {
 public:
  static constexpr uintptr_t kNotAString = 0xCDCDCDC0;

  explicit VariantWatch(HMODULE module);
  ~VariantWatch();
  VariantWatch(const VariantWatch&) = delete;
  VariantWatch& operator=(const VariantWatch&) = delete;

  // Both imports were found and replaced.
  bool installed() const { return installed_; }
  // What VariantClear was asked to do that Windows would have done to garbage.
  std::vector<std::string> faults() const;
  // The strings VariantClear freed, in order.
  std::vector<uintptr_t> cleared() const;

 private:
  HMODULE module_;
  bool installed_ = false;
};

// Replaces, in the module's import table, every entry bound to `original` with `replacement`;
// the number replaced.
int ReplaceImport(HMODULE module, void* original, void* replacement);

}  // namespace simtest
