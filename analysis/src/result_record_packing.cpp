// The record layouts of a result's member maps. A record is a run of 64-bit
// words, each a double's bits or a count, and a 24-bit header kept in the map's
// slot. Every function of a member is written in one of two forms, told apart
// by its 7-bit descriptor in the header:
//   0      the general form: the piece count, then per piece its coefficient
//          count, start, end and coefficients;
//   k > 0  one piece on [+0, length] with k − 1 coefficients, written alone
//          (the first one left out where the record says it equals a number
//          the record holds anyway).
// A coefficient that is +0 or −0, as most of a member's are, is left out of the
// words and told by its two bits in a mask word that leads the record's words
// when the record has such a coefficient (a header flag says so); coefficients
// beyond the mask's reach are always written. Every number comes back with the
// bits it went in with.

#include "result_record_packing.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "corvalith/analysis/result_record_packing.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::analysis {
namespace {

using Word = std::uint64_t;

constexpr unsigned kDescriptorBits = 7;
constexpr std::uint32_t kGeneral = 0;
constexpr std::size_t kMostCompactCoefficients = (std::size_t{1} << kDescriptorBits) - 2;

// MemberEndForces: the internal forces are the end forces turned, and left out.
constexpr std::uint32_t kInternalFromLocal = 1u << 0;

// MemberDiagrams: descriptors of n, v and m, then whether the length is the member frame's.
constexpr std::uint32_t kDiagramsLengthFromFrame = 1u << (3 * kDescriptorBits);
constexpr std::uint32_t kDiagramsZeroMask = kDiagramsLengthFromFrame << 1;

// MemberResult: descriptors of u and w, then these flags.
constexpr std::uint32_t kAxialBar = 1u << (2 * kDescriptorBits);
constexpr std::uint32_t kFrameFromTable = kAxialBar << 1;
constexpr std::uint32_t kAxialStartKept = kAxialBar << 2;       ///< u's first coefficient is u_s
constexpr std::uint32_t kTransverseStartKept = kAxialBar << 3;  ///< w's first coefficient is v_s
constexpr std::uint32_t kResultZeroMask = kAxialBar << 4;

// The codes of a coefficient in the zero mask.
constexpr Word kWritten = 0;
constexpr Word kPositiveZero = 1;
constexpr Word kNegativeZero = 2;
constexpr unsigned kMaskedCoefficients = 32;

bool same(double a, double b) {
  return std::bit_cast<Word>(a) == std::bit_cast<Word>(b);
}

class Writer {
 public:
  explicit Writer(Word* room) : begin_(room), at_(room) {}
  void number(double x) { *at_++ = std::bit_cast<Word>(x); }
  void count(std::size_t n) { *at_++ = static_cast<Word>(n); }
  void numbers(std::span<const double> xs) {
    for (const double x : xs) number(x);
  }
  /// Keeps the next word for the zero mask of the coefficients that follow.
  void begin_zero_mask() {
    mask_ = at_++;
    *mask_ = 0;
  }
  void coefficient(double x) {
    if (mask_ != nullptr && masked_ < kMaskedCoefficients) {
      const Word bits = std::bit_cast<Word>(x);
      const Word code = bits == std::bit_cast<Word>(0.0)    ? kPositiveZero
                        : bits == std::bit_cast<Word>(-0.0) ? kNegativeZero
                                                            : kWritten;
      *mask_ |= code << (2 * masked_++);
      if (code != kWritten) return;
    }
    number(x);
  }
  void coefficients(std::span<const double> xs) {
    for (const double x : xs) coefficient(x);
  }
  /// Whether the mask tells of a left-out coefficient; if not, its word is given back.
  bool end_zero_mask() {
    if (*mask_ != 0) return true;
    std::copy(mask_ + 1, at_, mask_);
    --at_;
    return false;
  }
  [[nodiscard]] std::size_t used() const { return static_cast<std::size_t>(at_ - begin_); }

 private:
  Word* begin_;
  Word* at_;
  Word* mask_ = nullptr;
  unsigned masked_ = 0;
};

class Reader {
 public:
  explicit Reader(const Word* words) : at_(words) {}
  double number() { return std::bit_cast<double>(*at_++); }
  std::size_t count() { return static_cast<std::size_t>(*at_++); }
  /// Reads the zero mask of the coefficients that follow, when the record has one.
  void zero_mask(bool present) {
    if (present) mask_ = *at_++;
    masked_ = present ? 0 : kMaskedCoefficients;
  }
  double coefficient() {
    if (masked_ < kMaskedCoefficients) {
      const Word code = (mask_ >> (2 * masked_++)) & 3;
      if (code == kPositiveZero) return 0.0;
      if (code == kNegativeZero) return -0.0;
    }
    return number();
  }

