// Static condensation of the released end DOFs of a frame element. The
// condensation is recomputed whenever it is needed; it is never stored.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "corvalith/fem/frame_element.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"

namespace corvalith::fem {
namespace {

// The ratio of a Cholesky pivot to its diagonal entry below which a release leaves no stiffness.
constexpr double kPivotRatio = 1e-10;

// Lower Cholesky factor of a small symmetric block; false on a pivot that is not positive.
bool cholesky(const SmallMatrix& a, SmallMatrix& l) {
  const Eigen::Index n = a.rows();
  l = SmallMatrix::Zero(n, n);
  for (Eigen::Index j = 0; j < n; ++j) {
    double pivot = a(j, j);
    for (Eigen::Index k = 0; k < j; ++k) pivot -= l(j, k) * l(j, k);
    if (!(pivot > 0.0)) return false;
    const double diagonal = std::sqrt(pivot);
    l(j, j) = diagonal;
    for (Eigen::Index i = j + 1; i < n; ++i) {
      double sum = a(i, j);
      for (Eigen::Index k = 0; k < j; ++k) sum -= l(i, k) * l(j, k);
      l(i, j) = sum / diagonal;
    }
  }
  return true;
}

// x = (L·Lᵀ)⁻¹·b for a small right-hand side matrix b.
SmallMatrix cholesky_solve(const SmallMatrix& l, SmallMatrix b) {
  const Eigen::Index n = l.rows();
  for (Eigen::Index c = 0; c < b.cols(); ++c) {
    for (Eigen::Index i = 0; i < n; ++i) {
      double sum = b(i, c);
      for (Eigen::Index k = 0; k < i; ++k) sum -= l(i, k) * b(k, c);
      b(i, c) = sum / l(i, i);
    }
    for (Eigen::Index i = n - 1; i >= 0; --i) {
      double sum = b(i, c);
      for (Eigen::Index k = i + 1; k < n; ++k) sum -= l(k, i) * b(k, c);
      b(i, c) = sum / l(i, i);
    }
  }
  return b;
}

SmallMatrix block(const Matrix6& k, const std::vector<std::size_t>& rows, const std::vector<std::size_t>& columns) {
  SmallMatrix out(static_cast<Eigen::Index>(rows.size()), static_cast<Eigen::Index>(columns.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < columns.size(); ++j) {
      out(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) =
          k(static_cast<Eigen::Index>(rows[i]), static_cast<Eigen::Index>(columns[j]));
    }
  }
  return out;
}

SmallMatrix entries(const Vector6& v, const std::vector<std::size_t>& indices) {
  SmallMatrix out(static_cast<Eigen::Index>(indices.size()), 1);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    out(static_cast<Eigen::Index>(i), 0) = v(static_cast<Eigen::Index>(indices[i]));
  }
  return out;
}

// The condensation when one exists; the stiffness operations fall back to the
// uncondensed quantities otherwise, since every element that reaches them has
// passed set_end_releases or set_axial_force.
std::optional<ReleaseCondensation> usable_condensation(const FrameElement& element) {
  auto condensation = condense_releases(element);
  if (!condensation) return std::nullopt;
  return std::move(*condensation);
}

ElementError mechanism() {
  return ElementError{ElementError::Mechanism{}};
}

}  // namespace

bool has_releases(const FrameElement& element) {
  // Asked of every loaded frame in every case: six tests written out, without a loop.
  const std::array<bool, 6>& r = element.releases;
  return r[0] || r[1] || r[2] || r[3] || r[4] || r[5];
}

core::Expected<std::optional<ReleaseCondensation>, ElementError> condense_releases(const FrameElement& element) {
  // Most elements release nothing; they need no index lists to say so.
  if (!has_releases(element)) {
    return std::optional<ReleaseCondensation>{};
  }
  ReleaseCondensation condensation;
  for (std::size_t i = 0; i < 6; ++i) {
    (element.releases[i] ? condensation.released : condensation.kept).push_back(i);
  }
  if (condensation.released.empty()) return std::optional<ReleaseCondensation>{};
  condensation.k = frame_element_stiffness(element);
  const SmallMatrix k_rr = block(condensation.k, condensation.released, condensation.released);
  if (!cholesky(k_rr, condensation.factor)) return core::unexpected(mechanism());
  for (Eigen::Index i = 0; i < k_rr.rows(); ++i) {
    const double d = condensation.factor(i, i);
    const double squared = d * d;
    if (std::isnan(squared) || squared <= kPivotRatio * k_rr(i, i)) return core::unexpected(mechanism());
  }
  return std::optional<ReleaseCondensation>{std::move(condensation)};
}

core::Expected<FrameElement, ElementError> set_end_releases(const FrameElement& element,
                                                            const std::array<bool, 6>& releases) {
  FrameElement out = element;
  out.releases = releases;
  // A condensation can only fail as a mechanism.
  if (!condense_releases(out)) return core::unexpected(mechanism());
  return out;
}

