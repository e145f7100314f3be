// Released end degrees of freedom as unknowns of their own: numbering, element
// maps, elastic and geometric blocks, and local end displacements.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "assembly/sparse.hpp"
#include "constraints/blocks.hpp"
#include "constraints/partition.hpp"
#include "constraints/unreleased.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "frame_models.hpp"

namespace corvalith::fem {
namespace {

using namespace testing;
using C = DofComponent;

// Checks the extended system in which each released end of a member gets an unknown of its own,
// numbered after the nodal equations, in place of being condensed out. A setup carries the element
// records, the nodal numbering, its free and constrained split and the extended split, each built
// from the ones before it. The tests follow that chain: first the numbering and the element maps,
// then the elastic and geometric blocks assembled through them, and last the end displacements
// read back from an extended vector. Wherever no end is released, the extended system must agree
// with the condensed one.
struct ExtendedSetup {
  std::vector<ElementRecord> records;
  DofMap map;
  DofPartition partition;
  ReleasedDofPartition released;
};

// The order is fixed, since each step reads the results before it. The function returns a value,
// so it cannot use the fatal ASSERT macros; on an error it records a failure and returns what was
// built so far.
ExtendedSetup make_setup(const core::Model& model) {
  ExtendedSetup s;
  auto records = element_properties(model);
  EXPECT_TRUE(records) << (records ? "" : fem_error_text(records.error()));
  if (!records) return s;
  s.records = *records;
  s.map = build_dof_map(s.records);
  s.partition = partition_dofs(model, s.map);
  auto released = released_dof_partition(s.records, s.map, s.partition);
  EXPECT_TRUE(released);
  if (released) s.released = *released;
  return s;
}

// Member 1 from node 1 to 2, member 2 from node 2 to 3; node 1 fixed, node 3 on a roller.
core::Model two_span(bool end_release_1, bool start_release_1 = false) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 4, 0);
  add_node(model, 3, 8, 0);
  // Both releases are written before member 2 is added, because adding to a container may move its
  // elements and leave this reference dangling.
  core::Member& first = add_member(model, 1, 1, 2);
  first.releases.end_moment = end_release_1;
  first.releases.start_moment = start_release_1;
  add_member(model, 2, 2, 3);
  add_support(model, 1, true, true, true);
  add_support(model, 3, false, true, false, 0.3, {2e5, 0.0, 4e4});
  return model;
}

TEST(ReleasedDofPartition, WithoutReleasesTheElasticBlocksMatchTheCondensedOnes) {
  const ExtendedSetup s = make_setup(two_span(false));
  EXPECT_TRUE(s.released.released.empty());
  EXPECT_EQ(s.released.partition, s.partition);
  EXPECT_EQ(s.released.nodal_equations, 9u);
  const auto k_e = hinge_constraint_blocks(s.released, true, s.records, s.map);
  const auto k = constraint_blocks(s.records, s.map, s.partition);
  ASSERT_TRUE(k_e);
  ASSERT_TRUE(k);
  // The two assemblies may add the same terms in a different order, so entries are compared to
  // within rounding, measured against the norm of the whole K_ff and not against entries that may
  // be zero.
  const double scale = sparse_frobenius_norm(k->k_ff);
  for (const auto& [a, b] :
       {std::pair{&k_e->k_ff, &k->k_ff}, std::pair{&k_e->k_fc, &k->k_fc}, std::pair{&k_e->k_cc, &k->k_cc}}) {
    // The sizes must match first, because the loops below index both matrices by the size of the
    // first.
    ASSERT_EQ(a->nrows, b->nrows);
    ASSERT_EQ(a->ncols, b->ncols);
    for (std::size_t i = 0; i < a->nrows; ++i) {
      for (std::size_t j = 0; j < a->ncols; ++j) {
        EXPECT_NEAR(sparse_entry(*a, i, j), sparse_entry(*b, i, j), 1e-13 * scale);
      }
    }
  }
}

