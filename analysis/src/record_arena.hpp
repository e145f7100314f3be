// Memory that the packed maps of one analysis's results share. Their records
// and lists are written once, in order, and freed together: handed out from a
// few large blocks, as huge pages where the kernel has them, the results of a
// large model take a few hundred page faults instead of tens of thousands, and
// no map wastes the unused part of a huge page of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvalith/fem/huge_pages.hpp"

namespace corvalith::analysis {

/// Blocks of 64-bit words handed out in order; nothing is given back before the arena goes.
class RecordArena {
 public:
  /// A record starts within this many words of its block's start.
  static constexpr std::size_t kRecordStarts = std::size_t{1} << 20;

  /// Where a record's room lies.
  struct Place {
    std::size_t block = 0;
    std::size_t index = 0;
    std::uint64_t* words = nullptr;
  };

  RecordArena() = default;
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;
  ~RecordArena();

  /// Room for a record of at most `most` words, of which keep() takes what was used.
  Place record_room(std::size_t most);
  /// Takes the first `used` words of the room record_room gave last.
  void keep(std::size_t used);
  /// The words of the record at (block, index).
  [[nodiscard]] const std::uint64_t* record(std::size_t block, std::size_t index) const {
    return blocks_[block].words + index;
  }
  /// `count` words for a list, taken at once.
  std::uint64_t* words(std::size_t count);
  /// Blocks large enough for about `count` more words once the last one is full: what a large result is
  /// about to take comes in few blocks.
  void reserve(std::size_t count);

 private:
  struct Block {
    fem::PageBlock memory;
    std::uint64_t* words = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };

  std::size_t room() const { return blocks_.empty() ? 0 : blocks_.back().capacity - blocks_.back().size; }
  void open_block(std::size_t at_least);

  std::vector<Block> blocks_;
  std::size_t next_block_ = std::size_t{1} << 13;  ///< 64 KiB first: most analyses are small
};

/// A list of 64-bit values in an arena: it grows by taking a larger room there and leaving the old one.
template <typename T>
class ArenaList {
  static_assert(sizeof(T) == sizeof(std::uint64_t) && std::is_trivially_copyable_v<T>);

 public:
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] const T* data() const noexcept { return data_; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& back() const noexcept { return data_[size_ - 1]; }

  /// Room for count values in all.
  void reserve(RecordArena& arena, std::size_t count) {
    if (count > capacity_) move_to(arena, count);
  }
  void push_back(RecordArena& arena, T value) {
    if (size_ == capacity_) move_to(arena, std::max<std::size_t>(8, 2 * capacity_));
    data_[size_++] = value;
  }
  void insert(RecordArena& arena, std::size_t position, T value) {
    if (size_ == capacity_) move_to(arena, std::max<std::size_t>(8, 2 * capacity_));
    std::memmove(data_ + position + 1, data_ + position, (size_ - position) * sizeof(T));
    data_[position] = value;
    ++size_;
  }
  /// The same values in a room of their own in arena.
  ArenaList copy(RecordArena& arena) const {
    ArenaList list;
    list.assign(arena, std::span<const T>(data_, size_));
    return list;
  }
  /// The values in `values`, in a room of their own in arena.
  void assign(RecordArena& arena, std::span<const T> values) {
    *this = ArenaList();
    if (values.empty()) return;
    move_to(arena, values.size());
    std::memcpy(data_, values.data(), values.size() * sizeof(T));
    size_ = values.size();
  }

 private:
  void move_to(RecordArena& arena, std::size_t capacity) {
    T* fresh = reinterpret_cast<T*>(arena.words(capacity));
    if (size_ > 0) std::memcpy(fresh, data_, size_ * sizeof(T));
    data_ = fresh;
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

/// An arena for one analysis's results to share.
inline std::shared_ptr<RecordArena> make_record_arena() {
  return std::make_shared<RecordArena>();
}

}  // namespace corvalith::analysis
