// A member's extremes of forces and of deflection from its axis and chord, as a tree or streamed out.

#include "member_json.hpp"

#include <cmath>

#include "corvalith/documents/json_text.hpp"
#include "json_text_internal.hpp"

namespace corvalith::documents {

namespace {

// A NaN magnitude compares false, so the maximum is kept then as on a tie.
fem::PolynomialPoint larger_of(const fem::PolynomialExtremes& extremes) {
  return std::fabs(extremes.minimum.value) > std::fabs(extremes.maximum.value) ? extremes.minimum : extremes.maximum;
}

}  // namespace

fem::PolynomialPoint largest_magnitude(const fem::PiecewisePolynomial& f) {
  return larger_of(fem::polynomial_extremes(f));
}

fem::PolynomialPoint largest_magnitude(const fem::PiecewisePolynomial& f, fem::CriticalPointMemo& memo) {
  return larger_of(fem::polynomial_extremes(f, memo));
}

fem::PiecewisePolynomial deflection_from_chord(const analysis::MemberResult& result) {
  const fem::PiecewisePolynomial& w = result.deflection;
  const double a = fem::polynomial_value_at_start(w);
  const double b = fem::polynomial_value_at_end(w);
  const double length = result.length;
  const double slope = length > 0.0 ? (b - a) / length : 0.0;
  return fem::polynomial_add_linear(w, -a, -slope);
}

namespace {

template <class Writer>
void write_extremum(Writer& w, const fem::PolynomialPoint& point) {
  w.begin_object();
  w.key("value");
  w.quantity(point.value);
  w.key("x");
  w.quantity(point.x);
  w.end_object();
}

template <class Writer>
void write_extremum_pair(Writer& w, const fem::PiecewisePolynomial& f) {
  const fem::PolynomialExtremes extremes = fem::polynomial_extremes(f);
  w.begin_object();
  w.key("max");
  write_extremum(w, extremes.maximum);
  w.key("min");
  write_extremum(w, extremes.minimum);
  w.end_object();
}

// Laid out once for a tree and for streamed text alike, keys in sorted order.
template <class Writer>
void write_member_entry(Writer& w, core::Id member, const analysis::MemberDiagrams& diagrams,
                        const analysis::MemberResult* result) {
  w.begin_object();
  w.key("deflection");
  if (result == nullptr) {
    w.null();
  } else {
    // The two deflections share their terms above degree one, and so every search
    // below their first derivatives.
    fem::CriticalPointMemo memo;
    w.begin_object();
    w.key("max");
    write_extremum(w, largest_magnitude(result->deflection, memo));
    w.key("max_from_chord");
    write_extremum(w, largest_magnitude(deflection_from_chord(*result), memo));
    w.end_object();
  }
  w.key("length");
  w.quantity(diagrams.length);
  w.key("m");
  write_extremum_pair(w, diagrams.m);
  w.key("member");
  w.unsigned_value(member);
  w.key("n");
  write_extremum_pair(w, diagrams.n);
  w.key("v");
  write_extremum_pair(w, diagrams.v);
  w.end_object();
}

}  // namespace

nlohmann::json member_result_json(core::Id member, const analysis::MemberDiagrams& diagrams,
                                  const analysis::MemberResult* result) {
  return json_tree_of([&](JsonTreeWriter& w) { write_member_entry(w, member, diagrams, result); });
}

void write_member_result(JsonStreamWriter& w, core::Id member, const analysis::MemberDiagrams& diagrams,
                         const analysis::MemberResult* result) {
  write_member_entry(w, member, diagrams, result);
}

}  // namespace corvalith::documents
