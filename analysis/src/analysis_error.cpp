// Display texts and coded diagnostics of analysis errors, and finite-element failures mapped onto them.

#include "corvalith/analysis/analysis_error.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "analysis_error_internal.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/core/overloaded.hpp"
#include "result_source.hpp"

namespace corvalith::analysis {
namespace {

using core::DiagnosticCode;
using core::EntityKind;
using core::EntityRef;

// The measures and the tolerance are read from the balance the error carries and nothing is
// computed again, so the text cannot disagree with the check whose figures it reports.
std::string equilibrium_text(const AnalysisError::EquilibriumFailed& e) {
  const LoadBalance& b = e.balance;
  return result_source_text(e.source) + ": equilibrium check failed (relative force " +
         core::scientific_number(b.relative_force, 3) + ", moment " + core::scientific_number(b.relative_moment, 3) +
         ", algebraic " + core::scientific_number(b.algebraic_relative, 3) + "; tolerance " +
         core::scientific_number(b.tolerance, 0) + ")";
}

// Counts only entries of severity Error, because a failed validation keeps its whole list,
// warnings included: two errors and three warnings give 2.
std::size_t error_count(const std::vector<core::Diagnostic>& diagnostics) {
  return static_cast<std::size_t>(std::count_if(diagnostics.begin(), diagnostics.end(), [](const core::Diagnostic& d) {
    return d.severity == core::Severity::Error;
  }));
}

// A node the subdivision made is no node of the project: it is named by its member.
std::string dof_name(const AnalysisError::Fem& e, const fem::Dof& dof) {
  // The map is keyed by internal node id, so a node not found in it belongs to the project and
  // keeps its plain text. An internal node stored with member 7 and position 2.5 is described by
  // that member and its distance of 2.5 m from the member's start instead of by its own id.
  const auto point = e.subdivision_points.find(dof.node);
  if (point == e.subdivision_points.end()) return fem::dof_text(dof);
  return fmt::format("{} of member {} at x = {} m", fem::dof_component_text(dof.component),
                     core::display_id(point->second.member), core::fixed_number(point->second.position, 3));
}

// The name of the case or combination is put in front only when the error has a subject. The
// callback hands the naming of unknowns back to dof_name, so the ids of internal nodes, which mean
// nothing in the given model, are replaced by a place along a member.
std::string fem_text(const AnalysisError::Fem& e) {
  std::string text;
  if (e.subject) text = result_source_text(*e.subject) + ": ";
  return text + fem::fem_error_text(e.error, [&](const fem::Dof& dof) { return dof_name(e, dof); });
}

// Erases in place and searches on from the same index, since the text after the match has moved
// there. `what` must not be empty: an empty string is found without shortening the text, and the
// loop would not end.
void erase_all(std::string& text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
  }
}

// The part of a diagnostic that depends on the kind of the finite-element error. An empty subject
// gives a diagnostic that is tied to no entity.
struct CodeAndSubject {
  DiagnosticCode code;
  std::optional<EntityRef> subject;
};

// Visits the error with one handler per alternative and no catch-all, so an alternative added to
// FemError does not compile until it is given a code here. Where the alternative names a member, a
// load or an unknown, that becomes the subject; otherwise it is mostly the case or combination
// that was being solved.
CodeAndSubject fem_code_and_subject(const AnalysisError::Fem& fem_error) {
  const fem::FemError& error = fem_error.error;
  const std::optional<ResultSource>& source = fem_error.subject;
  const auto& points = fem_error.subdivision_points;
  std::optional<EntityRef> source_ref;
  // Stays empty when the error has no subject; the handlers that return it then give a diagnostic
  // without an entity.
  if (source) source_ref = result_source_ref(*source);
  // This helper and the ones below return an optional, the type of `source_ref`, so that a
  // conditional can choose between the two, as the handler of TangentNotPositiveDefinite does.
  const auto member = [](core::Id id) { return std::optional<EntityRef>(EntityRef{EntityKind::Member, id}); };
  // An internal node of a subdivision stands for its member.
  const auto node_of = [&](const fem::Dof& dof) {
    const auto point = points.find(dof.node);
    if (point != points.end()) return std::optional<EntityRef>(EntityRef{EntityKind::Member, point->second.member});
    return std::optional<EntityRef>(EntityRef{EntityKind::Node, dof.node});
  };
  const auto nodal_load = [](core::Id id) { return std::optional<EntityRef>(EntityRef{EntityKind::NodalLoad, id}); };
  const auto member_load = [](core::Id id) { return std::optional<EntityRef>(EntityRef{EntityKind::MemberLoad, id}); };
  using E = fem::FemError;
  return std::visit(core::Overloaded{
                        [&](const E::MissingReference& v) {
                          return CodeAndSubject{DiagnosticCode::Fem009, member(v.member)};
                        },
                        [&](const E::Element& v) {
                          // Fem009 is the fallback. A variant holds one alternative at a time, so
                          // at most one of the two tests below replaces it.
                          DiagnosticCode code = DiagnosticCode::Fem009;
                          if (std::holds_alternative<fem::ElementError::Mechanism>(v.error.kind))
                            code = DiagnosticCode::Fem002;
                          if (std::holds_alternative<fem::ElementError::ReleasesLoseStiffness>(v.error.kind)) {
                            code = DiagnosticCode::Fem012;
                          }
                          // For errors that came through fem_error_to_analysis_error, the id is
                          // already the owning member's and no longer a part's, so it needs no
                          // lookup in `points`.
                          return CodeAndSubject{code, member(v.member)};
                        },
                        [&](const E::MissingEntity&) {
                          return CodeAndSubject{DiagnosticCode::Fem009, source_ref};
                        },
                        [&](const E::LoadOnMissingDof& v) {
                          return CodeAndSubject{DiagnosticCode::Fem009, nodal_load(v.nodal_load)};
                        },
                        [&](const E::DofNotInMap&) {
                          return CodeAndSubject{DiagnosticCode::Fem009, source_ref};
                        },
                        [&](const E::DimensionMismatch&) {
                          return CodeAndSubject{DiagnosticCode::Fem009, source_ref};
                        },
                        [&](const E::NonFiniteNodalLoad& v) {
                          return CodeAndSubject{DiagnosticCode::Fem009, nodal_load(v.nodal_load)};
                        },
                        [&](const E::NonFiniteMemberLoad& v) {
                          return CodeAndSubject{DiagnosticCode::Fem009, member_load(v.member_load)};
                        },
                        [&](const E::MemberLoadOutOfRange& v) {
                          return CodeAndSubject{DiagnosticCode::Fem010, member_load(v.member_load)};
                        },
                        [&](const E::ThermalLoadNotApplicable& v) {
                          return CodeAndSubject{DiagnosticCode::Fem010, member_load(v.member_load)};
                        },
                        [&](const E::PrescribedDofNotRestrained& v) {
                          // Goes through node_of because the unknown is given by node, and that
                          // node may be one the subdivision added.
                          return CodeAndSubject{DiagnosticCode::Fem010, node_of(v.dof)};
                        },
                        [&](const E::MemberLoadOnMissingMember& v) {
                          return CodeAndSubject{DiagnosticCode::Fem009, member_load(v.member_load)};
                        },
                        [&](const E::NonFiniteSelfWeight& v) {
                          return CodeAndSubject{DiagnosticCode::Fem009, member(v.member)};
                        },
                        [&](const E::ModelChanged&) {
                          return CodeAndSubject{DiagnosticCode::Fem009, source_ref};
                        },
                        [&](const E::SparseAssembly&) {
                          return CodeAndSubject{DiagnosticCode::Fem009, source_ref};
                        },
                        [&](const E::SingularStiffness& v) {
                          // The first project node of the mechanism, else the member of its first internal point.
                          const auto in_project = std::find_if(v.dofs.begin(), v.dofs.end(), [&](const fem::Dof& dof) {
                            return !points.contains(dof.node);
                          });
                          // Project nodes win over internal ones whatever their order: for
                          // internal node 101 of member 4 followed by project node 3 the subject
                          // is node 3, for node 101 alone it is member 4, and an empty list leaves
                          // no subject.
                          std::optional<EntityRef> subject;
                          if (in_project != v.dofs.end()) {
                            subject = node_of(*in_project);
                          } else if (!v.dofs.empty()) {
                            subject = node_of(v.dofs.front());
                          }
                          return CodeAndSubject{DiagnosticCode::Fem002, subject};
                        },
                        [&](const E::SecondOrderNotConverged&) {
                          return CodeAndSubject{DiagnosticCode::Fem011, source_ref};
                        },
                        [&](const E::TangentNotPositiveDefinite& v) {
                          // The member is optional in this error; without one the case or
                          // combination as a whole is named.
                          return CodeAndSubject{DiagnosticCode::Fem012, v.member ? member(*v.member) : source_ref};
                        },
                        [&](const E::NumericalFailure&) {
                          return CodeAndSubject{DiagnosticCode::Fem009, source_ref};
                        },
                    },
                    error.kind);
}

// Searches the part lists for the one that holds the id. An id found in none comes back unchanged,
// so the caller needs no separate case for it: with member 4 made of parts 4, 90 and 91, part 91
// gives 4 and id 12 gives 12.
core::Id owner_of_part(const PartMap& parts, core::Id part) {
  for (const auto& [member, list] : parts) {
    if (std::find(list.begin(), list.end(), part) != list.end()) return member;
  }
  return part;
}

}  // namespace

