// The loads of each element record in turn, for a walk over the records in
// their order: records that ascend by member, as a prepared problem keeps
// them, find theirs in one pass over the groups instead of a search each.
#pragma once

#include <cstddef>
#include <span>

#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/frame_element.hpp"

namespace corvalith::fem {

/// The grouped loads of the records, asked for record after record.
class RecordLoads {
 public:
  RecordLoads(const MemberLoadGroups& grouped, std::span<const ElementRecord> records);

  /// The loads of the next record's member (MemberLoadGroups::of); called once per record, in record order.
  std::span<const LocalMemberLoad> next(core::Id member);

  /// True when one pass finds every group's member among the records; false when one is missing or the
  /// pass misses it among records out of order, which a search must then tell apart.
  [[nodiscard]] bool groups_known_present() const;

 private:
  const MemberLoadGroups& grouped_;
  std::span<const ElementRecord> records_;
  bool ascending_ = false;  ///< the groups ascend, and so far the members asked for
  bool started_ = false;
  core::Id previous_ = 0;
  std::size_t group_ = 0;
};

}  // namespace corvalith::fem
