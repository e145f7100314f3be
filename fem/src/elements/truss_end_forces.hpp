// The end forces and local end displacements of a truss record under four
// global end displacements and its member loads.
#pragma once

#include <array>

#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/member_load_functions.hpp"

namespace corvalith::fem {

/// What a truss's end forces take from its load functions.
struct TrussLoadTerms {
  double thermal_strain = 0.0;
  double axial_integral = 0.0;  ///< the integral of the axial load function
  double n_end = 0.0;
  double v_end = 0.0;
  double m_end = 0.0;
};

/// The end forces (nodes on member, member axes) and local end displacements, six values each.
struct TrussEndForces {
  std::array<double, 6> local_forces{};
  std::array<double, 6> local_displacements{};
};

/// The terms of the load functions a truss needs.
TrussLoadTerms truss_load_terms(const MemberLoadFunctions& functions);

/// The end forces of the truss under global end displacements (Ux, Uy at each end).
TrussEndForces truss_end_forces(const TrussRecord& truss, const std::array<double, 4>& d, const TrussLoadTerms& loads);

}  // namespace corvalith::fem
