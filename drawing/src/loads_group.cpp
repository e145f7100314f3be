// The loads of one load case: nodal forces and moments, prescribed support
// displacements and member loads, all in the `load` colour.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <vector>

#include "corvalith/core/member_load_components.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "layers.hpp"
#include "svg_symbols.hpp"
#include "text_extent.hpp"
#include "unit_text.hpp"

namespace corvalith::drawing {
namespace {

// Turns the loads of one load case into arrows, arcs, lines and labels on the page.
// write_loads_group builds one LoadPainter and passes it to the helpers for nodal loads, support
// displacements and then member loads; loads whose node or member cannot be found are left out.
// Member loads are first converted to global components and given a MemberFrame, so the drawing
// code deals with a single set of axes. Directions are worked out in model axes and turned by
// page() just before drawing. Shapes go to the SVG writer, while labels go through PageTexts.
constexpr double kLabelSize = 11.0;

// The page direction of a model vector: the page's y axis points down.
Point page(double vx, double vy) {
  return {vx, -vy};
}

double magnitude(Point p) {
  return std::hypot(p.x, p.y);
}

// v / |v|, or the zero vector when the length is not finite and positive.
Point unit_or_zero(Point v) {
  const double length = magnitude(v);
  if (!std::isfinite(length) || !(length > 0.0)) return {0.0, 0.0};
  return (1.0 / length) * v;
}

// Bundles what the helpers need to draw. It holds references and a view, so it must not outlive
// the writer, texts, units and palette it was built from.
struct LoadPainter {
  SvgWriter& writer;
  PageTexts& texts;
  const core::UnitSettings& units;
  std::string_view colour;

  // `symbol` holds the boxes of the shapes the label belongs to, which it must not cover when it
  // is moved; by default there are none.
  void label(Point at, TextAnchor anchor, std::string_view text, std::span<const TextBox> symbol = {}) const {
    texts.add(writer,
              {.at = at, .fill = colour, .anchor = anchor, .text = text, .font_size = kLabelSize, .symbol = symbol});
  }

  // An arrow along the force ending 4 px short of p, its label beyond the tail.
  void force_arrow(Point p, Point u, const std::string& text) const {
    // `u` must be a page direction of length 1. For p = (100, 100) and a downward u = (0, 1), the
    // tail is at y = 54, the tip at 96 and the label at 50.
    svg_labelled_arrow(writer, texts, p - 46.0 * u, p - 4.0 * u, u, p - 50.0 * u, colour, text);
  }

