// Values by id, each kept as a packed record rather than as the value itself.
// A large model's results hold a million member records, and as values most of
// their bytes are the unused room of inline polynomial storage: memory that
// must be zeroed and faulted in before it is written once. A record holds only
// the numbers its value has, bit for bit, and is made back into the value at
// each reading, so entries are read by value, never by reference. The records
// and the map's lists lie in a RecordArena, which the maps of one analysis
// share; a copy of a map shares its arena, whose records never change.
#pragma once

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

#include "corvalith/analysis/id_order_iterator.hpp"
#include "corvalith/core/entity_ref.hpp"
#include "record_arena.hpp"

namespace corvalith::analysis {

/// How the values of one type are packed; specialised for each type a PackedIdMap holds, with
/// `Context` (one per map, handed to every packing and unpacking), `shared_ids` (context) → an
/// ascending id list that maps of this context may share instead of a list of their own, or null,
/// `most_words` (value) → an upper bound of its record's words, `pack` (id, position, value, context,
/// room) → its header and the words written, and `unpack` (id, position, header, words, context) →
/// the value.
template <typename Value>
struct RecordPacking;

/// What a packing writes beside its record's words: 31 bits of its own, and how many words it used.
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
  using const_iterator = IdOrderIterator<PackedIdMap>;
  using iterator = const_iterator;

  /// Empty, with an arena of its own once written.
  PackedIdMap() = default;

  /// Empty; every record is packed with this context and kept in this arena (one of its own when null).
  explicit PackedIdMap(Context context, std::shared_ptr<RecordArena> arena = nullptr)
      : context_(std::move(context)), arena_(std::move(arena)) {}

  /// The entries given, a later one of an id replacing an earlier one.
  PackedIdMap(std::initializer_list<value_type> entries) {
    for (const value_type& entry : entries) insert_or_assign(entry.first, entry.second);
  }

  PackedIdMap(const PackedIdMap& other)
      : context_(other.context_), arena_(other.arena_), ids_shared_(other.ids_shared_) {
    if (!arena_) return;
    ids_ = other.ids_.copy(*arena_);
    slots_ = other.slots_.copy(*arena_);
  }
  PackedIdMap(PackedIdMap&& other) noexcept
      : context_(std::move(other.context_)),
        arena_(std::move(other.arena_)),
        ids_(std::exchange(other.ids_, {})),
        ids_shared_(std::exchange(other.ids_shared_, false)),
        slots_(std::exchange(other.slots_, {})) {}
  PackedIdMap& operator=(const PackedIdMap& other) {
    if (this != &other) *this = PackedIdMap(other);
    return *this;
  }
  PackedIdMap& operator=(PackedIdMap&& other) noexcept {
    if (this != &other) {
      context_ = std::move(other.context_);
      arena_ = std::move(other.arena_);
      ids_ = std::exchange(other.ids_, {});
      ids_shared_ = std::exchange(other.ids_shared_, false);
      slots_ = std::exchange(other.slots_, {});
    }
    return *this;
  }
  ~PackedIdMap() = default;

  /// The context every record of this map is packed with.
  [[nodiscard]] const Context& context() const noexcept { return context_; }

  [[nodiscard]] size_type size() const noexcept { return slots_.size(); }
  [[nodiscard]] bool empty() const noexcept { return slots_.size() == 0; }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, size()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  /// The entry of id, or end().
  const_iterator find(core::Id id) const { return const_iterator(this, position_of(id)); }

  /// The position of id among the entries, or size() when absent.
  [[nodiscard]] size_type position_of(core::Id id) const {
    const size_type position = lower(id);
    return position < size() && id_at(position) == id ? position : size();
  }

  /// The id of the entry at position, below size().
  [[nodiscard]] core::Id id_at(size_type position) const {
    return ids_shared_ ? (*Packing::shared_ids(context_))[position] : ids_[position];
  }