 private:
  const Word* at_;
  Word mask_ = 0;
  unsigned masked_ = kMaskedCoefficients;
};

// The words of a function in the general form, which bound those of the compact one.
std::size_t most_function_words(std::size_t pieces, std::size_t coefficients) {
  return 1 + 3 * pieces + coefficients;
}

std::size_t most_function_words(const fem::PiecewisePolynomial& f) {
  std::size_t coefficients = 0;
  for (const fem::PolynomialPiece& piece : f.pieces) coefficients += piece.coefficients.size();
  return most_function_words(f.pieces.size(), coefficients);
}

// One piece on [+0, length]; its descriptor. `start`, when given, is a number the record holds
// anyway: a first coefficient with its bits is left out, and `start_kept` says so.
std::uint32_t write_single_piece(Writer& out, std::span<const double> c, double length, const double* start,
                                 bool* start_kept) {
  if (c.size() > kMostCompactCoefficients) {
    out.count(1);
    out.count(c.size());
    out.number(0.0);
    out.number(length);
    out.coefficients(c);
    return kGeneral;
  }
  if (start != nullptr && !c.empty() && same(c.front(), *start)) {
    *start_kept = true;
    out.coefficients(c.subspan(1));
  } else {
    out.coefficients(c);
  }
  return static_cast<std::uint32_t>(c.size() + 1);
}

std::uint32_t write_function(Writer& out, const fem::PiecewisePolynomial& f, double length,
                             const double* start = nullptr, bool* start_kept = nullptr) {
  const fem::PolynomialPieces& pieces = f.pieces;
  if (pieces.size() == 1 && same(pieces.front().start, 0.0) && same(pieces.front().end, length)) {
    const fem::PolynomialCoefficients& c = pieces.front().coefficients;
    return write_single_piece(out, std::span<const double>(c.data(), c.size()), length, start, start_kept);
  }
  out.count(pieces.size());
  for (const fem::PolynomialPiece& piece : pieces) {
    out.count(piece.coefficients.size());
    out.number(piece.start);
    out.number(piece.end);
    out.coefficients(std::span<const double>(piece.coefficients.data(), piece.coefficients.size()));
  }
  return kGeneral;
}

// `start`, when given, is the left-out first coefficient of a compact piece.
fem::PiecewisePolynomial read_function(Reader& in, std::uint32_t descriptor, double length,
                                       std::optional<double> start = std::nullopt) {
  fem::PiecewisePolynomial f;
  if (descriptor != kGeneral) {
    const std::size_t count = descriptor - 1;
    f.pieces.resize(1);
    fem::PolynomialPiece& piece = f.pieces.front();
    piece.coefficients.resize(count);
    std::size_t i = 0;
    if (start) piece.coefficients[i++] = *start;
    for (; i < count; ++i) piece.coefficients[i] = in.coefficient();
    piece.start = 0.0;
    piece.end = length;
    return f;
  }
  const std::size_t pieces = in.count();
  f.pieces.resize(pieces);
  for (fem::PolynomialPiece& piece : f.pieces) {
    const std::size_t count = in.count();
    piece.start = in.number();
    piece.end = in.number();
    piece.coefficients.resize(count);
    for (double& c : piece.coefficients) c = in.coefficient();
  }
  return f;
}

std::uint32_t descriptor_at(std::uint32_t header, unsigned field) {
  return (header >> (field * kDescriptorBits)) & ((1u << kDescriptorBits) - 1);
}

const MemberFrame* frame_of(const MemberFrames* frames, core::Id id, std::size_t position) {
  return frames == nullptr ? nullptr : frames->find(id, position);
}

// The diagrams' record around their functions, which `write` (writer) writes and describes.
template <typename WriteFunctions>
PackedRecord diagrams_record(core::Id id, std::size_t position, double length, const MemberFrames* frames, Word* room,
                             WriteFunctions write) {
  Writer out(room);
  std::uint32_t header = 0;
  const MemberFrame* frame = frame_of(frames, id, position);
  if (frame != nullptr && same(frame->length, length)) {
    header |= kDiagramsLengthFromFrame;
  } else {
    out.number(length);
  }
  out.begin_zero_mask();
  header |= write(out);
  if (out.end_zero_mask()) header |= kDiagramsZeroMask;
  return {header, out.used()};
}

// What a displacement record holds beside its two functions.
struct ResultFrame {
  core::Point2 start;
  double length = 0.0;
  double cos = 1.0;
  double sin = 0.0;
  const std::array<double, 6>& end_displacements;
  bool axial_bar = false;
};

// The displacements' record around their functions, which `write` (writer, u_s, v_s, flags) writes and describes.
template <typename WriteFunctions>
PackedRecord result_record(core::Id id, std::size_t position, const ResultFrame& r, const MemberFrames* frames,
                           Word* room, WriteFunctions write) {
  Writer out(room);
  std::uint32_t header = r.axial_bar ? kAxialBar : 0;
  const MemberFrame* frame = frame_of(frames, id, position);
  if (frame != nullptr && same(frame->start.x, r.start.x) && same(frame->start.y, r.start.y) &&
      same(frame->length, r.length) && same(frame->cos, r.cos) && same(frame->sin, r.sin)) {
    header |= kFrameFromTable;
  } else {
    out.number(r.start.x);
    out.number(r.start.y);
    out.number(r.length);
    out.number(r.cos);
    out.number(r.sin);
  }
  out.numbers(r.end_displacements);
  out.begin_zero_mask();
  bool axial_start_kept = false;
  bool transverse_start_kept = false;
  header |= write(out, &r.end_displacements[0], &axial_start_kept, &r.end_displacements[1], &transverse_start_kept);
  if (axial_start_kept) header |= kAxialStartKept;
  if (transverse_start_kept) header |= kTransverseStartKept;
  if (out.end_zero_mask()) header |= kResultZeroMask;
  return {header, out.used()};
}

}  // namespace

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