TEST(ReleasedDofPartition, HingeAtTheJointBecomesAnUnknown) {
  const ExtendedSetup s = make_setup(two_span(true));
  // A released degree of freedom is named by element index and local position: {0, 5} is the end
  // rotation of the first record.
  ASSERT_EQ(s.released.released, (std::vector<ReleasedDof>{{0, 5}}));
  const std::size_t n = s.map.size();
  EXPECT_EQ(s.released.partition.free.back(), n);
  EXPECT_EQ(s.released.partition.size(), n + 1);

  const auto first = element_extended_map(s.released, s.records[0], 0, s.map);
  ASSERT_TRUE(first);
  const std::size_t joint_rotation = *s.map.equation({2, C::Rz});
  // With three nodes n is 9, so the map ends in 9 where the joint's rotation would stand. Member 2
  // still uses the joint's own rotation, checked below.
  EXPECT_EQ(first->equations, (std::vector<std::size_t>{0, 1, 2, 3, 4, n}));
  EXPECT_EQ(first->b.rows(), 6);
  EXPECT_EQ(first->b(5, 5), 1.0);
  const auto second = element_extended_map(s.released, s.records[1], 1, s.map);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->equations[2], joint_rotation);
}

TEST(ReleasedDofPartition, BothRotationsReleasedGiveTwoUnknowns) {
  const ExtendedSetup s = make_setup(two_span(true, true));
  EXPECT_EQ(s.released.released, (std::vector<ReleasedDof>{{0, 2}, {0, 5}}));
  const auto first = element_extended_map(s.released, s.records[0], 0, s.map);
  ASSERT_TRUE(first);
  const std::size_t n = s.map.size();
  // Member 1 is the only member at node 1 and its start rotation is released, so nothing turns
  // that node and its equation drops out: 9 − 1 = 8. The member's two rotations then become
  // unknowns 8 and 9.
  EXPECT_EQ(n, 8u);  // node 1 has no rotation left
  EXPECT_EQ(first->equations, (std::vector<std::size_t>{0, 1, 2, 3, n, n + 1}));
}

TEST(ElementExtendedMap, ReleasedAxialEndDoesNotTouchTheNodalTranslation) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 4, 0);
  add_member(model, 1, 1, 2).releases.start_axial = true;
  const ExtendedSetup s = make_setup(model);
  const auto map = element_extended_map(s.released, s.records[0], 0, s.map);
  ASSERT_TRUE(map);
  // Equation 0, the axial translation of node 1, is missing from the map, and the member's own
  // unknown 6 comes last. Local position 0 therefore reads column 5 of b: row and column differ,
  // unlike for a released end rotation.
  EXPECT_EQ(map->equations, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(map->b(0, 5), 1.0);
}

TEST(GeometricBlocks, TrussCompressionGivesNegativeStringStiffness) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 2, 0);
  add_member(model, 1, 1, 2, core::MemberKind::Truss2d);
  add_support(model, 1, false, false, false, 0.0, {0.0, 9e9, 0.0});
  const ExtendedSetup s = make_setup(model);
  // The string stiffness is N/L = −1000/2 = −500 across the bar and zero along it. A truss gives
  // two equations per node, so 1 and 3 are the transverse translations. The support holds nothing,
  // so positions in K_ff equal equation numbers.
  const auto k_g = check_axial_forces(s.released, s.records, s.map, std::vector<double>{-1000.0});
  ASSERT_TRUE(k_g);
  EXPECT_EQ(sparse_entry(k_g->k_ff, 1, 1), -500.0);  // never the spring
  EXPECT_EQ(sparse_entry(k_g->k_ff, 1, 3), 500.0);
  EXPECT_EQ(sparse_entry(k_g->k_ff, 0, 0), 0.0);
  const auto k_e = hinge_constraint_blocks(s.released, true, s.records, s.map);
  ASSERT_TRUE(k_e);
  EXPECT_EQ(sparse_entry(k_e->k_ff, 1, 1), 9e9);
  EXPECT_DOUBLE_EQ(sparse_entry(k_e->k_ff, 0, 0), kE * kArea / 2.0);
}