// A failed validation is summed up by its number of errors; the findings themselves are handed out
// by analysis_error_diagnostics.
std::string fmt_analysis_error(const AnalysisError& error) {
  return std::visit(core::Overloaded{
                        [](const AnalysisError::EquilibriumFailed& e) { return equilibrium_text(e); },
                        [](const AnalysisError::ValidationFailed& e) {
                          return "model validation failed with " + std::to_string(error_count(e.diagnostics)) +
                                 " error(s)";
                        },
                        [](const AnalysisError::Fem& e) { return fem_text(e); },
                        [](const AnalysisError::SubdivisionFailed& e) {
                          return "the model could not be subdivided for analysis: " + core::model_error_text(e.error);
                        },
                    },
                    error.kind);
}

// A failed validation passes its own list on unchanged, so it can give several entries, warnings
// among them. The other kinds give exactly one diagnostic of severity Error, with the text of
// fmt_analysis_error as its message.
std::vector<core::Diagnostic> analysis_error_diagnostics(const AnalysisError& error) {
  return std::visit(
      core::Overloaded{
          [&](const AnalysisError::EquilibriumFailed& e) {
            return std::vector<core::Diagnostic>{core::Diagnostic{
                result_source_ref(e.source), fmt_analysis_error(error), core::Severity::Error, DiagnosticCode::Fem008}};
          },
          [](const AnalysisError::ValidationFailed& e) { return e.diagnostics; },
          [&](const AnalysisError::Fem& e) {
            std::string message = fmt_analysis_error(error);
            // The code already stands in the diagnostic; only these prefixes repeat it.
            erase_all(message, "FEM002: ");
            erase_all(message, "FEM011: ");
            erase_all(message, "FEM012: ");
            // Code and subject are taken from the error's kind and not from its text, so erasing
            // the prefixes cannot change them.
            const CodeAndSubject cs = fem_code_and_subject(e);
            return std::vector<core::Diagnostic>{
                core::Diagnostic{cs.subject, std::move(message), core::Severity::Error, cs.code}};
          },
          [&](const AnalysisError::SubdivisionFailed&) {
            // No entity is attached here; what the model error has to tell stands in the message
            // alone.
            return std::vector<core::Diagnostic>{core::Diagnostic{std::nullopt, fmt_analysis_error(error),
                                                                  core::Severity::Error, DiagnosticCode::Fem009}};
          },
      },
      error.kind);
}

