#pragma once
// Values by id without a tree node per entry: the member records of a result
// are built in id order, a million of them in a few large blocks. The entries
// never move once made, so a reference to a value stays valid while others are
// added, as with an ordered map.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/huge_pages.hpp"

namespace corvalith::analysis {

/// A map from id to value with the ordered-map operations callers use, ascending id.
template <typename Value>
class IdMap {
 public:
  using key_type = core::Id;
  using mapped_type = Value;
  using value_type = std::pair<core::Id, Value>;
  using size_type = std::size_t;

  /// Walks the entries in ascending id.
  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = IdMap::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;

    Iterator() = default;
    /// The const iterator of a mutable one.
    template <bool Other, typename = std::enable_if_t<Const && !Other>>
    Iterator(const Iterator<Other>& other) : at_(other.at_) {}  // NOLINT(google-explicit-constructor)

    reference operator*() const { return **at_; }
    pointer operator->() const { return *at_; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    Iterator& operator--() {
      --at_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator before = *this;
      --at_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

   private:
    friend class IdMap;
    friend class Iterator<true>;
    using Slot = typename std::vector<value_type*>::const_iterator;
    explicit Iterator(Slot at) : at_(at) {}
    Slot at_{};
  };

  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  IdMap() = default;

  /// The entries given, a later one of an id replacing an earlier one.
  IdMap(std::initializer_list<value_type> entries) {
    for (const value_type& entry : entries) insert_or_assign(entry.first, entry.second);
  }

  IdMap(const IdMap& other) { copy_from(other); }
  IdMap(IdMap&&) noexcept = default;
  IdMap& operator=(const IdMap& other) {
    if (this != &other) {
      clear();
      copy_from(other);
    }
    return *this;
  }
  IdMap& operator=(IdMap&&) noexcept = default;
  ~IdMap() = default;

  [[nodiscard]] size_type size() const noexcept { return order_.size(); }
  [[nodiscard]] bool empty() const noexcept { return order_.empty(); }
  iterator begin() noexcept { return iterator(order_.cbegin()); }
  iterator end() noexcept { return iterator(order_.cend()); }
  const_iterator begin() const noexcept { return const_iterator(order_.cbegin()); }
  const_iterator end() const noexcept { return const_iterator(order_.cend()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  /// Room for count more entries in one block.
  void reserve(size_type count) {
    order_.reserve(order_.size() + count);
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < count) {
      // A result's member records come in one block of this size: fresh memory, written once.
      core::reserve_huge(blocks_.emplace_back(), count);
    }
  }

  /// Removes every entry.
  void clear() noexcept {
    order_.clear();
    blocks_.clear();
  }

  /// The entry of id, or end().
  iterator find(core::Id id) { return iterator(found(id)); }

  /// The entry of id, or end().
  const_iterator find(core::Id id) const { return const_iterator(found(id)); }

  [[nodiscard]] bool contains(core::Id id) const { return found(id) != order_.cend(); }
  [[nodiscard]] size_type count(core::Id id) const { return contains(id) ? 1 : 0; }

  /// The value of id; throws std::out_of_range when absent, as the ordered map does.
  Value& at(core::Id id) {
    const auto slot = found(id);
    if (slot == order_.cend()) throw std::out_of_range("IdMap::at");
    return (*slot)->second;
  }

  /// The value of id; throws std::out_of_range when absent, as the ordered map does.
  const Value& at(core::Id id) const {
    const auto slot = found(id);
    if (slot == order_.cend()) throw std::out_of_range("IdMap::at");
    return (*slot)->second;
  }

  /// The value of id, value-initialised when new.
  Value& operator[](core::Id id) { return try_emplace(id).first->second; }

  /// Adds (id, value made from args) unless id is present; the entry and whether it was added.
  template <typename... Args>
  std::pair<iterator, bool> try_emplace(core::Id id, Args&&... args) {
    auto slot = order_.cend();
    if (!order_.empty() && !(order_.back()->first < id)) {
      slot = lower(id);
      if (slot != order_.cend() && (*slot)->first == id) return {iterator(slot), false};
    }
    value_type* entry =
        &make(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(std::forward<Args>(args)...));
    return {iterator(order_.insert(slot, entry)), true};
  }

  /// Adds (id, value) unless id is present; the entry and whether it was added.
  template <typename V>
  std::pair<iterator, bool> emplace(core::Id id, V&& value) {
    return try_emplace(id, std::forward<V>(value));
  }

  /// Sets the value of id, adding the entry when new.
  template <typename V>
  std::pair<iterator, bool> insert_or_assign(core::Id id, V&& value) {
    auto [it, added] = try_emplace(id, std::forward<V>(value));
    if (!added) it->second = std::forward<V>(value);
    return {it, added};
  }

  friend bool operator==(const IdMap& a, const IdMap& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

 private:
  using Slot = typename std::vector<value_type*>::const_iterator;

  Slot lower(core::Id id) const {
    return std::lower_bound(order_.cbegin(), order_.cend(), id,
                            [](const value_type* entry, core::Id key) { return entry->first < key; });
  }

  Slot found(core::Id id) const {
    const Slot slot = lower(id);
    return slot != order_.cend() && (*slot)->first == id ? slot : order_.cend();
  }

  // A new entry in the last block, or in a new one when it is full: no entry ever moves.
  template <typename... Args>
  value_type& make(Args&&... args) {
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      const size_type room = blocks_.empty() ? 8 : std::min<size_type>(2 * blocks_.back().capacity(), 4096);
      blocks_.emplace_back().reserve(room);
    }
    return blocks_.back().emplace_back(std::forward<Args>(args)...);
  }

  void copy_from(const IdMap& other) {
    reserve(other.size());
    for (const value_type* entry : other.order_) order_.push_back(&make(*entry));
  }

  std::vector<std::vector<value_type>> blocks_;  ///< each filled up to its reserved room only
  std::vector<value_type*> order_;               ///< ascending id
};

}  // namespace corvalith::analysis
