// The one way files are replaced: the bytes go to a fresh temporary file beside
// the target, are synced, and the temporary is renamed over the target, so that
// a reader sees the old file or the whole new one. Where the file system allows,
// the temporary has no name until it is complete, so that a process killed while
// writing leaves nothing behind; one killed between naming it and the rename
// leaves it complete, and the next replace of that target that succeeds removes
// it. The project saver and the output writer differ only in the options.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/io_error.hpp"
#include "corvalith/io/temporary_name.hpp"

namespace corvalith::io {

struct ReplaceOptions {
  /// The temporary file's path for a target (a symbolic link already followed when links are), process id
  /// and attempt.
  std::function<std::string(const std::string& target, std::uint64_t pid, int attempt)> temporary_path;
  /// For the target that temporary_path is given, the grammar of the names it makes there. The
  /// temporaries of ended writers that it reads back are removed after a replace; without it none
  /// are.
  std::function<TemporaryName(const std::string& target)> temporary_name;
  /// How many temporary names are tried while they are taken.
  int attempts = 32;
  /// The error when every name is taken; none reports the last EEXIST as it came.
  std::optional<IoError> names_taken_error;
  /// Syncs the target's directory after the rename (its failure is not reported).
  bool sync_directory = false;
  /// Gives the new file the permission bits of the regular file it replaces (for a link that is
  /// replaced itself, of the regular file it names).
  bool keep_mode = false;
  /// A symbolic link is followed and the file it names replaced, the link kept; otherwise the link
  /// itself is replaced by the new file.
  bool follow_links = true;
};

/// Replaces the file at `target` with the bytes. A device, FIFO or socket is
/// written in place, never renamed over. On failure the target is untouched and
/// the temporary file removed. The temporary is locked until the rename; a named
/// one is written only once locked and still under its name, and where another's
/// clean-up took it before the lock, the next name is taken. Once the rename is
/// done, it removes the regular files beside the file renamed over that carry
/// one of its temporary names and whose writer has certainly ended: an id that
/// no process of this pid namespace has (not its own, not 0, below pid_max) and
/// no lock held on the file. A directory that cannot be listed or a file that
/// cannot be locked or removed changes nothing.
core::Expected<void, IoError> replace_file(const std::string& target, std::string_view bytes, FileSystem& files,
                                           const ReplaceOptions& options);

/// Takes the next piece of a file's bytes; the first failed write is the one reported.
using ByteWriter = std::function<core::Expected<void, IoError>(std::string_view)>;
/// Hands the whole content, piece by piece, to the writer; stops at the first failure.
using ByteProducer = std::function<core::Expected<void, IoError>(const ByteWriter&)>;

/// replace_file for content too large to hold at once: the producer writes it
/// into the temporary file. A failure, or an exception thrown by the producer,
/// removes the temporary file and leaves the target untouched.
core::Expected<void, IoError> replace_file(const std::string& target, const ByteProducer& produce, FileSystem& files,
                                           const ReplaceOptions& options);

}  // namespace corvalith::io
