// The transaction of `edit_model`: load or create the project, run the batch
// on the in-memory model, and only when every operation succeeded validate and
// save it. The file is either replaced whole or not touched at all.

#include "edit_tool.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/utf8.hpp"
#include "corvalith/core/validator.hpp"
#include "corvalith/documents/document_header.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "corvalith/io/project_loader.hpp"
#include "corvalith/io/project_saver.hpp"
#include "edit_operations.hpp"
#include "tool_handlers.hpp"

namespace corvalith::mcp {

using documents::diagnostics_json;
using documents::pretty_json;

namespace {

using nlohmann::json;
using Handler = OpResult (*)(core::Model&, const json&);

// Runs a batch of named edits against one project held in memory. edit_model_tool reads the
// arguments, obtains a loaded or new project and passes each array element to run_operation, which
// looks up its `op` in kOperations and calls the handler. The handlers share one mutable model, so
// a later operation works on what the earlier ones left and the array order matters.
// save_checked_project is reached only after the last operation has succeeded, so dropping the
// in-memory project is all the rollback there is.
struct Operation {
  std::string_view name;
  Handler handler;
};

// The sizes here and in kOperationNames are written by hand and must grow together with the table.
// A size larger than the number of entries still compiles and leaves a slot with an empty name and
// a null handler, which an `op` of "" would match and call.
constexpr std::array<Operation, 15> kOperations{{
    {"add_material_from_catalog", op_add_material_from_catalog},
    {"add_section_from_catalog", op_add_section_from_catalog},
    {"add_member_profile", op_add_member_profile},
    {"add_nodes", op_add_nodes},
    {"add_members", op_add_members},
    {"set_member_profile", op_set_member_profile},
    {"set_member_releases", op_set_member_releases},
    {"remove_members", op_remove_members},
    {"remove_nodes", op_remove_nodes},
    {"set_support", op_set_support},
    {"add_load_case", op_add_load_case},
    {"add_nodal_load", op_add_nodal_load},
    {"add_member_load", op_add_member_load},
    {"add_load_combination", op_add_load_combination},
    {"set_analysis_settings", op_set_analysis_settings},
}};

// Filled at compile time from kOperations, so the listed names cannot differ from the dispatched
// ones in spelling or order. If kOperations outgrew this array, the out-of-range write would stop
// the build.
constexpr std::array<std::string_view, 15> kOperationNames = [] {
  std::array<std::string_view, 15> names{};
  for (std::size_t i = 0; i < kOperations.size(); ++i) names[i] = kOperations[i].name;
  return names;
}();

// One operation, by its "op" name.
OpResult run_operation(core::Model& model, const json& element) {
  // For an element that is not an object the iterator is only a placeholder. The next line tests
  // the type first and the end iterator second, so `op` is dereferenced only when the key exists.
  const auto op = element.is_object() ? element.find("op") : element.end();
  if (!element.is_object() || op == element.end() || !op->is_string()) {
    return core::unexpected(std::string("every operation is an object with an `op` name"));
  }
  // A reference into the element, not a copy. get_ref throws on another JSON type, so it relies on
  // the string check above.
  const std::string& name = op->get_ref<const std::string&>();
  for (const auto& operation : kOperations) {
    // The match is exact, letter case included. The handler gets the whole element, `op` key
    // included, and reads its own fields from it.
    if (operation.name == name) return operation.handler(model, element);
  }
  return core::unexpected(fmt::format("unknown op `{}`; expected one of: {}", name, join_names(kOperationNames)));
}

// Builds the reply for the operation that stopped the batch. `failed_operation` is the zero-based
// array index, so a failure in the third element reports 2. `op` echoes what the caller sent even
// when it is not a string, and is null when the element is no object or has no such key.
json failed_document(std::size_t index, const json& element, const std::string& message) {
  json op = nullptr;
  if (element.is_object()) {
    if (const auto it = element.find("op"); it != element.end()) op = *it;
  }
  return json{
      {"error", message},    {"failed_operation", index}, {"note", "Nothing was written: the batch is all or nothing."},
      {"op", std::move(op)}, {"status", "failed"},        {"written", false}};
}

}  // namespace

std::span<const std::string_view> edit_operation_names() {
  return kOperationNames;
}

// The choice lists come from the core name tables, so a new enum name shows up by itself. The
// operation names and their fields are plain text and must be edited by hand whenever kOperations
// or a handler's fields change.
std::string edit_model_description() {
  // A choice as the description shows it: "a|b|c", the value an absent member means first.
  auto choices = [](std::span<const std::string_view> names, std::size_t first = 0) {
    std::string out;
    for (const std::string_view name : names_listed(names, first)) {
      if (!out.empty()) out += '|';
      out += name;
    }
    return out;
  };
  return "Apply an ordered batch of edits to an Corvalith project as one transaction: all succeed and the file is "
         "saved atomically, or the first failure is reported and nothing is written. Returns the IDs each operation "
         "assigned and the validation diagnostics of the result. SI units (m, N, N/m, N*m, K). New objects take an "
         "optional `id`, else the largest existing ID + 1. Operations (`op` + fields): add_material_from_catalog "
         "{name, id?}; add_section_from_catalog {name, id?, rotated_90?}; add_member_profile {section_id, "
         "material_id, name?, theory?, id?}; add_nodes {nodes: [{x, y, label?, id?}]}; add_members {members: "
         "[{start, end, profile_id | material_id + section_id, type? " +
         choices(core::kMemberKindNames.all(), static_cast<std::size_t>(kMemberKindWhenAbsent)) + ", theory? " +
         choices(core::kBeamTheoryNames.all()) +
         ", releases? {start: [axial|shear|moment], end: [...]}, label?, id?}]}; set_member_profile {members: [ids], "
         "profile_id}; set_member_releases {members: [ids], start?, end?}; remove_members {members: [ids], "
         "with_loads?}; remove_nodes {nodes: [ids]}; set_support {node, ux?, uy?, rz?, springs? [kx, ky, krz], "
         "angle?} (nothing restrained removes it); add_load_case {name, category? " +
         choices(core::kLoadCategoryNames.all()) +
         ", active?, self_weight?, description?, id?}; add_nodal_load {load_case, node, fx?, fy?, mz?, id?}; "
         "add_member_load {load_case, member, coordinate_system? " +
         choices(core::kCoordinateSystemNames.all(), static_cast<std::size_t>(kCoordinateSystemWhenAbsent)) +
         ", load: {type: uniform|partial_uniform|linearly_varying|concentrated_force|concentrated_moment|thermal, "
         "...file-format fields}, id?}; add_load_combination {name, factors: [{load_case, factor}], "
         "sway_imperfection?, description?, id?}; set_analysis_settings {order? " +
         choices(core::kAnalysisOrderNames.all()) +
         ", max_iterations?, displacement_tolerance?, residual_tolerance?, member_subdivisions?}.";
}

io::Project new_project(std::string name) {
  io::Project project;
  project.project.name = std::move(name);
  return project;
}

// `/work/frame.v2.json` gives `frame.v2`, since only the last extension is dropped, while `/work/`
// has an empty file name and gives the fallback. The UTF-8 check on the whole file name also
// covers the stem.
std::string new_project_name(const std::string& path) {
  const std::filesystem::path file = std::filesystem::path(path).filename();
  const std::string name = file.string();
  if (name.empty() || name == "." || name == ".." || !core::is_valid_utf8(name)) return "New project";
  return file.stem().string();
}

core::Expected<ProjectToEdit, std::string> create_missing_project(const std::string& path, bool create_if_missing) {
  const auto files = io::make_os_file_system();
  const auto status = files->status(path, true);
  // Whatever exists at the path goes to the loader, and a load failure is returned as it is.
  // `create_if_missing` has no effect here, so a damaged project is never swapped for an empty
  // one.
  if (status && status->kind != io::FileKind::Missing) {
    auto project = io::load_project(path);
    if (!project) return core::unexpected(io::project_file_error_display(project.error()));
    return ProjectToEdit{std::move(*project), false};
  }
  // Only a path that is not there is missing; a file that merely cannot be looked at must never be replaced.
  if (!status && status.error().os_error != ENOTDIR) {
    return core::unexpected(
        io::project_file_error_display(io::ProjectFileError{io::ProjectFileError::Read{path, status.error()}}));
  }
  if (!create_if_missing) {
    return core::unexpected(fmt::format("{} does not exist; pass `create_if_missing: true` to create it", path));
  }
  // Nothing is created on disk at this point. A dry run or a failing batch therefore leaves no
  // empty project behind.
  return ProjectToEdit{new_project(new_project_name(path)), true};
}

// Serialises the project and parses the result back before the target is touched. save_project is
// given the project rather than these bytes, so the check holds as long as both serialise it in
// the same way.
core::Expected<void, std::string> save_checked_project(const std::string& path, const io::Project& project) {
  auto bytes = io::serialize_project(project);
  if (!bytes) return core::unexpected(io::project_file_error_display(bytes.error()));
  // A file that the loader refuses would lock the project away from every later call.
  if (auto reloaded = io::parse_project(*bytes); !reloaded) {
    return core::unexpected(fmt::format("the edited project was not saved because it would not load back: {}",
                                        io::project_file_error_display(reloaded.error())));
  }
  if (auto saved = io::save_project(path, project); !saved) {
    return core::unexpected(io::project_file_error_display(saved.error()));
  }
  return {};
}

ToolOutcome edit_model_tool(const json& arguments) {
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  CORVALITH_TRY(operations, optional_array_arg(arguments, "operations"));
  // Reading the argument as optional allows this more specific message. An empty array is
  // accepted: it runs no operation and still goes on to validation and saving.
  if (!operations) return core::unexpected(std::string("`operations` (an array of operations) is required"));
  CORVALITH_TRY(create_if_missing, optional_bool_arg(arguments, "create_if_missing"));
  CORVALITH_TRY(dry_run_arg, optional_bool_arg(arguments, "dry_run"));
  const bool dry_run = dry_run_arg.value_or(false);

  CORVALITH_TRY(loaded, create_missing_project(path, create_if_missing.value_or(false)));
  io::Project& project = loaded.project;
  // Taken before the first operation, as the baseline for `changed`. A new project with an empty
  // batch therefore reports `created` true and `changed` false.
  const std::uint64_t revision_before = project.model.revision;

  json entries = json::array();
  for (std::size_t i = 0; i < operations->size(); ++i) {
    const json& element = (*operations)[i];
    auto entry = run_operation(project.model, element);
    // Returning here discards `loaded` together with the edits of the earlier operations. The
    // failure travels as a JSON document with the flag set to true, unlike argument, load and save
    // failures, which return a plain message.
    if (!entry) return ToolText{pretty_json(failed_document(i, element, entry.error())), true};
    entries.push_back(std::move(*entry));
  }

  // Diagnostics are reported but do not block the save: a model with validation errors is still
  // written, with `valid` false in the reply. This lets a model be built up over several calls.
  const std::vector<core::Diagnostic> diagnostics = core::validate_model(project.model);
  // A dry run also skips the load-back check, so its success does not prove that the real run will
  // save.
  if (!dry_run) CORVALITH_TRY_VOID(save_checked_project(path, project));

  std::size_t errors = 0;
  // Whatever is not an error counts as a warning below: 5 diagnostics with 2 errors give 3
  // warnings.
  for (const auto& diagnostic : diagnostics) errors += diagnostic.severity == core::Severity::Error ? 1 : 0;
  const json document{
      {"changed", project.model.revision != revision_before},
      {"created", loaded.created},
      {"diagnostics", diagnostics_json(diagnostics)},
      {"errors", errors},
      {"file", path},
      {"model_revision", project.model.revision},
      {"operations", std::move(entries)},
      {"status", dry_run ? "dry_run" : "applied"},
      {"valid", !core::has_errors(diagnostics)},
      {"warnings", diagnostics.size() - errors},
      {"written", !dry_run},
  };
  return ToolText{pretty_json(document), false};
}

}  // namespace corvalith::mcp
