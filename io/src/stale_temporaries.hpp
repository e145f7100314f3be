// What runs killed between naming their complete temporary and the rename left beside a target.
#pragma once

#include <cstdint>
#include <string>

#include "corvalith/io/file_system.hpp"
#include "corvalith/io/temporary_name.hpp"

namespace corvalith::io {

/// Removes from `directory` ("dir/", empty for the working directory) the regular files that carry
/// one of the names of `name` and whose writer has certainly ended: its process id is neither
/// `own_pid` nor 0, lies below the machine's bound, has no process in this pid namespace, and no one
/// holds a lock on the file. Best effort: a directory that cannot be listed, a file that cannot be
/// probed or removed, is left as it is.
void remove_stale_temporaries(const std::string& directory, const TemporaryName& name, std::uint64_t own_pid,
                              FileSystem& files);

}  // namespace corvalith::io
