// Element records from members, and the stiffness, rotation and fixed-end forces of frame elements.

#include "corvalith/fem/frame_element.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"
#include "huge_pages_internal.hpp"
#include "polynomial/piecewise_polynomial_internal.hpp"

namespace corvalith::fem {
namespace {

constexpr double kMinimumLength = 1e-9;

bool finite_positive(double x) {
  return std::isfinite(x) && x > 0.0;
}

FemError element_failure(core::Id member, ElementError error) {
  return FemError{FemError::Element{member, std::move(error)}};
}

FemError not_positive(core::Id member, const char* name, double value) {
  return element_failure(member, ElementError{ElementError::NotPositive{name, value}});
}

// The terms of the geometric stiffness; zero when the axial force is exactly zero.
struct GeometricTerms {
  double a = 0.0;
  double b = 0.0;
  double d = 0.0;
  double c = 0.0;
};

double phi_of(const FrameElement& element) {
  const double length = element.length;
  return 12.0 * element.shear_flexibility / (length * length);
}

GeometricTerms geometric_terms(const FrameElement& element) {
  const double length = element.length;
  const double phi = phi_of(element);
  const double phi2 = phi * phi;
  const double g = element.axial_force / (30.0 * length * ((1.0 + phi) * (1.0 + phi)));
  GeometricTerms terms;
  terms.a = g * (36.0 + 60.0 * phi + 30.0 * phi2);
  terms.b = 3.0 * length * g;
  terms.d = g * (4.0 + 5.0 * phi + 2.5 * phi2) * (length * length);
  terms.c = -(g * (1.0 + 5.0 * phi + 2.5 * phi2) * (length * length));
  return terms;
}

Matrix6 bending_pattern(double x, double a, double b, double d, double c) {
  Matrix6 k;
  k << x, 0, 0, -x, 0, 0, 0, a, b, 0, -a, b, 0, b, d, 0, -b, c, -x, 0, 0, x, 0, 0, 0, -a, -b, 0, a, -b, 0, b, c, 0, -b,
      d;
  return k;
}

// The offsets of the end from the start and the length between them.
struct Geometry {
  double dx = 0.0;
  double dy = 0.0;
  double length = 0.0;
};

core::Expected<Geometry, FemError> checked_geometry(core::Id member, const core::Node& start, const core::Node& end) {
  const ElementError non_finite{ElementError::NonFiniteCoordinate{}};
  if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y)) {
    return core::unexpected(element_failure(member, non_finite));
  }
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  const double length = std::hypot(dx, dy);
  if (!std::isfinite(length)) return core::unexpected(element_failure(member, non_finite));
  if (length <= kMinimumLength) {
    return core::unexpected(element_failure(member, ElementError{ElementError::TooShort{length}}));
  }
  return Geometry{dx, dy, length};
}

// m·T for the rotation T of the element, bit for bit as the full product sums it; none when an
// entry of m is not finite. T is zero outside the 2×2 blocks of the translations and the ones of
// the rotations, so of the six products of an entry at most two are not a signed zero from T;
// adding a zero to a nonzero value is exact, so in any order the entry is the sum of those two,
// unless that is zero: then it is −0 only if all six products are, the sign the sum of the zero
// products from T adds.
std::optional<Matrix6> turned_columns(const Matrix6& m, double c, double s) {
  const Matrix6 zeros = 0.0 * m;
  const Vector6 start = zeros.col(0) + zeros.col(1);
  const Vector6 end = zeros.col(3) + zeros.col(4);
  const Vector6 off_rotation = (start + end) + zeros.col(5);
  // Zero times an entry that is not finite is NaN.
  if (!((off_rotation + zeros.col(2)).sum() == 0.0)) return std::nullopt;
  const Vector6 off_start = (zeros.col(2) + end) + zeros.col(5);
  const Vector6 off_end = (start + zeros.col(2)) + zeros.col(5);
  Matrix6 out;
  out.col(0) = (c * m.col(0) + (-s) * m.col(1)) + off_start;
  out.col(1) = (s * m.col(0) + c * m.col(1)) + off_start;
  out.col(2) = m.col(2) + off_rotation;
  out.col(3) = (c * m.col(3) + (-s) * m.col(4)) + off_end;
  out.col(4) = (s * m.col(3) + c * m.col(4)) + off_end;
  out.col(5) = m.col(5) + ((start + zeros.col(2)) + end);
  return out;
}

}  // namespace

