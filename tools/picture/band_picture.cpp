/*
 * Lays a band out as SVG by grouping the marks' frequencies into panels, each with its own
 * frequency scale, with two polarization rows running through them. BandSvg computes the panels
 * once and hands the same list to the row backgrounds, the axis and the marks, so the three agree
 * on where a frequency falls. The order of calls is also the stacking order, since later SVG
 * elements paint over earlier ones: white ground, rows, axis, marks, legend. Vertical positions
 * hang from RowBase, which also sets the document's height.
 */
#include "tools/picture/band_picture.h"

#include <algorithm>
#include <cmath>

#include "tools/picture/axis.h"
#include "tools/picture/svg_writer.h"

namespace tools::picture {

const char* const kQualityColours[kQualitySteps] = {"#d7191c", "#f07c1a", "#e0c100", "#8cc63f", "#1a9641"};

namespace {

constexpr double kWidth = 960;
constexpr double kLeft = 56;    // room for the row names
constexpr double kRight = 24;
constexpr double kTop = 64;     // the title and the date
constexpr double kRowHeight = 150;
constexpr double kRowGap = 46;  // the labels above the next row's bars
constexpr double kPanelGap = 36;
constexpr double kBarWidth = 12;
constexpr double kUnknownHeight = 0.3;
constexpr double kNewPanelGapMHz = 1500;
// Added at both ends of a span, so a lone frequency still gets 200 MHz and the total that
// PanelsFor divides by stays above zero.
constexpr double kMarginMHz = 100;
constexpr double kLeastPanelWidth = 150;
constexpr double kPixelsPerTick = 90;
constexpr const char* kNoLockColour = "#5a6b7d";  // not a grey, which text edges are
constexpr const char* kHatchColour = "#3a6fb0";
constexpr const char* kRepeatColour = "#c026d3";

struct Panel {
  Axis axis;
  double x = 0;
  double width = 0;
};

// Frequencies in ascending order, cut where the next is more than a band's gap away.
std::vector<Panel> PanelsFor(std::vector<double> frequencies) {
  // Sorting lets one comparison with the last span's end decide: 3700, 4200, 10700 gives 3700 to
  // 4200, then a new span, as 6500 is over 1500.
  std::sort(frequencies.begin(), frequencies.end());
  std::vector<std::pair<double, double>> spans;
  for (double f : frequencies) {
    if (spans.empty() || f - spans.back().second > kNewPanelGapMHz) {
      spans.push_back({f, f});
    } else {
      spans.back().second = f;
    }
  }
  // Without marks the picture still shows one empty panel with its axis.
  if (spans.empty()) spans.push_back({10700, 12750});
  // Each panel as wide as its share of the spectrum shown, but wide enough to read.
  double total = 0;
  for (auto& [low, high] : spans) total += high - low + 2 * kMarginMHz;
  const double room = kWidth - kLeft - kRight - kPanelGap * static_cast<double>(spans.size() - 1);
  std::vector<double> widths;
  widths.reserve(spans.size());
  // The least width can push the sum past the room, and the widest panel pays for it. Spans of 200
  // and 2250 MHz with margins, in 844 units, come to 69 and 775; the first is raised to 150, over
  // becomes 81, and the second shrinks to 694.
  for (auto& [low, high] : spans) widths.push_back(std::max(kLeastPanelWidth, room * (high - low + 2 * kMarginMHz) / total));
  double over = -room;
  for (double w : widths) over += w;
  if (over > 0) *std::max_element(widths.begin(), widths.end()) -= over;
  std::vector<Panel> panels;
  double x = kLeft;
  for (size_t i = 0; i < spans.size(); ++i) {
    const int ticks = std::max(2, static_cast<int>(widths[i] / kPixelsPerTick));
    panels.push_back({AxisOver(spans[i].first - kMarginMHz, spans[i].second + kMarginMHz, ticks), x, widths[i]});
    x += widths[i] + kPanelGap;
  }
  return panels;
}

// A panel's axis is at least as wide as the span it came from, so a mark's own frequency finds its
// panel. The front one is the fallback and needs a list that is not empty, which PanelsFor
// provides.
const Panel& PanelOf(const std::vector<Panel>& panels, double mhz) {
  for (const Panel& p : panels) {
    if (mhz >= p.axis.low && mhz <= p.axis.high) return p;
  }
  return panels.front();
}

// Equal fifths of 0 to 1: 0.5 gives step 2, and the clamp brings 1.0, which gives 5, back to step
// 4.
const char* QualityColour(double quality) {
  const int step = std::clamp(static_cast<int>(quality * kQualitySteps), 0, kQualitySteps - 1);
  return kQualityColours[step];
}

// The y of a row's floor, from which bars rise towards smaller y: 260 for row 0, 456 for row 1.
double RowBase(int row) { return kTop + kRowGap + static_cast<double>(row) * (kRowHeight + kRowGap) + kRowHeight; }

// The url(#hatch) fills in Mark and Legend refer to this id, so they change together. User-space
// units keep the stripes the same size on a tall bar and a small swatch.
void Defs(SvgWriter& svg) {
  svg.Open("defs", {});
  svg.Open("pattern", {{"id", "hatch"}, {"width", 6.0}, {"height", 6.0}, {"patternUnits", "userSpaceOnUse"},
                       {"patternTransform", "rotate(45)"}});
  svg.Add("rect", {{"width", 6.0}, {"height", 6.0}, {"fill", "#dbe6f3"}});
  svg.Add("line", {{"x1", 0.0}, {"y1", 0.0}, {"x2", 0.0}, {"y2", 6.0}, {"stroke", kHatchColour}, {"stroke-width", 3.0}});
  svg.Close();
  svg.Close();
}

void Rows(SvgWriter& svg, const std::vector<Panel>& panels) {
  const char* const names[2] = {"H", "V"};
  for (int row = 0; row < 2; ++row) {
    const double base = RowBase(row);
    svg.AddText({{"x", kLeft - 14}, {"y", base - kRowHeight / 2}, {"font-size", 16.0}, {"font-weight", "bold"},
                 {"text-anchor", "end"}, {"fill", "#333"}},
                names[row]);
    for (const Panel& p : panels) {
      svg.Add("rect", {{"x", p.x}, {"y", base - kRowHeight}, {"width", p.width}, {"height", kRowHeight}, {"fill", "#f6f6f6"}});
      svg.Add("line", {{"x1", p.x}, {"y1", base}, {"x2", p.x + p.width}, {"y2", base}, {"stroke", "#333"}, {"stroke-width", 1.0}});
    }
  }
}

void FrequencyAxis(SvgWriter& svg, const std::vector<Panel>& panels) {
  const double base = RowBase(1);
  for (const Panel& p : panels) {
    svg.Open("g", {{"class", "axis"}});
    for (size_t i = 0; i < p.axis.ticks.size(); ++i) {
      const double t = p.axis.ticks[i];
      const double x = p.axis.At(t, p.x, p.width);
      // A panel's end labels lean inwards, clear of the next panel's.
      const char* anchor = i == 0 ? "start" : i + 1 == p.axis.ticks.size() ? "end" : "middle";
      svg.Add("line", {{"x1", x}, {"y1", base}, {"x2", x}, {"y2", base + 6}, {"stroke", "#333"}});
      svg.AddText({{"class", "tick"}, {"x", x}, {"y", base + 20}, {"font-size", 12.0}, {"text-anchor", anchor}, {"fill", "#333"}},
                  Number(t));
    }
    svg.Close();
  }
  svg.AddText({{"x", kWidth / 2}, {"y", base + 40}, {"font-size", 13.0}, {"text-anchor", "middle"}, {"fill", "#333"}},
              "frequency, MHz");
}

void Mark(SvgWriter& svg, const Panel& panel, const BandMark& m, double labelLift) {
  const double base = RowBase(m.horizontal ? 0 : 1);
  const double x = panel.axis.At(m.frequencyMHz, panel.x, panel.width);
  const double strength = std::clamp(m.strength, 0.0, 1.0);
  // The floor of 4 keeps a mark of zero strength visible. Strength 0.6 gives 90 units; a mark not
  // receivable gets 45 whatever its strength.
  const double tall = std::max(4.0, kRowHeight * (m.kind == MarkKind::kNotReceivable ? kUnknownHeight : strength));
  const double top = base - tall;
  switch (m.kind) {
    case MarkKind::kLocked:
      svg.Add("rect", {{"x", x - kBarWidth / 2}, {"y", top}, {"width", kBarWidth}, {"height", tall}, {"fill", QualityColour(m.quality)}});
      break;
    case MarkKind::kNoLock:
      // A stroke is centred on its path, so the rectangle is drawn in by half the stroke's 2 units
      // and the outline comes out as wide as a filled bar.
      svg.Add("rect", {{"x", x - kBarWidth / 2 + 1}, {"y", top + 1}, {"width", kBarWidth - 2}, {"height", tall - 1}, {"fill", "none"},
                       {"stroke", kNoLockColour}, {"stroke-width", 2.0}});
      break;
    case MarkKind::kNotReceivable:
      svg.Add("rect", {{"x", x - kBarWidth / 2}, {"y", top}, {"width", kBarWidth}, {"height", tall}, {"fill", "url(#hatch)"},
                       {"stroke", kHatchColour}, {"stroke-width", 1.0}});
      break;
    case MarkKind::kRepeat:
      // Around where the bar it repeats stands, wider than a bar.
      svg.Add("rect", {{"x", x - kBarWidth / 2 - 4}, {"y", top - 4}, {"width", kBarWidth + 8}, {"height", tall + 4}, {"fill", "none"},
                       {"stroke", kRepeatColour}, {"stroke-width", 2.0}});
      break;
  }
  const double y = top - 8 - labelLift;
  svg.AddText({{"class", "frequency"}, {"x", x}, {"y", y - 12}, {"font-size", 11.0}, {"text-anchor", "middle"}, {"fill", "#111"}},
              Number(m.frequencyMHz));
  svg.AddText({{"x", x}, {"y", y}, {"font-size", 10.0}, {"text-anchor", "middle"}, {"fill", "#444"}}, m.label);
}

// A label close to the last one of its row rises above it.
void Marks(SvgWriter& svg, const std::vector<Panel>& panels, std::vector<BandMark> marks) {
  // The label check below looks only at the mark before in the same row, which needs ascending
  // frequency. The sort is stable so that marks at one frequency keep their given order, the later
  // one painted on top.
  std::stable_sort(marks.begin(), marks.end(), [](const BandMark& a, const BandMark& b) { return a.frequencyMHz < b.frequencyMHz; });
  double lastX[2] = {-1e9, -1e9};
  bool lifted[2] = {false, false};
  for (const BandMark& m : marks) {
    const int row = m.horizontal ? 0 : 1;
    const Panel& panel = PanelOf(panels, m.frequencyMHz);
    const double x = panel.axis.At(m.frequencyMHz, panel.x, panel.width);
    // Reads the previous mark's state before replacing it, so close labels alternate: at x 100,
    // 140 and 180 only the middle one is lifted. The lift of 24 clears the two text lines, which
    // are 12 apart.
    lifted[row] = x - lastX[row] < 64 && !lifted[row];
    lastX[row] = x;
    Mark(svg, panel, m, lifted[row] ? 24 : 0);
  }
}

// Draws one swatch with its text and moves *x on for the next item. Text is not measured; its
// width is estimated at 6.2 units a byte, so "no lock" advances 24 + 43.4 = 67.4.
void LegendItem(SvgWriter& svg, double* x, double y, const Attributes& swatch, const std::string& text) {
  Attributes a = swatch;
  a.insert(a.begin(), {{"x", *x}, {"y", y - 10}, {"width", 12.0}, {"height", 12.0}});
  svg.Add("rect", a);
  svg.AddText({{"x", *x + 17}, {"y", y}, {"font-size", 11.0}, {"fill", "#333"}}, text);
  *x += 24 + 6.2 * static_cast<double>(text.size());
}

void Legend(SvgWriter& svg) {
  const double y = RowBase(1) + 70;
  double x = kLeft;
  svg.AddText({{"x", x}, {"y", y}, {"font-size", 11.0}, {"fill", "#333"}}, "quality:");
  x += 50;
  for (int i = 0; i < kQualitySteps; ++i) {
    svg.Add("rect", {{"x", x}, {"y", y - 10}, {"width", 16.0}, {"height", 12.0}, {"fill", kQualityColours[i]}});
    x += 16;
  }
  svg.AddText({{"x", x + 4}, {"y", y}, {"font-size", 11.0}, {"fill", "#333"}}, "low to high; height: strength");
  x += 190;
  LegendItem(svg, &x, y, {{"fill", "none"}, {"stroke", kNoLockColour}, {"stroke-width", 2.0}}, "no lock");
  LegendItem(svg, &x, y, {{"fill", "url(#hatch)"}, {"stroke", kHatchColour}}, "not receivable (DVB-S2, 8PSK)");
  LegendItem(svg, &x, y, {{"fill", "none"}, {"stroke", kRepeatColour}, {"stroke-width", 2.0}}, "repeat, scanned once");
}

}  // namespace

std::string BandSvg(const BandPicture& picture) {
  std::vector<double> frequencies;
  for (const BandMark& m : picture.marks) frequencies.push_back(m.frequencyMHz);
  const std::vector<Panel> panels = PanelsFor(frequencies);
  SvgWriter svg(kWidth, RowBase(1) + 90);
  Defs(svg);
  svg.Add("rect", {{"width", kWidth}, {"height", RowBase(1) + 90}, {"fill", "white"}});
  svg.AddText({{"class", "title"}, {"x", 16.0}, {"y", 30.0}, {"font-size", 18.0}, {"font-weight", "bold"}, {"fill", "#111"}},
              picture.title);
  svg.AddText({{"class", "date"}, {"x", kWidth - 16}, {"y", 30.0}, {"font-size", 13.0}, {"text-anchor", "end"}, {"fill", "#333"}},
              picture.corner);
  Rows(svg, panels);
  FrequencyAxis(svg, panels);
  Marks(svg, panels, picture.marks);
  Legend(svg);
  return svg.Document();
}

}  // namespace tools::picture
