#pragma once
// Values by id, each kept as a packed record rather than as the value itself.
// A large model's results hold a million member records, and as values most of
// their bytes are the unused room of inline polynomial storage: memory that
// must be zeroed and faulted in before it is written once. A record holds only
// the numbers its value has, bit for bit, and is made back into the value at
// each reading, so entries are read by value, never by reference.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/huge_pages.hpp"

namespace corvalith::analysis {

/// How the values of one type are packed; specialised for each type a PackedIdMap holds, with
/// `Context` (one per map, handed to every packing and unpacking), `shared_ids` (context) → an
/// ascending id list that maps of this context may share instead of a list of their own, or null,
/// `most_words` (value) → an upper bound of its record's words, `pack` (id, position, value, context,
/// room) → its header and the words written, and `unpack` (id, position, header, words, context) →
/// the value.
template <typename Value>
struct RecordPacking;

/// What a packing writes beside its record's words: 24 bits of its own, and how many words it used.
struct PackedRecord {
  std::uint32_t header = 0;
  std::size_t words = 0;
};

/// A map from id to value in ascending id, with the ordered-map readings its callers use.
template <typename Value>
class PackedIdMap {
  using Packing = RecordPacking<Value>;

 public:
  using key_type = core::Id;
  using mapped_type = Value;
  using value_type = std::pair<core::Id, Value>;
  using size_type = std::size_t;
  using Context = typename Packing::Context;

  /// Walks the entries in ascending id; each reading makes the entry anew.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using iterator_concept = std::bidirectional_iterator_tag;
    using value_type = PackedIdMap::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = value_type;
    using pointer = void;

    const_iterator() = default;
    value_type operator*() const { return map_->entry(position_); }
    const_iterator& operator++() {
      ++position_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++position_;
      return before;
    }
    const_iterator& operator--() {
      --position_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --position_;
      return before;
    }
    /// The id of the entry, without making its value.
    [[nodiscard]] core::Id id() const { return map_->id_at(position_); }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.map_ == b.map_ && a.position_ == b.position_;
    }

