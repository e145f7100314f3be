// The ids handed to a test for an ended process: free, below pid_max, and another on each try.

#include "corvalith/io_testing/unused_process_id.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <set>

namespace corvalith::io_testing {
namespace {

TEST(UnusedProcessId, IsFreeAndBelowPidMaxAndAnotherOnEachTry) {
  std::uint64_t pid_max = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> pid_max;
  ASSERT_GT(pid_max, 0u) << "/proc/sys/kernel/pid_max cannot be read here";
  std::set<std::uint64_t> ids;
  int runs = 0;
  // Nothing here takes the id, so the first run counts but for a process that got it meanwhile.
  ASSERT_TRUE(run_with_unused_process_id([&](std::uint64_t id) {
    ++runs;
    ids.insert(id);
    EXPECT_GE(id, 300u);
    EXPECT_LT(id, pid_max);
    EXPECT_NE(::kill(static_cast<pid_t>(id), 0), 0);
    EXPECT_EQ(errno, ESRCH);
  }));
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(runs));
}

}  // namespace
}  // namespace corvalith::io_testing
