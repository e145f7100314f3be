// The one place that talks to the kernel about page sizes.

#include "corvalith/fem/huge_pages.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace corvalith::fem {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void prefer_huge_pages(const void* data, std::size_t bytes) noexcept {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  const std::uintptr_t last = (begin + bytes) & ~std::uintptr_t{kHugePage - 1};
  if (data == nullptr || last <= first) return;
#ifdef MADV_HUGEPAGE
  // Refused where transparent huge pages are off or unknown: the memory then stays as it was.
  // The page boundaries are reached from the pointer itself, so that it keeps its provenance.
  char* at = static_cast<char*>(const_cast<void*>(data)) + (first - begin);
  (void)madvise(at, last - first, MADV_HUGEPAGE);
#endif
}

PageBlock::PageBlock(std::size_t bytes) {
  if (bytes == 0) return;
  // A block of a huge page or more is made of whole ones, so that none of its pages stays small.
  const std::size_t page = bytes >= kHugePage ? kHugePage : alignof(std::max_align_t);
  const std::size_t size = (bytes + page - 1) / page * page;
  void* data = std::aligned_alloc(page, size);
  if (data == nullptr) throw std::bad_alloc();
  prefer_huge_pages(data, size);
  data_ = data;
  size_ = size;
}

void PageBlock::release() noexcept {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace corvalith::fem