TEST(GeometricBlocks, FrameMatchesTheGeometricPartOfTheElement) {
  const ExtendedSetup s = make_setup(two_span(false));
  const std::vector<double> forces{-2e5, 3e4};
  const auto k_g = check_axial_forces(s.released, s.records, s.map, forces);
  ASSERT_TRUE(k_g);
  FrameElement second = std::get<FrameRecord>(s.records[1]).element;
  // The assembly takes its forces from the argument, one per record in record order, so the
  // element used for comparison is given the same force on a copy.
  second.axial_force = forces[1];
  const Matrix6 expected = frame_geometric_stiffness(second);
  // Node 3's equations are the last three; its ux and uy pair is turned by the support's angle.
  const std::size_t rz3 = s.partition.free.size() - 1;
  // Turning the support's axes leaves a rotation unchanged, and only member 2 reaches node 3, so
  // this entry can be compared directly with the element's own.
  EXPECT_NEAR(sparse_entry(k_g->k_ff, rz3, rz3), expected(5, 5), 1e-12 * std::abs(expected(5, 5)));
}

// A braced portal on fixed bases: frames and a truss, no hinge, no inclined support.
core::Model braced_portal() {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 0, 3);
  add_node(model, 3, 5, 3);
  add_node(model, 4, 5, 0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3);
  add_member(model, 3, 3, 4);
  add_member(model, 4, 1, 3, core::MemberKind::Truss2d);
  add_support(model, 1, true, true, true);
  add_support(model, 4, true, true, true, 0.0, {0.0, 0.0, 3e4});
  return model;
}

TEST(GeometricBlocks, SummedIntoThePatternOfKffEqualsTheTripletAssemblyBitForBit) {
  const ExtendedSetup s = make_setup(braced_portal());
  const auto k = constraint_blocks(s.records, s.map, s.partition);
  ASSERT_TRUE(k);
  // Forces of mixed sign and size, so that the sums at shared positions round.
  const std::vector<double> forces{-2.3e5, 1.7e-3, -9.1e4, 4.4e4};
  const auto expected = check_axial_forces(s.released, s.records, s.map, forces);
  // The result has two layers: an error for bad input, and an empty optional when the given
  // pattern cannot be used. Floating-point addition is not associative, so equality to the last
  // bit also requires the same order of summation at the shared joints.
  const auto summed = geometric_stiffness_in_pattern(s.released, s.records, s.map, forces, k->k_ff);
  ASSERT_TRUE(expected);
  ASSERT_TRUE(summed);
  ASSERT_TRUE(summed->has_value());
  ASSERT_EQ(**summed, expected->k_ff);
  // The signs of zeros as well.
  for (std::size_t i = 0; i < expected->k_ff.values.size(); ++i) {
    // The comparison above treats 0.0 and −0.0 as equal, so the sign bits are checked separately.
    EXPECT_EQ(std::signbit((*summed)->values[i]), std::signbit(expected->k_ff.values[i])) << "entry " << i;
  }

  // An inclined support turns the entries: the caller assembles from triplets instead.
  const ExtendedSetup turned = make_setup(two_span(false));
  const auto turned_k = constraint_blocks(turned.records, turned.map, turned.partition);
  ASSERT_TRUE(turned_k);
  const auto none = geometric_stiffness_in_pattern(turned.released, turned.records, turned.map,
                                                   std::vector<double>{-1.0, -1.0}, turned_k->k_ff);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  // So does a hinge, whose rotation is an unknown K_ff lacks.
  core::Model hinged_portal = braced_portal();
  // members[2] is member 3, released at its base. The extended system then has seven free
  // equations, against six in K_ff.
  hinged_portal.members[2].releases.end_moment = true;
  const ExtendedSetup hinged = make_setup(hinged_portal);
  const auto hinged_k = constraint_blocks(hinged.records, hinged.map, hinged.partition);
  ASSERT_TRUE(hinged_k);
  const auto unpaired =
      geometric_stiffness_in_pattern(hinged.released, hinged.records, hinged.map, forces, hinged_k->k_ff);
  ASSERT_TRUE(unpaired);
  EXPECT_FALSE(unpaired->has_value());
  // And a pattern that is not the elements' own, one position short.
  const auto without_last = [](SparseMatrix m, std::size_t column) {
    const auto at = static_cast<std::ptrdiff_t>(m.column_pointers[column + 1] - 1);
    m.row_indices.erase(m.row_indices.begin() + at);
    m.values.erase(m.values.begin() + at);
    for (std::size_t j = column + 1; j < m.column_pointers.size(); ++j) --m.column_pointers[j];
    return m;
  };
  const auto foreign = geometric_stiffness_in_pattern(s.released, s.records, s.map, forces, without_last(k->k_ff, 2));
  ASSERT_TRUE(foreign);
  EXPECT_FALSE(foreign->has_value());

  // A force that is not finite is an error, not an empty result, so a caller does not mistake it
  // for a pattern mismatch and go on to assemble from triplets.
  const auto nan = geometric_stiffness_in_pattern(s.released, s.records, s.map,
                                                  std::vector<double>{1.0, 1.0, std::nan(""), 1.0}, k->k_ff);
  ASSERT_FALSE(nan);
  EXPECT_TRUE(std::holds_alternative<FemError::Element>(nan.error().kind));
}

