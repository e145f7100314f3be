// Display texts and diagnostics of analysis errors.

#include "corvalith/analysis/analysis_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "analysis_error_internal.hpp"
#include "analysis_models.hpp"
#include "corvalith/analysis/refine.hpp"

namespace corvalith::analysis {
namespace {

using core::DiagnosticCode;
using core::EntityKind;
using core::EntityRef;
using E = fem::FemError;

// Builds AnalysisError values by hand and checks the two ways they reach a user:
// fmt_analysis_error gives one display text, analysis_error_diagnostics gives entries with a code,
// a subject and a message. The first tests pin exact texts and the code and subject chosen for
// each listed fem error. The later ones go through fem_error_to_analysis_error first, which turns
// the ids of a subdivided model back into members and positions of the project's model. Expected
// texts are mostly spelled out as literals, so a change of wording has to be made here as well.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Its id 2 comes back as the "load case 2: " prefix, and as the subject for errors that have no
// nearer entity to blame.
const ResultSource kCase2{ResultSourceKind::LoadCase, 2};

// The subject is the same node for each entry, so entries differ just in message, severity and
// code.
core::Diagnostic diagnostic(core::Severity severity, DiagnosticCode code, const char* message) {
  return core::Diagnostic{EntityRef{EntityKind::Node, 1}, message, severity, code};
}

TEST(AnalysisError, ValidationCountsErrorsAndKeepsEveryDiagnostic) {
  // Three errors and two warnings, interleaved: counting all entries would give 5 where the text
  // must say 3, and grouping by severity would break the order compared below.
  const std::vector<core::Diagnostic> all{diagnostic(core::Severity::Error, DiagnosticCode::Fem003, "a"),
                                          diagnostic(core::Severity::Warning, DiagnosticCode::Fem101, "b"),
                                          diagnostic(core::Severity::Error, DiagnosticCode::Fem004, "c"),
                                          diagnostic(core::Severity::Error, DiagnosticCode::Fem005, "d"),
                                          diagnostic(core::Severity::Warning, DiagnosticCode::Fem102, "e")};
  const AnalysisError error{AnalysisError::ValidationFailed{all}};
  EXPECT_EQ(fmt_analysis_error(error), "model validation failed with 3 error(s)");
  // Vector equality covers order too: the warnings are left out of the count but stay in the list,
  // in place.
  EXPECT_EQ(analysis_error_diagnostics(error), all);
}

TEST(AnalysisError, EquilibriumFailureShowsItsValuesInExponentForm) {
  LoadBalance balance;
  // The exponent is written without padding: 2e-4 reads "2.000e-4", where printf's %.3e would give
  // "2.000e-04".
  balance.relative_force = 2e-4;
  balance.relative_moment = 1.23e-2;
  // A value that is not finite has no exponent form; it must read "NaN" here and "inf" further
  // down.
  balance.algebraic_relative = kNaN;
  const AnalysisError error{AnalysisError::EquilibriumFailed{{ResultSourceKind::LoadCombination, 4}, balance}};
  const std::string text =
      "load combination 4: equilibrium check failed (relative force 2.000e-4, moment 1.230e-2, algebraic NaN; "
      "tolerance 1e-8)";
  EXPECT_EQ(fmt_analysis_error(error), text);
  const auto diagnostics = analysis_error_diagnostics(error);
  ASSERT_EQ(diagnostics.size(), 1u);
  // The diagnostic repeats the display text unchanged, as there is no code prefix in it to drop.
  // Its subject comes from the result source: a LoadCombination source with id 4 becomes the
  // entity LoadCombination 4.
  EXPECT_EQ(diagnostics[0], (core::Diagnostic{EntityRef{EntityKind::LoadCombination, 4}, text, core::Severity::Error,
                                              DiagnosticCode::Fem008}));
  balance.relative_force = std::numeric_limits<double>::infinity();
  // Values with exponent zero keep the exponent: 1.5 reads "1.500e0" and 0.0 reads "0.000e0".
  balance.relative_moment = 1.5;
  balance.algebraic_relative = 0.0;
  EXPECT_EQ(fmt_analysis_error(AnalysisError{AnalysisError::EquilibriumFailed{kCase2, balance}}),
            "load case 2: equilibrium check failed (relative force inf, moment 1.500e0, algebraic 0.000e0; "
            "tolerance 1e-8)");
}

TEST(AnalysisError, SubdivisionFailureIsOneFem009WithoutSubject) {
  // The largest 64-bit unsigned id, 2^64 - 1. Passing through a signed integer would print -1, and
  // passing through a double would round it.
  const AnalysisError error{AnalysisError::SubdivisionFailed{
      core::ModelError{core::ModelErrorKind::AlreadyExists, {EntityKind::Node, 18446744073709551615u}}}};
  const std::string text = "the model could not be subdivided for analysis: node 18446744073709551615 already exists";
  EXPECT_EQ(fmt_analysis_error(error), text);
  // The node that already exists is named in the text alone; the subject stays empty.
  EXPECT_EQ(analysis_error_diagnostics(error),
            (std::vector<core::Diagnostic>{{std::nullopt, text, core::Severity::Error, DiagnosticCode::Fem009}}));
}

// The ids differ by role, so a mix-up cannot pass unnoticed: source 2, node 5, member 7, nodal
// load 8, member load 9.
TEST(AnalysisError, FemErrorsGetTheirCodeAndSubject) {
  const fem::Dof dof{5, fem::DofComponent::Uy};
  const EntityRef source{EntityKind::LoadCase, 2};
  const EntityRef member{EntityKind::Member, 7};
  const EntityRef nodal_load{EntityKind::NodalLoad, 8};
  const EntityRef member_load{EntityKind::MemberLoad, 9};
  const EntityRef node{EntityKind::Node, 5};
  struct Row {
    E error;
    DiagnosticCode code;
    std::optional<EntityRef> subject;
  };
  // The subject is the entity that has the problem, not the one it points at: a missing section 3
  // names member 7, which refers to it, and a load on a missing member names load 9. Errors about
  // the whole solve fall back to the source. A singular matrix names the node of its first dof, 5
  // and not 6, and nothing at all when the dof list is empty. Element errors take their code from
  // the inner cause, so the same member 7 gets Fem002, Fem012 or Fem009.
  const std::vector<Row> rows{
      {E{E::MissingReference{7, {EntityKind::Section, 3}}}, DiagnosticCode::Fem009, member},
      {E{E::Element{7, fem::ElementError{fem::ElementError::Mechanism{}}}}, DiagnosticCode::Fem002, member},
      {E{E::Element{7, fem::ElementError{fem::ElementError::ReleasesLoseStiffness{-5.0}}}}, DiagnosticCode::Fem012,
       member},
      {E{E::Element{7, fem::ElementError{fem::ElementError::TooShort{1e-10}}}}, DiagnosticCode::Fem009, member},
      {E{E::MissingEntity{{EntityKind::LoadCase, 3}}}, DiagnosticCode::Fem009, source},
      {E{E::LoadOnMissingDof{8, dof}}, DiagnosticCode::Fem009, nodal_load},
      {E{E::DofNotInMap{dof}}, DiagnosticCode::Fem009, source},
      {E{E::DimensionMismatch{"F length", 15, 12}}, DiagnosticCode::Fem009, source},
      {E{E::NonFiniteNodalLoad{8}}, DiagnosticCode::Fem009, nodal_load},
      {E{E::NonFiniteMemberLoad{9}}, DiagnosticCode::Fem009, member_load},
      {E{E::MemberLoadOutOfRange{9, 4.0}}, DiagnosticCode::Fem010, member_load},
      {E{E::ThermalLoadNotApplicable{9, "a truss member cannot carry a temperature gradient"}}, DiagnosticCode::Fem010,
       member_load},
      {E{E::PrescribedDofNotRestrained{2, dof}}, DiagnosticCode::Fem010, node},
      {E{E::MemberLoadOnMissingMember{9, 7}}, DiagnosticCode::Fem009, member_load},
      {E{E::NonFiniteSelfWeight{7}}, DiagnosticCode::Fem009, member},
      {E{E::ModelChanged{0, 1}}, DiagnosticCode::Fem009, source},
      {E{E::SparseAssembly{"OutOfMemory"}}, DiagnosticCode::Fem009, source},
      {E{E::SingularStiffness{{dof, {6, fem::DofComponent::Ux}}, "m", true}}, DiagnosticCode::Fem002, node},
      {E{E::SingularStiffness{{}, "m", false}}, DiagnosticCode::Fem002, std::nullopt},
      {E{E::SecondOrderNotConverged{50, 1.23e-3, 2e-7}}, DiagnosticCode::Fem011, source},
      {E{E::TangentNotPositiveDefinite{4, 7}}, DiagnosticCode::Fem012, member},
      {E{E::TangentNotPositiveDefinite{4, std::nullopt}}, DiagnosticCode::Fem012, source},
      {E{E::NumericalFailure{fem::SolverError{fem::SolverError::NonFiniteRhsEntry{3}}, std::nullopt}},
       DiagnosticCode::Fem009, source},
  };
  for (const Row& row : rows) {
    const AnalysisError error{AnalysisError::Fem{kCase2, row.error}};
    const auto diagnostics = analysis_error_diagnostics(error);
    // Must stop the test on failure, since entry 0 is read below.
    ASSERT_EQ(diagnostics.size(), 1u);
    // The expected text comes from the fem library itself, so this loop checks the added source
    // prefix and leaves the wording of each error to other tests.
    const std::string text = fem::fem_error_text(row.error);
    EXPECT_EQ(fmt_analysis_error(error), "load case 2: " + text);
    EXPECT_EQ(diagnostics[0].code, row.code) << text;
    EXPECT_EQ(diagnostics[0].subject, row.subject) << text;
    EXPECT_EQ(diagnostics[0].severity, core::Severity::Error);
  }
  // Without a subject the source-named rows name nothing.
  const AnalysisError whole{AnalysisError::Fem{std::nullopt, E{E::ModelChanged{0, 1}}}};
  // No source means no "load case" prefix either.
  EXPECT_EQ(fmt_analysis_error(whole), "the model changed (revision 0 -> 1) since the problem was built");
  EXPECT_FALSE(analysis_error_diagnostics(whole)[0].subject.has_value());
}

// The code has its own field in a diagnostic, so the message leaves out the "FEMnnn: " that the
// display text carries. The prefix sits behind the source, so it has to be cut from the middle:
// "load case 2: FEM011: second-order" becomes "load case 2: second-order".
TEST(AnalysisError, DiagnosticsDropOnlyTheCodePrefixes) {
  struct Row {
    std::optional<ResultSource> subject;
    E error;
    std::string message;
  };
  const std::vector<Row> rows{
      {std::nullopt, E{E::SingularStiffness{{}, "Cholesky factorization failed", false}},
       "the stiffness matrix is singular or nearly singular (Cholesky factorization failed). The cause could not be "
       "localized; check supports, connectivity and possible mechanisms."},
      {kCase2, E{E::SecondOrderNotConverged{50, 1.23e-3, 2e-7}},
       "load case 2: second-order analysis did not converge in 50 iterations (relative displacement change "
       "1.230e-3, out-of-balance 2.000e-7)"},
      {kCase2, E{E::TangentNotPositiveDefinite{4, 7}},
       "load case 2: the tangent stiffness lost positive definiteness in second-order iteration 4 at member 7: the "
       "loads reach or exceed the elastic buckling load"},
      // The element's own "(FEM002)" has no colon and blank after it and stays.
      {kCase2, E{E::Element{7, fem::ElementError{fem::ElementError::Mechanism{}}}},
       "load case 2: member 7: the end releases make the member a mechanism by itself (FEM002)"},
  };
  for (const Row& row : rows) {
    const AnalysisError error{AnalysisError::Fem{row.subject, row.error}};
    EXPECT_EQ(analysis_error_diagnostics(error)[0].message, row.message);
  }
  // Reads row 1 by index, so the second-order row must keep its place in the table. The display
  // text of the same error still has the prefix.
  EXPECT_THAT(fmt_analysis_error(AnalysisError{AnalysisError::Fem{kCase2, rows[1].error}}),
              ::testing::StartsWith("load case 2: FEM011: second-order"));
}

TEST(AnalysisError, PartMembersAreMappedBackToTheirMembers) {
  // Each member lists its parts, the first of which keeps the member's own id.
  const PartMap parts{{1, {1, 50, 51}}, {3, {3, 57, 58}}};
  struct Row {
    E error;
    E expected;
  };
  const fem::ElementError mechanism{fem::ElementError::Mechanism{}};
  // Part 57 is in the list of member 3 and becomes 3, part 51 becomes 1, and 3 maps to itself. Id
  // 99 is in no list and passes through unchanged, as does an error without a member.
  const std::vector<Row> rows{
      {E{E::TangentNotPositiveDefinite{6, 57}}, E{E::TangentNotPositiveDefinite{6, 3}}},
      {E{E::TangentNotPositiveDefinite{6, std::nullopt}}, E{E::TangentNotPositiveDefinite{6, std::nullopt}}},
      {E{E::TangentNotPositiveDefinite{6, 99}}, E{E::TangentNotPositiveDefinite{6, 99}}},
      {E{E::Element{51, mechanism}}, E{E::Element{1, mechanism}}},
      {E{E::Element{3, mechanism}}, E{E::Element{3, mechanism}}},
      // Other variants keep their ids, even when they name a part.
      {E{E::NonFiniteSelfWeight{57}}, E{E::NonFiniteSelfWeight{57}}},
      {E{E::MissingReference{58, {EntityKind::Section, 1}}}, E{E::MissingReference{58, {EntityKind::Section, 1}}}},
  };
  for (const Row& row : rows) {
    // An empty model is enough here: the rows carry member ids, which are resolved through the
    // part map, and no node whose position would be needed.
    const AnalysisError mapped = fem_error_to_analysis_error(kCase2, parts, core::Model{}, row.error);
    const auto* fem = std::get_if<AnalysisError::Fem>(&mapped.kind);
    ASSERT_NE(fem, nullptr);
    EXPECT_EQ(fem->subject, kCase2);
    EXPECT_EQ(fem->error, row.expected) << fem::fem_error_text(row.error);
  }
  const AnalysisError mapped =
      fem_error_to_analysis_error(kCase2, parts, core::Model{}, E{E::TangentNotPositiveDefinite{6, 57}});
  // The subject is taken from the mapped error, so it names member 3 and not part 57, which the
  // project does not have.
  EXPECT_EQ(analysis_error_diagnostics(mapped)[0].subject, (EntityRef{EntityKind::Member, 3}));
}

TEST(AnalysisError, InternalNodesOfASubdivisionAreNamedByTheirMember) {
  core::Model model = testing::base_model();
  testing::add_node(model, 1, 0.0, 0.0);
  // A 3-4-5 triangle gives a length of 5 m. On a sloping member, a position wrongly read from x or
  // y would show: node 3 would come out at 0.75 or 1.0 instead of 1.25.
  testing::add_node(model, 2, 3.0, 4.0);
  testing::add_member(model, 1, 1, 2);
  const auto refined = refine_model(model, 4);  // internal nodes 3, 4 and 5, 1.25 m apart
  ASSERT_TRUE(refined.has_value());
  using fem::Dof;
  using fem::DofComponent;
  const auto singular = [](std::vector<Dof> dofs) {
    return E{E::SingularStiffness{std::move(dofs), "Cholesky factorization failed", true}};
  };
  // Takes both halves of the refinement: its part map and its model, which holds the internal
  // nodes 3 to 5 that the project's model lacks.
  const auto subject_and_text = [&](const E& error) {
    const AnalysisError mapped = fem_error_to_analysis_error(kCase2, refined->parts, refined->model, error);
    const std::vector<core::Diagnostic> diagnostics = analysis_error_diagnostics(mapped);
    // ASSERT_EQ cannot be used in a lambda that returns a value, so at(0) guards the access: it
    // throws on an empty list instead of reading past the end.
    EXPECT_EQ(diagnostics.size(), 1u);
    return std::pair{diagnostics.at(0).subject, diagnostics.at(0).message};
  };

  // Internal and project nodes alternate. The text keeps the order of the dofs, while the subject
  // skips internal node 3 and takes node 1. Node 5 is the third internal node, at 3 · 1.25 = 3.750
  // m.
  const auto [mixed_subject, mixed] = subject_and_text(
      singular({{3, DofComponent::Ux}, {1, DofComponent::Ux}, {5, DofComponent::Uy}, {2, DofComponent::Rz}}));
  EXPECT_EQ(mixed_subject, (EntityRef{EntityKind::Node, 1})) << "the first node the project has";
  EXPECT_THAT(mixed, ::testing::HasSubstr("involving Ux of member 1 at x = 1.250 m, Ux of node 1, Uy of member 1 at "
                                          "x = 3.750 m, Rz of node 2."));
  EXPECT_THAT(mixed, ::testing::Not(::testing::HasSubstr("node 3")));

  // With no project node in the list, the subject falls back to the member that contains the
  // internal node.
  const auto [inner_subject, inner] = subject_and_text(singular({{4, DofComponent::Rz}}));
  EXPECT_EQ(inner_subject, (EntityRef{EntityKind::Member, 1}));
  EXPECT_THAT(inner, ::testing::HasSubstr("involving Rz of member 1 at x = 2.500 m."));

  // Project nodes alone read as on the first-order road.
  const E project_only = singular({{1, DofComponent::Ux}, {2, DofComponent::Ux}});
  const auto [project_subject, project] = subject_and_text(project_only);
  EXPECT_EQ(project_subject, (EntityRef{EntityKind::Node, 1}));
  // The right side skips the mapping altogether, so the message must come through it unchanged.
  EXPECT_EQ(project, analysis_error_diagnostics(AnalysisError{AnalysisError::Fem{kCase2, project_only}})[0].message);

  // The dof is rewritten in the text alone; a numerical failure keeps the load case as its
  // subject.
  const auto [failure_subject, failure] = subject_and_text(
      E{E::NumericalFailure{fem::SolverError{fem::SolverError::NonFiniteRhsEntry{0}}, Dof{5, DofComponent::Uy}}});
  EXPECT_EQ(failure_subject, (EntityRef{EntityKind::LoadCase, 2}));
  EXPECT_THAT(failure, ::testing::HasSubstr("numerical failure at Uy of member 1 at x = 3.750 m: "));
}

}  // namespace
}  // namespace corvalith::analysis
