// Finding the records that the axial forces leave alone, and the loads and recovery built from them.

#include "second_order_invariants.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "assembly/element_loads_internal.hpp"
#include "constraints/block_sink.hpp"
#include "constraints/partition.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"
#include "elements/truss_end_forces.hpp"
#include "member_loads/member_load_functions_internal.hpp"
#include "polynomial/piecewise_polynomial_internal.hpp"

namespace corvalith::fem {
namespace {

bool any_nonzero(const std::array<double, 6>& values) {
  return std::any_of(values.begin(), values.end(), [](double x) { return x != 0.0; });
}

bool all_finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

// A bound on every entry of the local stiffness of an element without releases: the elastic
// terms are at most those of Euler–Bernoulli, and the geometric ones at most 1.2·|P|/L, |P|/10
// and 2·|P|·L/15 whatever the shear flexibility.
double stiffness_bound(const FrameElement& e) {
  const double l = e.length;
  const double inverse = 1.0 / l;
  return e.ea * inverse + 22.0 * e.ei * std::max(1.0, inverse * inverse * inverse) +
         2.0 * std::fabs(e.axial_force) * std::max(l, inverse);
}

// The local axial force at the start, element_local_forces(e, d)(0) + fixed(0), of a frame without
// releases, whose stiffness has the axial row (EA/L, 0, 0, −EA/L, 0, 0); none when only the full
// products can tell. Of each sum of six products here, four are exact zeros, so the two others
// make the same sum in any order unless it is zero, whose sign the zeros decide; and with the
// bound on the stiffness far from overflow, none of the six end forces can fail to be finite.
std::optional<double> unreleased_axial_force(const FrameElement& e, const Vector6& d, double fixed_axial,
                                             double fixed_bound) {
  const double largest = d.cwiseAbs().maxCoeff();
  if (!(12.0 * stiffness_bound(e) * largest + fixed_bound < 1e300)) return std::nullopt;
  const double start = e.cos * d(0) + e.sin * d(1);
  const double end = e.cos * d(3) + e.sin * d(4);
  const double x = e.ea / e.length;
  const double force = x * start + -x * end;
  if (start == 0.0 || end == 0.0 || force == 0.0) return std::nullopt;
  return force + fixed_axial;
}

// True when both are frames with equal elements.
bool same_frame(const ElementRecord& a, const ElementRecord& b) {
  const auto* first = std::get_if<FrameRecord>(&a);
  const auto* second = std::get_if<FrameRecord>(&b);
  return first != nullptr && second != nullptr && first->element == second->element;
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// True when both are frames with equal elements whose directions have the same bits too:
// equal values but for the sign of a zero, which turns the equivalent loads.
bool same_turned_frame(const ElementRecord& a, const ElementRecord& b) {
  if (!same_frame(a, b)) return false;
  const FrameElement& first = std::get<FrameRecord>(a).element;
  const FrameElement& second = std::get<FrameRecord>(b).element;
  return same_bits(first.cos, second.cos) && same_bits(first.sin, second.sin);
}

// True when both lists hold the same kinds of load with the same bits in every value, so
// that they make the same functions, signed zeros included.
bool same_loads(std::span<const LocalMemberLoad> a, std::span<const LocalMemberLoad> b) {
  const auto same = [](const LocalMemberLoad& x, const LocalMemberLoad& y) {
    if (x.index() != y.index()) return false;
    return std::visit(
        [&y](const auto& load) {
          using Load = std::decay_t<decltype(load)>;
          // Every kind of load is a few doubles and nothing else, so its bits are those of its values.
          static_assert(sizeof(Load) % sizeof(double) == 0 && alignof(Load) == alignof(double));
          using Bits = std::array<std::uint64_t, sizeof(Load) / sizeof(double)>;
          return std::bit_cast<Bits>(load) == std::bit_cast<Bits>(std::get<Load>(y));
        },
        x);
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

}  // namespace

bool IterationInvariants::unloaded_invariant_frame(const RecordTerms& terms) {
  return terms.frame && terms.invariant && !terms.loaded;
}

bool IterationInvariants::loaded_invariant_frame(const RecordTerms& terms) {
  return terms.frame && terms.invariant && terms.loaded;
}

core::Expected<IterationInvariants, FemError> IterationInvariants::make(std::span<const ElementRecord> records,
                                                                        const DofMap& map,
                                                                        std::vector<double> nodal_loads,
                                                                        std::span<const ElementLoad> element_loads,
                                                                        std::span<const ElementEquations> equations) {
  if (nodal_loads.size() != map.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"F length", map.size(), nodal_loads.size()}});
  }
  const MemberLoadGroups grouped = group_loads_by_member(element_loads);
  IterationInvariants out;
  out.size_ = map.size();
  out.nodal_loads_ = std::move(nodal_loads);
  out.terms_.reserve(records.size());
  const bool given = equations.size() == records.size();
  std::span<const LocalMemberLoad> previous_loads;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const ElementRecord& record = records[r];
    RecordTerms terms;
    const std::span<const LocalMemberLoad> member_loads = grouped.of(record_member(record));
    terms.loaded = !member_loads.empty();
    // The equations the assembly uses: every Dof but a released rotation.
    core::Expected<ElementEquations, FemError> found = given ? equations[r] : element_equations(record, map);
    if (!found) return core::unexpected(found.error());
    terms.equations.fill(kNone);
    for (std::size_t k = 0; k < found->count; ++k) terms.equations[found->local[k]] = found->equations[k];
    // The parts of a member follow one another: an unloaded invariant frame equal to the record
    // before has the same load terms, made of the same element by the same functions; so has a
    // loaded one whose loads have the bits of the record before's, on an element turned alike.
    const bool repeated =
        r > 0 && !terms.loaded && unloaded_invariant_frame(out.terms_.back()) && same_frame(records[r - 1], record);
    const bool repeated_loaded = r > 0 && terms.loaded && loaded_invariant_frame(out.terms_.back()) &&
                                 same_turned_frame(records[r - 1], record) && same_loads(previous_loads, member_loads);
    previous_loads = member_loads;
    if (repeated || repeated_loaded) {
      const std::array<std::size_t, 6> own = terms.equations;
      terms = out.terms_.back();
      terms.equations = own;
      out.terms_.push_back(terms);
      continue;
    }
    MemberLoadFunctions functions = member_load_polynomials(member_loads, record_length(record));
    terms.axial_load_integral = polynomial_integral(functions.n);
    // The equivalent loads of an invariant frame come from the fixed-end forces it keeps.
    std::optional<Vector6> fixed;
    if (const auto* frame = std::get_if<FrameRecord>(&record)) {
      terms.frame = true;
      terms.invariant = !has_releases(frame->element) && !any_nonzero(frame->element.initial_displacements);
      if (terms.invariant) {
        fixed = element_end_forces(frame->element, functions);
        for (std::size_t i = 0; i < 6; ++i) terms.end_forces[i] = (*fixed)(static_cast<Eigen::Index>(i));
        terms.end_force_bound =
            fixed->allFinite() ? fixed->cwiseAbs().maxCoeff() : std::numeric_limits<double>::infinity();
      }
    } else {
      terms.invariant = true;
      terms.truss_terms = truss_load_terms(functions);
    }
    if (terms.invariant && terms.loaded) {
      const EquivalentNodalLoads values =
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
    EquivalentNodalLoads computed;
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

RecoveryPlan IterationInvariants::recovery_plan(double kff_norm) const {
  static_assert(kNone == RecordRecovery::kNoEquation, "a place without an equation reads the same in both");
  RecoveryPlan plan;
  plan.records.reserve(terms_.size());
  for (const RecordTerms& terms : terms_) {
    RecordRecovery facts;
    facts.equations = terms.equations;
    plan.records.push_back(facts);
  }
  plan.equation_count = size_;
  plan.kff_norm = kff_norm;
  return plan;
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
      const std::optional<double> quick =
          terms.invariant ? unreleased_axial_force(frame->element, d, terms.end_forces[0], terms.end_force_bound)
                          : std::nullopt;
      if (quick) {
        local_axial = *quick;
      } else {
        const Vector6 fixed = terms.invariant ? Eigen::Map<const Vector6>(terms.end_forces.data())
                                              : element_end_forces(frame->element, functions_[terms.functions]);
        const Vector6 local = element_local_forces(frame->element, d) + fixed;
        if (!all_finite(std::span<const double>(local.data(), 6))) return std::nullopt;
        local_axial = local(0);
      }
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
