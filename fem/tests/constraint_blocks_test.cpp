// The partitioned stiffness blocks: routing, inclined supports, springs,
// truss stiffness and the reduced right-hand side.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "assembly/sparse.hpp"
#include "constraints/block_refill.hpp"
#include "constraints/block_sink.hpp"
#include "constraints/blocks.hpp"
#include "constraints/partition.hpp"
#include "corvalith/fem/constraints.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"
#include "frame_models.hpp"
#include "recovery_internal.hpp"
#include "vector_norm.hpp"

namespace corvalith::fem {
namespace {

using namespace testing;

// Small frame models are taken through element records, DOF numbering and partitioning to the four
// stiffness blocks, which are then checked against dense element matrices, hand values or a second
// assembly. Prepared keeps the results of these stages together, because later assemblies must use
// the same records, map and partition to be comparable. The refill tests reuse one BlockRefill
// across changing axial forces and patterns and expect what a fresh assembly gives. Comparisons
// are exact or bit for bit where both sides do the same arithmetic, and use a tolerance for the
// dense rotation.
struct Prepared {
  std::vector<ElementRecord> records;
  DofMap map;
  DofPartition partition;
  StiffnessBlocks blocks;
};

// Each stage needs the one before it: the map is built from the records and the partition from the
// map. A failure is recorded with EXPECT because ASSERT cannot leave a function that returns a
// value; the caller then gets a partly filled result.
Prepared assemble(const core::Model& model) {
  Prepared p;
  auto records = element_properties(model);
  EXPECT_TRUE(records);
  if (!records) return p;
  p.records = *records;
  p.map = build_dof_map(p.records);
  p.partition = partition_dofs(model, p.map);
  auto blocks = constraint_blocks(p.records, p.map, p.partition);
  EXPECT_TRUE(blocks) << (blocks ? "" : fem_error_text(blocks.error()));
  if (blocks) p.blocks = *blocks;
  return p;
}

// A member of length 5 from (0, 0) to (3, 4), fixed at node 1 and on a roller at node 2. Equations
// 0 to 2 belong to node 1 and 3 to 5 to node 2; the roller holds equation 4, whose direction turns
// with `angle`.
core::Model inclined_beam(double angle, core::SupportSprings springs = {}) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 3, 4);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, true);
  add_support(model, 2, false, true, false, angle, springs);
  return model;
}

// Node 1 is fixed, so equations 0 to 2 are constrained and 3 to 5 free: a free position is the
// element's row or column less 3.
TEST(ConstraintBlocks, CantileverSplitsTheElementStiffness) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 4, 0);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, true);
  const Prepared p = assemble(model);
  const Matrix6 k = element_global_stiffness(std::get<FrameRecord>(p.records[0]).element);
  ASSERT_EQ(p.blocks.k_ff.nrows, 3u);
  ASSERT_EQ(p.blocks.k_cc.ncols, 3u);
  EXPECT_EQ(p.blocks.k_fc.nrows, 3u);
  EXPECT_EQ(p.blocks.k_cf.ncols, 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      const auto at = [&](std::size_t i, std::size_t j) { return k(static_cast<int>(i), static_cast<int>(j)); };
      // With one member nothing is summed at a joint, so each block entry must equal the element's
      // entry exactly.
      EXPECT_EQ(sparse_entry(p.blocks.k_ff, r, c), at(r + 3, c + 3));
      EXPECT_EQ(sparse_entry(p.blocks.k_fc, r, c), at(r + 3, c));
      EXPECT_EQ(sparse_entry(p.blocks.k_cf, r, c), at(r, c + 3));
      EXPECT_EQ(sparse_entry(p.blocks.k_cc, r, c), at(r, c));
    }
  }
  // The transverse stiffness 12·E·I / L³ at the free end, with L = 4 and so L³ = 64.
  EXPECT_DOUBLE_EQ(sparse_entry(p.blocks.k_ff, 1, 1), 12.0 * kE * kInertia / 64.0);
}

// Declared ahead because the assembly test below needs it before its definition.
std::vector<ElementRecord> with_forces(const std::vector<ElementRecord>& records, const std::vector<double>& forces);

