// Small helpers every check family shares.

#include "validation/checks.hpp"

namespace corvalith::core::validation {

// Turns a code into a stored finding whose severity cannot disagree with it, and recognises
// members that release only their end moments.
void report(Diagnostics& out, std::optional<EntityRef> subject, DiagnosticCode code, std::string message) {
  // Relies on declaration order: Fem012 gives an error, Fem103 a warning.
  const Severity severity = code >= DiagnosticCode::Fem101 ? Severity::Warning : Severity::Error;
  out.push_back(Diagnostic{subject, std::move(message), severity, code});
}

bool pinned_at_both_ends(const Member& member) {
  const EndReleases& r = member.releases;
  return member.member_type == MemberKind::Frame2d && r.start_moment && r.end_moment && !r.start_axial &&
         !r.start_shear && !r.end_axial && !r.end_shear;
}

}  // namespace corvalith::core::validation
