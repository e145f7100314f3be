// OpenBLAS takes one large work buffer (128 MiB in the serial build) on its first
// level-3 call and keeps it for the life of the process; when that mmap fails it
// retries for ever, so a supernodal factorisation under an address-space limit
// would hang inside the library. The buffer is therefore taken here, before any
// factorisation allocates, and only after the same amount of address space has
// been seen to be free: a refusal is then an ordinary out-of-memory failure.

#include "solvers/blas_workspace.hpp"

#include <sys/mman.h>

#include <cstddef>

extern "C" void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);

namespace corvalith::fem {
namespace {

// The library's buffer with its guard pages and malloc's own rounding, with room to spare.
constexpr std::size_t kBlasBufferBytes = std::size_t{130} << 20;

// Asked for as the library asks, so that an overcommit limit counts it too; never touched.
bool address_space_for_buffer() {
  void* probe = ::mmap(nullptr, kBlasBufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, kBlasBufferBytes);
  return true;
}

}  // namespace

bool hold_blas_workspace() {
  // The library keeps the buffer until the process ends, so knowing that it is held is
  // process-wide too; a refusal is not remembered, since memory may be free later.
  static bool held = false;
  if (held) return true;
  if (!address_space_for_buffer()) return false;
  // The smallest Cholesky call that goes through the library's buffer allocation.
  const int one = 1;
  double a = 1.0;
  int info = 0;
  dpotrf_("L", &one, &a, &one, &info);
  held = true;
  return true;
}

}  // namespace corvalith::fem
