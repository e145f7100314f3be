// The engineering report: the whole DOCX document of a model and its results,
// returned as the bytes of the package. Prints nothing and touches no file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/units.hpp"
#include "corvalith/drawing/drawing_options.hpp"
#include "corvalith/report/report_error.hpp"

namespace corvalith::report {

/// What the report is written from, borrowed for one call.
struct ReportData {
  const core::Model& model;
  const core::UnitSettings& units;
  const analysis::AnalysisResults& static_results;
  /// Active load cases by id, then combinations by id; empty without buckling.
  const std::vector<analysis::BucklingResult>& buckling_results;
};

/// The report's metadata and switches; texts are taken as given and trimmed by the writer.
struct ReportOptions {
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> author;
  bool figures = true;
  drawing::Theme theme = drawing::Theme::Color;
};

/// The bytes of the DOCX package of the whole report, or the first failure.
core::Expected<std::string, ReportError> render_report_docx(const ReportData& data, const ReportOptions& options);

}  // namespace corvalith::report
