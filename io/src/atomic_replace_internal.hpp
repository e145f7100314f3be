// The pieces of the atomic replace that the rest of io may use on their own.
#pragma once

#include <string>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::io {

/// Writes all the bytes to an open handle, looping over short writes.
core::Expected<void, IoError> write_all(FileSystem& files, int handle, std::string_view bytes);

/// The path's directory with its final slash ("dir/"), empty for a bare file name.
std::string directory_part(const std::string& path);

}  // namespace corvalith::io
