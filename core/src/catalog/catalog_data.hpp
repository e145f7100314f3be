// The stored catalogue tables, exactly as typed in: E in GPa, α in 10⁻⁶/K,
// profile dimensions in millimetres. Conversion happens in the callers.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "corvalith/core/catalog.hpp"

namespace corvalith::core::catalog_data {

struct StoredGrade {
  std::string_view name;
  MaterialFamily family;
  double young_modulus_gpa;
  double poisson_ratio;
  double density;
  double thermal_expansion_micro;
  std::string_view note;
};

/// One profile row. The meaning of `mm` depends on the family: h, b, t_w, t_f, r
/// (IPN: r_1, r_2) for the rolled shapes, only r for the angles, nothing for the
/// hollow sections, whose dimensions are read from the name.
struct StoredProfile {
  std::string_view name;
  std::array<double, 6> mm;
};

/// The 23 grade rows in table order.
std::span<const StoredGrade> stored_grades();
/// The rows of one profile family in table order.
std::span<const StoredProfile> stored_profiles(ProfileFamily family);

}  // namespace corvalith::core::catalog_data
