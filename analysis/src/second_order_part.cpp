// One part's second-order functions: by series where its loads are one piece, else piece by piece.

#include "second_order_part.hpp"

#include <array>
#include <utility>

#include "series.hpp"

namespace corvalith::analysis {
namespace {

// The values both ways of computing a part read beside the functions of its loads.
struct PartTerms {
  std::array<double, 6> imp{};  ///< the initial displacements; none for an axial bar
  double delta = 0.0;           ///< the transverse offset of the displaced ends, initial included
  DeflectionSection section;
};

PartTerms part_terms(const ElementView& e, const fem::ElementEndForces& forces, const fem::MemberLoadFunctions& f) {
  const auto& d = forces.local_displacements;
  PartTerms terms;
  // An axial bar carries no initial displacements.
  terms.imp = e.truss ? std::array<double, 6>{} : e.initial;
  const bool axial_bar = e.truss;
  terms.delta = (d[4] - d[1]) + (terms.imp[4] - terms.imp[1]);
  terms.section = DeflectionSection{
      e.ea, axial_bar ? 0.0 : e.ei, axial_bar ? 0.0 : e.shear_ratio, f.thermal_strain, f.thermal_curvature, axial_bar};
  return terms;
}

// One piece of N and of M, both from +0, M's ending where the part does: then every sum the general
// way forms meets pieces on the same bounds, and every piece starts at 0.
bool single_piece(const fem::MemberLoadFunctions& f, double length) {
  if (f.n.pieces.size() != 1 || !single_piece_from_zero(f.m, length)) return false;
  const fem::PolynomialPiece& n = f.n.pieces.front();
  return n.coefficients.size() <= kLongestLoadPiece && same_bits(n.start, 0.0);
}

void append_series(fem::PiecewisePolynomial& to, const Series& s, double start, double end, PartPlace place) {
  fem::PolynomialPiece piece = series_piece(s, start, end);
  if (!place.whole) {
    piece.start = start + place.span.start;
    piece.end = place.span.end;
  }
  to.pieces.push_back(std::move(piece));
}

}  // namespace

PartPlace part_place(std::size_t i, std::size_t count, double length) {
  if (count == 1) return PartPlace{};
  return PartPlace{part_span(i, count, length), false};
}

void append_part_functions(PartFunctions&& part, PartPlace place, PartFunctions& member) {
  for (auto [to, from] : {std::pair{&member.n, &part.n}, std::pair{&member.v, &part.v}, std::pair{&member.m, &part.m},
                          std::pair{&member.u, &part.u}, std::pair{&member.w, &part.w}}) {
    if (place.whole) {
      *to = std::move(*from);
    } else {
      append_part_pieces(*to, std::move(*from), place.span);
    }
  }
}

void append_part_by_polynomials(const ElementView& e, const fem::ElementEndForces& forces,
                                const fem::MemberLoadFunctions& f, PartPlace place, PartFunctions& member) {
  const auto& f6 = forces.local_forces;
  const auto& d = forces.local_displacements;
  const double p = e.axial_force;
  const PartTerms terms = part_terms(e, forces, f);
  const auto& imp = terms.imp;
  const double delta = terms.delta;
  const DeflectionSection& section = terms.section;

  PartFunctions out;
  out.n = fem::polynomial_add_linear(fem::polynomial_scale(f.n, -1.0), -f6[0], 0.0);
  const fem::PiecewisePolynomial m0 = fem::polynomial_add_linear(f.m, -f6[2], f6[1] + p * delta / e.length);
  const fem::PiecewisePolynomial v0 = fem::polynomial_derivative(m0);
  MemberDisplacements first = member_deflection_from_curvature(out.n, v0, m0, section, d, e.length);
  const fem::PiecewisePolynomial w_imp = member_hermite_deflection(imp, section.axial_bar, e.length);
  // The deflection measured from the chord through the displaced ends of the part.
  const fem::PiecewisePolynomial from_chord =
      fem::polynomial_add_linear(fem::polynomial_combine(first.w, w_imp, 1.0), -(d[1] + imp[1]), -(delta / e.length));
  out.m = fem::polynomial_combine(m0, from_chord, p);
  out.v = fem::polynomial_derivative(out.m);
  // The axial displacement reads N, the section and the end values alone, as in the first integration.
  out.u = std::move(first.u);
  out.w = member_deflection(out.v, out.m, section, d, e.length);
  append_part_functions(std::move(out), place, member);
}

void append_part(const ElementView& e, const fem::ElementEndForces& forces, const fem::MemberLoadFunctions& f,
                 PartPlace place, PartFunctions& member) {
  if (!single_piece(f, e.length)) {
    append_part_by_polynomials(e, forces, f, place, member);
    return;
  }
  const auto& f6 = forces.local_forces;
  const auto& d = forces.local_displacements;
  const double p = e.axial_force;
  const PartTerms terms = part_terms(e, forces, f);
  const DeflectionSection& section = terms.section;

  Series n = series_of(f.n.pieces.front().coefficients);
  scale(n, -1.0);
  add_linear(n, -f6[0], 0.0);
  Series m0 = series_of(f.m.pieces.front().coefficients);
  add_linear(m0, -f6[2], f6[1] + p * terms.delta / e.length);
  Series u = n;
  scale(u, 1.0 / section.ea);
  add_linear(u, section.thermal_strain, 0.0);
  u = antiderivative(u, d[0]);
  // Of the first integration only w is needed, for the deflection from the chord.
  Series from_chord = combine(deflection(derivative(m0), m0, section, d, e.length),
                              series_of(member_hermite_coefficients(terms.imp, section.axial_bar, e.length)), 1.0);
  add_linear(from_chord, -(d[1] + terms.imp[1]), -(terms.delta / e.length));
  const Series m = combine(m0, from_chord, p);
  const Series v = derivative(m);

  const double n_end = f.n.pieces.front().end;
  append_series(member.n, n, 0.0, n_end, place);
  append_series(member.v, v, 0.0, e.length, place);
  append_series(member.m, m, 0.0, e.length, place);
  append_series(member.u, u, 0.0, n_end, place);
  append_series(member.w, deflection(v, m, section, d, e.length), 0.0, e.length, place);
}

}  // namespace corvalith::analysis
