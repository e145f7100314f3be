// A result's map by id over the packed records that hold its values, for each value type of a result.

#include "corvalith/analysis/result_map.hpp"

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "corvalith/analysis/results.hpp"
#include "result_map_internal.hpp"

namespace corvalith::analysis {
namespace {

// What a map without records reads as, so that every reading, `at`'s failure too, is the packed map's.
template <typename Value>
const PackedIdMap<Value>& no_records() {
  // One empty map per value type, built at first use and shared by all ResultMaps without records;
  // it is const, so no write can reach it.
  static const PackedIdMap<Value> empty;
  return empty;
}

template <typename Value>
const PackedIdMap<Value>& records_of(const std::unique_ptr<PackedIdMap<Value>>& records) {
  return records ? *records : no_records<Value>();
}

template <typename Value>
PackedIdMap<Value>& own_records(std::unique_ptr<PackedIdMap<Value>>& records) {
  // Only writing creates the records, so a map that is merely read allocates none. Records made
  // here have a default context, unlike those a builder hands over through result_map.
  if (!records) records = std::make_unique<PackedIdMap<Value>>();
  return *records;
}

}  // namespace

template <typename Value>
ResultMap<Value>::ResultMap() noexcept = default;

template <typename Value>
ResultMap<Value>::ResultMap(std::initializer_list<value_type> entries) {
  for (const value_type& entry : entries) insert_or_assign(entry.first, entry.second);
}

// The copy gets a PackedIdMap of its own, so a later write to one map does not show in the other;
// a map without records stays without.
template <typename Value>
ResultMap<Value>::ResultMap(const ResultMap& other)
    : records_(other.records_ ? std::make_unique<PackedIdMap<Value>>(*other.records_) : nullptr) {}

template <typename Value>
ResultMap<Value>::ResultMap(ResultMap&& other) noexcept = default;

template <typename Value>
ResultMap<Value>& ResultMap<Value>::operator=(const ResultMap& other) {
  // The copy is finished before anything is moved in, so a throw while copying leaves this map as
  // it was.
  if (this != &other) *this = ResultMap(other);
  return *this;
}

template <typename Value>
ResultMap<Value>& ResultMap<Value>::operator=(ResultMap&& other) noexcept = default;

// Destroying the unique_ptr needs the complete PackedIdMap, which is included here.
template <typename Value>
ResultMap<Value>::~ResultMap() = default;

template <typename Value>
typename ResultMap<Value>::size_type ResultMap<Value>::size() const noexcept {
  return records_ ? records_->size() : 0;
}

template <typename Value>
typename ResultMap<Value>::const_iterator ResultMap<Value>::find(core::Id id) const {
  // An absent id gives the position size(); without records that is 0, the size of an empty map.
  return const_iterator(this, records_ ? records_->position_of(id) : 0);
}

template <typename Value>
Value ResultMap<Value>::at(core::Id id) const {
  return records_of(records_).at(id);
}

template <typename Value>
std::optional<Value> ResultMap<Value>::get(core::Id id) const {
  return records_of(records_).get(id);
}

template <typename Value>
bool ResultMap<Value>::emplace(core::Id id, const Value& value) {
  return own_records(records_).emplace(id, value);
}

template <typename Value>
void ResultMap<Value>::insert_or_assign(core::Id id, const Value& value) {
  own_records(records_).insert_or_assign(id, value);
}

template <typename Value>
void ResultMap<Value>::clear() noexcept {
  // The PackedIdMap itself stays, and with it the context and arena that later entries are packed
  // with.
  if (records_) records_->clear();
}

template <typename Value>
typename ResultMap<Value>::value_type ResultMap<Value>::entry(size_type position) const {
  // There is no null check: a position below size() implies that records exist. The same holds for
  // id_at.
  return records_->entry(position);
}

template <typename Value>
core::Id ResultMap<Value>::id_at(size_type position) const {
  return records_->id_at(position);
}

template <typename Value>
bool ResultMap<Value>::equals(const ResultMap& other) const {
  // A map never written equals one that was cleared, since both read as empty.
  return records_of(records_) == records_of(other.records_);
}

// The member definitions above are visible only in this file, so a further value type needs its
// own line here to link, and a RecordPacking to compile.
template class ResultMap<NodalDisplacement>;
template class ResultMap<MemberEndForces>;
template class ResultMap<MemberDiagrams>;
template class ResultMap<MemberResult>;

}  // namespace corvalith::analysis
