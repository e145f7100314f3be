// Choosing a free process id far from the kernel's next ones, and seeing whether it stayed free.

#include "corvalith/io_testing/unused_process_id.hpp"

#include <fstream>
#include <memory>
#include <optional>

#include "corvalith/io/file_system.hpp"

namespace corvalith::io_testing {
namespace {

// The ids below this one are the kernel's own once its ids have gone round.
constexpr std::uint64_t kFirstReusedId = 300;
// How far each further attempt moves the id: a prime, so that attempts do not fall together.
constexpr std::uint64_t kAttemptStride = 7919;
constexpr int kAttempts = 20;

struct UnusedProcessId {
  std::uint64_t id = 0;
  std::optional<std::uint64_t> last_handed_out;  ///< the kernel's when the id was chosen
};

// The last id the kernel handed out in this pid namespace; none where it does not tell.
std::optional<std::uint64_t> last_handed_out() {
  std::ifstream in("/proc/sys/kernel/ns_last_pid");
  std::uint64_t last = 0;
  if (!(in >> last)) return std::nullopt;
  return last;
}

UnusedProcessId unused_process_id(io::FileSystem& files, int attempt) {
  const std::uint64_t limit = files.process_id_limit();
  const std::uint64_t span = limit - kFirstReusedId;
  UnusedProcessId chosen{0, last_handed_out()};
  const std::uint64_t from = chosen.last_handed_out.value_or(files.process_id());
  const std::uint64_t start = from + span / 2 + static_cast<std::uint64_t>(attempt) * kAttemptStride;
  for (std::uint64_t step = 0; step < span; ++step) {
    const std::uint64_t id = kFirstReusedId + (start + step) % span;
    if (files.process_ended(id)) {
      chosen.id = id;
      return chosen;
    }
  }
  return chosen;
}

// Whether no process can have had the id since it was chosen: none has it now, and the kernel has
// not come round to it since.
bool stayed_unused(io::FileSystem& files, const UnusedProcessId& pid) {
  if (!files.process_ended(pid.id)) return false;
  const std::optional<std::uint64_t> last = last_handed_out();
  if (!pid.last_handed_out || !last) return true;
  const std::uint64_t limit = files.process_id_limit();
  const std::uint64_t handed_out = (*last + limit - *pid.last_handed_out) % limit;
  const std::uint64_t ahead = (pid.id + limit - *pid.last_handed_out) % limit;
  return ahead > handed_out;
}

}  // namespace

bool run_with_unused_process_id(const std::function<void(std::uint64_t id)>& scenario) {
  const auto files = io::make_os_file_system();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const UnusedProcessId pid = unused_process_id(*files, attempt);
    if (pid.id == 0) return false;
    scenario(pid.id);
    if (stayed_unused(*files, pid)) return true;
  }
  return false;
}

}  // namespace corvalith::io_testing
