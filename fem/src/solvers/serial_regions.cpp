// CHOLMOD's supernodal kernel opens an OpenMP parallel region for every supernode and
// for every update of one supernode by another. On the one thread the sparse kernels
// keep to (init_single_threaded), libgomp still makes a team for each, waits at its
// closing barrier and wakes that barrier's sleepers with a futex system call: for the
// many small supernodes of a subdivided frame, a quarter of a second-order analysis.
// The entry point of those regions is therefore taken over here: a region that can
// only ever get one thread runs as the plain call that it amounts to, with the same
// thread number 0 of a team of 1 and the same arithmetic (only omp_get_level, which
// CHOLMOD never asks, tells the difference); any other region goes on to libgomp.

#include <dlfcn.h>
#include <omp.h>

#include <cstdlib>

namespace {

using RegionEntry = void (*)(void (*)(void*), void*, unsigned, unsigned);

// libgomp's own entry point, next after this program in the symbol lookup.
RegionEntry libgomp_parallel() {
  static const RegionEntry next = reinterpret_cast<RegionEntry>(dlsym(RTLD_NEXT, "GOMP_parallel"));
  if (next == nullptr) std::abort();
  return next;
}

}  // namespace

/// Runs a parallel region: on the calling thread alone when its team could only be that thread.
extern "C" __attribute__((visibility("default"))) void GOMP_parallel(void (*body)(void*), void* data, unsigned threads,
                                                                     unsigned flags) {
  // One requested thread (also an `if` clause that is false), or a region nested below the
  // levels that may be active: libgomp would give the region a team of the caller alone.
  if (threads == 1 || omp_get_active_level() >= omp_get_max_active_levels()) {
    body(data);
    return;
  }
  libgomp_parallel()(body, data, threads, flags);
}
