// The second-order functions of one part, appended where the part lies along its member.
#pragma once

#include <cstddef>

#include "corvalith/fem/member_load_functions.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "corvalith/fem/recovery.hpp"
#include "member_record_parts.hpp"
#include "member_results.hpp"

namespace corvalith::analysis {

/// N, V, M, u and w of a member, or of one of its parts.
struct PartFunctions {
  fem::PiecewisePolynomial n, v, m, u, w;
};

/// Where a part goes in its member: a lone part stays as it is, one of several moves onto its span.
struct PartPlace {
  PartSpan span;
  bool whole = true;
};

/// The place of part i of count over a member of this length, as join_part_functions places it.
PartPlace part_place(std::size_t i, std::size_t count, double length);

/// Appends the part's functions to the member's, by the piecewise polynomial operations for any pieces.
void append_part_by_polynomials(const ElementView& e, const fem::ElementEndForces& forces,
                                const fem::MemberLoadFunctions& f, PartPlace place, PartFunctions& member);

/// The same, with the same bits, in one pass over the coefficients when the loads make a single piece.
void append_part(const ElementView& e, const fem::ElementEndForces& forces, const fem::MemberLoadFunctions& f,
                 PartPlace place, PartFunctions& member);

/// Appends functions to the member's at the place, as join_part_functions joins them.
void append_part_functions(PartFunctions&& part, PartPlace place, PartFunctions& member);

}  // namespace corvalith::analysis
