#pragma once
// A scanned band as a picture: each transponder a bar at its frequency, one row for each
// polarization, as tall as its strength and coloured by its quality; a transponder that did
// not lock is an empty outline, one the card cannot receive is hatched, a repeat is framed.
// Bands far apart (C and Ku) each get a panel of their own, so neither is squeezed.
#include <string>
#include <vector>

namespace tools::picture {

enum class MarkKind { kLocked, kNoLock, kNotReceivable, kRepeat };

struct BandMark {
  double frequencyMHz = 0;
  bool horizontal = true;
  double strength = 0;  // 0 to 1; unknown (not tuned) is drawn short
  double quality = 0;   // 0 to 1, for a locked one
  MarkKind kind = MarkKind::kLocked;
  std::string label;  // under the frequency: "4 services", "no lock", "DVB-S2"
};

struct BandPicture {
  std::string title;   // the satellite's name, with where it comes from
  std::string corner;  // the date
  std::vector<BandMark> marks;
};

// The quality bands' colours, worst first, as the legend shows them.
constexpr int kQualitySteps = 5;
extern const char* const kQualityColours[kQualitySteps];

std::string BandSvg(const BandPicture& picture);

}  // namespace tools::picture