   private:
    friend class PackedIdMap;
    const_iterator(const PackedIdMap* map, size_type position) : map_(map), position_(position) {}
    const PackedIdMap* map_ = nullptr;
    size_type position_ = 0;
  };
  using iterator = const_iterator;

  PackedIdMap() = default;

  /// Empty; every record is packed with this context.
  explicit PackedIdMap(Context context) : context_(std::move(context)) {}

  /// The entries given, a later one of an id replacing an earlier one.
  PackedIdMap(std::initializer_list<value_type> entries) {
    for (const value_type& entry : entries) insert_or_assign(entry.first, entry.second);
  }

  PackedIdMap(const PackedIdMap& other)
      : context_(other.context_),
        ids_(other.ids_),
        ids_shared_(other.ids_shared_),
        slots_(other.slots_),
        next_block_(other.next_block_) {
    copy_blocks(other);
  }
  PackedIdMap(PackedIdMap&& other) noexcept
      : context_(std::move(other.context_)),
        ids_(std::move(other.ids_)),
        ids_shared_(std::exchange(other.ids_shared_, false)),
        slots_(std::move(other.slots_)),
        blocks_(std::move(other.blocks_)),
        next_block_(other.next_block_) {
    other.clear();
  }
  PackedIdMap& operator=(const PackedIdMap& other) {
    if (this != &other) *this = PackedIdMap(other);
    return *this;
  }
  PackedIdMap& operator=(PackedIdMap&& other) noexcept {
    if (this != &other) {
      context_ = std::move(other.context_);
      ids_ = std::move(other.ids_);
      ids_shared_ = std::exchange(other.ids_shared_, false);
      slots_ = std::move(other.slots_);
      blocks_ = std::move(other.blocks_);
      next_block_ = other.next_block_;
      other.clear();
    }
    return *this;
  }
  ~PackedIdMap() = default;

  /// The context every record of this map is packed with.
  [[nodiscard]] const Context& context() const noexcept { return context_; }

  [[nodiscard]] size_type size() const noexcept { return slots_.size(); }
  [[nodiscard]] bool empty() const noexcept { return slots_.empty(); }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, size()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  /// The entry of id, or end().
  const_iterator find(core::Id id) const {
    const size_type position = lower(id);
    return const_iterator(this, position < size() && id_at(position) == id ? position : size());
  }

  [[nodiscard]] bool contains(core::Id id) const { return find(id) != end(); }
  [[nodiscard]] size_type count(core::Id id) const { return contains(id) ? 1 : 0; }

  /// The value of id; throws std::out_of_range when absent, as the ordered map does.
  Value at(core::Id id) const {
    std::optional<Value> value = get(id);
    if (!value) throw std::out_of_range("PackedIdMap::at");
    return std::move(*value);
  }

  /// The value of id, or none.
  std::optional<Value> get(core::Id id) const {
    const const_iterator it = find(id);
    if (it == end()) return std::nullopt;
    return value_at(it.position_);
  }

  /// Room for `entries` more entries whose records take about `words` words in all.
  void reserve(size_type entries, size_type words) {
    if (entries > 0) {
      if (Packing::shared_ids(context_) == nullptr) core::reserve_huge(ids_, ids_.size() + entries);
      core::reserve_huge(slots_, slots_.size() + entries);
    }
    // Room not used stays untouched, and so costs no memory; records beyond it go to small blocks.
    if (words > 0 && room() < words) open_block(std::min(words, kMostBlockWords));
  }

  /// Removes every entry.
  void clear() noexcept {
    ids_.clear();
    ids_shared_ = false;
    slots_.clear();
    blocks_.clear();
  }

  /// Adds (id, value) unless id is present; whether it was added.
  bool emplace(core::Id id, const Value& value) {
    if (contains(id)) return false;
    insert_or_assign(id, value);
    return true;
  }

  /// Sets the value of id, adding the entry when new.
  void insert_or_assign(core::Id id, const Value& value) {
    put_record(id, Packing::most_words(value), [&](std::uint64_t* room, size_type position) {
      return Packing::pack(id, position, value, context_, room);
    });
  }

  /// Sets the record of id to what `write` (room, position) → PackedRecord writes into room, in at most
  /// `most` words: the way to store a value that is at hand only in parts.
  template <typename Write>
  void put_record(core::Id id, size_type most, Write&& write) {
    // An id after the last one, the common case, is appended without a search.
    size_type position = size();
    bool present = false;
    if (!empty() && !(id_at(size() - 1) < id)) {
      position = lower(id);
      present = position < size() && id_at(position) == id;
    }
    Block& block = block_with_room(most);
    const PackedRecord record = write(block.words.get() + block.size, position);
    const std::uint64_t slot = slot_of(blocks_.size() - 1, block.size, record.header);
    block.size += record.words;
    if (present) {
      // The record it replaces stays where it lies, unread: replacements are rare.
      slots_[position] = slot;
    } else if (position == size()) {
      append_id(id);
      slots_.push_back(slot);
    } else {
      own_ids();
      ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(position), id);
      slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(position), slot);
    }
  }

  friend bool operator==(const PackedIdMap& a, const PackedIdMap& b) {
    if (a.size() != b.size()) return false;
    for (size_type i = 0; i < a.size(); ++i) {
      if (a.id_at(i) != b.id_at(i)) return false;
    }
    for (size_type i = 0; i < a.size(); ++i) {
      if (!(a.value_at(i) == b.value_at(i))) return false;
    }
    return true;
  }

 private:
  // A slot holds the record's block, its first word there and the packing's header.
  static constexpr unsigned kHeaderBits = 24;
  static constexpr unsigned kIndexBits = 20;
  static constexpr unsigned kBlockBits = 64 - kHeaderBits - kIndexBits;
  static constexpr size_type kMostBlockWords = size_type{1} << kIndexBits;  // 8 MiB
  static constexpr size_type kFirstBlockWords = 64;

  struct Block {
    std::unique_ptr<std::uint64_t[]> words;
    size_type size = 0;
    size_type capacity = 0;
  };

  static std::uint64_t slot_of(size_type block, size_type index, std::uint32_t header) {
    if (block >= (size_type{1} << kBlockBits)) throw std::bad_alloc();
    return (static_cast<std::uint64_t>(block) << (kHeaderBits + kIndexBits)) |
           (static_cast<std::uint64_t>(index) << kHeaderBits) | (header & ((std::uint32_t{1} << kHeaderBits) - 1));
  }

  value_type entry(size_type position) const { return value_type(id_at(position), value_at(position)); }

  core::Id id_at(size_type position) const {
    return ids_shared_ ? (*Packing::shared_ids(context_))[position] : ids_[position];
  }

  // The id after the last one: taken from the shared list while the map follows it, else kept here.
  void append_id(core::Id id) {
    const std::vector<core::Id>* shared = Packing::shared_ids(context_);
    if (shared != nullptr && (ids_shared_ || empty())) {
      if (size() < shared->size() && (*shared)[size()] == id) {
        ids_shared_ = true;
        return;
      }
    }
    own_ids();
    ids_.push_back(id);
  }

  // From here on the map keeps its ids itself.
  void own_ids() {
    if (!ids_shared_) return;
    const std::vector<core::Id>& shared = *Packing::shared_ids(context_);
    ids_.assign(shared.begin(), shared.begin() + static_cast<std::ptrdiff_t>(size()));
    ids_shared_ = false;
  }

  Value value_at(size_type position) const {
    const std::uint64_t slot = slots_[position];
    const auto header = static_cast<std::uint32_t>(slot & ((std::uint64_t{1} << kHeaderBits) - 1));
    const size_type index = (slot >> kHeaderBits) & (kMostBlockWords - 1);
    const size_type block = slot >> (kHeaderBits + kIndexBits);
    return Packing::unpack(id_at(position), position, header, blocks_[block].words.get() + index, context_);
  }

  size_type lower(core::Id id) const {
    const core::Id* first = ids_shared_ ? Packing::shared_ids(context_)->data() : ids_.data();
    return static_cast<size_type>(std::lower_bound(first, first + size(), id) - first);
  }

  size_type room() const {
    if (blocks_.empty()) return 0;
    const Block& last = blocks_.back();
    return last.size < kMostBlockWords ? last.capacity - last.size : 0;
  }

  // The last block when a record of `most` words fits there and may start there, else a new one.
  Block& block_with_room(size_type most) {
    if (room() < most) {
      open_block(std::max(most, next_block_));
      next_block_ = std::min(2 * next_block_, kMostBlockWords);
    }
    return blocks_.back();
  }

  void open_block(size_type capacity) {
    Block& block = blocks_.emplace_back();
    block.capacity = capacity;
    // Written once, in order: no need to zero it first.
    block.words = std::make_unique_for_overwrite<std::uint64_t[]>(block.capacity);
    core::prefer_huge_pages(block.words.get(), block.capacity * sizeof(std::uint64_t));
  }

  void copy_blocks(const PackedIdMap& other) {
    blocks_.reserve(other.blocks_.size());
    for (const Block& from : other.blocks_) {
      Block& to = blocks_.emplace_back();
      to.capacity = from.size;
      to.size = from.size;
      to.words = std::make_unique_for_overwrite<std::uint64_t[]>(std::max<size_type>(from.size, 1));
      std::copy(from.words.get(), from.words.get() + from.size, to.words.get());
    }
    // A copy's blocks are full: the next record opens a block of its own.
  }

  Context context_{};
  std::vector<core::Id> ids_;         ///< ascending; empty while the map follows the context's shared ids
  bool ids_shared_ = false;           ///< the ids are the first size() of the context's shared list
  std::vector<std::uint64_t> slots_;  ///< one per entry: where its record lies, and its header
  std::vector<Block> blocks_;         ///< records in the order they were written
  size_type next_block_ = kFirstBlockWords;
};

}  // namespace corvalith::analysis
