// Replacing a file through a temporary beside it, on the FileSystem seam.

#include "corvalith/io/atomic_replace.hpp"

#include "atomic_replace_internal.hpp"
#include "stale_temporaries.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace corvalith::io {
namespace {

// The kernel's own bound on links followed in one lookup.
constexpr int kMaxLinkHops = 40;

// The path with its last component's symbolic links followed, and what it names then.
struct ResolvedTarget {
  std::string path;
  FileStatus status;
};

ResolvedTarget resolve_target(const std::string& target, FileSystem& files, IoError& error) {
  ResolvedTarget resolved{target, {}};
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    auto status = files.status(resolved.path, false);
    // A path that cannot even be looked at is left to the create step, which reports its error.
    if (!status) return resolved;
    resolved.status = *status;
    if (status->kind != FileKind::Symlink) return resolved;
    auto link = files.read_link(resolved.path);
    if (!link) {
      error = link.error();
      return resolved;
    }
    resolved.path = !link->empty() && link->front() == '/' ? *link : directory_part(resolved.path) + *link;
  }
  error = io_error_from_errno(ELOOP);
  return resolved;
}

// What the producer wrote into the handle, closing it on an exception too.
core::Expected<void, IoError> produce_into(FileSystem& files, int handle, const ByteProducer& produce) {
  try {
    return produce([&](std::string_view bytes) { return write_all(files, handle, bytes); });
  } catch (...) {
    files.close(handle);
    throw;
  }
}

// The path that is renamed over: the target itself, or the file its links lead to.
ResolvedTarget target_to_replace(const std::string& target, FileSystem& files, const ReplaceOptions& options,
                                 IoError& error) {
  if (options.follow_links) return resolve_target(target, files, error);
  ResolvedTarget resolved{target, {}};
  // As above, a path that cannot be looked at is left to the create step.
  if (auto status = files.status(target, false)) resolved.status = *status;
  return resolved;
}

// The permission bits the new file takes over, if any: those of the regular file replaced,
// or, for a link replaced itself, of the regular file it names.
std::optional<unsigned> mode_to_keep(const ResolvedTarget& resolved, FileSystem& files, const ReplaceOptions& options) {
  if (!options.keep_mode) return std::nullopt;
  FileStatus replaced = resolved.status;
  if (replaced.kind == FileKind::Symlink) {
    auto named = files.status(resolved.path, true);
    if (!named) return std::nullopt;
    replaced = *named;
  }
  if (replaced.kind != FileKind::Regular) return std::nullopt;
  return replaced.mode;
}

// The errors by which a file system says it cannot make a file without a name; an old kernel
// that does not know the flag opens the directory itself and refuses to write it.
bool unnamed_files_unsupported(const IoError& error) {
  return error.os_error == EOPNOTSUPP || error.os_error == EISDIR || error.os_error == EINVAL ||
         error.os_error == ENOSYS;
}

// The temporary file being written: its handle, and its path once it has a name.
struct Temporary {
  int handle = -1;
  std::string path;
};

// Tries the temporary names in turn with `take`, which creates or links a file under the name.
template <class Take>
core::Expected<std::string, IoError> take_temporary_name(const std::string& target, std::uint64_t pid,
                                                         const ReplaceOptions& options, Take take) {
  IoError last_error;
  for (int attempt = 0; attempt < options.attempts; ++attempt) {
    std::string name = options.temporary_path(target, pid, attempt);
    auto taken = take(name);
    if (taken) return name;
    last_error = taken.error();
    if (last_error.os_error != EEXIST) return core::unexpected(last_error);
  }
  return core::unexpected(options.names_taken_error.value_or(last_error));
}

// The temporary is locked until it is renamed, so that the clean-up of another replace can tell
// that its writer still runs, whatever pid namespace either is in. A file system that keeps no
// locks writes it unlocked: there no clean-up can take a lock either, and each keeps the file. A
// temporary without a name is locked before anyone else can open it.
void hold_lock(FileSystem& files, int handle) {
  (void)files.try_lock(handle, FileLock::Write);
}

// Whether a lock was refused because another open holds one; any other refusal is a file system
// that keeps no locks.
bool locked_by_another(const IoError& error) {
  return error.os_error == EAGAIN || error.os_error == EACCES;
}

// Whether the named temporary is this writer's to write: its lock is not refused by another's,
// and the name, its links not followed, still gives the open file.
core::Expected<bool, IoError> lock_named(FileSystem& files, int handle, const std::string& path) {
  if (auto locked = files.try_lock(handle, FileLock::Write); !locked && locked_by_another(locked.error())) {
    return false;
  }
  CORVALITH_TRY(opened, files.handle_status(handle));
  CORVALITH_TRY(named, files.status(path, false));
  return same_regular_file(named, opened);
}

