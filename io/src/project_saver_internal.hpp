// The durable replace by which the saver puts a project's bytes on disk.
#pragma once

#include <filesystem>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::io {

/// Writes a temporary file beside the target, syncs it, renames it over the
/// target path itself (a symbolic link there is replaced, not followed) and
/// syncs the directory; on failure the target is untouched and the temporary
/// file removed.
core::Expected<void, IoError> replace_file_durably(const std::filesystem::path& path, std::string_view bytes,
                                                   FileSystem& files);

}  // namespace corvalith::io