// Works in two steps: it first puts members in place of parts in the error itself, then records
// where each internal node lies. dof_name and fem_code_and_subject depend on that record, as they
// see only the error and not the subdivided model.
AnalysisError fem_error_to_analysis_error(const ResultSource& subject, const PartMap& parts,
                                          const core::Model& subdivided, fem::FemError error) {
  if (auto* element = std::get_if<fem::FemError::Element>(&error.kind)) {
    element->member = owner_of_part(parts, element->member);
  } else if (auto* tangent = std::get_if<fem::FemError::TangentNotPositiveDefinite>(&error.kind)) {
    // An empty member stays empty, which later makes the case or combination the subject.
    if (tangent->member) tangent->member = owner_of_part(parts, *tangent->member);
  }
  // Each part but the last ends at an internal node; its distance is measured from the member's start.
  std::map<core::Id, SubdivisionPoint> points;
  for (const auto& [member, list] : parts) {
    // The member's own id is looked up in the subdivided model, and the start node found there
    // serves as the start of the whole member. Where an entity is not found, its points are left
    // out and the error is still reported, with the plain node ids.
    const auto first = subdivided.members.find(member);
    if (first == subdivided.members.end()) continue;
    const auto start = subdivided.nodes.find(first->second.start_node);
    if (start == subdivided.nodes.end()) continue;
    // Written as `i + 1 < size` because `size - 1` would wrap around for an empty list. Four parts
    // give i = 0, 1 and 2, hence three internal nodes; a single part gives none.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
      const auto part = subdivided.members.find(list[i]);
      if (part == subdivided.members.end()) continue;
      const auto end = subdivided.nodes.find(part->second.end_node);
      if (end == subdivided.nodes.end()) continue;
      // The straight distance from the member's start, not the length of the part: with the start
      // at (0, 0) and this part ending at (3, 4) it is 5, however many parts lie between.
      const double distance = std::hypot(end->second.x - start->second.x, end->second.y - start->second.y);
      // The key is the node's id, the same value that a failing unknown carries in `dof.node`.
      points.emplace(end->first, SubdivisionPoint{member, distance});
    }
  }
  return AnalysisError{AnalysisError::Fem{subject, std::move(error), std::move(points)}};
}

}  // namespace corvalith::analysis
