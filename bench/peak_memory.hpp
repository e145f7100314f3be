// The peak resident memory of the benchmark process, for a counter beside the times.
#pragma once

#include <sys/resource.h>

namespace corvalith::bench {

/// The largest resident set this process has had so far, in MiB.
inline double peak_resident_mib() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
}

}  // namespace corvalith::bench
