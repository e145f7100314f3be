// What the solves of one second-order iteration share: the equations of each
// record, its load functions and, where the axial force cannot change them, its
// fixed-end forces, so that each solve only redoes the terms that depend on the
// axial forces, with the values the full load assembly and recovery give.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "constraints/block_sink.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/member_load_functions.hpp"
#include "corvalith/fem/recovery_plan.hpp"
#include "elements/truss_end_forces.hpp"

namespace corvalith::fem {

/// The per-record terms of the iteration's solves, built once from the first solve's records.
class IterationInvariants {
 public:
  /// From the records of the first solve, the nodal part of its load vector and its element loads;
  /// the records' equations are found in the map unless given, one per record.
  static core::Expected<IterationInvariants, FemError> make(std::span<const ElementRecord> records, const DofMap& map,
                                                            std::vector<double> nodal_loads,
                                                            std::span<const ElementLoad> element_loads,
                                                            std::span<const ElementEquations> equations = {});

  /// The global load vector of records with the first ones' Dofs, as the load assembly sums it.
  std::vector<double> load_vector(std::span<const ElementRecord> records) const;

  /// The local fixed-end forces of a frame record without releases or initial displacements,
  /// which no axial force changes; null for any other record.
  const std::array<double, 6>* fixed_end_forces(std::size_t record) const;

  /// The recovery plan of records with the first ones' Dofs: their equations, and this norm of K_ff.
  RecoveryPlan recovery_plan(double kff_norm) const;

  /// The mean axial force of every record under the displacements, as the recovery gives it;
  /// none when some value is not finite, for the full recovery to name.
  std::optional<std::vector<double>> axial_forces(std::span<const ElementRecord> records, const DofPartition& partition,
                                                  std::span<const double> u_f, std::span<const double> u_c) const;

 private:
  struct RecordTerms {
    std::array<std::size_t, 6> equations{};  ///< in the record's local order; kNone for a released rotation
    double axial_load_integral = 0.0;
    bool loaded = false;
    bool frame = false;
    /// Neither releases nor initial displacements: the fixed-end forces ignore the axial force.
    bool invariant = false;
    std::size_t functions = 0;                 ///< index of the load functions of a record that is not invariant
    std::array<double, 6> end_forces{};        ///< local fixed-end forces of an invariant frame
    double end_force_bound = 0.0;              ///< the largest of them in magnitude; infinite when one is not finite
    std::array<double, 6> equivalent_loads{};  ///< global equivalent nodal loads of a loaded invariant record
    std::size_t equivalent_count = 0;
    TrussLoadTerms truss_terms;  ///< of a truss
  };

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  /// True for the terms of a frame without loads, releases or initial displacements.
  static bool unloaded_invariant_frame(const RecordTerms& terms);
  /// True for the terms of a loaded frame without releases or initial displacements.
  static bool loaded_invariant_frame(const RecordTerms& terms);

  std::size_t size_ = 0;
  std::vector<double> nodal_loads_;
  std::vector<RecordTerms> terms_;
  std::vector<MemberLoadFunctions> functions_;
};

}  // namespace corvalith::fem