// Equal positions and equal bits in every value, the sign of a zero included.
void expect_same_bits(const SparseMatrix& a, const SparseMatrix& b) {
  // The sizes and the storage layout are asserted first, so the loop over the values reads
  // matching entries. A failed ASSERT leaves this helper, not the test that called it.
  ASSERT_EQ(a.nrows, b.nrows);
  ASSERT_EQ(a.ncols, b.ncols);
  ASSERT_EQ(a.column_pointers, b.column_pointers);
  ASSERT_EQ(a.column_counts, b.column_counts);
  ASSERT_EQ(a.row_indices, b.row_indices);
  ASSERT_EQ(a.values.size(), b.values.size());
  for (std::size_t k = 0; k < a.values.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.values[k]), std::bit_cast<std::uint64_t>(b.values[k])) << "entry " << k;
  }
}

// Two bays and two storeys: columns and beams meet at joints of three and four members, a
// brace is a truss, a beam is hinged at one end and some members run from the higher node id
// to the lower; node ids step by `stride`.
core::Model braced_frame(core::Id stride, core::SupportSprings springs) {
  core::Model model = base_model();
  // Ids run along a level and then upwards: column 2 on level 1 is (1·3 + 2 + 1)·stride, so 6 with
  // a stride of 1 and 6000 with a stride of 1000.
  const auto node = [&](int column, int level) { return static_cast<core::Id>(level * 3 + column + 1) * stride; };
  for (int level = 0; level < 3; ++level) {
    for (int column = 0; column < 3; ++column)
      add_node(model, node(column, level), 4.0 * column, 3.0 * level + 0.1 * column);
  }
  core::Id id = 1;
  for (int level = 0; level < 2; ++level) {
    for (int column = 0; column < 3; ++column) {
      // Every other column is numbered downwards.
      if (column % 2 == 0)
        add_member(model, id++, node(column, level), node(column, level + 1));
      else
        add_member(model, id++, node(column, level + 1), node(column, level));
    }
    add_member(model, id++, node(1, level + 1), node(0, level + 1));
    // The hinge is at this beam's second node, the right-hand column, so one rotation there gets
    // no stiffness from the beam.
    add_member(model, id++, node(1, level + 1), node(2, level + 1)).releases.end_moment = true;
    // The brace is a truss and adds to the translations of its joints but not to their rotations.
    add_member(model, id++, node(0, level), node(1, level + 1), core::MemberKind::Truss2d);
  }
  // One support of each kind: fixed, pinned, and a roller that leaves Ux and Rz free for the
  // springs.
  add_support(model, node(0, 0), true, true, true);
  add_support(model, node(1, 0), true, true, false);
  add_support(model, node(2, 0), false, true, false, 0.0, springs);
  return model;
}

// Floating-point sums depend on the order of their terms, so equal bits at joints of several
// members show that the in-place assembly adds contributions in the same order as the triplet
// assembly.
TEST(ConstraintBlocks, SummedInPlaceWithTheBitsOfTheTripletAssembly) {
  struct Case {
    const char* name;
    core::Id stride;
    core::SupportSprings springs;
  };
  // Widely spaced ids check that the numbering does not depend on consecutive nodes. The springs
  // act on Ux and Rz of the roller, its free equations.
  for (const Case& c : {Case{"dense ids", 1, {}}, Case{"sparse ids with springs", 1000, {7e5, 0.0, 1e6}}}) {
    SCOPED_TRACE(c.name);
    const Prepared p = assemble(braced_frame(c.stride, c.springs));
    const auto triplets = constraint_blocks_from_triplets(p.records, p.map, p.partition);
    ASSERT_TRUE(triplets);
    expect_same_bits(p.blocks.k_ff, triplets->k_ff);
    expect_same_bits(p.blocks.k_fc, triplets->k_fc);
    expect_same_bits(p.blocks.k_cf, triplets->k_cf);
    expect_same_bits(p.blocks.k_cc, triplets->k_cc);
    // Under axial forces the sums at the joints are no longer of round numbers.
    std::vector<double> forces;
    // The compression grows with the record: -1.7e5 / 3 ≈ -56667 for the first, -1.7e5 for the
    // third. Most of these quotients are not exact, so a changed order of summation can show in
    // the last bits.
    for (std::size_t i = 0; i < p.records.size(); ++i) forces.push_back(-1.7e5 * static_cast<double>(i + 1) / 3.0);
    const std::vector<ElementRecord> loaded = with_forces(p.records, forces);
    const auto summed = constraint_blocks(loaded, p.map, p.partition);
    const auto sorted = constraint_blocks_from_triplets(loaded, p.map, p.partition);
    ASSERT_TRUE(summed);
    ASSERT_TRUE(sorted);
    expect_same_bits(summed->k_ff, sorted->k_ff);
    expect_same_bits(summed->k_fc, sorted->k_fc);
    expect_same_bits(summed->k_cf, sorted->k_cf);
    expect_same_bits(summed->k_cc, sorted->k_cc);
  }
}

