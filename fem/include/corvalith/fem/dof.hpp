// A degree of freedom: one node with one of its three components. Equation
// numbering, errors, reactions and diagnostics all name unknowns with it.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "corvalith/core/entity_ref.hpp"

namespace corvalith::fem {

/// Translation along global X, along global Y, rotation about Z; ordered so.
enum class DofComponent : std::uint8_t { Ux = 0, Uy = 1, Rz = 2 };

/// "Ux", "Uy" or "Rz".
std::string_view dof_component_text(DofComponent component);

/// One unknown; ordered by node, then component.
struct Dof {
  core::Id node = 0;
  DofComponent component = DofComponent::Ux;

  friend bool operator==(const Dof&, const Dof&) = default;
  friend auto operator<=>(const Dof&, const Dof&) = default;
};

/// "Rz of node 12".
std::string dof_text(const Dof& dof);

}  // namespace corvalith::fem
