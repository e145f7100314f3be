#pragma once
// Large working arrays, backed by huge pages where the kernel offers them: a
// first touch of a 4 KiB page costs a fault each, and the frames of a large
// model fill hundreds of megabytes of fresh memory.

#include <cstddef>
#include <vector>

namespace corvalith::core {

/// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes); a hint only,
/// to be given before the memory is first written. Does nothing for a smaller range or where
/// the system has no such pages.
void prefer_huge_pages(const void* data, std::size_t bytes) noexcept;

/// Room for at least count elements in v, huge pages preferred for what is not yet written.
template <typename T, typename Allocator>
void reserve_huge(std::vector<T, Allocator>& v, std::size_t count) {
  if (count <= v.capacity()) return;
  v.reserve(count);
  prefer_huge_pages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

}  // namespace corvalith::core
