// Proving that a temporary's writer ended before removing what it left.

#include "stale_temporaries.hpp"

#include <optional>
#include <vector>

namespace corvalith::io {
namespace {

// Whether the writer of a name with this id may have ended: an id that this process has may be
// another of its own replaces', and one that no process can have is not a writer's at all. The bound
// is read once, at the first name that needs it.
bool pid_may_have_ended(std::uint64_t pid, std::uint64_t own_pid, std::optional<std::uint64_t>& limit,
                        FileSystem& files) {
  if (pid == own_pid || pid == 0) return false;
  if (!limit) limit = files.process_id_limit();
  return pid < *limit && files.process_ended(pid);
}

// Removes the file when no one holds a lock on it. A pid proves nothing across pid namespaces: a
// writer in another one may run under an id that is free here. Its lock does: the writer holds it
// from creating the file to renaming it, and the kernel drops it when the writer ends, however it
// ends. Where the file system keeps no locks nothing proves the end, and the file stays: a stale
// temporary left is debris, a live writer's removed is a failed write.
void remove_if_unlocked(const std::string& path, FileSystem& files) {
  auto shown = files.status(path, false);
  if (!shown || shown->kind != FileKind::Regular) return;
  auto handle = files.open_to_probe(path);
  if (!handle) return;
  // The name may have come to name another file since it was looked at.
  auto opened = files.handle_status(*handle);
  const auto names_opened = [&](const core::Expected<FileStatus, IoError>& status) {
    return status && opened && same_regular_file(*status, *opened);
  };
  // The lock is held until the handle closes, after the removal. Once it is granted the name is looked
  // up again: the lock's own writer may have renamed the file away meanwhile, and a writer of the same
  // pid in another pid namespace made a new file under the name, which must stay.
  if (names_opened(shown) && files.try_lock(*handle, FileLock::Read) && names_opened(files.status(path, false))) {
    (void)files.remove(path);
  }
  files.close(*handle);
}

}  // namespace

void remove_stale_temporaries(const std::string& directory, const TemporaryName& name, std::uint64_t own_pid,
                              FileSystem& files) {
  auto entries = files.list_directory(directory.empty() ? "." : directory);
  if (!entries) return;
  std::optional<std::uint64_t> limit;
  for (const std::string& entry : *entries) {
    const std::optional<TemporaryNameNumbers> numbers = name.parse(entry);
    if (!numbers || !pid_may_have_ended(numbers->pid, own_pid, limit, files)) continue;
    remove_if_unlocked(directory + entry, files);
  }
}

}  // namespace corvalith::io
