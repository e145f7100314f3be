// The drawing request behind `export-svg` and the drawing tools.
#include "corvalith/documents/svg_export.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "case_selection_internal.hpp"
#include "command_failure_internal.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/drawing/buckling_drawing.hpp"
#include "corvalith/drawing/model_drawing.hpp"
#include "corvalith/drawing/page_size.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "corvalith/io/project_loader.hpp"

namespace corvalith::documents {
namespace {

using drawing::DiagramKind;

// The limits are read from the same kRequestedPage that build_svg_drawing checks against, so the
// message follows a change of the limits. Width and height share one upper limit, max_side.
std::string page_size_refusal() {
  const drawing::PageBounds& page = drawing::kRequestedPage;
  const std::string largest = core::plain_number(page.max_side);
  return fmt::format("--width must be {}..={} px and --height must be {}..={} px", core::plain_number(page.min_width),
                     largest, core::plain_number(page.min_height), largest);
}

// The selected load case or combination with the drawing's title; none draws the geometry only.
struct DrawingSubject {
  // Empty when the request names nothing and the model has no active load case.
  std::optional<CaseSelection> selection;
  std::string title = "Geometry";
};

// A named combination wins over a named load case, which is then not looked at; with neither, the
// first active load case is taken. A name that cannot be resolved fails with status 2.
core::Expected<DrawingSubject, CommandFailure> drawing_subject(const core::Model& model, const SvgExportArgs& args) {
  DrawingSubject subject;
  if (args.combination) {
    auto id = find_case_or_combination(load_combination_names(model), *args.combination, "load combination");
    if (!id) return core::unexpected(command_failure(id.error(), 2));
    subject.selection = CaseSelection{SelectionKind::LoadCombination, *id};
  } else if (args.case_name) {
    auto id = find_case_or_combination(load_case_names(model), *args.case_name, "load case");
    if (!id) return core::unexpected(command_failure(id.error(), 2));
    subject.selection = CaseSelection{SelectionKind::LoadCase, *id};
  } else {
    // Having no active case is no failure at this point, since a plain geometry drawing needs
    // none. The drawing functions refuse later if they need a result.
    const std::vector<core::Id> active = active_load_case_ids(model);
    if (!active.empty()) subject.selection = CaseSelection{SelectionKind::LoadCase, active.front()};
  }
  // Must come before the title is built, which reads the id out of the selection.
  if (!subject.selection) return subject;
  const core::Id id = subject.selection->id;
  if (subject.selection->kind == SelectionKind::LoadCombination) {
    subject.title = "Load combination " + core::display_id(id) + " " + model.load_combinations.at(id).name;
  } else {
    subject.title = "Load case " + core::display_id(id) + " " + model.load_cases.at(id).name;
  }
  return subject;
}

// Kinds that are not internal forces, such as None, Deformed and Buckling, give no value, so no
// force diagram is requested for them.
std::optional<drawing::InternalForce> force_of(DiagramKind diagram) {
  switch (diagram) {
    case DiagramKind::N:
      return drawing::InternalForce::N;
    case DiagramKind::V:
      return drawing::InternalForce::V;
    case DiagramKind::M:
      return drawing::InternalForce::M;
    default:
      return std::nullopt;
  }
}

// The options common to both kinds of drawing. static_drawing adds its result layers on top, while
// buckling_drawing passes these on as they are.
drawing::DrawingOptions base_options(const io::Project& project, const DrawingSubject& subject,
                                     const SvgExportArgs& args) {
  drawing::DrawingOptions options;
  options.project_name = project.project.name;
  options.title = subject.title;
  options.width = args.width;
  options.height = args.height;
  options.theme = args.theme;
  options.labels = args.labels;
  return options;
}

core::Expected<std::string, CommandFailure> buckling_drawing(const io::Project& project, const DrawingSubject& subject,
                                                             const SvgExportArgs& args) {
  // Checked first because the selection is dereferenced right below.
  if (!subject.selection) {
    return core::unexpected(command_failure("a buckling mode needs a load case or combination", 2));
  }
  const auto kind = subject.selection->kind == SelectionKind::LoadCase ? analysis::ResultSourceKind::LoadCase
                                                                       : analysis::ResultSourceKind::LoadCombination;
  // Callers keep the mode small; the analysis counts modes in 32 bits.
  const auto wanted =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(args.mode, 1, std::numeric_limits<std::uint32_t>::max()));
  // Modes are counted from 1 in the request. Mode 0 was raised to 1 for this call, so the analysis
  // still runs and the refusal below can say how many factors were found.
  auto result = analysis::analyze_buckling(project.model, kind, subject.selection->id, wanted);
  if (!result) return core::unexpected(drawing_analysis_failure(result.error()));
  const std::size_t found = result->modes.size();
  // Compares the mode as requested, not the clamped count, so a number cut down by the clamp
  // cannot pass as a different mode. Refusing 0 also keeps args.mode - 1 below from wrapping
  // around. With 2 modes found, mode 2 passes and mode 3 fails with status 1.
  if (args.mode == 0 || found < args.mode) {
    return core::unexpected(command_failure("mode " + std::to_string(args.mode) + " does not exist: " +
                                                std::to_string(found) + " critical load factor(s) found",
                                            1));
  }
  // The drawing takes a zero-based index: mode 1 is index 0.
  return drawing::draw_buckling_mode_svg(project.model, *result, static_cast<std::size_t>(args.mode - 1), project.units,
                                         base_options(project, subject, args));
}

// Draws the geometry alone when no result layer is asked for; otherwise analyses just the selected
// case or combination and draws its result.
core::Expected<std::string, CommandFailure> static_drawing(const io::Project& project, const DrawingSubject& subject,
                                                           const SvgExportArgs& args) {
  drawing::DrawingOptions options = base_options(project, subject, args);
  const bool is_case = subject.selection && subject.selection->kind == SelectionKind::LoadCase;
  // A combination leaves load_case unset, because its id belongs to a different map than the load
  // cases.
  if (is_case) options.load_case = subject.selection->id;
  options.reactions = args.reactions;
  options.deformed = args.diagram == DiagramKind::Deformed;
  options.force_diagram = force_of(args.diagram);
  // Nothing here depends on results, so the analysis is skipped and a missing selection is
  // accepted.
  if (args.diagram == DiagramKind::None && !args.reactions) {
    return drawing::draw_model_svg(project.model, nullptr, project.units, options);
  }
  // is_case is also false without a selection, so this check has to stand before the id is pushed
  // to a list below.
  if (!subject.selection) {
    return core::unexpected(command_failure("a result layer needs a load case or combination to analyse", 2));
  }
  std::vector<core::Id> cases;
  std::vector<core::Id> combinations;
  (is_case ? cases : combinations).push_back(subject.selection->id);
  // A theory given in the request overrides the order stored in the project.
  const core::AnalysisOrder order = args.theory.value_or(project.model.analysis.order);
  auto results = analysis::analyze_static(project.model, cases, combinations, order);
  if (!results) return core::unexpected(drawing_analysis_failure(results.error()));
  const auto& by_id = is_case ? results->results : results->combination_results;
  const auto found = by_id.find(subject.selection->id);
  // Points into results, which must stay alive until the drawing call returns. An id absent from
  // the map gives nullptr, as in the geometry drawing above.
  const analysis::CaseResult* result = found == by_id.end() ? nullptr : &found->second;
  return drawing::draw_model_svg(project.model, result, project.units, options);
}

}  // namespace

// Checks the page size before reading the file, then loads the project, resolves the subject
// against its model and hands both to one of the two drawing functions. A bad size, an unreadable
// project and an unknown name all give status 2.
core::Expected<std::string, CommandFailure> build_svg_drawing(const std::string& path, const SvgExportArgs& args) {
  if (!drawing::kRequestedPage.contains(args.width, args.height)) {
    return core::unexpected(command_failure(page_size_refusal(), 2));
  }
  auto project = io::load_project(path);
  if (!project) return core::unexpected(command_failure(io::project_file_error_display(project.error()), 2));
  CORVALITH_TRY(subject, drawing_subject(project->model, args));
  if (args.diagram == DiagramKind::Buckling) return buckling_drawing(*project, subject, args);
  return static_drawing(*project, subject, args);
}

}  // namespace corvalith::documents
