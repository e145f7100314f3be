// Holding a child process to the address space it maps now and a little more.

#include "corvalith/testing/address_space.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

// g++ says __SANITIZE_ADDRESS__; clang only answers __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVALITH_CLANG_ADDRESS_SANITIZER 1
#endif
#endif

namespace corvalith::testing {

bool address_space_can_be_limited() {
#if defined(__SANITIZE_ADDRESS__) || defined(CORVALITH_CLANG_ADDRESS_SANITIZER)
  return false;
#else
  return true;
#endif
}

void limit_address_space(std::size_t headroom) {
  // The first number of /proc/self/statm is the size of the address space, in pages.
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
  const rlimit space{limit, limit};
  setrlimit(RLIMIT_AS, &space);
}

}  // namespace corvalith::testing
