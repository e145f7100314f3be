// How a result's node and member records are packed into a PackedIdMap: every
// number bit for bit, without the empty room of their inline storage, and
// without what a record can take from elsewhere (internal end forces that are
// the end forces turned, a member's frame that every result of an analysis
// repeats).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "corvalith/analysis/member_frames.hpp"
#include "corvalith/analysis/packed_id_map.hpp"
#include "corvalith/core/entity_ref.hpp"

namespace corvalith::analysis {

struct NodalDisplacement;
struct MemberEndForces;
struct MemberDiagrams;
struct MemberResult;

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
