// Large working arrays, backed by huge pages where the kernel offers them: a
// first touch of a 4 KiB page costs a fault each, and the frames of a large
// model fill hundreds of megabytes of fresh memory.
#pragma once

#include <cstddef>
#include <utility>

namespace corvalith::fem {

/// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes); a hint only,
/// to be given before the memory is first written. Does nothing for a smaller range or where
/// the system has no such pages.
void prefer_huge_pages(const void* data, std::size_t bytes) noexcept;

/// Memory of its own from the system, aligned to huge pages and asked for as huge pages where it
/// spans one: unlike a heap block, no other use of the heap can take its pages back to small ones.
/// Its pages are zero until written; it is given back whole when the block goes.
class PageBlock {
 public:
  PageBlock() = default;
  /// At least `bytes` bytes; throws std::bad_alloc when the system has no room.
  explicit PageBlock(std::size_t bytes);
  PageBlock(PageBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  PageBlock& operator=(PageBlock&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  PageBlock(const PageBlock&) = delete;
  PageBlock& operator=(const PageBlock&) = delete;
  ~PageBlock() { release(); }

  [[nodiscard]] void* data() const noexcept { return data_; }
  /// The bytes it holds, `bytes` rounded up to whole pages.
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

 private:
  void release() noexcept;
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace corvalith::fem
