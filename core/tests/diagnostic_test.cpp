// Code texts and display lines of findings, the test for errors, and the order of sorted findings.

#include "corvalith/core/diagnostic.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validation/diagnostic_internal.hpp"

namespace corvalith::core {
namespace {

// The cast takes the enumerators to be numbered from 0 without gaps: index 11 is FEM012 and index
// 12 jumps to FEM101. An enumerator added in the middle needs its text at the same place in this
// list.
TEST(DiagnosticCode, TextsFollowTheDeclarationOrder) {
  const std::vector<std::string> expected = {"FEM001", "FEM002", "FEM003", "FEM004", "FEM005", "FEM006", "FEM007",
                                             "FEM008", "FEM009", "FEM010", "FEM011", "FEM012", "FEM101", "FEM102",
                                             "FEM103", "FEM104", "FEM105", "FEM106", "FEM107"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(diagnostic_code_text(static_cast<DiagnosticCode>(i)), expected[i]) << i;
  }
}

TEST(Diagnostic, DisplayIsSeverityCodeAndMessage) {
  const Diagnostic error{EntityRef{EntityKind::Member, 3}, "Member 3 references node 9, which does not exist.",
                         Severity::Error, DiagnosticCode::Fem003};
  EXPECT_EQ(diagnostic_display(error), "ERROR FEM003: Member 3 references node 9, which does not exist.");
  const Diagnostic warning{std::nullopt, "Node 4 is not connected to any member.", Severity::Warning,
                           DiagnosticCode::Fem101};
  EXPECT_EQ(diagnostic_display(warning), "WARNING FEM101: Node 4 is not connected to any member.");
}

// Fem004 is stored here as a warning, and the display must say WARNING. The prefix comes from the
// severity field, so it may not be derived from the code.
TEST(Diagnostic, DisplayReadsTheStoredSeverity) {
  const Diagnostic odd{std::nullopt, "M.", Severity::Warning, DiagnosticCode::Fem004};
  EXPECT_EQ(diagnostic_display(odd), "WARNING FEM004: M.");
}

TEST(HasErrors, TrueOnlyWithAStoredError) {
  const Diagnostic warning{std::nullopt, "W.", Severity::Warning, DiagnosticCode::Fem101};
  const Diagnostic error{std::nullopt, "E.", Severity::Error, DiagnosticCode::Fem007};
  // The stored severity decides, not the code.
  const Diagnostic error_with_warning_code{std::nullopt, "E.", Severity::Error, DiagnosticCode::Fem103};
  // An empty list counts as free of errors.
  EXPECT_FALSE(has_errors({}));
  EXPECT_FALSE(has_errors({warning, warning}));
  EXPECT_TRUE(has_errors({warning, error}));
  EXPECT_TRUE(has_errors({error_with_warning_code}));
}

TEST(SortDiagnostics, OrdersByCodeThenSubjectAndKeepsTiesInPlace) {
  // All findings get the same severity, so it cannot influence the order. The one-letter message
  // identifies the finding in the joined result.
  const auto d = [](DiagnosticCode code, std::optional<EntityRef> subject, std::string message) {
    return Diagnostic{subject, std::move(message), Severity::Error, code};
  };
  const EntityRef node9{EntityKind::Node, 9};
  const EntityRef member1{EntityKind::Member, 1};
  const EntityRef material2{EntityKind::Material, 2};
  const EntityRef material10{EntityKind::Material, 10};
  const EntityRef combination1{EntityKind::LoadCombination, 1};
  std::vector<Diagnostic> list = {
      d(DiagnosticCode::Fem101, node9, "a"),
      d(DiagnosticCode::Fem004, material10, "b"),
      d(DiagnosticCode::Fem004, material2, "c"),
      d(DiagnosticCode::Fem004, std::nullopt, "d"),
      d(DiagnosticCode::Fem003, combination1, "e"),
      d(DiagnosticCode::Fem003, member1, "f"),
      d(DiagnosticCode::Fem003, member1, "g"),
      d(DiagnosticCode::Fem003, node9, "h"),
      d(DiagnosticCode::Fem004, std::nullopt, "i"),
      d(DiagnosticCode::Fem001, combination1, "j"),
      // Ids compare as unsigned numbers, above the largest signed value too.
      d(DiagnosticCode::Fem003, EntityRef{EntityKind::Member, 18446744073709551615ull}, "k"),
  };
  sort_diagnostics(list);
  std::string order;
  for (const Diagnostic& diagnostic : list) order += diagnostic.message;
  // Codes come first: j has Fem001. Within Fem003 the kind outranks the id, so node 9 (h) precedes
  // member 1 (f, g), then the largest member id (k), then the combination (e). Within Fem004 the
  // findings without a subject (d, i) lead, and material 2 (c) precedes material 10 (b) because
  // ids are numbers, not text. The pairs f, g and d, i are ties and keep their input order, which
  // needs a stable sort.
  EXPECT_EQ(order, "jhfgkedicba");
}

}  // namespace
}  // namespace corvalith::core
