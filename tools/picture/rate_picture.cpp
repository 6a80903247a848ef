/*
 * Draws step lines over a time axis and a rate axis, both made by AxisOver and starting at zero.
 * RateSvg makes the two axes first and passes them to the drawing functions, which turn seconds
 * and Mbit/s into positions through Axis::At, so grid, lines and moments line up. Moments runs
 * twice, faint lines before the rates and solid ticks after them, because later SVG elements cover
 * earlier ones. The legend picks a line's colour by the same index as RateSvg, so both must change
 * together.
 */
#include "tools/picture/rate_picture.h"

#include <algorithm>
#include <array>

#include "tools/picture/axis.h"
#include "tools/picture/svg_writer.h"

namespace tools::picture {

// Indexed by MomentKind's value, as are kMomentNames and kStroke, so the order here must follow
// the enum's.
const char* const kMomentColours[kMomentKinds] = {"#e4002b", "#ff8c00", "#7b2fbe"};

namespace {

constexpr double kWidth = 960;
constexpr double kLeft = 64;
constexpr double kPlotWidth = 620;
constexpr double kTop = 80;
constexpr double kStripHeight = 10;  // the moments' ticks, above the chart
constexpr double kPlotHeight = 320;
constexpr double kLegendX = kLeft + kPlotWidth + 24;
constexpr double kHeight = kTop + kPlotHeight + 60;
// Lines' colours, none of them a moment's.
constexpr std::array<const char*, 10> kLineColours = {"#1f77b4", "#2ca02c", "#17becf", "#8c564b", "#bcbd22",
                                                      "#0b3d91", "#5d8aa8", "#556b2f", "#e377c2", "#7f7f7f"};
const char* const kMomentNames[kMomentKinds] = {"continuity error", "PCR fault", "sync loss"};

// Falls back to 1 with no lines or only zero rates, so the rate axis still has a range.
double Highest(const RatePicture& p) {
  double top = 0;
  for (const RateLine& l : p.lines) {
    for (double v : l.mbps) top = std::max(top, v);
  }
  return top > 0 ? top : 1;
}

void Axes(SvgWriter& svg, const Axis& x, const Axis& y) {
  const double bottom = kTop + kPlotHeight;
  svg.Open("g", {{"class", "x-axis"}});
  for (double t : x.ticks) {
    const double at = x.At(t, kLeft, kPlotWidth);
    svg.Add("line", {{"x1", at}, {"y1", kTop}, {"x2", at}, {"y2", bottom + 5}, {"stroke", "#ddd"}});
    svg.AddText({{"class", "tick"}, {"x", at}, {"y", bottom + 19}, {"font-size", 12.0}, {"text-anchor", "middle"}, {"fill", "#333"}},
                Number(t));
  }
  svg.Close();
  svg.Open("g", {{"class", "y-axis"}});
  for (double t : y.ticks) {
    // The length is negative because y grows downwards: on an axis from 0 to 10, a rate of 5 lands
    // at 400 - 160 = 240.
    const double at = y.At(t, bottom, -kPlotHeight);
    svg.Add("line", {{"x1", kLeft - 5}, {"y1", at}, {"x2", kLeft + kPlotWidth}, {"y2", at}, {"stroke", "#ddd"}});
    svg.AddText({{"class", "tick"}, {"x", kLeft - 8}, {"y", at + 4}, {"font-size", 12.0}, {"text-anchor", "end"}, {"fill", "#333"}},
                Number(t));
  }
  svg.Close();
  svg.Add("rect", {{"x", kLeft}, {"y", kTop}, {"width", kPlotWidth}, {"height", kPlotHeight}, {"fill", "none"}, {"stroke", "#333"}});
  svg.AddText({{"x", kLeft + kPlotWidth / 2}, {"y", bottom + 40}, {"font-size", 13.0}, {"text-anchor", "middle"}, {"fill", "#333"}},
              "stream time, s");
  // The rotation turns about the text's own anchor, so its centre must repeat the x and y given
  // here.
  svg.AddText({{"x", 16.0}, {"y", kTop + kPlotHeight / 2}, {"font-size", 13.0}, {"text-anchor", "middle"}, {"fill", "#333"},
               {"transform", "rotate(-90 16 " + Number(kTop + kPlotHeight / 2) + ")"}},
              "Mbit/s");
}

// Each step held level for its time, the last one to the stream's end.
void Line(SvgWriter& svg, const RatePicture& p, const RateLine& line, const Axis& x, const Axis& y, const char* colour) {
  std::string points;
  const double bottom = kTop + kPlotHeight;
  // Two points a step, at its start and its end, make the level stretches; the polyline joins them
  // with upright strokes.
  for (size_t i = 0; i < line.mbps.size(); ++i) {
    const double from = static_cast<double>(i) * p.stepSeconds;
    // With steps of 0.1 s and a duration of 1.04 s, the step from 1.0 lasts 0.04 s and is left
    // out; at 1.07 s it would be drawn. The first step is kept however short, so a brief stream
    // still has a line.
    const double to = std::min(p.durationSeconds, from + p.stepSeconds);
    // A last step much shorter than the others holds too few packets to say a rate.
    if (i > 0 && to - from < p.stepSeconds / 2) break;
    const double at = y.At(line.mbps[i], bottom, -kPlotHeight);
    points += Number(x.At(from, kLeft, kPlotWidth)) + "," + Number(at) + " " + Number(x.At(to, kLeft, kPlotWidth)) + "," +
              Number(at) + " ";
  }
  svg.Add("polyline", {{"points", points}, {"fill", "none"}, {"stroke", colour}, {"stroke-width", 1.5},
                       {"stroke-linejoin", "round"}});
}

// Each moment a faint line across the chart, behind the rates, and a solid tick in a strip
// above it: many faults hide no line. Sync losses first and wider, so a continuity error they
// bring at once leaves them seen; one tick a pixel for each kind.
void Moments(SvgWriter& svg, const RatePicture& p, const Axis& x, bool across) {
  constexpr MomentKind kOrder[kMomentKinds] = {MomentKind::kSyncLoss, MomentKind::kPcr, MomentKind::kContinuity};
  constexpr double kStroke[kMomentKinds] = {2, 2, 6};  // by kind
  svg.Open("g", {{"class", across ? "moment-lines" : "moments"}, {"opacity", across ? 0.35 : 1.0}});
  for (MomentKind kind : kOrder) {
    const int k = static_cast<int>(kind);
    // Starts again for each kind, so one kind's ticks do not thin out another's; below zero means
    // none drawn yet.
    double last = -1;
    for (const RateMoment& m : p.moments) {
      const double at = x.At(m.seconds, kLeft, kPlotWidth);
      // Measures only from the last moment drawn, which relies on the moments being in stream
      // order: at 100, 100.4 and 101.2 the first and third are drawn.
      if (m.kind != kind || (last >= 0 && at - last < 1)) continue;
      last = at;
      const double from = across ? kTop : kTop - kStripHeight - 2;
      const double to = across ? kTop + kPlotHeight : kTop - 2;
      svg.Add("line", {{"x1", at}, {"y1", from}, {"x2", at}, {"y2", to}, {"stroke", kMomentColours[k]},
                       {"stroke-width", across ? 1.0 : kStroke[k]}});
    }
  }
  svg.Close();
}

void Legend(SvgWriter& svg, const RatePicture& p) {
  double y = kTop + 4;
  for (size_t i = 0; i < p.lines.size(); ++i) {
    svg.Add("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 18}, {"y2", y}, {"stroke", kLineColours[i % kLineColours.size()]},
                     {"stroke-width", 3.0}});
    svg.AddText({{"x", kLegendX + 24}, {"y", y + 4}, {"font-size", 11.0}, {"fill", "#222"}}, p.lines[i].label);
    y += 17;
  }
  y += 10;
  for (int k = 0; k < kMomentKinds; ++k) {
    // Counts also the moments that Moments passed over as too close, so the number can exceed the
    // ticks seen.
    const size_t count = static_cast<size_t>(std::count_if(p.moments.begin(), p.moments.end(),
                                                           [&](const RateMoment& m) { return static_cast<int>(m.kind) == k; }));
    svg.Add("line", {{"x1", kLegendX + 9}, {"y1", y - 7}, {"x2", kLegendX + 9}, {"y2", y + 7}, {"stroke", kMomentColours[k]},
                     {"stroke-width", 2.0}});
    svg.AddText({{"x", kLegendX + 24}, {"y", y + 4}, {"font-size", 11.0}, {"fill", "#222"}},
                std::string(kMomentNames[k]) + " (" + std::to_string(count) + ")");
    y += 17;
  }
}

}  // namespace

std::string RateSvg(const RatePicture& p) {
  // AxisOver may widen the range past the stream's end: 61 s asks for a step of 7.6, gets 10, and
  // the axis runs to 70. Line still stops at the duration.
  const Axis x = AxisOver(0, p.durationSeconds > 0 ? p.durationSeconds : 1, 8);
  const Axis y = AxisOver(0, Highest(p), 6);
  SvgWriter svg(kWidth, kHeight);
  svg.Add("rect", {{"width", kWidth}, {"height", kHeight}, {"fill", "white"}});
  svg.AddText({{"class", "title"}, {"x", 16.0}, {"y", 28.0}, {"font-size", 17.0}, {"font-weight", "bold"}, {"fill", "#111"}}, p.title);
  svg.AddText({{"x", 16.0}, {"y", 48.0}, {"font-size", 12.0}, {"fill", "#444"}}, p.note);
  Axes(svg, x, y);
  Moments(svg, p, x, true);
  for (size_t i = 0; i < p.lines.size(); ++i) Line(svg, p, p.lines[i], x, y, kLineColours[i % kLineColours.size()]);
  Moments(svg, p, x, false);
  Legend(svg, p);
  return svg.Document();
}

}  // namespace tools::picture
