#pragma once
// The stored positions of the four partitioned blocks that element matrices
// fill, laid out from the elements' equations alone: a position for every pair
// of equations of one element and for nothing else, the positions the triplet
// assembly makes. Values summed into them element by element, starting from −0,
// the exact identity of addition, come out bit for bit as the triplets' sums.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "constraints/block_sink.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_partition.hpp"

namespace corvalith::fem {

/// The four blocks with every position the elements' matrices reach, rows ascending in each
/// column, and every value −0; `positions` from equation_positions of the partition.
StiffnessBlocks block_pattern(std::span<const ElementEquations> elements, const DofPartition& partition,
                              std::span<const EquationPosition> positions);

/// Where the entries of one element's matrix lie, row by row over its equations.
struct EntryPlaces {
  std::array<std::uint8_t, 144> block{};  ///< 0 K_ff, 1 K_fc, 2 K_cf, 3 K_cc
  std::array<std::size_t, 144> index{};   ///< the position among the block's values
};

/// The places of the count² entries over these equations (at most 12) in the blocks; false when
/// a pair has no stored position.
bool element_entry_places(const StiffnessBlocks& blocks, std::span<const EquationPosition> positions,
                          std::span<const std::size_t> equations, EntryPlaces& places);

}  // namespace corvalith::fem
