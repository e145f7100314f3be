// Tests of what an ended process left need an id that a process could have but none has, and
// must not pass or fail because some process took it while they ran.
#pragma once

#include <cstdint>
#include <functional>

namespace corvalith::io_testing {

/// Runs `scenario` with an id below the kernel's pid_max that no process has, chosen half a round
/// of ids away from those the kernel hands out next (it hands them out in turn); while a process
/// may have had that id during the run, runs it again with another, at most 20 times. Returns
/// whether the last run's id stayed unused throughout, so that its outcome counts.
bool run_with_unused_process_id(const std::function<void(std::uint64_t id)>& scenario);

}  // namespace corvalith::io_testing
