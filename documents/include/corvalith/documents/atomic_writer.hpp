// Every output file is written beside its target and renamed over it, so that a
// reader sees the old file or the whole new one, never a part.
#pragma once

#include <filesystem>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/atomic_replace.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::documents {

/// Writes the bytes to a temporary file beside the target, syncs it and renames it over the target.
core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target, std::string_view bytes);

/// The same on a given file system, so that tests can make any step fail.
core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                   io::FileSystem& files);

/// The same for content written piece by piece by `produce`.
core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target,
                                                   const io::ByteProducer& produce);

/// The same on a given file system.
core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target, const io::ByteProducer& produce,
                                                   io::FileSystem& files);

}  // namespace corvalith::documents