  void moment_arc(Point p, double mz) const {
    // The sign travels only in the flag, since the text takes the absolute value: −5 gives false
    // and the text for 5.
    svg_moment_arc(writer, texts, p, mz > 0.0, colour, drawing_moment_text(units.moment, 2, std::fabs(mz)));
  }
};

void write_nodal_loads(const LoadPainter& paint, const core::Model& model, core::Id load_case,
                       const DrawingTransform& transform) {
  for (const auto& [id, load] : model.nodal_loads) {
    if (load.load_case_id != load_case) continue;
    const auto node = model.nodes.find(load.node_id);
    if (node == model.nodes.end()) continue;
    const Point p = transform.apply(node->second.x, node->second.y);
    // A zero force has no direction and would give an arrow of no length. The moment is tested
    // separately, so it is still drawn when the force is dropped.
    if (std::isfinite(load.fx) && std::isfinite(load.fy) && (load.fx != 0.0 || load.fy != 0.0)) {
      const double f = std::hypot(load.fx, load.fy);
      // For fx = 3 and fy = 4 the label states 5, and the page direction is (0.6, −0.8).
      paint.force_arrow(p, unit_or_zero(page(load.fx, load.fy)), drawing_force_text(paint.units.force, 2, f));
    }
    if (std::isfinite(load.mz) && load.mz != 0.0) paint.moment_arc(p, load.mz);
  }
}

// The label of a support displacement, 30 px below the node: beside it to the right near the left edge
// of the page, where a label to the left would soon leave it, and to the left elsewhere.
void support_displacement_label(const LoadPainter& paint, Point p, const std::string& text) {
  if (p.x < 160.0) {
    paint.label({p.x + 14.0, p.y + 30.0}, TextAnchor::Start, text);
  } else {
    paint.label({p.x - 14.0, p.y + 30.0}, TextAnchor::End, text);
  }
}

void write_support_displacements(const LoadPainter& paint, const core::Model& model, const core::LoadCase& load_case,
                                 const DrawingTransform& transform) {
  // Zero and non-finite components are left out one by one, and a node with none left gets no
  // label. The values keep their sign, as no arrow shows the direction.
  const auto shown = [](double v) { return std::isfinite(v) && v != 0.0; };
  for (const auto& [node_id, d] : load_case.support_displacements) {
    const auto node = model.nodes.find(node_id);
    if (node == model.nodes.end()) continue;
    std::string text;
    const auto part = [&text](std::string_view name, const std::string& value) {
      if (!text.empty()) text += ", ";
      text += name;
      text += " = ";
      text += value;
    };
    if (shown(d.ux)) part("Δx", drawing_length_text(paint.units.displacement, 2, d.ux));
    if (shown(d.uy)) part("Δy", drawing_length_text(paint.units.displacement, 2, d.uy));
    if (shown(d.rz)) part("Δθ", drawing_rotation_text(paint.units.rotation, 2, d.rz));
    if (text.empty()) continue;
    const Point p = transform.apply(node->second.x, node->second.y);
    support_displacement_label(paint, p, text);
  }
}

// The member's geometry on the page, as every member-load symbol needs it.
struct MemberFrame {
  Point s;
  Point e;
  // Cosine and sine are those of the member in model axes with y up, whereas `s` and `e` are page
  // points.
  double cos = 1.0;
  double sin = 0.0;
  bool local = false;