  /// The value of the entry at position, below size(), made anew.
  [[nodiscard]] Value value_at(size_type position) const {
    const std::uint64_t slot = slots_[position];
    const auto header = static_cast<std::uint32_t>(slot & ((std::uint64_t{1} << kHeaderBits) - 1));
    const size_type index = (slot >> kHeaderBits) & ((size_type{1} << kIndexBits) - 1);
    const size_type block = slot >> (kHeaderBits + kIndexBits);
    return Packing::unpack(id_at(position), position, header, arena_->record(block, index), context_);
  }

  /// The entry at position, below size(), made anew.
  [[nodiscard]] value_type entry(size_type position) const { return value_type(id_at(position), value_at(position)); }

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
    RecordArena& arena = own_arena();
    arena.reserve(entries * (Packing::shared_ids(context_) == nullptr ? 2 : 1) + words);
    slots_.reserve(arena, size() + entries);
    if (Packing::shared_ids(context_) == nullptr) ids_.reserve(arena, size() + entries);
  }

  /// Removes every entry; the arena keeps its records.
  void clear() noexcept {
    ids_ = {};
    ids_shared_ = false;
    slots_ = {};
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
    RecordArena& arena = own_arena();
    const RecordArena::Place place = arena.record_room(most);
    const PackedRecord record = write(place.words, position);
    arena.keep(record.words);
    const std::uint64_t slot = slot_of(place, record.header);
    if (present) {
      // The record it replaces stays where it lies, unread: replacements are rare.
      slots_[position] = slot;
    } else if (position == size()) {
      append_id(id);
      slots_.push_back(arena, slot);
    } else {
      own_ids();
      ids_.insert(arena, position, id);
      slots_.insert(arena, position, slot);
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
  // A slot holds the record's block, its first word there and the packing's header: 8192 blocks of
  // 8 MiB are 64 GiB of records, more than any machine this runs on holds.
  static constexpr unsigned kHeaderBits = 31;
  static constexpr unsigned kIndexBits = 20;
  static constexpr unsigned kBlockBits = 64 - kHeaderBits - kIndexBits;
  static_assert(RecordArena::kRecordStarts == std::size_t{1} << kIndexBits);

  static std::uint64_t slot_of(const RecordArena::Place& place, std::uint32_t header) {
    if (place.block >= (size_type{1} << kBlockBits)) throw std::bad_alloc();
    return (static_cast<std::uint64_t>(place.block) << (kHeaderBits + kIndexBits)) |
           (static_cast<std::uint64_t>(place.index) << kHeaderBits) |
           (header & ((std::uint32_t{1} << kHeaderBits) - 1));
  }

  RecordArena& own_arena() {
    if (!arena_) arena_ = make_record_arena();
    return *arena_;
  }

  size_type lower(core::Id id) const {
    const core::Id* first = ids_shared_ ? Packing::shared_ids(context_)->data() : ids_.data();
    return static_cast<size_type>(std::lower_bound(first, first + size(), id) - first);
  }

  // The id after the last one: taken from the shared list while the map follows it, else kept here.
  void append_id(core::Id id) {
    const std::vector<core::Id>* shared = Packing::shared_ids(context_);
    if (shared != nullptr && (ids_shared_ || empty()) && size() < shared->size() && (*shared)[size()] == id) {
      ids_shared_ = true;
      return;
    }
    own_ids();
    ids_.push_back(*arena_, id);
  }

  // From here on the map keeps its ids itself.
  void own_ids() {
    if (!ids_shared_) return;
    ids_.assign(*arena_, std::span<const core::Id>(Packing::shared_ids(context_)->data(), size()));
    ids_shared_ = false;
  }

  Context context_{};
  std::shared_ptr<RecordArena> arena_;  ///< null until the first record of a map made without one
  ArenaList<core::Id> ids_;             ///< ascending; empty while the map follows the context's shared ids
  bool ids_shared_ = false;             ///< the ids are the first size() of the context's shared list
  ArenaList<std::uint64_t> slots_;      ///< one per entry: where its record lies, and its header
};

}  // namespace corvalith::analysis
