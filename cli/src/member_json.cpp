/*
 * Lays out one member's results in two ways, as a JSON tree and as text streamed through a
 * JsonStreamWriter. Both take their numbers from the same extremum and deflection helpers, but
 * each spells out the keys itself, so a key added to one must be added to the other. Length and
 * forces come from the diagrams, deflections from the result, which may be absent.
 */
#include "member_json.hpp"

#include <cmath>

#include "corvalith/cli/json_text.hpp"
#include "json_text.hpp"

namespace corvalith::cli {

nlohmann::json extremum_json(double x, double value) {
  return {{"value", json_quantity(value)}, {"x", json_quantity(x)}};
}

nlohmann::json extremum_pair_json(const fem::PiecewisePolynomial& f) {
  const fem::PolynomialExtremes extremes = fem::polynomial_extremes(f);
  return {{"max", extremum_json(extremes.maximum.x, extremes.maximum.value)},
          {"min", extremum_json(extremes.minimum.x, extremes.minimum.value)}};
}

// The point farthest from zero, with its sign kept: a minimum of -5 and a maximum of 3 give the
// point at -5, while -4 and 4 give the maximum.
fem::PolynomialPoint largest_magnitude(const fem::PiecewisePolynomial& f) {
  // The names bind in the order PolynomialExtremes declares its members, so reordering those would
  // swap the two without a compile error.
  const auto [lowest, highest] = fem::polynomial_extremes(f);
  // A NaN magnitude compares false, so the maximum is kept then as on a tie.
  return std::fabs(lowest.value) > std::fabs(highest.value) ? lowest : highest;
}

// Takes the straight line between the two end values away from the deflection before looking for
// the largest magnitude. End values of 2 and 6 over a length of 4 give a slope of 1, so 2 + x is
// subtracted and both ends become 0.
fem::PolynomialPoint largest_deflection_from_chord(const analysis::MemberResult& result) {
  const fem::PiecewisePolynomial& w = result.deflection;
  const double a = fem::polynomial_value_at_start(w);
  const double b = fem::polynomial_value_at_end(w);
  const double length = result.length;
  // A member without positive length has no slope to compute, so only the start value is taken
  // away and nothing is divided by zero.
  const double slope = length > 0.0 ? (b - a) / length : 0.0;
  return largest_magnitude(fem::polynomial_add_linear(w, -a, -slope));
}

nlohmann::json member_result_json(core::Id member, const analysis::MemberDiagrams& diagrams,
                                  const analysis::MemberResult* result) {
  nlohmann::json entry = nlohmann::json::object();
  entry["member"] = member;
  entry["length"] = json_quantity(diagrams.length);
  entry["n"] = extremum_pair_json(diagrams.n);
  entry["v"] = extremum_pair_json(diagrams.v);
  entry["m"] = extremum_pair_json(diagrams.m);
  if (result == nullptr) {
    // The key stays in the entry even without a result, so readers find the same keys either way.
    entry["deflection"] = nullptr;
  } else {
    const fem::PolynomialPoint largest = largest_magnitude(result->deflection);
    const fem::PolynomialPoint from_chord = largest_deflection_from_chord(*result);
    entry["deflection"] = {{"max", extremum_json(largest.x, largest.value)},
                           {"max_from_chord", extremum_json(from_chord.x, from_chord.value)}};
  }
  return entry;
}

namespace {

// "value" goes before "x" because the writer keeps the order of the calls, while the tree sorts
// its keys.
void write_extremum(JsonStreamWriter& w, const fem::PolynomialPoint& point) {
  w.begin_object();
  w.key("value");
  w.quantity(point.value);
  w.key("x");
  w.quantity(point.x);
  w.end_object();
}

void write_extremum_pair(JsonStreamWriter& w, const fem::PiecewisePolynomial& f) {
  const fem::PolynomialExtremes extremes = fem::polynomial_extremes(f);
  w.begin_object();
  w.key("max");
  write_extremum(w, extremes.maximum);
  w.key("min");
  write_extremum(w, extremes.minimum);
  w.end_object();
}

}  // namespace

void write_member_result(JsonStreamWriter& w, core::Id member, const analysis::MemberDiagrams& diagrams,
                         const analysis::MemberResult* result) {
  // The keys in the tree's (sorted) order.
  w.begin_object();
  w.key("deflection");
  if (result == nullptr) {
    w.null();
  } else {
    w.begin_object();
    w.key("max");
    write_extremum(w, largest_magnitude(result->deflection));
    w.key("max_from_chord");
    write_extremum(w, largest_deflection_from_chord(*result));
    w.end_object();
  }
  w.key("length");
  w.quantity(diagrams.length);
  w.key("m");
  write_extremum_pair(w, diagrams.m);
  // "m" is a prefix of "member" and so sorts before it.
  w.key("member");
  w.unsigned_value(member);
  w.key("n");
  write_extremum_pair(w, diagrams.n);
  w.key("v");
  write_extremum_pair(w, diagrams.v);
  w.end_object();
}

}  // namespace corvalith::cli