core::Id record_member(const ElementRecord& record) {
  return std::visit([](const auto& r) { return r.member; }, record);
}

double record_length(const ElementRecord& record) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) return frame->element.length;
  return std::get<TrussRecord>(record).length;
}

double record_ea(const ElementRecord& record) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) return frame->element.ea;
  return std::get<TrussRecord>(record).ea;
}

bool displaced_under_force(const ElementRecord& record) {
  const auto* frame = std::get_if<FrameRecord>(&record);
  if (frame == nullptr || frame->element.axial_force == 0.0) return false;
  const auto& d0 = frame->element.initial_displacements;
  return std::any_of(d0.begin(), d0.end(), [](double x) { return x != 0.0; });
}

namespace {

// The nodes of a model by id, without a descent of the tree for every member end: a table
// where the ids are dense, else an ascending list to search.
class NodeTable {
 public:
  explicit NodeTable(const std::map<core::Id, core::Node>& nodes) {
    if (nodes.empty()) return;
    first_ = nodes.begin()->first;
    const core::Id span = nodes.rbegin()->first - first_;
    if (span < 2 * static_cast<core::Id>(nodes.size()) + 64) {
      table_.assign(static_cast<std::size_t>(span) + 1, nullptr);
      for (const auto& [id, node] : nodes) table_[static_cast<std::size_t>(id - first_)] = &node;
      return;
    }
    sorted_.reserve(nodes.size());
    for (const auto& [id, node] : nodes) sorted_.emplace_back(id, &node);
  }

  /// The node of this id, or null.
  const core::Node* find(core::Id id) const {
    if (!table_.empty()) return id < first_ || id - first_ >= table_.size() ? nullptr : table_[id - first_];
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id,
                                     [](const auto& entry, core::Id key) { return entry.first < key; });
    return it == sorted_.end() || it->first != id ? nullptr : it->second;
  }

 private:
  core::Id first_ = 0;
  std::vector<const core::Node*> table_;
  std::vector<std::pair<core::Id, const core::Node*>> sorted_;
};

// The stiffness of the last section and material asked for: the members of a model share a
// few sections, and a subdivided member repeats its own part after part.
class SectionStiffnessCache {
 public:
  core::Expected<core::CrossSectionStiffness, core::ModelError> get(const core::Model& model,
                                                                    const core::Member& member) {
    if (!last_ || member.section_id != section_ || member.material_id != material_) {
      auto stiffness = core::member_section_stiffness(model, member);
      // A failure is asked for again, so that it reads as the first time.
      if (!stiffness) return stiffness;
      last_ = std::move(*stiffness);
      section_ = member.section_id;
      material_ = member.material_id;
    }
    return *last_;
  }

 private:
  std::optional<core::CrossSectionStiffness> last_;
  core::Id section_ = 0;
  core::Id material_ = 0;
};

// The error of a member whose start or end node is missing, the start first; none when both are there.
std::optional<FemError> missing_node(const core::Member& member, const core::Node* start, const core::Node* end) {
  if (start == nullptr)
    return FemError{FemError::MissingReference{member.id, {core::EntityKind::Node, member.start_node}}};
  if (end == nullptr) return FemError{FemError::MissingReference{member.id, {core::EntityKind::Node, member.end_node}}};
  return std::nullopt;
}

