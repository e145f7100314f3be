// The tools that answer with a result document of the command line's own
// handlers: validation, static analysis, buckling and the member query. The
// handlers' message lines are dropped; the document carries the diagnostics.

#include "corvalith/core/expected.hpp"
#include "corvalith/documents/analyze_request.hpp"
#include "corvalith/documents/buckling_document.hpp"
#include "corvalith/documents/case_selection.hpp"
#include "corvalith/documents/command_output.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/documents/member_query.hpp"
#include "corvalith/documents/validation_document.hpp"
#include "tool_arguments.hpp"
#include "tool_handlers.hpp"

namespace corvalith::mcp {

using documents::CaseArgs;
using documents::CommandOutput;
using documents::MemberQueryArgs;
using documents::pretty_json;
using documents::run_analyze;
using documents::run_buckling;
using documents::run_query_member;
using documents::StationPositions;
using documents::StationRequest;
using documents::StationSamples;
using documents::validation_document;

namespace {

// Turns the argument objects of four tools into calls of the document builders and returns each
// document as JSON text with a failure flag. A handler reads its arguments one by one and leaves
// with a message at the first that is refused, so the order of the reads decides which of several
// mistakes is reported. Defaults fill in what was omitted, and the builder runs last, after the
// arguments have passed.
ToolText document_text(const CommandOutput& output) {
  return ToolText{pretty_json(output.document), output.status != 0};
}

}  // namespace

// Bypasses document_text, which would flag every nonzero status; here a status of 1 still returns
// the document with the flag unset.
ToolOutcome validate_project_tool(const nlohmann::json& arguments) {
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  const CommandOutput output = validation_document(path);
  // A model with errors is an ordinary answer; only a project that cannot be loaded is a failure.
  return ToolText{pretty_json(output.document), output.status == 2};
}

ToolOutcome analyze_tool(const nlohmann::json& arguments) {
  CORVALITH_TRY(case_name, optional_string_arg(arguments, "case"));
  CORVALITH_TRY(combination, optional_string_arg(arguments, "combination"));
  CORVALITH_TRY(theory, theory_arg(arguments, "theory"));
  CORVALITH_TRY(summary, optional_bool_arg(arguments, "summary"));
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  // The case, combination and theory go on as optionals, so the builder can tell an omitted one
  // from a given one; only a missing summary is settled here, as false.
  return document_text(run_analyze(path, CaseArgs{case_name, combination, theory}, summary.value_or(false)));
}

ToolOutcome buckling_tool(const nlohmann::json& arguments) {
  CORVALITH_TRY(case_name, optional_string_arg(arguments, "case"));
  CORVALITH_TRY(combination, optional_string_arg(arguments, "combination"));
  // From here on at most one of the two is set.
  CORVALITH_TRY_VOID(check_case_or_combination(case_name, combination));
  CORVALITH_TRY(modes, optional_integer_in_range_arg(arguments, "modes", core::kBucklingModes));
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  // This tool reads no theory argument, so that place is passed on empty.
  return document_text(
      run_buckling(path, CaseArgs{case_name, combination, std::nullopt}, modes.value_or(core::kDefaultBucklingModes)));
}

ToolOutcome query_member_tool(const nlohmann::json& arguments) {
  CORVALITH_TRY(case_name, optional_string_arg(arguments, "case"));
  CORVALITH_TRY(combination, optional_string_arg(arguments, "combination"));
  CORVALITH_TRY(theory, theory_arg(arguments, "theory"));
  CORVALITH_TRY_VOID(check_case_or_combination(case_name, combination));
  // Bounds the ID between 1 and the largest unsigned 32-bit value, so 0 is refused.
  CORVALITH_TRY(member, optional_integer_in_range_arg(arguments, "member", 1, 4294967295u));
  // The reader treats the argument as optional, so its absence has to be turned away here, before
  // the value is dereferenced below.
  if (!member) return core::unexpected(std::string("`member` (a member ID) is required"));
  CORVALITH_TRY(samples, optional_integer_in_range_arg(arguments, "samples", core::kMemberSamples));
  CORVALITH_TRY(normalized, optional_bool_arg(arguments, "normalized"));
  CORVALITH_TRY(positions, number_list_arg(arguments, "positions"));
  if (positions && samples) return core::unexpected(std::string("give either `positions` or `samples`, not both"));
  // Presence is tested, not the value: `normalized` given as false without `positions` is refused
  // too.
  if (!positions && normalized) return core::unexpected(std::string("`normalized` applies to `positions` only"));
  // Starts as a sample count and is replaced when positions were given. The check above guarantees
  // that no count was given in that case, so no value from the caller is lost.
  StationRequest stations = StationSamples{samples.value_or(core::kDefaultMemberSamples)};
  if (positions) stations = StationPositions{std::move(*positions), normalized.value_or(false)};
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  return document_text(
      run_query_member(path, MemberQueryArgs{*member, CaseArgs{case_name, combination, theory}, std::move(stations)}));
}

}  // namespace corvalith::mcp
