// OpenMP regions: a one-thread region runs on the caller, and after the solver setup every region does.

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>

#include "solvers/sparse_factor.hpp"

namespace corvalith::fem {
namespace {

// The threads a parallel region of `requested` threads runs on, as its members count them.
int region_threads(int requested) {
  std::atomic<int> members{0};
  int team = 0;
#pragma omp parallel num_threads(requested)
  {
    members.fetch_add(1);
#pragma omp single
    team = omp_get_num_threads();
  }
  EXPECT_EQ(team, members.load());
  return members.load();
}

TEST(SerialRegions, AOneThreadRegionRunsOnTheCallerAndAWiderOneStillGetsItsTeam) {
  // Regions may nest one level here, so libgomp still gives a region more than one thread.
  omp_set_max_active_levels(1);
  EXPECT_EQ(region_threads(1), 1);
  EXPECT_EQ(region_threads(2), 2);
  // Run as the plain call, the region opens no team level: the entry point is this program's.
  // Only g++ compiles a region into that libgomp entry (as in the solver libraries); clang's
  // regions enter its own runtime, which keeps its levels.
  int thread = -1;
  int level = -1;
#pragma omp parallel num_threads(1)
  {
    thread = omp_get_thread_num();
    level = omp_get_level();
  }
  EXPECT_EQ(thread, 0);
#if !defined(__clang__)
  EXPECT_EQ(level, 0);
#endif
  // As the sparse kernels keep it: every region runs on the calling thread alone.
  init_single_threaded();
  EXPECT_EQ(region_threads(2), 1);
}

}  // namespace
}  // namespace corvalith::fem