std::size_t RecordPacking<NodalDisplacement>::most_words(const NodalDisplacement& /*value*/) {
  return 3;
}

// NodalDisplacement: one bit per component present, each written when present.
PackedRecord RecordPacking<NodalDisplacement>::pack(core::Id /*id*/, std::size_t /*position*/,
                                                    const NodalDisplacement& value, const Context& /*context*/,
                                                    Word* room) {
  Writer out(room);
  std::uint32_t header = 0;
  std::uint32_t bit = 1;
  for (const std::optional<double>* component : {&value.ux, &value.uy, &value.rz}) {
    if (*component) {
      header |= bit;
      out.number(**component);
    }
    bit <<= 1;
  }
  return {header, out.used()};
}

NodalDisplacement RecordPacking<NodalDisplacement>::unpack(core::Id /*id*/, std::size_t /*position*/,
                                                           std::uint32_t header, const Word* words,
                                                           const Context& /*context*/) {
  Reader in(words);
  NodalDisplacement value;
  std::uint32_t bit = 1;
  for (std::optional<double>* component : {&value.ux, &value.uy, &value.rz}) {
    if ((header & bit) != 0) *component = in.number();
    bit <<= 1;
  }
  return value;
}

std::size_t RecordPacking<MemberEndForces>::most_words(const MemberEndForces& /*value*/) {
  return 12;
}

PackedRecord RecordPacking<MemberEndForces>::pack(core::Id /*id*/, std::size_t /*position*/,
                                                  const MemberEndForces& value, const Context& /*context*/,
                                                  Word* room) {
  Writer out(room);
  const auto& f = value.local;
  out.numbers(f);
  if (same(value.start.n, -f[0]) && same(value.start.v, f[1]) && same(value.start.m, -f[2]) &&
      same(value.end.n, f[3]) && same(value.end.v, -f[4]) && same(value.end.m, f[5])) {
    return {kInternalFromLocal, out.used()};
  }
  for (const InternalForces* q : {&value.start, &value.end}) {
    out.number(q->n);
    out.number(q->v);
    out.number(q->m);
  }
  return {0, out.used()};
}

MemberEndForces RecordPacking<MemberEndForces>::unpack(core::Id /*id*/, std::size_t /*position*/, std::uint32_t header,
                                                       const Word* words, const Context& /*context*/) {
  Reader in(words);
  MemberEndForces value;
  for (double& f : value.local) f = in.number();
  const auto& f = value.local;
  if ((header & kInternalFromLocal) != 0) {
    value.start = InternalForces{-f[0], f[1], -f[2]};
    value.end = InternalForces{f[3], -f[4], f[5]};
    return value;
  }
  for (InternalForces* q : {&value.start, &value.end}) {
    q->n = in.number();
    q->v = in.number();
    q->m = in.number();
  }
  return value;
}

std::size_t RecordPacking<MemberDiagrams>::most_words(const MemberDiagrams& value) {
  return 2 + most_function_words(value.n) + most_function_words(value.v) + most_function_words(value.m);
}

PackedRecord RecordPacking<MemberDiagrams>::pack(core::Id id, std::size_t position, const MemberDiagrams& value,
                                                 const Context& context, Word* room) {
  return diagrams_record(id, position, value.length, context.get(), room, [&](Writer& out) {
    std::uint32_t descriptors = write_function(out, value.n, value.length);
    descriptors |= write_function(out, value.v, value.length) << kDescriptorBits;
    descriptors |= write_function(out, value.m, value.length) << (2 * kDescriptorBits);
    return descriptors;
  });
}

