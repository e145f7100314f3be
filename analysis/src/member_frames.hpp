// Where the members of an analysis lie, as their results state it: the numbers
// each of its results would otherwise repeat for every member.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/model_geometry.hpp"

namespace corvalith::analysis {

/// The start, length and direction of one member.
struct MemberFrame {
  core::Point2 start;
  double length = 0.0;
  double cos = 1.0;
  double sin = 0.0;
};

/// The frames of an analysis's members in ascending id, shared by all its results.
class MemberFrames {
 public:
  /// Room for count frames.
  void reserve(std::size_t count);
  /// Adds the frame of a member after every member added before; an id out of that order is left out.
  void add(core::Id member, const MemberFrame& frame);
  /// The frame of member, looked for at position `hint` first; none when absent.
  [[nodiscard]] const MemberFrame* find(core::Id member, std::size_t hint) const;
  /// The members, ascending.
  [[nodiscard]] const std::vector<core::Id>& ids() const noexcept { return ids_; }

 private:
  std::vector<core::Id> ids_;
  std::vector<MemberFrame> frames_;
};

/// The frames a map's records may refer to, and whose ids the map may share; none is allowed.
using SharedMemberFrames = std::shared_ptr<const MemberFrames>;

/// The ids of the frames, when there are frames.
inline const std::vector<core::Id>* shared_member_ids(const SharedMemberFrames& frames) {
  return frames ? &frames->ids() : nullptr;
}

}  // namespace corvalith::analysis