// Counts the entries handed to it and drops their positions and values.
class CountingSink final : public EntrySink {
 public:
  void add(std::size_t, std::size_t, double) override { ++count; }
  std::size_t count = 0;
};

// A frame member has six equations and each released end rotation takes one away, with its row and
// column: 6² = 36, 5² = 25, 4² = 16 entries.
TEST(AssembleElementStiffness, ReleasedRotationsDropTheirEntries) {
  struct Case {
    bool start;
    bool end;
    std::size_t entries;
  };
  for (const Case& c : std::vector<Case>{{false, false, 36}, {true, false, 25}, {true, true, 16}}) {
    core::Model model = base_model();
    add_node(model, 1, 0, 0);
    add_node(model, 2, 4, 0);
    core::Member& member = add_member(model, 1, 1, 2);
    member.releases.start_moment = c.start;
    member.releases.end_moment = c.end;
    const auto records = element_properties(model);
    ASSERT_TRUE(records);
    CountingSink sink;
    ASSERT_TRUE(assemble_element_stiffness(*records, build_dof_map(*records), sink));
    EXPECT_EQ(sink.count, c.entries);
  }
}

// The roller direction is not a global axis, so the blocks must hold the stiffness in the
// support's own axes at node 2 and in global axes elsewhere.
TEST(ConstraintBlocks, InclinedRollerHoldsTheRotatedStiffness) {
  const double phi = std::numbers::pi / 6;
  const Prepared p = assemble(inclined_beam(phi));
  // Equation 3 is now the displacement along the roller's track, 4 the held one across it and 5
  // the rotation, which the turn leaves alone.
  ASSERT_EQ(p.partition.free, (std::vector<std::size_t>{3, 5}));
  ASSERT_EQ(p.partition.constrained, (std::vector<std::size_t>{0, 1, 2, 4}));

  // Rᵀ·K·R with global = R·local at node 2, formed densely for comparison.
  const Matrix6 k = element_global_stiffness(std::get<FrameRecord>(p.records[0]).element);
  // The identity keeps node 1 and the rotation of node 2 unchanged; the four entries set below
  // turn the translations of node 2.
  Matrix6 r = Matrix6::Identity();
  r(3, 3) = std::cos(phi);
  r(3, 4) = -std::sin(phi);
  r(4, 3) = std::sin(phi);
  r(4, 4) = std::cos(phi);
  const Matrix6 rotated = r.transpose() * k * r;
  // Position (i, j) of a block stands for equations rows[i] and cols[j] of the full matrix.
  const auto expect_block = [&](const SparseMatrix& block, const std::vector<std::size_t>& rows,
                                const std::vector<std::size_t>& cols) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = 0; j < cols.size(); ++j) {
        const double expected = rotated(static_cast<int>(rows[i]), static_cast<int>(cols[j]));
        // The dense product rounds differently from the assembly, so the tolerance is relative to
        // an axial-sized entry of the stiffness.
        EXPECT_NEAR(sparse_entry(block, i, j), expected, 1e-6 * std::abs(k(3, 3)));
      }
    }
  };
  expect_block(p.blocks.k_ff, p.partition.free, p.partition.free);
  expect_block(p.blocks.k_fc, p.partition.free, p.partition.constrained);
  expect_block(p.blocks.k_cf, p.partition.constrained, p.partition.free);
  expect_block(p.blocks.k_cc, p.partition.constrained, p.partition.constrained);
}