core::Expected<FrameElement, ElementError> set_axial_force(const FrameElement& element, double force) {
  if (!std::isfinite(force)) return core::unexpected(ElementError{ElementError::NonFiniteAxialForce{force}});
  FrameElement out = element;
  out.axial_force = force;
  // A condensation can only fail as a mechanism; under a load it is the load's doing.
  if (!condense_releases(out)) {
    if (force != 0.0) return core::unexpected(ElementError{ElementError::ReleasesLoseStiffness{force}});
    return core::unexpected(mechanism());
  }
  return out;
}

Matrix6 condensed_local_stiffness(const FrameElement& element) {
  if (!has_releases(element)) {
    return frame_element_stiffness(element);
  }
  const auto condensation = usable_condensation(element);
  if (!condensation) return frame_element_stiffness(element);
  const auto& kept = condensation->kept;
  const auto& released = condensation->released;
  const SmallMatrix k_kk = block(condensation->k, kept, kept);
  const SmallMatrix k_kr = block(condensation->k, kept, released);
  const SmallMatrix x = cholesky_solve(condensation->factor, block(condensation->k, released, kept));
  SmallMatrix s = k_kk;
  for (Eigen::Index i = 0; i < s.rows(); ++i) {
    for (Eigen::Index j = 0; j < s.cols(); ++j) {
      double product = 0.0;
      for (Eigen::Index r = 0; r < x.rows(); ++r) product += k_kr(i, r) * x(r, j);
      s(i, j) = k_kk(i, j) - product;
    }
  }
  Matrix6 out = Matrix6::Zero();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    for (std::size_t j = 0; j < kept.size(); ++j) {
      const auto a = static_cast<Eigen::Index>(i);
      const auto b = static_cast<Eigen::Index>(j);
      out(static_cast<Eigen::Index>(kept[i]), static_cast<Eigen::Index>(kept[j])) = 0.5 * (s(a, b) + s(b, a));
    }
  }
  return out;
}

Vector6 element_end_forces(const FrameElement& element, const MemberLoadFunctions& loads) {
  Vector6 q = fixed_end_forces(element, loads);
  const auto condensation = usable_condensation(element);
  if (!condensation) return q;
  const auto& kept = condensation->kept;
  const SmallMatrix k_kr = block(condensation->k, kept, condensation->released);
  const SmallMatrix y = cholesky_solve(condensation->factor, entries(q, condensation->released));
  Vector6 out = Vector6::Zero();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    double product = 0.0;
    for (Eigen::Index r = 0; r < y.rows(); ++r) product += k_kr(static_cast<Eigen::Index>(i), r) * y(r, 0);
    out(static_cast<Eigen::Index>(kept[i])) = q(static_cast<Eigen::Index>(kept[i])) - product;
  }
  return out;
}

std::optional<Vector6> one_piece_end_forces(const FrameElement& element, std::span<const LocalMemberLoad> loads) {
  // Without releases the end forces are the clamped-end forces.
  if (loads.empty() || !(0.0 < element.length) || has_releases(element)) return std::nullopt;
  const std::optional<OnePieceLoadFunctions> one = one_piece_load_functions(loads, element.length);
  if (!one) return std::nullopt;
  return fixed_end_forces(element, *one, element.length);
}

Vector6 element_local_displacements(const FrameElement& element, const Vector6& u, const MemberLoadFunctions& loads) {
  Vector6 local = frame_rotation(element).lazyProduct(u);
  const auto condensation = usable_condensation(element);
  if (!condensation) return local;
  const Vector6 q = fixed_end_forces(element, loads);
  const auto& kept = condensation->kept;
  const auto& released = condensation->released;
  const SmallMatrix k_rk = block(condensation->k, released, kept);
  SmallMatrix rhs(static_cast<Eigen::Index>(released.size()), 1);
  for (std::size_t i = 0; i < released.size(); ++i) {
    double product = 0.0;
    for (std::size_t j = 0; j < kept.size(); ++j) {
      product +=
          k_rk(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) * local(static_cast<Eigen::Index>(kept[j]));
    }
    rhs(static_cast<Eigen::Index>(i), 0) = product + q(static_cast<Eigen::Index>(released[i]));
  }
  const SmallMatrix x = cholesky_solve(condensation->factor, rhs);
  for (std::size_t i = 0; i < released.size(); ++i) {
    local(static_cast<Eigen::Index>(released[i])) = -x(static_cast<Eigen::Index>(i), 0);
  }
  return local;
}

