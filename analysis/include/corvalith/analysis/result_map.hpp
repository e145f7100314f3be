// The values of a result by id, in ascending id, as its readers see them. How
// the analysis keeps them stays inside the library: a large model's results
// hold a million member records, kept in a compact form and made back into
// values at each reading, so entries are read by value, never by reference.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "corvalith/analysis/id_order_iterator.hpp"
#include "corvalith/core/entity_ref.hpp"

namespace corvalith::analysis {

template <typename Value>
class PackedIdMap;
struct ResultMapAccess;

/// A map from id to value in ascending id, with the ordered-map readings its callers use. A copy is a
/// map of its own; a map moved from is empty.
template <typename Value>
class ResultMap {
 public:
  using key_type = core::Id;
  using mapped_type = Value;
  using value_type = std::pair<core::Id, Value>;
  using size_type = std::size_t;

  /// Walks the entries in ascending id; each reading makes the entry anew.
  using const_iterator = IdOrderIterator<ResultMap>;
  using iterator = const_iterator;

  ResultMap() noexcept;
  /// The entries given, a later one of an id replacing an earlier one.
  ResultMap(std::initializer_list<value_type> entries);
  ResultMap(const ResultMap& other);
  ResultMap(ResultMap&& other) noexcept;
  ResultMap& operator=(const ResultMap& other);
  ResultMap& operator=(ResultMap&& other) noexcept;
  ~ResultMap();

  [[nodiscard]] size_type size() const noexcept;
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, size()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  /// The entry of id, or end().
  const_iterator find(core::Id id) const;
  [[nodiscard]] bool contains(core::Id id) const { return find(id) != end(); }
  [[nodiscard]] size_type count(core::Id id) const { return contains(id) ? 1 : 0; }
  /// The value of id; throws std::out_of_range when absent, as the ordered map does.
  Value at(core::Id id) const;
  /// The value of id, or none.
  std::optional<Value> get(core::Id id) const;

  /// Adds (id, value) unless id is present; whether it was added.
  bool emplace(core::Id id, const Value& value);
  /// Sets the value of id, adding the entry when new.
  void insert_or_assign(core::Id id, const Value& value);
  /// Removes every entry.
  void clear() noexcept;

  friend bool operator==(const ResultMap& a, const ResultMap& b) { return a.equals(b); }

 private:
  friend struct ResultMapAccess;
  friend IdOrderIterator<ResultMap>;

  [[nodiscard]] value_type entry(size_type position) const;
  [[nodiscard]] core::Id id_at(size_type position) const;
  [[nodiscard]] bool equals(const ResultMap& other) const;

  std::unique_ptr<PackedIdMap<Value>> records_;  ///< null while the map has never held an entry
};

}  // namespace corvalith::analysis
