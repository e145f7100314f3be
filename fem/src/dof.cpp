// The display texts of DOF components and of whole degrees of freedom.

#include "corvalith/fem/dof.hpp"

#include <fmt/format.h>

namespace corvalith::fem {

std::string_view dof_component_text(DofComponent component) {
  switch (component) {
    case DofComponent::Ux:
      return "Ux";
    case DofComponent::Uy:
      return "Uy";
    case DofComponent::Rz:
      return "Rz";
  }
  return "Rz";
}

std::string dof_text(const Dof& dof) {
  return fmt::format("{} of node {}", dof_component_text(dof.component), core::display_id(dof.node));
}

}  // namespace corvalith::fem