  // `t` is the fraction of the member's length: 0 gives the start and 1 the end.
  Point at(double t) const { return s + t * (e - s); }
  // The member's local +y axis on the page.
  Point normal() const {
    // A member running to the right has cos = 1 and sin = 0, so its model normal (0, 1) becomes
    // (0, −1), which points up the page.
    const Point n = unit_or_zero(Point{-sin, cos});
    return page(n.x, n.y);
  }
};

// `k` is the number of distributed loads already handled on this member; it moves each further one
// outwards so that they do not lie on top of each other.
void write_distributed(const LoadPainter& paint, const MemberFrame& frame, const core::GlobalMemberLoad::Distributed& d,
                       int k) {
  const Point q1{d.qx_start, d.qy_start};
  const Point q2{d.qx_end, d.qy_end};
  const double m1 = magnitude(q1);
  const double m2 = magnitude(q2);
  const double qmax = std::isnan(m2) ? m1 : std::max(m1, m2);
  // Written as a negation so that NaN leaves here as well; the code below divides by `qmax`.
  if (!(qmax > 0.0)) return;
  // The larger end sets the direction, because an end of a triangular load may be zero and have
  // none. With q1 = (0, 0) and q2 = (0, −10), `ud` is (0, 1), down the page.
  const Point g = m2 > m1 ? q2 : q1;
  const Point g_unit = unit_or_zero(g);
  const Point ud = page(g_unit.x, g_unit.y);

  std::string label = frame.local ? "q (local) = " : "q = ";
  const auto q_text = [&paint](double v) { return drawing_distributed_load_text(paint.units.distributed_load, 2, v); };
  const double delta = magnitude(q1 - q2);
  // The tolerance is relative to the load, so rounding in the conversion to global axes does not
  // turn a uniform load into a range.
  if (delta <= 1e-12 * qmax) {
    label += q_text(qmax);
  } else {
    label += q_text(m1);
    // Both texts are magnitudes, so the minus is what shows that the ends point opposite ways.
    // With q1 = (0, −5) and q2 = (0, 5) the dot product is −25, and the label reads 5 … −5.
    label += q1.x * q2.x + q1.y * q2.y < -1e-12 * qmax * qmax ? " … −" : " … ";
    label += q_text(m2);
  }

  const Point a = frame.at(d.start);
  const Point b = frame.at(d.end);
  // Arrows along the member would lie on top of it, so such loads are drawn beside it. This needs
  // a direction within about 18° of the member's axis and both end loads on one line; otherwise
  // the seven-arrow form is used.
  const bool axial = std::fabs(frame.cos * g_unit.x + frame.sin * g_unit.y) > 0.95 &&
                     std::fabs(q1.x * q2.y - q1.y * q2.x) <= 1e-6 * qmax * qmax;
  const std::string_view colour = paint.colour;
  // The arrows and the line that the label names, which it must not cover should it move.
  std::vector<TextBox> symbol;
  if (!axial) {
    std::array<Point, 7> tips;
    // The longest arrow is 25.2 px, so a step of 35.2 px leaves 10 px between rows of loads that
    // point the same way.
    const double off = 35.2 * k;
    std::array<Point, 7> tails;
    for (std::size_t i = 0; i < tails.size(); ++i) {
      const double t = static_cast<double>(i) / 6.0;
      const Point tip = a + t * (b - a) - off * ud;
      const Point q = q1 + t * (q2 - q1);
      const double mq = magnitude(q);
      // Lengths follow the local intensity. For a load from 0 to 10, the arrows measure 0, 4.2,
      // 8.4 and so on up to 25.2 px.
      const double length = 25.2 * mq / qmax;
      Point tail = tip;
      if (mq > 0.0) {
        const Point u = unit_or_zero(q);
        tail = tip - length * page(u.x, u.y);
      }
      // Very short arrows are not drawn, but their tails are still recorded below, so the outline
      // passes through all seven stations and tapers to the member where the load is zero.
      if (length >= 4.0) svg_arrow(paint.writer, tail, tip, colour);
      tails[i] = tail;
      tips[i] = tip;
    }
    svg_points(paint.writer, "polyline", tails, outline(colour, 1.0));
    // A box per part between two arrows: a level member's load is one box, since boxes that meet join.
    for (std::size_t i = 0; i + 1 < tails.size(); ++i) {
      append_arrows_box(symbol, std::array{tips[i], tails[i], tips[i + 1], tails[i + 1]});
    }
    // 8 px beyond the longest possible tail in this row.
    paint.label(0.5 * (a + b) - (33.2 + off) * ud, TextAnchor::Middle, label, symbol);
    return;
  }
  // The line lies on the member's +y side, at 14, 30 and 46 px for the first three loads.
  const double off = 14.0 + 16.0 * k;
  const Point n = frame.normal();
  const Point a2 = a + off * n;
  const Point b2 = b + off * n;
  svg_line(paint.writer, a2, b2, outline(colour, 1.0));
  // The arrows lie along the line, within its ends.
  append_arrow_boxes(symbol, a2, b2);
  for (int i = 0; i < 7; ++i) {
    // Stations sit in the middle of seven equal parts, at 1/14, 3/14 up to 13/14, and each arrow
    // is centred on its station.
    const double t = (i + 0.5) / 7.0;
    const Point q = q1 + t * (q2 - q1);
    const double length = 14.0 * magnitude(q) / qmax;
    if (length < 4.0) continue;
    const Point u = unit_or_zero(q);
    const Point dir = page(u.x, u.y);
    const Point c = a2 + t * (b2 - a2);
    svg_arrow(paint.writer, c - (length / 2.0) * dir, c + (length / 2.0) * dir, colour);
  }
  paint.label(0.5 * (a2 + b2) + 10.0 * n, TextAnchor::Middle, label, symbol);
}

void write_thermal(const LoadPainter& paint, const MemberFrame& frame, const core::GlobalMemberLoad::Thermal& th,
                   int k) {
  const Point n_model = unit_or_zero(Point{-frame.sin, frame.cos});
  const Point n = frame.normal();
  // The side away from local +y, 12 px from the member and 16 px further for each earlier thermal
  // load.
  const Point at = frame.at(0.3) - (12.0 + 16.0 * k) * n;
  // The text has to run away from the member. For one going straight up, the normal points left
  // and the text stands on the right, so it starts at its point. The model's x serves here because
  // page() flips only y.
  const TextAnchor anchor = n_model.x > 0.5    ? TextAnchor::End
                            : n_model.x < -0.5 ? TextAnchor::Start
                                               : TextAnchor::Middle;
  std::string text;
  // When both parts are zero the uniform one is still written, so the label is not empty.
  if (th.delta_t_uniform != 0.0 || th.delta_t_gradient == 0.0) {
    text += "ΔT = " + format_svg_number(th.delta_t_uniform) + " K";
  }
  if (th.delta_t_gradient != 0.0) {
    if (!text.empty()) text += ", ";
    text += "ΔT(+y − −y) = " + format_svg_number(th.delta_t_gradient) + " K";
  }
  paint.label(at, anchor, text);
}

}  // namespace

void write_loads_group(SvgWriter& writer, PageTexts& texts, const core::Model& model, core::Id load_case,
                       const DrawingTransform& transform, const core::UnitSettings& units, const Palette& palette,
                       std::vector<std::string>& notes) {
  const LoadPainter paint{writer, texts, units, palette.load};
  writer.content += "<g id=\"loads\">\n";
  write_nodal_loads(paint, model, load_case, transform);
  const auto found_case = model.load_cases.find(load_case);
  // Nodal and member loads are matched by id alone, so they are drawn even if the case itself is
  // not found; only the support displacements and the self-weight note need it.
  if (found_case != model.load_cases.end()) write_support_displacements(paint, model, found_case->second, transform);

  // Counted per member and separately per kind, since the two kinds are stacked at different
  // distances.
  std::map<core::Id, int> distributed_count;
  std::map<core::Id, int> thermal_count;
  for (const auto& [id, load] : model.member_loads) {
    if (load.load_case_id != load_case) continue;
    const auto ends = core::member_end_points(model, load.member_id);
    const auto direction = core::member_direction(model, load.member_id);
    if (!ends || !direction) continue;
    bool finite = true;
    for (const core::LoadComponent& c : core::member_load_components(load.load))
      finite = finite && std::isfinite(c.value);
    // One non-finite component drops the whole load, as the conversion below would spread it into
    // the others.
    if (!finite) continue;
    const double length = std::hypot(ends->second.x - ends->first.x, ends->second.y - ends->first.y);
    const auto [c, s] = *direction;
    const core::GlobalMemberLoad global = core::member_load_global_components(load, length, c, s);
    // The components are global by now, so the last field affects only the "(local)" wording of
    // the labels.
    const MemberFrame frame{transform.apply(ends->first.x, ends->first.y),
                            transform.apply(ends->second.x, ends->second.y), c, s,
                            load.coordinate_system == core::CoordinateSystem::Local};
    if (const auto* force = std::get_if<core::GlobalMemberLoad::PointForce>(&global.kind)) {
      if (force->fx == 0.0 && force->fy == 0.0) continue;
      const double f = std::hypot(force->fx, force->fy);
      std::string label = drawing_force_text(units.force, 2, f);
      if (frame.local) label += " (local)";
      paint.force_arrow(frame.at(force->position), unit_or_zero(page(force->fx, force->fy)), label);
    } else if (const auto* moment = std::get_if<core::GlobalMemberLoad::PointMoment>(&global.kind)) {
      if (moment->mz == 0.0) continue;
      paint.moment_arc(frame.at(moment->position), moment->mz);
    } else if (const auto* thermal = std::get_if<core::GlobalMemberLoad::Thermal>(&global.kind)) {
      // A missing entry starts at 0 and is raised after use, so the first load of a member gets 0,
      // the second 1.
      write_thermal(paint, frame, *thermal, thermal_count[load.member_id]++);
    } else if (const auto* distributed = std::get_if<core::GlobalMemberLoad::Distributed>(&global.kind)) {
      write_distributed(paint, frame, *distributed, distributed_count[load.member_id]++);
    }
  }
  writer.content += "</g>\n";
  // Self-weight gets no arrows; the note is its only trace on the page.
  if (found_case != model.load_cases.end() && found_case->second.include_self_weight) {
    notes.emplace_back("Self-weight included");
  }
}

}  // namespace corvalith::drawing
