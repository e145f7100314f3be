// Shared reading of element records for the member results of both orders.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <span>

#include "corvalith/analysis/results.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::analysis {

/// The values of a frame or truss record that the member results read.
struct ElementView {
  core::Id member = 0;
  double length = 0.0;
  double cos = 1.0;
  double sin = 0.0;
  double ea = 0.0;
  double ei = 0.0;
  double shear_ratio = 0.0;  ///< 1/(G·A_s)
  double axial_force = 0.0;
  std::array<double, 6> initial{};  ///< zero for a truss
  bool truss = false;
};

/// The view of one record.
ElementView element_view(const fem::ElementRecord& record);

/// Each element record's end forces in a solution: read at the record's position when the
/// solution holds one end-force record per element, in the elements' order and without
/// repeats, else found by member id (the first of a member when repeated).
class RecordEndForces {
 public:
  RecordEndForces(std::span<const fem::ElementRecord> records, const fem::CaseSolution& solution);
  /// The end forces of record i, which belongs to `member`; null when the solution has none.
  const fem::ElementEndForces* of(std::size_t i, core::Id member) const;

 private:
  const fem::CaseSolution& solution_;
  bool in_order_ = false;
  std::map<core::Id, const fem::ElementEndForces*> by_member_;
};

/// MissingEntity naming the member.
fem::FemError missing_member(core::Id member);

/// The member's end forces in the form of a result.
MemberEndForces member_end_forces_of(const fem::ElementEndForces& forces);

}  // namespace corvalith::analysis
