// Reading a whole file through the file seam, never more than a bound.
#pragma once

#include <cstdint>
#include <string>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::io {

/// The error of a project file over core::kProjectFileSizeLimit: "file is larger than 1 GiB".
IoError oversized_error();

/// The file's bytes, read in chunks; oversized_error() once more than `limit` bytes come.
core::Expected<std::string, IoError> read_whole_file(const std::string& path, FileSystem& files, std::uint64_t limit);

}  // namespace corvalith::io