// A named temporary exists unlocked for an instant after its creation. A clean-up of another
// replace to which this writer's id looks ended (a writer in another pid namespace) may lock and
// remove it then, and the name may come to give another writer's file; so a temporary is written
// only once locked and still under its name. One lost so is closed unwritten and left to the
// clean-up, and its name counts as taken. A check that cannot be made stops the replace, its file
// left: one that carries this process's id, which clean-ups remove once the process has ended.
core::Expected<int, IoError> create_locked(FileSystem& files, const std::string& path) {
  CORVALITH_TRY(handle, files.create_exclusive(path, 0666));
  auto held = lock_named(files, handle, path);
  if (held && *held) return handle;
  files.close(handle);
  return core::unexpected(held ? io_error_from_errno(EEXIST) : held.error());
}

core::Expected<void, IoError> write_in_place(const std::string& path, const ByteProducer& produce, FileSystem& files) {
  CORVALITH_TRY(handle, files.open_existing(path));
  auto written = produce_into(files, handle, produce);
  files.close(handle);
  return written;
}

}  // namespace

std::string directory_part(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? std::string() : trimmed.substr(0, slash + 1);
}

core::Expected<void, IoError> write_all(FileSystem& files, int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    CORVALITH_TRY(written, files.write(handle, bytes));
    if (written == 0) return core::unexpected(IoError{0, "failed to write whole buffer"});
    bytes.remove_prefix(std::min(written, bytes.size()));
  }
  return {};
}

core::Expected<void, IoError> replace_file(const std::string& target, std::string_view bytes, FileSystem& files,
                                           const ReplaceOptions& options) {
  return replace_file(
      target, [bytes](const ByteWriter& write) { return write(bytes); }, files, options);
}

core::Expected<void, IoError> replace_file(const std::string& target, const ByteProducer& produce, FileSystem& files,
                                           const ReplaceOptions& options) {
  IoError link_error;
  const ResolvedTarget resolved = target_to_replace(target, files, options, link_error);
  if (!link_error.message.empty()) return core::unexpected(link_error);
  if (resolved.status.kind == FileKind::Special) return write_in_place(resolved.path, produce, files);
  const std::optional<unsigned> kept_mode = mode_to_keep(resolved, files, options);

  const std::uint64_t pid = files.process_id();
  const std::string directory = directory_part(resolved.path);
  Temporary temporary;
  auto unnamed = files.create_unnamed(directory.empty() ? "." : directory, 0666);
  const bool named_when_complete = unnamed.has_value();
  if (unnamed) {
    temporary.handle = *unnamed;
    hold_lock(files, temporary.handle);
  } else if (!unnamed_files_unsupported(unnamed.error())) {
    return core::unexpected(unnamed.error());
  } else {
    auto name = take_temporary_name(resolved.path, pid, options, [&](const std::string& path) {
      auto created = create_locked(files, path);
      if (created) temporary.handle = *created;
      return created;
    });
    if (!name) return core::unexpected(name.error());
    temporary.path = std::move(*name);
  }

  // The clean-up's own failure is ignored: the error that stopped the write is the one reported.
  auto fail = [&](IoError error, bool open) -> core::Expected<void, IoError> {
    if (open) files.close(temporary.handle);
    if (!temporary.path.empty()) (void)files.remove(temporary.path);
    return core::unexpected(std::move(error));
  };
  if (kept_mode) {
    if (auto moded = files.set_mode(temporary.handle, *kept_mode); !moded) return fail(moded.error(), true);
  }
  core::Expected<void, IoError> written;
  try {
    written = produce_into(files, temporary.handle, produce);
  } catch (...) {
    // The handle is already closed; a half-written temporary must not stay behind.
    if (!temporary.path.empty()) (void)files.remove(temporary.path);
    throw;
  }
  if (!written) return fail(written.error(), true);
  if (auto synced = files.sync(temporary.handle); !synced) return fail(synced.error(), true);
  if (named_when_complete) {
    // Named only now and renamed at once, so that a killed process leaves no file behind.
    auto name = take_temporary_name(resolved.path, pid, options, [&](const std::string& path) {
      return files.name_unnamed(temporary.handle, path);
    });
    if (!name) return fail(name.error(), true);
    temporary.path = std::move(*name);
  }
  // Closed only after the rename: closing drops the lock that shows this writer runs.
  auto renamed = files.rename(temporary.path, resolved.path);
  files.close(temporary.handle);
  if (!renamed) return fail(renamed.error(), false);
  // Only once the rename is done is the target known to be a file, and its directory and name those
  // its temporaries carry: a path that names a directory, or no file, would have the temporaries of
  // some other name removed in its stead.
  if (options.temporary_name) remove_stale_temporaries(directory, options.temporary_name(resolved.path), pid, files);
  if (options.sync_directory) {
    // The replace has succeeded with the rename; a directory that cannot be synced changes nothing.
    (void)files.sync_directory(directory.empty() ? "." : directory);
  }
  return {};
}

}  // namespace corvalith::io
