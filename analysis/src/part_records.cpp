// A part's record at its guessed place, by a search of ascending ids, or from a table where they are not.

#include "part_records.hpp"

#include <algorithm>
#include <functional>

namespace corvalith::analysis {

PartRecords::PartRecords(std::span<const core::Id> ids) : ids_(ids) {
  ascending_ = std::adjacent_find(ids_.begin(), ids_.end(), std::greater_equal<>()) == ids_.end();
  if (ascending_) return;
  last_.reserve(ids_.size());
  for (std::size_t i = 0; i < ids_.size(); ++i) last_.insert_or_assign(ids_[i], i);
}

std::optional<std::size_t> PartRecords::find(core::Id part, std::size_t guess) const {
  if (!ascending_) {
    const auto found = last_.find(part);
    if (found == last_.end()) return std::nullopt;
    return found->second;
  }
  if (guess < ids_.size() && ids_[guess] == part) return guess;
  const auto found = std::lower_bound(ids_.begin(), ids_.end(), part);
  if (found == ids_.end() || *found != part) return std::nullopt;
  return static_cast<std::size_t>(found - ids_.begin());
}

}  // namespace corvalith::analysis
