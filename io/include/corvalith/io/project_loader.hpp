#pragma once
// Loading a project file of format version 1 into a Project.

#include <filesystem>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/project.hpp"
#include "corvalith/io/project_file_error.hpp"

namespace corvalith::io {

/// Reads the whole file and parses it; a failed read is the Read error with the path as given.
core::Expected<Project, ProjectFileError> load_project(const std::filesystem::path& path);

/// Probes the version, reads the records and converts them into a Project.
core::Expected<Project, ProjectFileError> parse_project(std::string_view bytes);

}  // namespace corvalith::io
