// The routing of stiffness entries (row equation, column equation, value) into
// the four partitioned blocks, directly or through the axes of inclined supports.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "assembly/sparse.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/fem/constraints.hpp"
#include "dof_map_internal.hpp"
#include "huge_pages_internal.hpp"

namespace corvalith::fem {

/// Receives stiffness entries by equation number.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  /// Takes one entry (row equation a, column equation b, value v).
  virtual void add(std::size_t a, std::size_t b, double v) = 0;
};

/// Where an equation lands: among the free or the constrained ones, at this index.
struct EquationPosition {
  bool free = true;
  std::size_t index = 0;
};

/// The position of every equation of the partition.
std::vector<EquationPosition> equation_positions(const DofPartition& partition);

/// The block of an entry: 0 K_ff, 1 K_fc, 2 K_cf, 3 K_cc.
inline std::size_t block_of(EquationPosition row, EquationPosition column) {
  return row.free ? (column.free ? 0 : 1) : (column.free ? 2 : 3);
}

/// Routes entries to the block of their equations; owns the four triplet lists.
class DirectSink final : public EntrySink {
 public:
  /// Builds the position table from the partition's free and constrained lists.
  explicit DirectSink(const DofPartition& partition);
  void add(std::size_t a, std::size_t b, double v) override;
  /// Makes room for this many K_ff entries at once, where most entries of an assembly land.
  void reserve_free(std::size_t entries) { reserve_huge(ff_, entries); }
  /// Adds every spring on a free equation to the K_ff diagonal.
  void add_springs(const DofPartition& partition);
  /// Builds K_ff, K_fc, K_cf, K_cc in this order; the first assembly error wins.
  core::Expected<StiffnessBlocks, FemError> build() const;

 private:
  std::vector<EquationPosition> positions_;
  std::size_t n_free_ = 0;
  std::size_t n_constrained_ = 0;
  std::vector<Triplet> ff_, fc_, cf_, cc_;
};

/// Expresses entries in the axes of the inclined supports (Rᵀ·K·R), then routes them.
class RotatingSink final : public EntrySink {
 public:
  /// Builds the rotation table of the partition's inclined supports over n equations.
  RotatingSink(const DofPartition& partition, EntrySink& target);
  void add(std::size_t a, std::size_t b, double v) override;

 private:
  struct Term {
    std::size_t equation = 0;
    double coefficient = 1.0;
  };
  struct Terms {
    std::array<Term, 2> terms{};
    std::size_t count = 1;
  };
  std::vector<Terms> table_;
  EntrySink& target_;
};

/// An upper bound of the entries the records' stiffness matrices add, for one reservation.
std::size_t element_entry_bound(std::span<const ElementRecord> records);

/// The equations a record's stiffness entries go to: its Dofs but the released rotations.
struct ElementEquations {
  std::array<std::size_t, 6> equations{};  ///< in the record's local order
  std::array<std::size_t, 6> local{};      ///< the local index of each
  std::size_t count = 0;
};

/// The equations of the record's entries; DofNotInMap on a missing Dof.
core::Expected<ElementEquations, FemError> element_equations(const ElementRecord& record, const DofMap& map);

/// The same, the Dofs looked up in the index of the map.
core::Expected<ElementEquations, FemError> element_equations(const ElementRecord& record,
                                                             const NodeEquationIndex& index);

/// The equations of every record, in record order; DofNotInMap on the first missing Dof.
core::Expected<std::vector<ElementEquations>, FemError> records_equations(std::span<const ElementRecord> records,
                                                                          const DofMap& map);

/// The record's global stiffness entries, row by row over its equations (count² values).
std::array<double, 36> element_entry_values(const ElementRecord& record, const ElementEquations& e);

/// Passes every entry of every record's global stiffness to the sink; DofNotInMap on a missing Dof.
core::Expected<void, FemError> assemble_element_stiffness(std::span<const ElementRecord> records, const DofMap& map,
                                                          EntrySink& sink);

}  // namespace corvalith::fem
