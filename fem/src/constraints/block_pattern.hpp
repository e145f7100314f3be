// The stored positions of the four partitioned blocks that element matrices
// fill, laid out from the elements' equations alone: a position for every pair
// of equations of one element and for nothing else, the positions the triplet
// assembly makes. Values summed into them element by element, starting from −0,
// the exact identity of addition, come out bit for bit as the triplets' sums.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "constraints/block_sink.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_partition.hpp"

namespace corvalith::fem {

/// The elements at each equation, in element order: those of equation j are
/// elements[start[j]] up to elements[start[j + 1]].
struct ElementIncidence {
  std::vector<std::size_t> start;
  std::vector<std::size_t> elements;
};

/// The incidence of the elements' equations, all below n.
ElementIncidence element_incidence(std::span<const ElementEquations> elements, std::size_t n);

/// The four blocks with every position the elements' matrices reach, rows ascending in each
/// column, and every value −0; `positions` from equation_positions of the partition.
StiffnessBlocks block_pattern(std::span<const ElementEquations> elements, const ElementIncidence& incidence,
                              const DofPartition& partition, std::span<const EquationPosition> positions);

/// K_ff, K_fc, K_cf and K_cc, in the order of their block numbers; a null one is not looked into.
using BlockPointers = std::array<const SparseMatrix*, 4>;

/// The blocks of a StiffnessBlocks.
BlockPointers block_pointers(const StiffnessBlocks& blocks);

/// An entry's place: its block (0 K_ff … 3 K_cc) times kSlotBlock plus its value index.
inline constexpr std::uint32_t kSlotBlock = std::uint32_t{1} << 30;

/// The place of every element entry, element after element and row by row over its equations;
/// an entry of a null block holds its block only. None when a pair has no stored position, an
/// element repeats an equation, or the entries are too many for a place to hold.
std::optional<std::vector<std::uint32_t>> entry_slots(const BlockPointers& blocks, const DofPartition& partition,
                                                      std::span<const EquationPosition> positions,
                                                      std::span<const ElementEquations> elements,
                                                      const ElementIncidence& incidence);

/// Adds every spring of a free equation on its diagonal of k_ff; false when a diagonal it
/// reaches is not stored.
bool add_free_springs(const DofPartition& partition, std::span<const EquationPosition> positions, SparseMatrix& k_ff);

/// Adds the records' entries at their places from entry_slots, element after element, and
/// then the free springs: the order the triplets of one position are summed in. A nonzero
/// free_only[e] (which may be empty) marks an element whose places all lie in K_ff. False
/// when a spring's diagonal is not stored.
bool sum_at_slots(std::span<const ElementRecord> records, std::span<const ElementEquations> equations,
                  std::span<const std::uint32_t> slots, std::span<const std::uint8_t> free_only,
                  const DofPartition& partition, std::span<const EquationPosition> positions, StiffnessBlocks& blocks);

}  // namespace corvalith::fem
