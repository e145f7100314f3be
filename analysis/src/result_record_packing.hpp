// The member records of one-piece functions packed straight from their
// coefficients, for the first-order results of every member: the same records
// that packing the values would make, without making the values first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "corvalith/analysis/member_frames.hpp"
#include "corvalith/analysis/packed_id_map.hpp"
#include "corvalith/analysis/result_record_packing.hpp"
#include "corvalith/core/entity_ref.hpp"

namespace corvalith::analysis {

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
