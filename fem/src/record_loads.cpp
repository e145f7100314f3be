// The walk over grouped member loads that follows the element records in their order.

#include "corvalith/fem/record_loads.hpp"

#include <cstddef>
#include <optional>

#include "corvalith/fem/frame_element.hpp"
#include "elements/frame_element_internal.hpp"

namespace corvalith::fem {

RecordLoads::RecordLoads(const MemberLoadGroups& grouped, std::span<const ElementRecord> records)
    : grouped_(grouped), records_(records), ascending_(true) {
  for (std::size_t i = 1; i < grouped.groups.size() && ascending_; ++i) {
    ascending_ = grouped.groups[i - 1].member < grouped.groups[i].member;
  }
}

std::span<const LocalMemberLoad> RecordLoads::next(core::Id member) {
  // The walk holds while the members asked for ascend; from the first that does not, each is searched.
  if (ascending_ && started_ && !(previous_ < member)) ascending_ = false;
  started_ = true;
  previous_ = member;
  if (!ascending_) return grouped_.of(member);
  const auto& groups = grouped_.groups;
  while (group_ < groups.size() && groups[group_].member < member) ++group_;
  if (group_ == groups.size() || groups[group_].member != member) return {};
  const MemberLoadGroups::Group& group = groups[group_];
  return std::span<const LocalMemberLoad>(grouped_.loads).subspan(group.first, group.count);
}

bool RecordLoads::groups_known_present() const {
  // A member found is present whatever the order; one not found may still be among records out of order.
  // Records of members numbered without a gap hold each loaded member at its distance from the first, and
  // the walk then skips the unloaded records between.
  std::size_t r = 0;
  for (const MemberLoadGroups::Group& group : grouped_.groups) {
    if (const std::optional<std::size_t> at = gapless_record_position(records_, group.member); at && *at >= r) {
      r = *at + 1;
      continue;
    }
    while (r < records_.size() && record_member(records_[r]) < group.member) ++r;
    if (r == records_.size() || record_member(records_[r]) != group.member) return false;
  }
  return true;
}

}  // namespace corvalith::fem
