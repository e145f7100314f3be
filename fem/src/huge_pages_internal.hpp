// Growing fem's own working vectors onto huge pages before they are first written.
#pragma once

#include <cstddef>
#include <vector>

#include "corvalith/fem/huge_pages.hpp"

namespace corvalith::fem {

/// Room for at least count elements in v, huge pages preferred for what is not yet written.
template <typename T, typename Allocator>
void reserve_huge(std::vector<T, Allocator>& v, std::size_t count) {
  if (count <= v.capacity()) return;
  v.reserve(count);
  prefer_huge_pages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

}  // namespace corvalith::fem
