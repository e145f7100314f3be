// What the analysis's own builders reach behind a ResultMap: the packed records
// it shows, written with the arena and member frames of their analysis.
#pragma once

#include <memory>
#include <utility>

#include "corvalith/analysis/result_map.hpp"
#include "packed_id_map.hpp"
#include "result_record_packing.hpp"

namespace corvalith::analysis {

/// The records behind a map.
struct ResultMapAccess {
  template <typename Value>
  static std::unique_ptr<PackedIdMap<Value>>& records(ResultMap<Value>& map) noexcept {
    return map.records_;
  }
};

/// A map that shows these records.
template <typename Value>
ResultMap<Value> result_map(PackedIdMap<Value>&& records) {
  ResultMap<Value> map;
  ResultMapAccess::records(map) = std::make_unique<PackedIdMap<Value>>(std::move(records));
  return map;
}

}  // namespace corvalith::analysis
