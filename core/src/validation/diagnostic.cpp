// Severity words, code texts and display lines of findings, and the order they are sorted in.

#include "corvalith/core/diagnostic.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "validation/diagnostic_internal.hpp"

namespace corvalith::core {
namespace {

// "ERROR" or "WARNING".
std::string_view severity_word(Severity severity) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when one is added.
  switch (severity) {
    case Severity::Error:
      return "ERROR";
    case Severity::Warning:
      return "WARNING";
  }
  // Reached only by a value outside the enumerators; it then reads as the graver of the two words.
  return "ERROR";
}

}  // namespace

// Maps each enumerator to fixed text in static storage, so the view never dangles. A new code
// needs its own case here, or it would be shown under the fallback text after the switch.
std::string_view diagnostic_code_text(DiagnosticCode code) {
  switch (code) {
    case DiagnosticCode::Fem001:
      return "FEM001";
    case DiagnosticCode::Fem002:
      return "FEM002";
    case DiagnosticCode::Fem003:
      return "FEM003";
    case DiagnosticCode::Fem004:
      return "FEM004";
    case DiagnosticCode::Fem005:
      return "FEM005";
    case DiagnosticCode::Fem006:
      return "FEM006";
    case DiagnosticCode::Fem007:
      return "FEM007";
    case DiagnosticCode::Fem008:
      return "FEM008";
    case DiagnosticCode::Fem009:
      return "FEM009";
    case DiagnosticCode::Fem010:
      return "FEM010";
    case DiagnosticCode::Fem011:
      return "FEM011";
    case DiagnosticCode::Fem012:
      return "FEM012";
    case DiagnosticCode::Fem101:
      return "FEM101";
    case DiagnosticCode::Fem102:
      return "FEM102";
    case DiagnosticCode::Fem103:
      return "FEM103";
    case DiagnosticCode::Fem104:
      return "FEM104";
    case DiagnosticCode::Fem105:
      return "FEM105";
    case DiagnosticCode::Fem106:
      return "FEM106";
    case DiagnosticCode::Fem107:
      return "FEM107";
  }
  return "FEM009";
}

// Builds one line such as "ERROR FEM003: Nodal load 4 acts on node 9, which does not exist." The
// message is passed as an argument, so braces inside it are not read as format fields.
std::string diagnostic_display(const Diagnostic& diagnostic) {
  return fmt::format("{} {}: {}", severity_word(diagnostic.severity), diagnostic_code_text(diagnostic.code),
                     diagnostic.message);
}

namespace {

// Code first; within a code an absent subject leads, then kind and id.
bool sorts_before(const Diagnostic& a, const Diagnostic& b) {
  // Compares enumerator values, so the declaration order of the codes decides the order of the
  // findings.
  if (a.code != b.code) return a.code < b.code;
  // Two absent subjects give false both ways and so count as equal, which the sort's strict
  // ordering requires. It also keeps the lines below from reading an empty subject.
  if (!a.subject || !b.subject) return !a.subject && b.subject;
  if (a.subject->kind != b.subject->kind) return a.subject->kind < b.subject->kind;
  return a.subject->id < b.subject->id;
}

}  // namespace

// Findings with equal code and subject keep the order in which the checks appended them.
void sort_diagnostics(std::vector<Diagnostic>& diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(), sorts_before);
}

// An empty list has no errors, and a list of warnings alone also gives false.
bool has_errors(const std::vector<Diagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

}  // namespace corvalith::core
