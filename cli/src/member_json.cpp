#include "member_json.hpp"

#include <cmath>

#include "corvalith/cli/json_text.hpp"
#include "json_text.hpp"

namespace corvalith::cli {

nlohmann::json extremum_json(double x, double value) {
  return {{"value", json_quantity(value)}, {"x", json_quantity(x)}};
}

nlohmann::json extremum_pair_json(const fem::PiecewisePolynomial& f) {
  const fem::PolynomialPoint lowest = fem::polynomial_minimum(f);
  const fem::PolynomialPoint highest = fem::polynomial_maximum(f);
  return {{"max", extremum_json(highest.x, highest.value)}, {"min", extremum_json(lowest.x, lowest.value)}};
}

fem::PolynomialPoint largest_magnitude(const fem::PiecewisePolynomial& f) {
  const fem::PolynomialPoint lowest = fem::polynomial_minimum(f);
  const fem::PolynomialPoint highest = fem::polynomial_maximum(f);
  // A NaN magnitude compares false, so the maximum is kept then as on a tie.
  return std::fabs(lowest.value) > std::fabs(highest.value) ? lowest : highest;
}

fem::PolynomialPoint largest_deflection_from_chord(const analysis::MemberResult& result) {
  const fem::PiecewisePolynomial& w = result.deflection;
  const double a = fem::polynomial_value_at_start(w);
  const double b = fem::polynomial_value_at_end(w);
  const double length = result.length;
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
    entry["deflection"] = nullptr;
  } else {
    const fem::PolynomialPoint largest = largest_magnitude(result->deflection);
    const fem::PolynomialPoint from_chord = largest_deflection_from_chord(*result);
    entry["deflection"] = {{"max", extremum_json(largest.x, largest.value)},
                           {"max_from_chord", extremum_json(from_chord.x, from_chord.value)}};
  }
  return entry;
}

}  // namespace corvalith::cli