MemberDiagrams RecordPacking<MemberDiagrams>::unpack(core::Id id, std::size_t position, std::uint32_t header,
                                                     const Word* words, const Context& context) {
  Reader in(words);
  MemberDiagrams value;
  const MemberFrame* frame = (header & kDiagramsLengthFromFrame) != 0 ? frame_of(context.get(), id, position) : nullptr;
  value.length = frame != nullptr ? frame->length : in.number();
  in.zero_mask((header & kDiagramsZeroMask) != 0);
  value.n = read_function(in, descriptor_at(header, 0), value.length);
  value.v = read_function(in, descriptor_at(header, 1), value.length);
  value.m = read_function(in, descriptor_at(header, 2), value.length);
  return value;
}

std::size_t RecordPacking<MemberResult>::most_words(const MemberResult& value) {
  return 12 + most_function_words(value.axial_displacement) + most_function_words(value.deflection);
}

PackedRecord RecordPacking<MemberResult>::pack(core::Id id, std::size_t position, const MemberResult& value,
                                               const Context& context, Word* room) {
  const ResultFrame frame{value.start, value.length, value.cos, value.sin, value.end_displacements, value.axial_bar};
  return result_record(
      id, position, frame, context.get(), room,
      [&](Writer& out, const double* us, bool* us_kept, const double* vs, bool* vs_kept) {
        std::uint32_t descriptors = write_function(out, value.axial_displacement, value.length, us, us_kept);
        descriptors |= write_function(out, value.deflection, value.length, vs, vs_kept) << kDescriptorBits;
        return descriptors;
      });
}

MemberResult RecordPacking<MemberResult>::unpack(core::Id id, std::size_t position, std::uint32_t header,
                                                 const Word* words, const Context& context) {
  Reader in(words);
  MemberResult value;
  const MemberFrame* frame = (header & kFrameFromTable) != 0 ? frame_of(context.get(), id, position) : nullptr;
  if (frame != nullptr) {
    value.start = frame->start;
    value.length = frame->length;
    value.cos = frame->cos;
    value.sin = frame->sin;
  } else {
    value.start.x = in.number();
    value.start.y = in.number();
    value.length = in.number();
    value.cos = in.number();
    value.sin = in.number();
  }
  for (double& d : value.end_displacements) d = in.number();
  value.axial_bar = (header & kAxialBar) != 0;
  in.zero_mask((header & kResultZeroMask) != 0);
  const auto kept = [&](std::uint32_t flag, double start) {
    return (header & flag) != 0 ? std::optional<double>(start) : std::nullopt;
  };
  value.axial_displacement =
      read_function(in, descriptor_at(header, 0), value.length, kept(kAxialStartKept, value.end_displacements[0]));
  value.deflection =
      read_function(in, descriptor_at(header, 1), value.length, kept(kTransverseStartKept, value.end_displacements[1]));
  return value;
}

std::size_t most_record_words(const SinglePieceDiagrams& d) {
  return 2 + most_function_words(1, d.n.size()) + most_function_words(1, d.v.size()) +
         most_function_words(1, d.m.size());
}

std::size_t most_record_words(const SinglePieceDisplacements& d) {
  return 12 + most_function_words(1, d.u.size()) + most_function_words(1, d.w.size());
}

PackedRecord pack_record(core::Id id, std::size_t position, const SinglePieceDiagrams& d, const MemberFrames* frames,
                         Word* room) {
  return diagrams_record(id, position, d.length, frames, room, [&](Writer& out) {
    std::uint32_t descriptors = write_single_piece(out, d.n, d.length, nullptr, nullptr);
    descriptors |= write_single_piece(out, d.v, d.length, nullptr, nullptr) << kDescriptorBits;
    descriptors |= write_single_piece(out, d.m, d.length, nullptr, nullptr) << (2 * kDescriptorBits);
    return descriptors;
  });
}

PackedRecord pack_record(core::Id id, std::size_t position, const SinglePieceDisplacements& d,
                         const MemberFrames* frames, Word* room) {
  const ResultFrame frame{d.start, d.length, d.cos, d.sin, d.end_displacements, d.axial_bar};
  return result_record(id, position, frame, frames, room,
                       [&](Writer& out, const double* us, bool* us_kept, const double* vs, bool* vs_kept) {
                         std::uint32_t descriptors = write_single_piece(out, d.u, d.length, us, us_kept);
                         descriptors |= write_single_piece(out, d.w, d.length, vs, vs_kept) << kDescriptorBits;
                         return descriptors;
                       });
}

}  // namespace corvalith::analysis
