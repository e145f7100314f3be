// Unwinding after a failed allocation runs destructors, and some of them allocate:
// a JSON value frees its nested arrays through a work list of its own, inside a
// noexcept destructor, where a second failure would end the process with an
// abort. So a reserve is held from the start and given back at the first failure,
// before the std::bad_alloc starts the unwinding that the top-level handler ends.

#include "memory_reserve.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace corvalith::cli {
namespace {

// Far more than the work lists of the largest document being torn down.
constexpr std::size_t kReserveBytes = std::size_t{16} << 20;

// Process-wide, as the new-handler that frees it is.
void* reserve = nullptr;

void give_back_reserve_and_fail() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

void keep_memory_reserve() {
  if (reserve == nullptr) reserve = std::malloc(kReserveBytes);
  std::set_new_handler(give_back_reserve_and_fail);
}

}  // namespace corvalith::cli
