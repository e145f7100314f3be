#pragma once
// How a result's node and member records are packed into a PackedIdMap: every
// number bit for bit, without the empty room of their inline storage, and
// without what a record can take from elsewhere (internal end forces that are
// the end forces turned, a member's frame that every result of an analysis
// repeats).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "corvalith/analysis/packed_id_map.hpp"
#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/model_edit.hpp"

namespace corvalith::analysis {

struct NodalDisplacement;
struct MemberEndForces;
struct MemberDiagrams;
struct MemberResult;

/// Where a member lies, as its results state it.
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

template <>
struct RecordPacking<NodalDisplacement> {
  struct Context {};
  static const std::vector<core::Id>* shared_ids(const Context& /*context*/) { return nullptr; }
  static std::size_t most_words(const NodalDisplacement& value);
  static PackedRecord pack(core::Id id, std::size_t position, const NodalDisplacement& value, const Context& context,
                           std::uint64_t* room);
  static NodalDisplacement unpack(core::Id id, std::size_t position, std::uint32_t header, const std::uint64_t* words,
                                  const Context& context);
};

template <>
struct RecordPacking<MemberEndForces> {
  using Context = SharedMemberFrames;
  static const std::vector<core::Id>* shared_ids(const Context& c) { return shared_member_ids(c); }
  static std::size_t most_words(const MemberEndForces& value);
  static PackedRecord pack(core::Id id, std::size_t position, const MemberEndForces& value, const Context& context,
                           std::uint64_t* room);
  static MemberEndForces unpack(core::Id id, std::size_t position, std::uint32_t header, const std::uint64_t* words,
                                const Context& context);
};

template <>
struct RecordPacking<MemberDiagrams> {
  using Context = SharedMemberFrames;
  static const std::vector<core::Id>* shared_ids(const Context& c) { return shared_member_ids(c); }
  static std::size_t most_words(const MemberDiagrams& value);
  static PackedRecord pack(core::Id id, std::size_t position, const MemberDiagrams& value, const Context& context,
                           std::uint64_t* room);
  static MemberDiagrams unpack(core::Id id, std::size_t position, std::uint32_t header, const std::uint64_t* words,
                               const Context& context);
};

template <>
struct RecordPacking<MemberResult> {
  using Context = SharedMemberFrames;
  static const std::vector<core::Id>* shared_ids(const Context& c) { return shared_member_ids(c); }
  static std::size_t most_words(const MemberResult& value);
  static PackedRecord pack(core::Id id, std::size_t position, const MemberResult& value, const Context& context,
                           std::uint64_t* room);
  static MemberResult unpack(core::Id id, std::size_t position, std::uint32_t header, const std::uint64_t* words,
                             const Context& context);
};

}  // namespace corvalith::analysis
