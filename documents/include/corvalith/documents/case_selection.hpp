// What a command or tool names of the load cases and combinations to work on, and in which theory.
#pragma once

#include <optional>
#include <string>

#include "corvalith/core/model.hpp"

namespace corvalith::documents {

/// What a command or tool names; an absent theory means the project's own settings.
struct CaseArgs {
  std::optional<std::string> case_name;
  std::optional<std::string> combination;
  std::optional<core::AnalysisOrder> theory;
};

}  // namespace corvalith::documents
