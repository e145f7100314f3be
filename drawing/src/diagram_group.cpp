// The internal-force diagram of every member: filled runs of one sign, the
// outline, and value labels that do not overlap.
#include <cmath>
#include <optional>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"
#include "diagram_labels.hpp"
#include "layers.hpp"
#include "unit_text.hpp"

namespace corvalith::drawing {
namespace {

// Draws one internal force for all members that have results, at one common scale so that
// ordinates compare across the page. Each member's diagram is sampled, split into runs of one sign
// that are filled in two colours, and outlined over the fills. Its extreme and end values become
// label candidates, which are gathered for the whole case and placed only after the last member,
// because labels of different members contest the same room.
constexpr std::size_t kSampleParts = 24;

struct Run {
  bool positive = true;
  std::vector<fem::PolynomialPoint> samples;
};

// Samples split into runs of one sign, closed at the interpolated zero crossings.
// A value not above `zero` is taken as 0: the round-off residue of the other sign
// at a support (1e-11 N·m where the moment is zero) must not open a run of its own,
// which would be filled as a polygon of no area in the other colour.
std::vector<Run> sign_runs(const std::vector<fem::PolynomialPoint>& samples, double zero) {
  std::vector<Run> runs;
  bool open = false;
  for (fem::PolynomialPoint s : samples) {
    if (!std::isfinite(s.x) || !std::isfinite(s.value)) {
      // A gap in the samples ends the run, so no zero crossing is interpolated across it and the
      // next finite sample opens a new run.
      open = false;
      continue;
    }
    // The loop variable is a copy: the caller's samples, which the outline uses later, keep their
    // residue. A zero counts as positive from here on.
    if (std::fabs(s.value) <= zero) s.value = 0.0;
    const bool positive = s.value >= 0.0;
    if (!open) {
      runs.push_back({positive, {s}});
      open = true;
    } else if (positive == runs.back().positive) {
      runs.back().samples.push_back(s);
    } else {
      const fem::PolynomialPoint previous = runs.back().samples.back();
      // Linear interpolation between the two samples: from (1, 4) to (2, -12) the crossing is at 1
      // + 1 * 4 / 16 = 1.25. Both runs get this point, so their polygons meet on the axis without
      // a gap or an overlap.
      const double x0 = s.value == previous.value
                            ? s.x
                            : previous.x + (s.x - previous.x) * previous.value / (previous.value - s.value);
      runs.back().samples.push_back({x0, 0.0});
      runs.push_back({positive, {{x0, 0.0}, s}});
    }
  }
  return runs;
}

// Drops runs without area. Such runs do arise: a single zero between negative samples becomes a
// positive run that holds only zeros.
bool worth_filling(const Run& run) {
  if (run.samples.size() < 2) return false;
  for (const fem::PolynomialPoint& s : run.samples) {
    if (s.value != 0.0 && !std::isnan(s.value)) return true;
  }
  return false;
}

// One member's geometry and the mapping of its diagram values onto the page.
struct MemberPlot {
  const DrawingTransform& transform;
  const analysis::MemberResult& member;
  double k;  // model metres of ordinate per unit of value

