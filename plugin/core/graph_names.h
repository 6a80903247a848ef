#pragma once
// The names the capture graph deals in, free of the platform: the capture device's friendly
// name, and the item name under which the running graph is registered.
#include <cstddef>
#include <cstdint>

namespace trell {

constexpr char16_t kCaptureDeviceName[] = u"DM1105 AVStream Capture";

// Exact, case-sensitive comparison of the whole 16-bit string with kCaptureDeviceName, its
// terminating null included: no trimming, no prefix match.
bool IsCaptureDeviceName(const char16_t* name);

// Room, with its terminating null, for the registration's item name.
constexpr std::size_t kRotItemNameCapacity = 128;

// Writes "FilterGraph %08x pid %08x" with the two values in lower-case hexadecimal, cut to
// fit `capacity` units with the null; returns the units written without the null.
std::size_t FormatRotItemName(char16_t* out, std::size_t capacity, uint32_t object, uint32_t processId);

}  // namespace trell
