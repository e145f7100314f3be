// Coded findings about a model: what the validator returns and what the
// analysis adds. Findings are data, never failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/entity_ref.hpp"

namespace corvalith::core {

enum class Severity { Error, Warning };

/// The nineteen codes; the declaration order is the sort order of diagnostics.
enum class DiagnosticCode {
  Fem001,  ///< member length at or below the zero-length tolerance
  Fem002,  ///< singular stiffness (a mechanism)
  Fem003,  ///< reference to an entity that does not exist
  Fem004,  ///< value out of range, or a stiffness the analysis cannot use
  Fem005,  ///< value that is not a finite number
  Fem006,  ///< contradictory or repeated input; requested case that does not exist
  Fem007,  ///< no structure, or a part of it without restraint
  Fem008,  ///< equilibrium check failed
  Fem009,  ///< analysis failed for another reason
  Fem010,  ///< load or prescribed displacement that cannot act where applied
  Fem011,  ///< second-order iteration did not converge
  Fem012,  ///< tangent stiffness lost positive definiteness
  Fem101,  ///< node that no member uses
  Fem102,  ///< slender member
  Fem103,  ///< inactive or empty load case, combination without cases
  Fem104,  ///< member connecting the same nodes as an earlier one
  Fem105,  ///< large rotations in a second-order result
  Fem106,  ///< bow imperfection ignored or larger than L/50
  Fem107,  ///< member setting that is ignored
};

/// One finding; `subject` is absent for findings about the model as a whole.
struct Diagnostic {
  std::optional<EntityRef> subject;
  std::string message;
  Severity severity = Severity::Error;
  DiagnosticCode code = DiagnosticCode::Fem001;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

/// The six-letter text of a code, "FEM001" to "FEM107".
std::string_view diagnostic_code_text(DiagnosticCode code);

/// "{severity word} {code}: {message}", the line the command line prints.
std::string diagnostic_display(const Diagnostic& diagnostic);

/// True when at least one diagnostic has the stored severity Error.
bool has_errors(const std::vector<Diagnostic>& diagnostics);

}  // namespace corvalith::core