  Point axis(double x) const {
    return transform.apply(member.start.x + x * member.cos, member.start.y + x * member.sin);
  }
  // The ordinate is set off at right angles to the member, along (-sin, cos) in model axes, before
  // the page transform. For a horizontal member with cos = 1, a positive k * v therefore raises
  // the model's y.
  Point at(double x, double v) const {
    return transform.apply(member.start.x + x * member.cos - k * v * member.sin,
                           member.start.y + x * member.sin + k * v * member.cos);
  }
};

}  // namespace

bool write_diagram_group(SvgWriter& writer, PageTexts& texts, const analysis::CaseResult& result, InternalForce force,
                         const DrawingTransform& transform, const core::UnitSettings& units, const Palette& palette,
                         double height, const ReferenceMagnitudes& references) {
  const double a = largest_diagram_ordinate(result, force);
  const double reference = force == InternalForce::M ? references.moment : references.force;
  // Must come before the group is opened, so that false means nothing was written. The limit is
  // relative to the reference magnitude, which keeps pure round-off from being scaled up to full
  // height.
  if (!std::isfinite(a) || a <= 1e-9 * reference) return false;
  // The value a is drawn with the length height. Moments take the opposite side of the axis: with
  // height 0.8 and a = 4000, k is -0.0002, and a horizontal member's positive moment goes towards
  // lower model y.
  const double k = force == InternalForce::M ? -height / a : height / a;
  writer.content += "<g id=\"diagram\">\n";

  // Labels compare by the magnitude they print (hundredths of the display unit), so that two
  // members' round-off of one joint's value does not decide which of them shows it.
  const double unit = force == InternalForce::M ? core::unit_factor(units.moment) : core::unit_factor(units.force);
  std::vector<DiagramLabel> labels;
  std::vector<Point> points;
  for (const auto& [id, diagrams] : result.member_diagrams) {
    const std::optional<analysis::MemberResult> member = result.member_results.get(id);
    if (!member) continue;
    const MemberPlot plot{transform, *member, k};
    const fem::PiecewisePolynomial& diagram = diagram_of(diagrams, force);
    const std::vector<fem::PolynomialPoint> samples = fem::polynomial_samples(diagram, kSampleParts);

    for (const Run& run : sign_runs(samples, 1e-9 * reference)) {
      if (!worth_filling(run)) continue;
      points.clear();
      // The polygon starts and ends on the axis, so the fill reaches down to the member even where
      // the run begins or ends at a nonzero value.
      points.push_back(plot.axis(run.samples.front().x));
      for (const fem::PolynomialPoint& s : run.samples) points.push_back(plot.at(s.x, s.value));
      points.push_back(plot.axis(run.samples.back().x));
      svg_points(writer, "polygon", points, filled(run.positive ? palette.diagram_positive : palette.diagram_negative));
    }
    if (!samples.empty()) {
      points.clear();
      points.push_back(plot.axis(samples.front().x));
      for (const fem::PolynomialPoint& s : samples) points.push_back(plot.at(s.x, s.value));
      points.push_back(plot.axis(samples.back().x));
      svg_points(writer, "polyline", points, outline(palette.diagram_outline, 1.0));
    }

    const double length = member->length;
    const fem::PolynomialPoint largest = fem::polynomial_maximum(diagram);
    const fem::PolynomialPoint smallest = fem::polynomial_minimum(diagram);
    std::vector<fem::PolynomialPoint> candidates;
    // A constant diagram gets one label at mid-length instead of equal ones at its ends.
    if (std::fabs(largest.value - smallest.value) <= 1e-9 * a) {
      const double middle = length / 2.0;
      candidates.push_back(
          {middle, fem::polynomial_value_at(diagram, middle).value_or(fem::polynomial_value_at_start(diagram))});
    } else {
      // The extremes come first, so an end value that equals one of them is the one dropped as
      // repeated below.
      candidates = {largest,
                    smallest,
                    {0.0, fem::polynomial_value_at_start(diagram)},
                    {length, fem::polynomial_value_at_end(diagram)}};
    }
    const Point start = plot.axis(0.0);
    const Point direction = plot.axis(length) - start;
    const double drawn_length = std::hypot(direction.x, direction.y);
    // A member without a drawn length gets (0, 0), which tells the placement to skip the two
    // places shifted along the member.
    const Point along =
        drawn_length > 0.0 && std::isfinite(drawn_length) ? (1.0 / drawn_length) * direction : Point{0.0, 0.0};
    std::vector<fem::PolynomialPoint> accepted;
    const double x_tolerance = 0.001 * std::max(length, 1e-6);
    for (const fem::PolynomialPoint& c : candidates) {
      if (!std::isfinite(c.value) || !(std::fabs(c.value) > 1e-9 * reference)) continue;
      bool repeated = false;
      for (const fem::PolynomialPoint& earlier : accepted) {
        // Both position and value must agree for a repeat. At a jump the largest and smallest
        // value can share one x, and both keep their labels.
        repeated =
            repeated || (std::fabs(earlier.x - c.x) <= x_tolerance && std::fabs(earlier.value - c.value) <= 0.001 * a);
      }
      if (repeated) continue;
      accepted.push_back(c);
      const Point p = plot.at(c.x, c.value);
      const Point offset = p - plot.axis(c.x);
      const double drawn = std::hypot(offset.x, offset.y);
      const Point u = drawn > 0.0 && std::isfinite(drawn) ? (1.0 / drawn) * offset : Point{0.0, 0.0};
      // The text stands 10 px beyond the diagram point. Page y grows downwards and the label's box
      // reaches 10 px above its baseline, so a label below its point needs 6 px more: for p.y =
      // 100 and u = (0, 1) the baseline is 116 and the box starts at 106.
      const Point at{p.x + 10.0 * u.x, p.y + 10.0 * u.y + (u.y > 0.3 ? 6.0 : 0.0)};
      std::string text = force == InternalForce::M ? drawing_moment_text(units.moment, 2, c.value)
                                                   : drawing_force_text(units.force, 2, c.value);
      // With a unit factor of 1000, the values 12345.6 and 12348 both give 1235 and so tie; the
      // earlier member then goes first.
      labels.push_back({at, plot.axis(c.x), u, along, std::round(std::fabs(c.value) / unit * 100.0), std::move(text)});
    }
  }
  const std::vector<std::optional<DiagramLabelPlace>> places =
      place_diagram_labels(labels, texts, transform.width, transform.height);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The places match the labels by index, and an empty one is a label that lost its contest.
    if (!places[i]) continue;
    if (places[i]->moved) {
      texts.add(writer, places[i]->at, palette.text, TextAnchor::Middle, labels[i].text, 10.0);
      continue;
    }
    svg_text(writer, places[i]->at, palette.text, TextAnchor::Middle, labels[i].text, 10.0);
    // This label was written directly at its place, so it is recorded with the same anchor and
    // size as it was drawn.
    texts.keep(places[i]->at, TextAnchor::Middle, labels[i].text, 10.0);
  }
  writer.content += "</g>\n";
  return true;
}

}  // namespace corvalith::drawing