// The record of a member between these nodes, of this section stiffness.
core::Expected<ElementRecord, FemError> record_of(
    const core::Model& model, const core::Member& member, const core::Node& start, const core::Node& end,
    const core::Expected<core::CrossSectionStiffness, core::ModelError>& stiffness) {
  if (!stiffness) {
    return core::unexpected(FemError{FemError::MissingReference{member.id, stiffness.error().entity}});
  }
  CORVALITH_TRY(geometry, checked_geometry(member.id, start, end));
  const auto [dx, dy, length] = geometry;
  const double ea = stiffness->axial_stiffness;
  if (!finite_positive(ea)) return core::unexpected(not_positive(member.id, "EA", ea));

  const core::Id s = member.start_node;
  const core::Id e = member.end_node;
  if (core::is_axial_bar(model, member)) {
    TrussRecord truss;
    truss.dofs = {Dof{s, DofComponent::Ux}, Dof{s, DofComponent::Uy}, Dof{e, DofComponent::Ux},
                  Dof{e, DofComponent::Uy}};
    truss.member = member.id;
    truss.length = length;
    truss.cos = dx / length;
    truss.sin = dy / length;
    truss.ea = ea;
    truss.axial_force = 0.0;
    return ElementRecord{truss};
  }

  const double ei = stiffness->bending_stiffness;
  if (!finite_positive(ei)) return core::unexpected(not_positive(member.id, "EI", ei));
  FrameElement element;
  element.length = length;
  element.cos = dx / length;
  element.sin = dy / length;
  element.ea = ea;
  element.ei = ei;
  if (member.theory == core::BeamTheory::Timoshenko) {
    const double ga_s = stiffness->shear_stiffness.value_or(std::numeric_limits<double>::quiet_NaN());
    if (!finite_positive(ga_s)) return core::unexpected(not_positive(member.id, "GA_s", ga_s));
    element.shear_flexibility = ei / ga_s;
  }
  if (core::releases_any(member.releases)) {
    const core::EndReleases& r = member.releases;
    auto released = set_end_releases(
        element, {r.start_axial, r.start_shear, r.start_moment, r.end_axial, r.end_shear, r.end_moment});
    if (!released) return core::unexpected(element_failure(member.id, released.error()));
    element = *released;
  }
  FrameRecord frame;
  frame.dofs = {Dof{s, DofComponent::Ux}, Dof{s, DofComponent::Uy}, Dof{s, DofComponent::Rz},
                Dof{e, DofComponent::Ux}, Dof{e, DofComponent::Uy}, Dof{e, DofComponent::Rz}};
  frame.member = member.id;
  frame.element = element;
  return ElementRecord{frame};
}

}  // namespace

core::Expected<ElementRecord, FemError> member_element_record(const core::Model& model, const core::Member& member) {
  const auto start = core::get_node(model, member.start_node);
  const auto end = core::get_node(model, member.end_node);
  if (auto missing = missing_node(member, start ? *start : nullptr, end ? *end : nullptr)) {
    return core::unexpected(std::move(*missing));
  }
  return record_of(model, member, **start, **end, core::member_section_stiffness(model, member));
}

core::Expected<std::vector<ElementRecord>, FemError> element_records(const core::Model& model,
                                                                     const std::map<core::Id, core::Member>& members) {
  const NodeTable nodes(model.nodes);
  SectionStiffnessCache stiffness;
  std::vector<ElementRecord> records;
  reserve_huge(records, members.size());
  for (const auto& [id, member] : members) {
    const core::Node* start = nodes.find(member.start_node);
    const core::Node* end = nodes.find(member.end_node);
    if (auto missing = missing_node(member, start, end)) return core::unexpected(std::move(*missing));
    CORVALITH_TRY(record, record_of(model, member, *start, *end, stiffness.get(model, member)));
    records.push_back(std::move(record));
  }
  return records;
}

core::Expected<std::vector<ElementRecord>, FemError> element_properties(const core::Model& model) {
  return element_records(model, model.members);
}

Matrix6 frame_element_stiffness(const FrameElement& element) {
  const double length = element.length;
  const double phi = phi_of(element);
  const double e = element.ei / (1.0 + phi);
  const double x = element.ea / length;
  double a = 12.0 * e / (length * length * length);
  double b = 6.0 * e / (length * length);
  double d = (4.0 + phi) * e / length;
  double c = (2.0 - phi) * e / length;
  if (element.axial_force != 0.0) {
    const GeometricTerms g = geometric_terms(element);
    a += g.a;
    b += g.b;
    d += g.d;
    c += g.c;
  }
  return bending_pattern(x, a, b, d, c);
}

Matrix6 frame_geometric_stiffness(const FrameElement& element) {
  if (element.axial_force == 0.0) return Matrix6::Zero();
  const GeometricTerms g = geometric_terms(element);
  return bending_pattern(0.0, g.a, g.b, g.d, g.c);
}

Matrix6 frame_rotation(const FrameElement& element) {
  Matrix6 t = Matrix6::Zero();
  for (int end = 0; end < 2; ++end) {
    const int o = 3 * end;
    t(o, o) = element.cos;
    t(o, o + 1) = element.sin;
    t(o + 1, o) = -element.sin;
    t(o + 1, o + 1) = element.cos;
    t(o + 2, o + 2) = 1.0;
  }
  return t;
}

