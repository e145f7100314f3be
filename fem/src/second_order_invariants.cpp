#include "second_order_invariants.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "assembly/element_loads.hpp"
#include "constraints/block_sink.hpp"
#include "constraints/partition.hpp"
#include "elements/frame_element.hpp"
#include "elements/releases.hpp"
#include "elements/truss_end_forces.hpp"
#include "member_loads/member_load_functions.hpp"
#include "polynomial/piecewise_polynomial.hpp"

namespace corvalith::fem {
namespace {

bool any_nonzero(const std::array<double, 6>& values) {
  return std::any_of(values.begin(), values.end(), [](double x) { return x != 0.0; });
}

bool any_released(const std::array<bool, 6>& releases) {
  return std::any_of(releases.begin(), releases.end(), [](bool r) { return r; });
}

bool all_finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

core::Expected<IterationInvariants, FemError> IterationInvariants::make(std::span<const ElementRecord> records,
                                                                        const DofMap& map,
                                                                        std::vector<double> nodal_loads,
                                                                        std::span<const ElementLoad> element_loads) {
  if (nodal_loads.size() != map.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"F length", map.size(), nodal_loads.size()}});
  }
  const MemberLoadGroups grouped = group_loads_by_member(element_loads);
  IterationInvariants out;
  out.size_ = map.size();
  out.nodal_loads_ = std::move(nodal_loads);
  out.terms_.reserve(records.size());
  for (const ElementRecord& record : records) {
    RecordTerms terms;
    const std::span<const LocalMemberLoad> member_loads = grouped.of(record_member(record));
    terms.loaded = !member_loads.empty();
    MemberLoadFunctions functions = member_load_polynomials(member_loads, record_length(record));
    terms.axial_load_integral = polynomial_integral(functions.n);
    // The equations the assembly uses: every Dof but a released rotation.
    const auto equations = element_equations(record, map);
    if (!equations) return core::unexpected(equations.error());
    terms.equations.fill(kNone);
    for (std::size_t k = 0; k < equations->count; ++k) terms.equations[equations->local[k]] = equations->equations[k];
    // The equivalent loads of an invariant frame come from the fixed-end forces it keeps.
    std::optional<Vector6> fixed;
    if (const auto* frame = std::get_if<FrameRecord>(&record)) {
      terms.frame = true;
      terms.invariant = !any_released(frame->element.releases) && !any_nonzero(frame->element.initial_displacements);
      if (terms.invariant) {
        fixed = element_end_forces(frame->element, functions);
        for (std::size_t i = 0; i < 6; ++i) terms.end_forces[i] = (*fixed)(static_cast<Eigen::Index>(i));
      }
    } else {
      terms.invariant = true;
      terms.truss_terms = truss_load_terms(functions);
    }
    if (terms.invariant && terms.loaded) {
      const std::vector<double> values =
          fixed ? frame_equivalent_nodal_loads(std::get<FrameRecord>(record).element, *fixed)
                : element_equivalent_nodal_loads(record, functions);
      terms.equivalent_count = std::min(values.size(), terms.equivalent_loads.size());
      std::copy_n(values.begin(), terms.equivalent_count, terms.equivalent_loads.begin());
    }
    if (!terms.invariant) {
      terms.functions = out.functions_.size();
      out.functions_.push_back(std::move(functions));
    }
    out.terms_.push_back(terms);
  }
  return out;
}

std::vector<double> IterationInvariants::load_vector(std::span<const ElementRecord> records) const {
  std::vector<double> f = nodal_loads_;
  const std::size_t count = std::min(records.size(), terms_.size());
  for (std::size_t r = 0; r < count; ++r) {
    const RecordTerms& terms = terms_[r];
    if (!terms.loaded && !displaced_under_force(records[r])) continue;
    std::vector<double> computed;
    if (!terms.invariant) computed = element_equivalent_nodal_loads(records[r], functions_[terms.functions]);
    const std::span<const double> values =
        terms.invariant ? std::span<const double>(terms.equivalent_loads.data(), terms.equivalent_count)
                        : std::span<const double>(computed);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (terms.equations[i] != kNone) f[terms.equations[i]] += values[i];
    }
  }
  return f;
}

const std::array<double, 6>* IterationInvariants::fixed_end_forces(std::size_t record) const {
  if (record >= terms_.size()) return nullptr;
  const RecordTerms& terms = terms_[record];
  return terms.frame && terms.invariant ? &terms.end_forces : nullptr;
}

std::optional<std::vector<double>> IterationInvariants::axial_forces(std::span<const ElementRecord> records,
                                                                     const DofPartition& partition,
                                                                     std::span<const double> u_f,
                                                                     std::span<const double> u_c) const {
  if (records.size() != terms_.size() || u_f.size() != partition.free.size() ||
      u_c.size() != partition.constrained.size()) {
    return std::nullopt;
  }
  // The full vector in global axes, as the recovery builds it.
  std::vector<double> u(size_, 0.0);
  for (std::size_t i = 0; i < u_f.size(); ++i) {
    if (partition.free[i] >= size_) return std::nullopt;
    u[partition.free[i]] = u_f[i];
  }
  for (std::size_t i = 0; i < u_c.size(); ++i) {
    if (partition.constrained[i] >= size_) return std::nullopt;
    u[partition.constrained[i]] = u_c[i];
  }
  if (!all_finite(u)) return std::nullopt;
  rotate_from_support_axes(partition, u);

  std::vector<double> forces;
  forces.reserve(records.size());
  for (std::size_t r = 0; r < records.size(); ++r) {
    const RecordTerms& terms = terms_[r];
    const double length = record_length(records[r]);
    double local_axial = 0.0;
    if (const auto* frame = std::get_if<FrameRecord>(&records[r])) {
      Vector6 d = Vector6::Zero();
      for (std::size_t i = 0; i < 6; ++i) {
        if (terms.equations[i] != kNone) d(static_cast<Eigen::Index>(i)) = u[terms.equations[i]];
      }
      const Vector6 fixed = terms.invariant ? Eigen::Map<const Vector6>(terms.end_forces.data())
                                            : element_end_forces(frame->element, functions_[terms.functions]);
      const Vector6 local = element_local_forces(frame->element, d) + fixed;
      if (!all_finite(std::span<const double>(local.data(), 6))) return std::nullopt;
      local_axial = local(0);
    } else {
      const auto& truss = std::get<TrussRecord>(records[r]);
      std::array<double, 4> d{};
      for (std::size_t i = 0; i < 4; ++i) d[i] = u[terms.equations[i]];
      const std::array<double, 6> local = truss_end_forces(truss, d, terms.truss_terms).local_forces;
      if (!all_finite(local)) return std::nullopt;
      local_axial = local[0];
    }
    const double mean = -local_axial - terms.axial_load_integral / length;
    if (!std::isfinite(mean)) return std::nullopt;
    forces.push_back(mean);
  }
  return forces;
}

}  // namespace corvalith::fem
