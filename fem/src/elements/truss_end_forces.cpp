// A truss record's end forces from its end displacements and the sums of its member loads.

#include "elements/truss_end_forces.hpp"

#include "polynomial/piecewise_polynomial_internal.hpp"

namespace corvalith::fem {

TrussLoadTerms truss_load_terms(const MemberLoadFunctions& functions) {
  return {functions.thermal_strain, polynomial_integral(functions.n), functions.n_end, functions.v_end,
          functions.m_end};
}

TrussEndForces truss_end_forces(const TrussRecord& truss, const std::array<double, 4>& d, const TrussLoadTerms& loads) {
  const double c = truss.cos;
  const double s = truss.sin;
  const double l = truss.length;
  const double u1 = c * d[0] + s * d[1];
  const double v1 = -s * d[0] + c * d[1];
  const double u2 = c * d[2] + s * d[3];
  const double v2 = -s * d[2] + c * d[3];
  // This is the load share at the first end. With zero strain, a uniform axial load of 3 over
  // length 2 gives an integral of 6 and n_end 6, so a = -3 and the two ends take -3 and 3 - 6 =
  // -3.
  const double a = truss.ea * loads.thermal_strain - loads.axial_integral / l;
  const double b = -loads.m_end / l;
  const double axial = (truss.ea / l) * (u2 - u1);
  // Sideways resistance comes from the axial force alone, so it vanishes when that force is zero.
  const double transverse = (truss.axial_force / l) * (v2 - v1);
  return {{-axial + a, -transverse + b, 0.0, axial - a - loads.n_end, transverse - b - loads.v_end, 0.0},
          {u1, v1, 0.0, u2, v2, 0.0}};
}

}  // namespace corvalith::fem
