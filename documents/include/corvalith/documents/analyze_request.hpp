// The analyze request, the same for the command line and the analyze tool: load,
// select, analyse, and the analysis document of the outcome.
#pragma once

#include <optional>
#include <string>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/case_selection.hpp"
#include "corvalith/documents/command_output.hpp"
#include "corvalith/io/project.hpp"

namespace corvalith::documents {

/// A finished analysis with what its document needs, or the failure document.
struct AnalysedProject {
  std::optional<CommandOutput> failure;
  io::Project project;
  core::AnalysisOrder order = core::AnalysisOrder::FirstOrder;
  analysis::AnalysisResults results;
};

/// Loads, selects and analyses; a failure at any step is its document.
AnalysedProject analyse_project(const std::string& path, const CaseArgs& args);

/// `analyze`: loads, selects, analyses and builds the analysis document.
CommandOutput run_analyze(const std::string& path, const CaseArgs& args, bool summary);

}  // namespace corvalith::documents
