// The failure records of the export builders.
#include "corvalith/documents/command_failure.hpp"

#include <gtest/gtest.h>

#include "command_failure_internal.hpp"

namespace corvalith::documents {
namespace {

// Checks how a failure becomes the lines to print and a status. A plain message turns into one
// line with the `error: ` prefix and keeps the status it was given. A failed analysis sets status
// 1 itself and lists its validation diagnostics in order, one line apiece.
TEST(CommandFailure, SingleErrorLine) {
  const CommandFailure failure = command_failure("mode 3 does not exist: 2 critical load factor(s) found", 1);
  EXPECT_EQ(failure.lines, std::vector<std::string>{"error: mode 3 does not exist: 2 critical load factor(s) found"});
  EXPECT_EQ(failure.status, 1);
}

TEST(CommandFailure, AnalysisFailureListsDiagnosticsOrTheErrorText) {
  core::Diagnostic a;
  a.code = core::DiagnosticCode::Fem001;
  a.severity = core::Severity::Error;
  a.message = "first";
  core::Diagnostic b = a;
  b.message = "second";
  const CommandFailure listed =
      drawing_analysis_failure(analysis::AnalysisError{analysis::AnalysisError::ValidationFailed{{a, b}}});
  EXPECT_EQ(listed.lines, (std::vector<std::string>{core::diagnostic_display(a), core::diagnostic_display(b)}));
  EXPECT_EQ(listed.status, 1);

  // An empty diagnostic list would leave nothing to print, so the builder falls back to the text
  // of the analysis error behind an `error: ` prefix.
  const analysis::AnalysisError silent{analysis::AnalysisError::ValidationFailed{{}}};
  const CommandFailure plain = drawing_analysis_failure(silent);
  EXPECT_EQ(plain.lines, std::vector<std::string>{"error: analysis failed: " + analysis::fmt_analysis_error(silent)});
  EXPECT_EQ(plain.status, 1);
}

}  // namespace
}  // namespace corvalith::documents
