// The member functions of a first-order solution against the piecewise operations they stand for, bit for bit.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corvalith/fem/member_load_functions.hpp"
#include "member_results.hpp"
#include "polynomial_bits.hpp"

namespace corvalith::analysis {
namespace {

// Runs linear_member_results once over all the cases gathered in one solution, then rebuilds every
// member's n, v and m from its loads and start forces with the piecewise operations, and its u and
// w with member_deflection_from_curvature. The two sides must agree to the bit. A member's id is
// its case index plus one and ties its record, end forces, loads and results together; records and
// facts are filled in the same order.
constexpr double kLength = 2.35;

struct MemberCase {
  std::string name{};
  std::vector<fem::LocalMemberLoad> loads{};
  bool axial_bar = false;
  double shear_flexibility = 0.0;
  // A case that leaves this out gets these numbers, while an explicit empty list gives six zeros.
  // The values need not balance: the expected diagrams below read just the first three.
  std::array<double, 6> forces{1.3e5, -2.1e3, 4.4e3, -1.3e5, 2.9e3, -1.7e3};
  std::array<double, 6> displacements{1e-4, -3.2e-3, 1.1e-3, 1.7e-4, -2.9e-3, -0.7e-3};
};

// The stiffnesses 4.2e8 and 3.1e6 are repeated as literals where the expected section is built, so
// a change here must be made there too.
fem::FrameRecord record_of(const MemberCase& c, core::Id member) {
  fem::FrameRecord record;
  record.member = member;
  record.element.length = kLength;
  record.element.ea = 4.2e8;
  record.element.ei = 3.1e6;
  record.element.shear_flexibility = c.shear_flexibility;
  return record;
}

TEST(LinearMemberFunctions, MatchThePiecewiseOperations) {
  const fem::LocalDistributedLoad uniform{0.0, kLength, 0.0, 0.0, -8e3, -8e3};
  const std::vector<MemberCase> cases{
      {.name = "no loads, no forces", .forces = {}, .displacements = {}},
      {.name = "no loads"},
      {.name = "uniform load", .loads = {uniform}},
      {.name = "negative zero end forces", .loads = {uniform}, .forces = {-0.0, -0.0, -0.0, 0.0, -0.0, 0.0}},
      {.name = "trapezoid with axial load", .loads = {fem::LocalDistributedLoad{0.0, kLength, 1e3, -2e3, -3e3, -9e3}}},
      {.name = "shear deformation", .loads = {uniform}, .shear_flexibility = 0.11},
      {.name = "temperature", .loads = {fem::LocalThermalLoad{1.2e-4, 3e-3}}},
      {.name = "axial bar", .loads = {uniform}, .axial_bar = true},
      {.name = "point force: several pieces", .loads = {fem::LocalPointForce{0.9, 1e3, -5e3}}},
      {.name = "partial load: several pieces", .loads = {fem::LocalDistributedLoad{0.5, 1.5, 0.0, 0.0, -4e3, -6e3}}},
  };
  // All members in one solution, so that each is found among the others' loads.
  std::vector<fem::ElementRecord> records;
  std::vector<ElementMemberFacts> facts;
  fem::CaseSolution solution;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto member = static_cast<core::Id>(i + 1);
    records.emplace_back(record_of(cases[i], member));
    facts.push_back(ElementMemberFacts{{1.0, 2.0}, true, cases[i].axial_bar});
    fem::ElementEndForces forces;
    forces.local_forces = cases[i].forces;
    forces.local_displacements = cases[i].displacements;
    forces.member = member;
    solution.member_end_forces.push_back(forces);
    // Loads of all members go into one flat list, told apart by the member id alone. A case
    // without loads adds no entry, so its member has to come out right with nothing to find.
    for (const fem::LocalMemberLoad& load : cases[i].loads) {
      solution.element_loads.push_back(fem::ElementLoad{std::nullopt, load, member});
    }
  }
  const auto records_out = linear_member_results(records, facts, shared_result_storage(records, facts), solution);
  ASSERT_TRUE(records_out.has_value());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const MemberCase& c = cases[i];
    const auto member = static_cast<core::Id>(i + 1);
    const fem::MemberLoadFunctions f = fem::member_load_functions(c.loads, kLength);
    const auto& f6 = c.forces;
    // Scaling comes before adding the end force, and the order matters: regrouping the arithmetic
    // could change a last digit or the sign of a zero, which the bit comparison would report.
    const fem::PiecewisePolynomial n = fem::polynomial_add_linear(fem::polynomial_scale(f.n, -1.0), -f6[0], 0.0);
    const fem::PiecewisePolynomial v = fem::polynomial_add_linear(f.v, f6[1], 0.0);
    // Without loads this is -4400 - 2100·x for the default forces, which gives -9335 at x = 2.35.
    const fem::PiecewisePolynomial m = fem::polynomial_add_linear(f.m, -f6[2], f6[1]);
    // For the shear deformation case this is 0.11 / 3.1e6, about 3.5e-8. An axial bar gets zero
    // for both this and the bending stiffness, although its record still holds 3.1e6.
    const double ratio = c.shear_flexibility / 3.1e6;
    const DeflectionSection section{
        4.2e8,      c.axial_bar ? 0.0 : 3.1e6, c.axial_bar ? 0.0 : ratio, f.thermal_strain, f.thermal_curvature,
        c.axial_bar};
    const MemberDisplacements d = member_deflection_from_curvature(n, v, m, section, c.displacements, kLength);

    const MemberDiagrams& diagrams = records_out->diagrams.at(member);
    const MemberResult& result = records_out->results.at(member);
    expect_same_bits(diagrams.n, n, c.name + " n");
    expect_same_bits(diagrams.v, v, c.name + " v");
    expect_same_bits(diagrams.m, m, c.name + " m");
    expect_same_bits(result.axial_displacement, d.u, c.name + " u");
    expect_same_bits(result.deflection, d.w, c.name + " w");
  }
}

}  // namespace
}  // namespace corvalith::analysis