// A support at angle zero is not listed as rotated, so the test adds the entry by hand to send the
// same model through the rotated path.
TEST(ConstraintBlocks, ZeroRotationEqualsTheUnrotatedBlocks) {
  Prepared p = assemble(inclined_beam(0.0));
  ASSERT_TRUE(p.partition.rotated.empty());
  DofPartition with_identity = p.partition;
  // Equations 3 and 4 turned with cosine 1 and sine 0, which must change no value.
  with_identity.rotated = {{3, 4, 1.0, 0.0}};
  const auto rotated = constraint_blocks(p.records, p.map, with_identity);
  ASSERT_TRUE(rotated);
  for (const auto& [a, b] : {std::pair{&p.blocks.k_ff, &rotated->k_ff}, std::pair{&p.blocks.k_fc, &rotated->k_fc},
                             std::pair{&p.blocks.k_cf, &rotated->k_cf}, std::pair{&p.blocks.k_cc, &rotated->k_cc}}) {
    ASSERT_EQ(a->nrows, b->nrows);
    for (std::size_t i = 0; i < a->nrows; ++i) {
      // Read position by position, so the values must agree but the two assemblies need not store
      // the same entries.
      for (std::size_t j = 0; j < a->ncols; ++j) EXPECT_EQ(sparse_entry(*a, i, j), sparse_entry(*b, i, j));
    }
  }
}

// Two models that differ in their springs alone: the blocks may differ on the diagonal of the
// sprung free equations and nowhere else that is checked.
TEST(ConstraintBlocks, SpringAddsToItsDiagonal) {
  const Prepared plain = assemble(inclined_beam(0.0));
  const Prepared sprung = assemble(inclined_beam(0.0, {7e5, 3e5, 1e6}));
  // Free equations of node 2: Ux (position 0) and Rz (position 1); ky sits on the restrained uy.
  EXPECT_EQ(sparse_entry(sprung.blocks.k_ff, 1, 1), sparse_entry(plain.blocks.k_ff, 1, 1) + 1e6);
  EXPECT_EQ(sparse_entry(sprung.blocks.k_ff, 0, 0), sparse_entry(plain.blocks.k_ff, 0, 0) + 7e5);
  EXPECT_EQ(sparse_entry(sprung.blocks.k_ff, 0, 1), sparse_entry(plain.blocks.k_ff, 0, 1));
  // The spring of 3e5 acts on a displacement the support already holds and must leave the
  // constrained block as it was.
  EXPECT_EQ(sprung.blocks.k_cc, plain.blocks.k_cc);
}

// The axial part is EA / L = 4e8 / 2 = 2e8 along the bar, and an axial force N adds N / L across
// it.
TEST(TrussGlobalStiffness, AxialForceGivesTransverseStringStiffness) {
  TrussRecord truss;
  truss.length = 2.0;
  truss.ea = 4e8;
  const Mat4 plain = truss_global_stiffness(truss);
  EXPECT_EQ(plain[0][0], 2e8);
  EXPECT_EQ(plain[0][2], -2e8);
  // Without axial force a bar has no stiffness across its axis.
  EXPECT_EQ(plain[1][1], 0.0);
  truss.axial_force = 1000.0;
  const Mat4 tensioned = truss_global_stiffness(truss);
  // 1000 / 2 = 500 with a positive sign: tension stiffens the bar sideways, and the opposite sign
  // couples its two ends.
  EXPECT_EQ(tensioned[1][1], 500.0);
  EXPECT_EQ(tensioned[1][3], -500.0);
  EXPECT_EQ(tensioned[3][3], 500.0);

  // Vertical: the axial stiffness moves to the Y translations.
  truss.cos = 0.0;
  truss.sin = 1.0;
  // The force is cleared so that the zero expected below for the X translation is not filled by
  // its transverse part.
  truss.axial_force = 0.0;
  const Mat4 vertical = truss_global_stiffness(truss);
  EXPECT_EQ(vertical[1][1], 2e8);
  EXPECT_EQ(vertical[1][3], -2e8);
  EXPECT_EQ(vertical[0][0], 0.0);
}