TEST(ExtendedElementDisplacements, FromTheMapsMadeOnceEqualThoseMadePerElement) {
  const ExtendedSetup s = make_setup(two_span(true, true));
  const auto maps = element_extended_maps(s.released, s.records, s.map);
  ASSERT_TRUE(maps);
  std::vector<double> x(s.released.partition.size());
  // The values are all different and nonzero, so reading a wrong equation changes the result. Both
  // ways must agree exactly.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(1.0 + static_cast<double>(i));
  for (std::size_t e = 0; e < s.records.size(); ++e) {
    const auto one = extended_element_displacements(s.released, s.records, e, s.map, x);
    ASSERT_TRUE(one);
    EXPECT_EQ(mapped_element_displacements((*maps)[e], s.records[e], x), *one);
  }
}

TEST(CheckAxialForces, RefusesWrongCountsAndNonFiniteForces) {
  const ExtendedSetup s = make_setup(two_span(true));
  const auto few = check_axial_forces(s.released, s.records, s.map, std::vector<double>{1.0});
  ASSERT_FALSE(few);
  EXPECT_EQ(fem_error_text(few.error()), "axial force count is 1, expected 2");
  const auto nan = check_axial_forces(s.released, s.records, s.map, std::vector<double>{1.0, std::nan("")});
  ASSERT_FALSE(nan);
  const auto* element = std::get_if<FemError::Element>(&nan.error().kind);
  ASSERT_NE(element, nullptr) << fem_error_text(nan.error());
  // The NaN is the second force, so the error must name the member of the second record, and not
  // the index 1.
  EXPECT_EQ(element->member, 2u);
  EXPECT_TRUE(std::holds_alternative<ElementError::NonFiniteAxialForce>(element->error.kind));
}

TEST(ExtendedElementDisplacements, GivesTheHingeRotationOfItsMember) {
  const ExtendedSetup s = make_setup(two_span(true));
  std::vector<double> x(s.released.partition.size(), 0.0);
  const std::size_t joint_rotation = *s.map.equation({2, C::Rz});
  x[joint_rotation] = 0.25;
  // The first slot after the nodal equations holds the hinge's rotation. Joint and hinge get
  // different values, so member 1 must report −0.75 at its end while member 2 reports the joint's
  // 0.25 at its start; both share the translation 0.5.
  x[s.map.size()] = -0.75;
  x[*s.map.equation({2, C::Uy})] = 0.5;
  const auto first = extended_element_displacements(s.released, s.records, 0, s.map, x);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (Vector6() << 0.0, 0.0, 0.0, 0.0, 0.5, -0.75).finished());
  const auto second = extended_element_displacements(s.released, s.records, 1, s.map, x);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)(1), 0.5);
  EXPECT_EQ((*second)(2), 0.25);

  const auto wrong_length =
      extended_element_displacements(s.released, s.records, 0, s.map, std::vector<double>(3, 0.0));
  ASSERT_FALSE(wrong_length);
  EXPECT_EQ(fem_error_text(wrong_length.error()), "extended displacement vector is 3, expected 10");
  const auto wrong_index = extended_element_displacements(s.released, s.records, 2, s.map, x);
  ASSERT_FALSE(wrong_index);
  // Valid indices are 0 and 1. The message gives the number of elements as the expected value, so
  // the first index past the end reads "is 2, expected 2".
  EXPECT_EQ(fem_error_text(wrong_index.error()), "element index is 2, expected 2");
}

}  // namespace
}  // namespace corvalith::fem
