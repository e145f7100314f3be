// An analysis of a large frame allocates and frees buffers of tens of megabytes
// in turn (triplets, the matrix, the factor's work space, member results). Left
// to the defaults, each is mapped afresh and faulted in again 4 KiB at a time,
// which costs more than the factorisation on a virtual machine. Kept in the heap,
// a buffer is reused where it lies; a heap range marked for huge pages is faulted
// in 2 MiB at a time. Only for a command that exits when done: a long-running
// server should give memory back, which this stops.

#include "heap_tuning.hpp"

#include <malloc.h>

#include <cstddef>
#include <cstdlib>

#include "corvalith/fem/huge_pages.hpp"

namespace corvalith::cli {
namespace {

// The heap range marked for huge pages: address space only until it is used.
constexpr std::size_t kHugeRoom = std::size_t{1} << 29;

}  // namespace

void tune_heap_for_one_run() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // Growing the heap by the room and freeing it again leaves the room at the
  // heap's top for the allocations to come. Where the address space is too
  // tight for it, the heap simply stays as it is.
  void* block = std::malloc(kHugeRoom);
  if (block == nullptr) return;
  fem::prefer_huge_pages(block, kHugeRoom);
  std::free(block);
}

}  // namespace corvalith::cli