// Row 2 of a is 8, 9, 10, 11 and b doubles each column, with one extra entry that makes the
// product depend on the order of the factors.
TEST(Mat4Mul, MultipliesRowsByColumns) {
  Mat4 a{};
  Mat4 b{};
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      a[i][j] = static_cast<double>(i * 4 + j);
      b[i][j] = i == j ? 2.0 : 0.0;
    }
  }
  b[0][3] = 1.0;
  const Mat4 c = mat4_mul(a, b);
  EXPECT_EQ(c[2][1], 2.0 * 9.0);
  // b[0][3] adds a[2][0] = 8 to 2·11, giving 30; with the factors swapped this entry would be 22.
  EXPECT_EQ(c[2][3], 8.0 + 2.0 * 11.0);
}

// Two inconsistencies with separate messages: a partition that does not cover the map, and a map
// that lacks an equation an element needs.
TEST(ConstraintBlocks, RefusesInconsistentInput) {
  Prepared p = assemble(inclined_beam(0.0));
  DofPartition short_partition = p.partition;
  // One free and four constrained equations remain, 5 against the 6 of the map.
  short_partition.free.pop_back();
  const auto mismatch = constraint_blocks(p.records, p.map, short_partition);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(fem_error_text(mismatch.error()), "partition size is 5, expected 6");

  // Dropping the last DOF takes Rz of node 2 out of the map while the records still refer to it.
  std::vector<Dof> fewer = p.map.dofs;
  fewer.pop_back();
  const DofMap small = dof_map_from_sorted(fewer);
  DofPartition partition = p.partition;
  // One free and four constrained equations match the five of the smaller map, so the size check
  // passes and the missing DOF is what gets reported.
  partition.free = {3};
  partition.springs.clear();
  const auto missing = constraint_blocks(p.records, small, partition);
  ASSERT_FALSE(missing);
  EXPECT_EQ(fem_error_text(missing.error()), "Rz of node 2 is missing from the DOF map");
}

// The records with these axial forces, one per record.
std::vector<ElementRecord> with_forces(const std::vector<ElementRecord>& records, const std::vector<double>& forces) {
  std::vector<ElementRecord> out;
  // Forces are matched to records by position, so `forces` must have at least as many entries. A
  // record that refuses its force is left out of the result and fails the test.
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto record = with_axial_force(records[i], forces[i]);
    EXPECT_TRUE(record);
    if (record) out.push_back(*record);
  }
  return out;
}

// The inclined beam carried on to a column with a fixed foot, so that every block has entries.
Prepared beam_on_column(double angle, core::SupportSprings springs) {
  // Node 3 lies straight below node 2, so the column is 4 long and the roller joint sums two
  // members. The fixed foot adds three constrained equations.
  core::Model model = inclined_beam(angle, springs);
  add_node(model, 3, 3, 0);
  add_member(model, 2, 2, 3);
  add_support(model, 3, true, true, true);
  return assemble(model);
}

// Whole matrices are compared, so the stored pattern must agree as well as the values.
void expect_same_blocks(const StiffnessBlocks& refilled, const StiffnessBlocks& fresh) {
  EXPECT_EQ(refilled.k_ff, fresh.k_ff);
  EXPECT_EQ(refilled.k_fc, fresh.k_fc);
  EXPECT_EQ(refilled.k_cf, fresh.k_cf);
  EXPECT_EQ(refilled.k_cc, fresh.k_cc);
}

