// How a result's node and member records are packed into a PackedIdMap: every
// number bit for bit, without the empty room of their inline storage, and
// without what a record can take from elsewhere (internal end forces that are
// the end forces turned, a member's frame that every result of an analysis
// repeats). The member records of one-piece functions can also be packed
// straight from their coefficients, for the first-order results of every
// member: the same records that packing the values would make, without making
// the values first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "member_frames.hpp"
#include "packed_id_map.hpp"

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

/// N, V and M of a member, each one piece on [0, length].
struct SinglePieceDiagrams {
  std::span<const double> n;
  std::span<const double> v;
  std::span<const double> m;
  double length = 0.0;
};

/// u and w of a member, each one piece on [0, frame.length], with the rest of its result.
struct SinglePieceDisplacements {
  std::span<const double> u;
  std::span<const double> w;
  MemberFrame frame;
  std::array<double, 6> end_displacements{};
  bool axial_bar = false;
};

/// An upper bound of the words of the diagrams' record.
std::size_t most_record_words(const SinglePieceDiagrams& diagrams);

/// An upper bound of the words of the displacements' record.
std::size_t most_record_words(const SinglePieceDisplacements& displacements);

/// The record that packing the diagrams as MemberDiagrams makes.
PackedRecord pack_record(core::Id id, std::size_t position, const SinglePieceDiagrams& diagrams,
                         const MemberFrames* frames, std::uint64_t* room);

/// The record that packing the displacements as a MemberResult makes.
PackedRecord pack_record(core::Id id, std::size_t position, const SinglePieceDisplacements& displacements,
                         const MemberFrames* frames, std::uint64_t* room);

}  // namespace corvalith::analysis
