// Finding the element record of each part of a subdivided member.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_map>

#include "corvalith/core/entity_ref.hpp"

namespace corvalith::analysis {

/// The record of each part id, the last of the id as a later record replaces an earlier one. Records
/// that ascend by id hold each once, and the parts of consecutive members mostly follow one another
/// among them: a guessed position is tried before a search.
class PartRecords {
 public:
  /// The records' member ids, in record order; they must outlive this.
  explicit PartRecords(std::span<const core::Id> ids);

  /// The position of the record of the part, trying guess first; none when no record has the id.
  [[nodiscard]] std::optional<std::size_t> find(core::Id part, std::size_t guess) const;

 private:
  std::span<const core::Id> ids_;
  bool ascending_ = false;
  std::unordered_map<core::Id, std::size_t> last_;  ///< only for records out of order
};

}  // namespace corvalith::analysis