// One refill object is used throughout, so values left from an earlier assembly would show up as a
// difference from the fresh blocks.
TEST(BlockRefill, RefilledValuesEqualAFreshAssembly) {
  struct Case {
    const char* name;
    double angle;
    core::SupportSprings springs;
  };
  for (const Case& c : {Case{"square supports", 0.0, {}}, Case{"inclined roller with springs", 0.4, {7e5, 3e5, 1e6}}}) {
    SCOPED_TRACE(c.name);
    const Prepared p = beam_on_column(c.angle, c.springs);
    BlockRefill refill(p.map, p.partition);
    // The first assembly has no noted pattern to fill; the ones after it can reuse the slots it
    // found.
    ASSERT_TRUE(refill.assemble(p.records));
    expect_same_blocks(refill.blocks(), p.blocks);
    // Two sets in a row, with compression and tension changing places: the second must replace the
    // first and not add to it.
    for (const std::vector<double>& forces : {std::vector<double>{-4e5, 2.5e5}, std::vector<double>{1e6, -1e-3}}) {
      const std::vector<ElementRecord> records = with_forces(p.records, forces);
      ASSERT_TRUE(refill.assemble(records));
      const auto fresh = constraint_blocks(records, p.map, p.partition);
      ASSERT_TRUE(fresh);
      expect_same_blocks(refill.blocks(), *fresh);
    }
    // Fewer elements than the noted assembly, or as many with a rotation released:
    // assembled afresh rather than into stale slots.
    std::vector<ElementRecord> released = p.records;
    // A reference into the copied records, so the release below changes `released` and leaves
    // p.records as it was.
    auto& column = std::get<FrameRecord>(released.back());
    // The third of the six flags releases the rotation at the column's first node, the joint with
    // the beam. The number of records stays the same, so comparing that number alone would not
    // reveal the changed pattern.
    auto hinged = set_end_releases(column.element, {false, false, true, false, false, false});
    ASSERT_TRUE(hinged);
    column.element = *hinged;
    for (const std::vector<ElementRecord>& records : {std::vector<ElementRecord>{p.records.front()}, released}) {
      ASSERT_TRUE(refill.assemble(records));
      const auto fresh = constraint_blocks(records, p.map, p.partition);
      ASSERT_TRUE(fresh);
      expect_same_blocks(refill.blocks(), *fresh);
      // And back to the first records, refilled as they were.
      ASSERT_TRUE(refill.assemble(p.records));
      expect_same_blocks(refill.blocks(), p.blocks);
    }
  }
}

// restore_previous goes back one assembly, provided that assembly filled the same pattern as the
// latest. The steps build on each other, so their order matters.
TEST(BlockRefill, PutsBackTheAssemblyBeforeTheLastOnlyWhenBothFilledOnePattern) {
  for (const double angle : {0.0, 0.4}) {
    SCOPED_TRACE(angle);
    const Prepared p =
        beam_on_column(angle, angle == 0.0 ? core::SupportSprings{} : core::SupportSprings{7e5, 3e5, 1e6});
    BlockRefill refill(p.map, p.partition);
    ASSERT_TRUE(refill.assemble(p.records));
    // Nothing before the first assembly.
    EXPECT_FALSE(refill.restore_previous());
    const std::vector<ElementRecord> pressed = with_forces(p.records, {-4e5, 2.5e5});
    const std::vector<ElementRecord> pulled = with_forces(p.records, {1e6, -1e-3});
    ASSERT_TRUE(refill.assemble(pressed));
    ASSERT_TRUE(refill.assemble(pulled));
    // The order was p.records, pressed, pulled, so going back one step must give the blocks of
    // `pressed`.
    ASSERT_TRUE(refill.restore_previous());
    const auto fresh = constraint_blocks(pressed, p.map, p.partition);
    ASSERT_TRUE(fresh);
    expect_same_blocks(refill.blocks(), *fresh);
    // Once only: the last assembly's values are gone.
    EXPECT_FALSE(refill.restore_previous());
    // A refused restore must leave the current blocks untouched.
    expect_same_blocks(refill.blocks(), *fresh);
    // The next refill starts from the put-back buffer and still gives a fresh assembly's values.
    ASSERT_TRUE(refill.assemble(pulled));
    const auto fresh_pulled = constraint_blocks(pulled, p.map, p.partition);
    ASSERT_TRUE(fresh_pulled);
    expect_same_blocks(refill.blocks(), *fresh_pulled);
    // Records of another pattern: assembled afresh, and the values before are not of their pattern.
    ASSERT_TRUE(refill.assemble(std::vector<ElementRecord>{p.records.front()}));
    EXPECT_FALSE(refill.restore_previous());
    ASSERT_TRUE(refill.assemble(p.records));
    // The assembly before this one held a single member, so its values do not fit the present
    // pattern even though an older assembly did have it.
    EXPECT_FALSE(refill.restore_previous());
    expect_same_blocks(refill.blocks(), p.blocks);
  }
}

