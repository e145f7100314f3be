// Loading a project file of format version 1 into a Project.
#pragma once

#include <filesystem>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/project.hpp"
#include "corvalith/io/project_file_error.hpp"

namespace corvalith::io {

/// Reads the whole file and parses it; a failed read is the Read error with the path as given. A file
/// larger than core::kProjectFileSizeLimit, or an endless stream, is refused with
/// "cannot read {path}: file is larger than 1 GiB" once that many bytes have been read.
core::Expected<Project, ProjectFileError> load_project(const std::filesystem::path& path);
/// The same through the given file operations.
core::Expected<Project, ProjectFileError> load_project(const std::filesystem::path& path, FileSystem& files);

/// Whether the error is the refusal of a file larger than core::kProjectFileSizeLimit.
bool is_oversized_project_file(const ProjectFileError& error);

/// Probes the version, reads the records and converts them into a Project.
core::Expected<Project, ProjectFileError> parse_project(std::string_view bytes);

}  // namespace corvalith::io
