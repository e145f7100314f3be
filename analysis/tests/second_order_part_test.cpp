// The one-pass functions of a single-piece part against the piecewise operations, bit for bit.

#include "second_order_part.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "corvalith/fem/member_load_functions.hpp"
#include "polynomial_bits.hpp"

namespace corvalith::analysis {
namespace {

// Builds the functions n, v, m, u and w of one element by two roads, append_part_by_polynomials
// and append_part, and demands identical bits. Each case becomes an element view, end forces with
// displacements, and the load functions of its loads; both roads get these same inputs, so a
// difference can only come from the roads themselves. The cases cover whole-length loads as well
// as loads that break the element into several pieces.
constexpr std::array<double, 6> kForces{1.3e5, -2.1e3, 4.4e3, -1.3e5, 2.9e3, -1.7e3};
constexpr std::array<double, 6> kDisplacements{1e-4, -3.2e-3, 1.1e-3, 1.7e-4, -2.9e-3, -0.7e-3};

// The defaults let a row name only what sets it apart. Designated initializers must follow the
// order of declaration, so moving a field here breaks the rows that use it.
struct PartCase {
  std::string name{};
  std::vector<fem::LocalMemberLoad> loads{};
  bool truss = false;
  double shear_ratio = 0.0;
  std::array<double, 6> initial{};
  std::array<double, 6> forces = kForces;
  std::array<double, 6> displacements = kDisplacements;
};

ElementView view_of(const PartCase& c) {
  ElementView e;
  e.member = 7;
  e.length = 2.35;
  e.ea = 4.2e8;
  // A truss gets no bending stiffness at all, so a road that divided by it would produce
  // infinities or NaNs.
  e.ei = c.truss ? 0.0 : 3.1e6;
  e.shear_ratio = c.shear_ratio;
  e.axial_force = -1.7e5;
  e.initial = c.initial;
  e.truss = c.truss;
  return e;
}

TEST(SecondOrderPart, OnePassMatchesThePiecewiseOperations) {
  // The range ends exactly at the length set in view_of. A shorter one, like 0.5 to 1.5 below,
  // splits the functions into pieces.
  const fem::LocalDistributedLoad uniform{0.0, 2.35, 0.0, 0.0, -8e3, -8e3};
  const std::vector<PartCase> cases{
      {.name = "no loads, no forces", .forces = {}, .displacements = {}},
      {.name = "no loads"},
      {.name = "uniform load", .loads = {uniform}},
      {.name = "trapezoid with axial load", .loads = {fem::LocalDistributedLoad{0.0, 2.35, 1e3, -2e3, -3e3, -9e3}}},
      {.name = "shear and initial displacements",
       .loads = {uniform},
       .shear_ratio = 3.3e-7,
       .initial = {0.0, 1e-3, 2e-4, 0.0, 1.9e-3, -1e-4}},
      {.name = "temperature", .loads = {fem::LocalThermalLoad{1.2e-4, 3e-3}}},
      {.name = "truss ignores initial displacements", .truss = true, .initial = {0.0, 1e-3, 0.0, 0.0, 2e-3, 0.0}},
      {.name = "point force: several pieces", .loads = {fem::LocalPointForce{0.9, 1e3, -5e3}}},
      {.name = "partial load: several pieces", .loads = {fem::LocalDistributedLoad{0.5, 1.5, 0.0, 0.0, -4e3, -6e3}}},
  };
  for (const PartCase& c : cases) {
    const ElementView e = view_of(c);
    fem::ElementEndForces end;
    end.local_forces = c.forces;
    end.local_displacements = c.displacements;
    const fem::MemberLoadFunctions f = fem::member_load_functions(c.loads, e.length);
    // Alone on its member, then third of four on a longer one.
    for (const PartPlace place : {part_place(0, 1, e.length), part_place(2, 4, 4.0 * e.length + 1e-9)}) {
      PartFunctions general;
      PartFunctions one_pass;
      append_part_by_polynomials(e, end, f, place, general);
      append_part(e, end, f, place, one_pass);
      const std::string what = c.name + (place.whole ? " (whole)" : " (placed)");
      expect_same_bits(one_pass.n, general.n, what + " n");
      expect_same_bits(one_pass.v, general.v, what + " v");
      expect_same_bits(one_pass.m, general.m, what + " m");
      expect_same_bits(one_pass.u, general.u, what + " u");
      expect_same_bits(one_pass.w, general.w, what + " w");
    }
  }
}

}  // namespace
}  // namespace corvalith::analysis
