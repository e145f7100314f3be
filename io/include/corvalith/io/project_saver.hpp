// Saving a Project back to its file, durably and atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/project.hpp"
#include "corvalith/io/project_file_error.hpp"

namespace corvalith::io {

/// Serializes the project and replaces the file at `path` with the bytes; the project is not changed.
core::Expected<void, ProjectFileError> save_project(const std::filesystem::path& path, const Project& project);
/// The same through the given file operations.
core::Expected<void, ProjectFileError> save_project(const std::filesystem::path& path, const Project& project,
                                                    FileSystem& files);

/// The file's bytes: the pretty-printed records and one line feed.
core::Expected<std::string, ProjectFileError> serialize_project(const Project& project);

}  // namespace corvalith::io