Matrix6 element_global_stiffness(const FrameElement& element) {
  const Matrix6 k = condensed_local_stiffness(element);
  // Tᵀ·k has the products of kᵀ·T, transposed.
  if (const std::optional<Matrix6> kt_t = turned_columns(k.transpose(), element.cos, element.sin)) {
    const Matrix6 tk = kt_t->transpose();
    if (std::optional<Matrix6> global = turned_columns(tk, element.cos, element.sin)) return *global;
    return tk.lazyProduct(frame_rotation(element));
  }
  const Matrix6 t = frame_rotation(element);
  const Matrix6 tk = t.transpose().lazyProduct(k);
  return tk.lazyProduct(t);
}

Vector6 element_local_forces(const FrameElement& element, const Vector6& u) {
  const Vector6 local = frame_rotation(element).lazyProduct(u);
  return condensed_local_stiffness(element).lazyProduct(local);
}

namespace {

// What the clamped-end forces read of the load functions.
struct LoadIntegrals {
  double n = 0.0;
  double v = 0.0;
  double m = 0.0;
  double phi = 0.0;  ///< the integral of the antiderivative of m from 0
  double n_end = 0.0;
  double v_end = 0.0;
  double m_end = 0.0;
  double thermal_strain = 0.0;
  double thermal_curvature = 0.0;
};

Vector6 clamped_end_forces(const FrameElement& element, const LoadIntegrals& loads) {
  const double length = element.length;
  const double s = element.shear_flexibility;
  const double f1 = element.ea * loads.thermal_strain - loads.n / length;
  const double v1 =
      -(s * loads.v + (length / 2.0) * loads.m - loads.phi) / (length * s + length * length * length / 12.0);
  const double m1 = loads.thermal_curvature * element.ei + loads.m / length + (length / 2.0) * v1;
  Vector6 q;
  q << f1, v1, m1, -f1 - loads.n_end, -v1 - loads.v_end, length * v1 - m1 + loads.m_end;

  // The displacements are looked at only under an axial force: in first order there is none.
  const auto& d0 = element.initial_displacements;
  if (element.axial_force != 0.0 && std::any_of(d0.begin(), d0.end(), [](double x) { return x != 0.0; })) {
    const Vector6 d = Eigen::Map<const Vector6>(d0.data());
    const Vector6 extra = frame_geometric_stiffness(element).lazyProduct(d);
    q += extra;
  }
  return q;
}

// polynomial_integral of the single piece [0, t]: its one sum onto the starting 0.
double piece_integral(std::span<const double> c, double t) {
  return coefficients_integral(c, t) + 0.0;
}

// polynomial_antiderivative_integral of the single piece [0, t] from 0.
double piece_antiderivative_integral(std::span<const double> q, double t) {
  return coefficients_antiderivative_integral(q, 0.0, t) + 0.0;
}

}  // namespace

Vector6 fixed_end_forces(const FrameElement& element, const MemberLoadFunctions& loads) {
  return clamped_end_forces(element,
                            {polynomial_integral(loads.n), polynomial_integral(loads.v), polynomial_integral(loads.m),
                             polynomial_antiderivative_integral(loads.m, 0.0), loads.n_end, loads.v_end, loads.m_end,
                             loads.thermal_strain, loads.thermal_curvature});
}

Vector6 fixed_end_forces(const FrameElement& element, const OnePieceLoadFunctions& loads, double length) {
  return clamped_end_forces(
      element, {piece_integral(loads.n, length), piece_integral(loads.v, length), piece_integral(loads.m, length),
                piece_antiderivative_integral(loads.m, length), loads.n_end, loads.v_end, loads.m_end,
                loads.thermal_strain, loads.thermal_curvature});
}

std::optional<std::size_t> gapless_record_position(std::span<const ElementRecord> records, core::Id member) {
  if (records.empty()) return std::nullopt;
  const core::Id first = record_member(records.front());
  if (member < first || member - first >= records.size()) return std::nullopt;
  const auto at = static_cast<std::size_t>(member - first);
  if (record_member(records[at]) != member) return std::nullopt;
  return at;
}

const ElementRecord* find_element(std::span<const ElementRecord> records, core::Id member) {
  if (const std::optional<std::size_t> at = gapless_record_position(records, member)) return &records[*at];
  const auto it = std::lower_bound(records.begin(), records.end(), member,
                                   [](const ElementRecord& r, core::Id id) { return record_member(r) < id; });
  if (it != records.end() && record_member(*it) == member) return &*it;
  for (const ElementRecord& record : records) {
    if (record_member(record) == member) return &record;
  }
  return nullptr;
}

}  // namespace corvalith::fem
