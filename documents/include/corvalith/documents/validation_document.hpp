// The validation document of a project, the same for `validate --json` and the validate tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corvalith/core/diagnostic.hpp"
#include "corvalith/documents/command_output.hpp"

namespace corvalith::documents {

/// How many findings are errors and how many warnings.
struct DiagnosticCounts {
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
};

/// The diagnostics counted by severity.
DiagnosticCounts count_by_severity(const std::vector<core::Diagnostic>& diagnostics);

/// The validation document of a project, with its message lines and status.
CommandOutput validation_document(const std::string& path);

}  // namespace corvalith::documents
