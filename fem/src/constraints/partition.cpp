// Sorting the equations by the supports, and splitting and turning load vectors into support axes.

#include <algorithm>
#include <cmath>
#include <utility>

#include "constraints/partition.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/fem/dof_partition.hpp"

namespace corvalith::fem {
namespace {

// Sorts the equations into free and constrained by the model's supports and brings vectors into
// that order. partition_dofs builds the lists, the springs and the inclined pairs;
// partition_load_case then fills u_c in the order of the constrained list, and split_load_vector
// turns the loads into support axes before dividing them by the same lists.
// rotate_from_support_axes turns a vector back to global axes. The constrained list must stay
// ascending, because prescribed displacements are found in it by binary search.
bool restrains(const core::Support& support, DofComponent component) {
  switch (component) {
    case DofComponent::Ux:
      return support.ux;
    case DofComponent::Uy:
      return support.uy;
    case DofComponent::Rz:
      return support.rz;
  }
  return false;
}

// Asked only for components the support leaves free, so a stiffness on a restrained component has
// no effect.
double spring_of(const core::Support& support, DofComponent component) {
  switch (component) {
    case DofComponent::Ux:
      return support.springs.kx;
    case DofComponent::Uy:
      return support.springs.ky;
    case DofComponent::Rz:
      return support.springs.krz;
  }
  return 0.0;
}

// A NaN compares unequal to zero, so it counts as set.
bool is_set(double value) {
  return !(value == 0.0);
}

}  // namespace

DofPartition partition_dofs(const core::Model& model, const DofMap& map) {
  DofPartition partition;
  partition.free.reserve(map.size());
  // The unknowns ascend by node, as the supports do: one walk pairs them.
  auto next = model.supports.begin();
  for (std::size_t i = 0; i < map.size(); ++i) {
    const Dof& dof = map.dof_at(i);
    while (next != model.supports.end() && next->first < dof.node) ++next;
    // The walk may stand on a later node: with supports at nodes 2 and 5, the unknowns of node 3
    // see 5 and get no support.
    const core::Support* support = next != model.supports.end() && next->first == dof.node ? &next->second : nullptr;
    if (support != nullptr && restrains(*support, dof.component)) {
      // Equations are visited in ascending order, so both lists come out sorted.
      partition.constrained.push_back(i);
    } else {
      partition.free.push_back(i);
      if (support != nullptr) {
        const double k = spring_of(*support, dof.component);
        // The spring keeps the equation number, not its index in the free list.
        if (is_set(k)) partition.springs.push_back({i, k});
      }
    }
    // Testing at Ux alone records each inclined support once. It applies whether or not Ux is
    // restrained, and a node without a Uy equation is left unrotated.
    if (dof.component == DofComponent::Ux && support != nullptr && is_set(support->angle)) {
      if (const auto j = map.equation({dof.node, DofComponent::Uy})) {
        partition.rotated.push_back({i, *j, std::cos(support->angle), std::sin(support->angle)});
      }
    }
  }
  return partition;
}

DofPartition extend_partition(const DofPartition& partition, std::size_t k) {
  DofPartition extended = partition;
  const std::size_t n = partition.size();
  extended.free.reserve(extended.free.size() + k);
  // New equations are appended as free: with n = 10 and k = 2 they are 10 and 11. Existing
  // equations keep their place in both lists.
  for (std::size_t m = 0; m < k; ++m) extended.free.push_back(n + m);
  return extended;
}

core::Expected<std::vector<double>, FemError> partition_load_case(const DofPartition& partition,
                                                                  const core::Model& model, core::Id load_case_id,
                                                                  const DofMap& map) {
  const auto load_case = core::get_load_case(model, load_case_id);
  if (!load_case) {
    return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::LoadCase, load_case_id}}});
  }
  // A constrained equation without a prescribed displacement keeps 0.
  std::vector<double> u_c(partition.constrained.size(), 0.0);
  for (const auto& [node, displacement] : (*load_case)->support_displacements) {
    const std::pair<DofComponent, double> components[] = {
        {DofComponent::Ux, displacement.ux}, {DofComponent::Uy, displacement.uy}, {DofComponent::Rz, displacement.rz}};
    for (const auto& [component, value] : components) {
      // Zero is skipped before any check, so it is accepted even on an unrestrained Dof. A NaN is
      // unequal to zero and goes on to be refused.
      if (value == 0.0) continue;
      const Dof dof{node, component};
      const auto refuse = [&] {
        return core::unexpected(FemError{FemError::PrescribedDofNotRestrained{load_case_id, dof}});
      };
      if (!std::isfinite(value)) return refuse();
      const auto equation = map.equation(dof);
      if (!equation) return refuse();
      const auto it = std::lower_bound(partition.constrained.begin(), partition.constrained.end(), *equation);
      if (it == partition.constrained.end() || *it != *equation) return refuse();
      // The place in the constrained list is the index in u_c: with constrained 1, 4, 7, a value
      // for equation 4 goes to u_c[1].
      u_c[static_cast<std::size_t>(it - partition.constrained.begin())] = value;
    }
  }
  return u_c;
}

core::Expected<SplitLoads, FemError> split_load_vector(std::span<const double> f, const DofPartition& partition,
                                                       std::vector<double> u_c) {
  if (f.size() != partition.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"F length", partition.size(), f.size()}});
  }
  if (u_c.size() != partition.constrained.size()) {
    return core::unexpected(
        FemError{FemError::DimensionMismatch{"u_c length", partition.constrained.size(), u_c.size()}});
  }
  // Declared outside the branch because source may view it until the loops below are done.
  std::vector<double> rotated;
  std::span<const double> source = f;
  if (!partition.rotated.empty()) {
    rotated = rotate_to_support_axes(partition, f);
    source = rotated;
  }
  SplitLoads split;
  split.f_f.reserve(partition.free.size());
  for (const std::size_t i : partition.free) split.f_f.push_back(source[i]);
  split.f_c.reserve(partition.constrained.size());
  for (const std::size_t i : partition.constrained) split.f_c.push_back(source[i]);
  split.u_c = std::move(u_c);
  return split;
}

std::vector<double> rotate_to_support_axes(const DofPartition& partition, std::span<const double> vector) {
  std::vector<double> out(vector.begin(), vector.end());
  for (const RotatedSupport& r : partition.rotated) {
    // Both components are read from the input, never from out. With cos 0.6 and sin 0.8, the load
    // (10, 0) becomes (6, −8).
    const double x = vector[r.ux_equation];
    const double y = vector[r.uy_equation];
    out[r.ux_equation] = r.cos * x + r.sin * y;
    out[r.uy_equation] = r.cos * y - r.sin * x;
  }
  return out;
}

void rotate_from_support_axes(const DofPartition& partition, std::span<double> vector) {
  for (const RotatedSupport& r : partition.rotated) {
    // Works in place, so both old values are read before either is overwritten. It undoes
    // rotate_to_support_axes: (6, −8) returns to (10, 0), up to rounding.
    const double x = vector[r.ux_equation];
    const double y = vector[r.uy_equation];
    vector[r.ux_equation] = r.cos * x - r.sin * y;
    vector[r.uy_equation] = r.cos * y + r.sin * x;
  }
}

}  // namespace corvalith::fem