// Building a refill on a short partition is accepted; the error comes from assemble, with the same
// text as from a direct assembly.
TEST(BlockRefill, RefusesWhatAFreshAssemblyRefuses) {
  const Prepared p = assemble(inclined_beam(0.0));
  DofPartition short_partition = p.partition;
  short_partition.free.pop_back();
  BlockRefill refill(p.map, short_partition);
  const auto mismatch = refill.assemble(p.records);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(fem_error_text(mismatch.error()), "partition size is 5, expected 6");
}

// The right-hand side for the free equations is F_f - K_fc·u_c. Its vector and norm forms must
// agree in bits, and both must refuse wrong lengths.
TEST(FMinusKfcUc, ReducesTheRightHandSideAndChecksLengths) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 4, 0);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, true);
  const Prepared p = assemble(model);
  // A prescribed displacement of 0.01 across the member at the fixed end; the other two are zero,
  // so column 1 of K_fc alone contributes.
  const std::vector<double> u_c{0.0, 0.01, 0.0};
  const auto r = f_minus_kfc_uc(p.blocks, std::vector<double>{1.0, 2.0, 3.0}, u_c);
  ASSERT_TRUE(r);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*r)[i], static_cast<double>(i + 1) - sparse_entry(p.blocks.k_fc, i, 1) * 0.01);
  }
  // Without a prescribed displacement the product is +0 everywhere and is subtracted as such:
  // a load of -0 stays -0, as it does after subtracting the product formed.
  const std::vector<double> f_f{-0.0, 2.0, -3.5};
  // Zeros of both signs count as no prescribed displacement, so neither may change the sign of a
  // zero load.
  for (const std::vector<double>& zero : {std::vector<double>{0.0, 0.0, 0.0}, std::vector<double>{-0.0, 0.0, -0.0}}) {
    const auto reduced = f_minus_kfc_uc(p.blocks, f_f, zero);
    const auto product = sparse_mul_vector(p.blocks.k_fc, zero);
    ASSERT_TRUE(reduced && product);
    for (std::size_t i = 0; i < 3; ++i) {
      // -0 - (+0) is -0, but -0 - (-0) is +0, so the sign of the zero product decides the sign of
      // the result.
      const double formed = f_f[i] - (*product)[i];
      EXPECT_EQ(std::bit_cast<std::uint64_t>((*reduced)[i]), std::bit_cast<std::uint64_t>(formed)) << i;
    }
  }
  // Its norm, formed or not, has the bits of the norm of the vector.
  for (const std::vector<double>& prescribed : {std::vector<double>{0.0, -0.0, 0.0}, u_c}) {
    const auto reduced = f_minus_kfc_uc(p.blocks, f_f, prescribed);
    const auto norm = f_minus_kfc_uc_norm(p.blocks, f_f, prescribed);
    ASSERT_TRUE(reduced && norm);
    // The norm adds its squares in index order, as euclidean_norm does; another order could change
    // the last bits.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*norm), std::bit_cast<std::uint64_t>(euclidean_norm(*reduced)));
  }
  // The norm form checks the load length too, though it returns no vector.
  EXPECT_FALSE(f_minus_kfc_uc_norm(p.blocks, std::vector<double>{1.0, 2.0}, u_c));
  const auto bad_f = f_minus_kfc_uc(p.blocks, std::vector<double>{1.0, 2.0}, u_c);
  ASSERT_FALSE(bad_f);
  EXPECT_EQ(fem_error_text(bad_f.error()), "free load vector F_f is 2, expected 3");
  // The single displacement is zero, yet its length must still be checked: having nothing to
  // subtract does not excuse a vector that does not match the three columns of K_fc.
  const auto bad_u = f_minus_kfc_uc(p.blocks, std::vector<double>{1.0, 2.0, 3.0}, std::vector<double>{0.0});
  ASSERT_FALSE(bad_u);
  EXPECT_EQ(fem_error_text(bad_u.error()), "vector multiplied by a sparse matrix is 1, expected 3");
}

}  // namespace
}  // namespace corvalith::fem
