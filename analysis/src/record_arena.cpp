// Record room handed out from a few growing blocks of pages of their own, huge where they can be.

#include "record_arena.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "corvalith/fem/huge_pages.hpp"

namespace corvalith::analysis {
namespace {

// Blocks grow to this size and stay there: large enough for huge pages, small enough that the
// unused rest of the last one costs little.
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

}  // namespace

RecordArena::~RecordArena() = default;

RecordArena::Place RecordArena::record_room(std::size_t most) {
  if (room() < most || blocks_.back().size >= kRecordStarts) open_block(most);
  Block& block = blocks_.back();
  return {blocks_.size() - 1, block.size, block.words + block.size};
}

void RecordArena::keep(std::size_t used) {
  blocks_.back().size += used;
}

std::uint64_t* RecordArena::words(std::size_t count) {
  if (room() < count) open_block(count);
  Block& block = blocks_.back();
  std::uint64_t* taken = block.words + block.size;
  block.size += count;
  return taken;
}

void RecordArena::reserve(std::size_t count) {
  // The last block is filled first: leaving its rest would leave a part of a huge page unused.
  next_block_ = std::max(next_block_, std::min(count, kLargestBlock));
}

void RecordArena::open_block(std::size_t at_least) {
  // Pages of its own, huge where they can be: heap pages may already be small ones, or become so.
  fem::PageBlock memory(std::max(at_least, next_block_) * sizeof(std::uint64_t));
  Block& block = blocks_.emplace_back();
  block.words = static_cast<std::uint64_t*>(memory.data());
  block.capacity = memory.size() / sizeof(std::uint64_t);
  block.memory = std::move(memory);
  next_block_ = std::min(std::max(2 * next_block_, block.capacity), kLargestBlock);
}

}  // namespace corvalith::analysis
