// `edit_model`: an ordered batch of edit operations on one project file as a
// single transaction. Either every operation succeeds and the project is
// validated and saved, or the first failure is reported and the file is left
// exactly as it was.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/project.hpp"

namespace corvalith::mcp {

/// The fifteen operation names in table order.
std::span<const std::string_view> edit_operation_names();

/// The tool's description in the catalogue: every operation with its fields, and the names each
/// choice takes from its table.
std::string edit_model_description();

/// A project with the given name, an empty model, default settings and the default display units.
io::Project new_project(std::string name);

/// A loaded or created project.
struct ProjectToEdit {
  io::Project project;
  bool created = false;
};

/// Loads the project at `path`; only a path that does not exist (ENOENT, ENOTDIR) counts as missing
/// and is made new when `create_if_missing`. Any other failure to look at the path is a failure message.
core::Expected<ProjectToEdit, std::string> create_missing_project(const std::string& path, bool create_if_missing);

/// The name a new project takes from its path: the file stem, or "New project".
std::string new_project_name(const std::string& path);

/// Saves the project after checking that its bytes load back; on any failure the file is untouched.
core::Expected<void, std::string> save_checked_project(const std::string& path, const io::Project& project);

}  // namespace corvalith::mcp
