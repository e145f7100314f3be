// Key results: the largest displacement, moment, shear, axial force and
// reaction over all reported result sets.
#include "chapters/key_results.hpp"

#include <cmath>

#include "chapters/results.hpp"
#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/core/labels.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "docx/format.hpp"

namespace corvalith::report {
namespace {

// Finds the extreme of each key quantity in each result set once, keeps the answers in a grid of
// quantity by result set, and writes two tables from that grid. result_key_value picks the search:
// sampled stations for displacement, polynomial extremes for N, V and M, and a fold over the nodes
// for reactions. The grid holds unconverted values with their signs; key_value_number and
// key_unit_label turn them into text at the end and must agree on the unit. A quantity without a
// finite value stays empty through the whole path.
constexpr std::size_t kStationDivisions = 32;

// The extreme is the largest among the sampled stations, so its precision depends on
// kStationDivisions. The magnitude combines both components: dx = 3 mm and dy = 4 mm give 5 mm.
// The strict comparison keeps the first of equal stations, and so the earlier member.
std::optional<KeyValue> largest_displacement(const analysis::CaseResult& result, const core::Model& model,
                                             core::LengthUnit length_unit) {
  std::optional<KeyValue> best;
  double best_magnitude = 0.0;
  for (const auto& [member, functions] : result.member_results) {
    for (const analysis::MemberStation& station : analysis::member_stations(functions, kStationDivisions)) {
      const double magnitude = std::sqrt(station.dx * station.dx + station.dy * station.dy);
      // Must come before the comparison: the first candidate is accepted unseen, and if it were
      // NaN, no later value would compare greater and replace it.
      if (!std::isfinite(magnitude)) continue;
      if (!best || magnitude > best_magnitude) {
        best_magnitude = magnitude;
        best = KeyValue{magnitude, member_location_text(model, length_unit, member, station.x)};
      }
    }
  }
  return best;
}

// The default stands for the axial force. result_key_value sends displacement and reactions
// elsewhere, so they do not reach this switch.
const fem::PiecewisePolynomial& diagram_of(const analysis::MemberDiagrams& diagrams, KeyQuantity quantity) {
  switch (quantity) {
    case KeyQuantity::BendingMoment:
      return diagrams.m;
    case KeyQuantity::ShearForce:
      return diagrams.v;
    default:
      return diagrams.n;
  }
}

// Compares magnitudes but stores the signed value: a minimum of -12 and a maximum of 8 give -12.
// The strict comparison also means that a later member has to exceed the best so far to replace
// it.
std::optional<KeyValue> largest_internal_force(KeyQuantity quantity, const analysis::CaseResult& result,
                                               const core::Model& model, core::LengthUnit length_unit) {
  std::optional<KeyValue> best;
  for (const auto& [member, diagrams] : result.member_diagrams) {
    const fem::PiecewisePolynomial& f = diagram_of(diagrams, quantity);
    // The minimum first: on equal magnitudes it stays.
    for (const fem::PolynomialPoint& point : {fem::polynomial_minimum(f), fem::polynomial_maximum(f)}) {
      if (!std::isfinite(point.value)) continue;
      if (!best || std::fabs(point.value) > std::fabs(best->value)) {
        best = KeyValue{point.value, member_location_text(model, length_unit, member, point.x)};
      }
    }
  }
  return best;
}

// A component that the support does not provide counts as zero, so a roller with only ry = 40 has
// the resultant 40, and rx = 30 with ry = 40 gives 50. Only the two force components enter, and
// the result has no sign.
std::optional<KeyValue> largest_support_reaction(const analysis::CaseResult& result, const core::Model& model) {
  std::optional<std::pair<core::Id, double>> best;
  for (const auto& [node, reaction] : result.reactions) {
    const double rx = reaction.rx.value_or(0.0);
    const double ry = reaction.ry.value_or(0.0);
    const double resultant = std::sqrt(rx * rx + ry * ry);
    if (!std::isfinite(resultant)) continue;
    // The fold accepts the first resultant unconditionally, which is why non-finite ones are
    // skipped above.
    best = largest_reaction(best, node, resultant);
  }
  if (!best) return std::nullopt;
  return KeyValue{best->second, "node " + core::node_label(model, best->first)};
}

std::string_view key_quantity_name(KeyQuantity quantity) {
  switch (quantity) {
    case KeyQuantity::Displacement:
      return "Largest displacement";
    case KeyQuantity::BendingMoment:
      return "Largest bending moment M";
    case KeyQuantity::ShearForce:
      return "Largest shear force V";
    case KeyQuantity::AxialForce:
      return "Largest axial force N";
    case KeyQuantity::SupportReaction:
      return "Largest support reaction";
  }
  return "";
}

// Shear, axial force and reaction share the force unit through the default. The cases must mirror
// those of key_value_number, or a number would be printed beside the wrong unit.
std::string_view key_unit_label(KeyQuantity quantity, const core::UnitSettings& units) {
  switch (quantity) {
    case KeyQuantity::Displacement:
      return core::unit_label(units.displacement);
    case KeyQuantity::BendingMoment:
      return core::unit_label(units.moment);
    default:
      return core::unit_label(units.force);
  }
}

}  // namespace

// Takes x in model units and converts it to the display unit, so number and label come from the
// same `length_unit`.
std::string member_location_text(const core::Model& model, core::LengthUnit length_unit, core::Id member, double x) {
  return "member " + core::member_label(model, member) + " at x = " + report_length_number(length_unit, 3, x) + " " +
         std::string(core::unit_label(length_unit));
}

// With resultants 50 at node 1 and 50 at node 4, folded in that order, node 4 is returned. The
// member searches above resolve ties the other way and keep the first.
std::pair<core::Id, double> largest_reaction(std::optional<std::pair<core::Id, double>> best, core::Id node,
                                             double resultant) {
  if (!best || resultant >= best->second) return {node, resultant};
  return *best;
}

// The three internal forces share the default branch, which passes the quantity on so that
// diagram_of can select the polynomial. A new key quantity would land there too unless it gets its
// own case.
std::optional<KeyValue> result_key_value(KeyQuantity quantity, const analysis::CaseResult& result,
                                         const core::Model& model, core::LengthUnit length_unit) {
  switch (quantity) {
    case KeyQuantity::Displacement:
      return largest_displacement(result, model, length_unit);
    case KeyQuantity::SupportReaction:
      return largest_support_reaction(result, model);
    default:
      return largest_internal_force(quantity, result, model, length_unit);
  }
}

// Converts the stored value only here, at output, so all comparisons between result sets are made
// on unrounded values.
std::string key_value_number(KeyQuantity quantity, const core::UnitSettings& units, double value) {
  switch (quantity) {
    case KeyQuantity::Displacement:
      return report_length_number(units.displacement, 3, value);
    case KeyQuantity::BendingMoment:
      return report_force_number(units.moment, 2, value);
    default:
      return report_force_number(units.force, 2, value);
  }
}

void chapter_key_results(DocumentBody& body, const ReportContext& context,
                         const std::vector<const analysis::CaseResult*>& current) {
  if (current.empty()) return;
  const core::Model& model = context.model;
  const core::UnitSettings& units = context.units;
  heading_paragraph(body, 1, "Key results");
  styled_paragraph(body, "Normal",
                   "The governing values among all reported load cases and combinations. Largest means largest in "
                   "magnitude; signs follow the conventions at the end of the report.");

  // values[q][i]: quantity q of result set i.
  std::vector<std::vector<std::optional<KeyValue>>> values;
  // Rows are filled in the order of kKeyQuantities, and both tables below index them by that
  // position. An empty entry keeps its place, so i still matches `current`.
  for (const KeyQuantity quantity : kKeyQuantities) {
    std::vector<std::optional<KeyValue>>& row = values.emplace_back();
    for (const analysis::CaseResult* result : current) {
      row.push_back(result_key_value(quantity, *result, model, units.length));
    }
  }

  ReportTableData key;
  key.header = {"Quantity", "Value", "Where", "Governing result"};
  key.right_aligned = {false, true, false, false};
  key.weights = {5, 3, 5, 7};
  for (std::size_t q = 0; q < kKeyQuantities.size(); ++q) {
    std::optional<std::size_t> winner;
    for (std::size_t i = 0; i < current.size(); ++i) {
      const std::optional<KeyValue>& v = values[q][i];
      if (!v) continue;
      // The magnitude decides, and on equality the later result set wins: 12 in the first and -12
      // in the second report the second, printed as negative.
      if (!winner || std::fabs(v->value) >= std::fabs(values[q][*winner]->value)) winner = i;
    }
    // A quantity without a value in any result set gets no row, so the key table can have fewer
    // than five.
    if (!winner) continue;
    const KeyValue& v = *values[q][*winner];
    key.rows.push_back({std::string(key_quantity_name(kKeyQuantities[q])),
                        key_value_number(kKeyQuantities[q], units, v.value) + " " +
                            std::string(key_unit_label(kKeyQuantities[q], units)),
                        v.location, result_set_title(model, current[*winner]->source)});
  }
  write_report_table(body, key);

  styled_paragraph(body, "Heading2", "All results at a glance");
  ReportTableData summary;
  // The columns after the first must follow the order of kKeyQuantities, because the cells below
  // are pushed in that order without looking at the header.
  summary.header = {"Result",
                    unit_header("u max", core::unit_label(units.displacement)),
                    unit_header("|M| max", core::unit_label(units.moment)),
                    unit_header("|V| max", core::unit_label(units.force)),
                    unit_header("|N| max", core::unit_label(units.force)),
                    unit_header("R max", core::unit_label(units.force))};
  summary.right_aligned = {false, true, true, true, true, true};
  summary.weights = {8, 3, 3, 3, 3, 3};
  for (std::size_t i = 0; i < current.size(); ++i) {
    std::vector<std::string> row = {result_set_title(model, current[i]->source)};
    for (std::size_t q = 0; q < kKeyQuantities.size(); ++q) {
      const std::optional<KeyValue>& v = values[q][i];
      // Unlike the key table, this one keeps the cell and fills it with a dash, since leaving it
      // out would shift the remaining values under the wrong headings.
      row.push_back(v ? key_value_number(kKeyQuantities[q], units, v->value) : "\u2014");
    }
    summary.rows.push_back(std::move(row));
  }
  write_report_table(body, summary);
  styled_paragraph(body, "Note",
                   "Each line is the extreme of that result alone; the detailed tables follow per result.");
}

}  // namespace corvalith::report