LocalEndValues element_local_end_values(const FrameElement& element, const Vector6& u, const MemberLoadFunctions& loads,
                                        const std::array<double, 6>* fixed) {
  if (has_releases(element)) {
    const Vector6 forces = element_local_forces(element, u);
    const Vector6 q =
        fixed != nullptr ? Vector6(Eigen::Map<const Vector6>(fixed->data())) : element_end_forces(element, loads);
    return {forces + q, element_local_displacements(element, u, loads)};
  }
  // Without releases the stiffness is the element's own, the end forces are the fixed-end forces and the
  // displacements the turned ones, which the local forces also start from.
  const Vector6 local = frame_rotation(element).lazyProduct(u);
  const Vector6 forces = frame_element_stiffness(element).lazyProduct(local);
  return {forces + Eigen::Map<const Vector6>(unreleased_fixed_end_forces(element, loads, fixed).data()), local};
}

std::array<double, 6> unreleased_fixed_end_forces(const FrameElement& element, const MemberLoadFunctions& loads,
                                                  const std::array<double, 6>* fixed) {
  if (fixed != nullptr) return *fixed;
  const Vector6 q = fixed_end_forces(element, loads);
  return {q(0), q(1), q(2), q(3), q(4), q(5)};
}

namespace {

// Each row below is summed over the places its matrix row may hold a nonzero, in the order the full product
// adds them. Adding a ±0 leaves any other sum as it is, so the products at the zero places (±0, the vector
// being finite: an entry that is not shows in a row whose place there is nonzero, and recovery fails either
// way) change a row only when its sum here is −0; the full product gives those rows.
bool has_negative_zero(const std::array<double, 6>& v) {
  constexpr std::uint64_t kNegativeZero = std::uint64_t{1} << 63;
  bool found = false;
  for (const double x : v) found |= std::bit_cast<std::uint64_t>(x) == kNegativeZero;
  return found;
}

Vector6 vector_of(const std::array<double, 6>& v) {
  return Eigen::Map<const Vector6>(v.data());
}

std::array<double, 6> array_of(const Vector6& v) {
  std::array<double, 6> out{};
  Eigen::Map<Vector6>(out.data()) = v;
  return out;
}

std::array<double, 6> rotated(const FrameElement& element, const std::array<double, 6>& u) {
  const double c = element.cos;
  const double s = element.sin;
  const std::array<double, 6> out{c * u[0] + s * u[1], (-s) * u[0] + c * u[1], u[2],
                                  c * u[3] + s * u[4], (-s) * u[3] + c * u[4], u[5]};
  if (has_negative_zero(out)) return array_of(frame_rotation(element).lazyProduct(vector_of(u)));
  return out;
}

std::array<double, 6> stiffness_times(const FrameElement& element, const BendingStiffness& k,
                                      const std::array<double, 6>& v) {
  const auto [x, a, b, d, c] = k;
  const std::array<double, 6> out{x * v[0] + (-x) * v[3],
                                  ((a * v[1] + b * v[2]) + (-a) * v[4]) + b * v[5],
                                  ((b * v[1] + d * v[2]) + (-b) * v[4]) + c * v[5],
                                  (-x) * v[0] + x * v[3],
                                  (((-a) * v[1] + (-b) * v[2]) + a * v[4]) + (-b) * v[5],
                                  ((b * v[1] + c * v[2]) + (-b) * v[4]) + d * v[5]};
  if (has_negative_zero(out)) return array_of(frame_element_stiffness(element).lazyProduct(vector_of(v)));
  return out;
}

}  // namespace

std::optional<BendingStiffness> bending_stiffness(const FrameElement& element) {
  if (has_releases(element)) return std::nullopt;
  const Matrix6 k = frame_element_stiffness(element);
  const BendingStiffness terms{k(0, 0), k(1, 1), k(1, 2), k(2, 2), k(2, 5)};
  // The product of each unit vector is a column: equal bits in every place show the pattern it reads.
  for (std::size_t j = 0; j < 6; ++j) {
    std::array<double, 6> unit{};
    unit[j] = 1.0;
    const std::array<double, 6> column = stiffness_times(element, terms, unit);
    for (std::size_t i = 0; i < 6; ++i) {
      const double entry = k(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
      if (std::bit_cast<std::uint64_t>(column[i]) != std::bit_cast<std::uint64_t>(entry)) return std::nullopt;
    }
  }
  return terms;
}

Vector6 rotated_to_local(const FrameElement& element, const Vector6& u) {
  return vector_of(rotated(element, array_of(u)));
}

Vector6 bending_stiffness_times(const FrameElement& element, const BendingStiffness& k, const Vector6& v) {
  return vector_of(stiffness_times(element, k, array_of(v)));
}

void unreleased_end_values(const FrameElement& element, const BendingStiffness& stiffness,
                           const std::array<double, 6>& u, const std::array<double, 6>& fixed,
                           std::array<double, 6>& forces, std::array<double, 6>& displacements) {
  displacements = rotated(element, u);
  const std::array<double, 6> k_local = stiffness_times(element, stiffness, displacements);
  for (std::size_t i = 0; i < 6; ++i) forces[i] = k_local[i] + fixed[i];
}

}  // namespace corvalith::fem
