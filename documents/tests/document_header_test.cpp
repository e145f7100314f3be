// Diagnostic entries, the header keys of failure documents in their order, and error lines.

#include "corvalith/documents/document_header.hpp"

#include <gtest/gtest.h>

#include "corvalith/documents/json_text.hpp"
#include "document_header_internal.hpp"
#include "json_text_internal.hpp"

namespace corvalith::documents {
namespace {

// Checks the JSON written for diagnostics and for failed runs, and the plain lines that go with a
// failure. This helper makes a warning tied to a support; it serves as the entry with a subject,
// as content for a failure document, and as the diagnostic that displaces a message. The documents
// are compared as whole text where key order and null values matter, and key by key elsewhere.
core::Diagnostic warning_at_support(core::Id node) {
  return core::Diagnostic{core::EntityRef{core::EntityKind::Support, node}, "a warning", core::Severity::Warning,
                          core::DiagnosticCode::Fem101};
}

TEST(DiagnosticJson, EntityIsNullWithoutSubject) {
  // A diagnostic without a subject keeps its `entity` key with a null value, so readers find the
  // same four keys either way.
  core::Diagnostic general{std::nullopt, "no members", core::Severity::Error, core::DiagnosticCode::Fem007};
  EXPECT_EQ(compact_json(diagnostic_json(general)),
            R"({"code":"FEM007","entity":null,"message":"no members","severity":"error"})");
  EXPECT_EQ(compact_json(diagnostic_json(warning_at_support(4))),
            R"({"code":"FEM101","entity":{"id":4,"kind":"support"},"message":"a warning","severity":"warning"})");
}

TEST(AnalysisErrorDocument, HasEveryHeaderKeyInByteOrder) {
  // No revision is passed, which must show as null rather than as a missing key. The exact text
  // can be compared because nlohmann::json keeps object keys sorted by default.
  const std::string text =
      pretty_json(analysis_error_document(core::AnalysisOrder::FirstOrder, std::nullopt, {}, "cannot read x"));
  EXPECT_EQ(text,
            "{\n"
            "  \"analysis_type\": \"linear_static_2d\",\n"
            "  \"combination_results\": [],\n"
            "  \"diagnostics\": [],\n"
            "  \"error\": \"cannot read x\",\n"
            "  \"internal_force_convention\": \"N_tension_positive; M_positive_compresses_local_+y; "
            "V_equals_dM_dx\",\n"
            "  \"model_revision\": null,\n"
            "  \"results\": [],\n"
            "  \"schema_version\": 1,\n"
            "  \"sign_conventions\": \"global_right_handed_xy_ccw_positive\",\n"
            "  \"status\": \"failed\",\n"
            "  \"units\": {\n"
            "    \"angle\": \"rad\",\n"
            "    \"force\": \"N\",\n"
            "    \"length\": \"m\",\n"
            "    \"moment\": \"N*m\"\n"
            "  }\n"
            "}");
  // The other analysis order changes the type string, and a known revision appears as a number.
  const auto second = analysis_error_document(core::AnalysisOrder::SecondOrder, 7, {warning_at_support(2)}, "x");
  EXPECT_EQ(second["analysis_type"], "second_order_static_2d");
  EXPECT_EQ(second["model_revision"], 7u);
  EXPECT_EQ(second["diagnostics"].size(), 1u);
  EXPECT_FALSE(second.contains("detail"));
}

TEST(ErrorLines, DiagnosticsReplaceTheMessage) {
  EXPECT_EQ(error_lines({}, "boom"), (std::vector<std::string>{"error: boom"}));
  // Once there is a diagnostic, `boom` disappears altogether. The severity is in capitals here,
  // though the JSON entry has it in lower case.
  EXPECT_EQ(error_lines({warning_at_support(3)}, "boom"), (std::vector<std::string>{"WARNING FEM101: a warning"}));
}

}  // namespace
}  // namespace corvalith::documents
