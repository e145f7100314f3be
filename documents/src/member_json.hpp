// The extremes of one member's internal forces and deflection, as written into
// the analysis document and the member query.
#pragma once

#include <nlohmann/json.hpp>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/entity_ref.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "json_text_internal.hpp"

namespace corvalith::documents {

/// {value, x}, each null when not finite.
nlohmann::json extremum_json(double x, double value);

/// {max, min} of the function, from its maximum and minimum.
nlohmann::json extremum_pair_json(const fem::PiecewisePolynomial& f);

/// The minimum when its magnitude is strictly greater than the maximum's, else the maximum.
fem::PolynomialPoint largest_magnitude(const fem::PiecewisePolynomial& f);

/// The same, taking and keeping critical points in memo.
fem::PolynomialPoint largest_magnitude(const fem::PiecewisePolynomial& f, fem::CriticalPointMemo& memo);

/// The deflection measured from the chord through its deflected ends.
fem::PiecewisePolynomial deflection_from_chord(const analysis::MemberResult& result);

/// {deflection, length, m, member, n, v}; `deflection` is null without a member result.
nlohmann::json member_result_json(core::Id member, const analysis::MemberDiagrams& diagrams,
                                  const analysis::MemberResult* result);

/// The same entry written straight to the writer, without a tree.
void write_member_result(JsonStreamWriter& w, core::Id member, const analysis::MemberDiagrams& diagrams,
                         const analysis::MemberResult* result);

}  // namespace corvalith::documents
