// The messages of the lower-level failures inside a FemError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/fem/dof.hpp"
#include "corvalith/fem/fem_error.hpp"

namespace corvalith::fem {

/// "element length 0.001 m is not above the minimum element length", ...
std::string element_error_text(const ElementError& error);

/// "stiffness matrix is singular or nearly singular (…)", "relative residual 3.25e-6 exceeds …", ...
std::string solver_error_text(const SolverError& error);

}  // namespace corvalith::fem
