// Member frames kept in ascending member order, found at a hinted place or by a search.

#include "member_frames.hpp"

#include <algorithm>

namespace corvalith::analysis {

void MemberFrames::reserve(std::size_t count) {
  ids_.reserve(count);
  frames_.reserve(count);
}

void MemberFrames::add(core::Id member, const MemberFrame& frame) {
  if (!ids_.empty() && !(ids_.back() < member)) return;
  ids_.push_back(member);
  frames_.push_back(frame);
}

const MemberFrame* MemberFrames::find(core::Id member, std::size_t hint) const {
  if (hint < ids_.size() && ids_[hint] == member) return &frames_[hint];
  const auto it = std::lower_bound(ids_.begin(), ids_.end(), member);
  if (it == ids_.end() || *it != member) return nullptr;
  return &frames_[static_cast<std::size_t>(it - ids_.begin())];
}

}  // namespace corvalith::analysis
