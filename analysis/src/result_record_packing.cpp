// The record layouts of a result's node and member maps. A record is a run of
// 64-bit words, each a double's bits or a count, beside a 31-bit header kept
// in the map's slot. Every function of a member is written in one of two
// forms, told apart by its 3-bit descriptor in the header:
//   0      the general form: the piece count, then per piece its coefficient
//          count, start, end and coefficients;
//   k > 0  one piece on [+0, length] with k − 1 coefficients, written alone.
// The header also holds a 2-bit code for each of a record's first
// coefficients, in the order they are written: written out, +0, −0 (most of a
// member's coefficients are zeros), or the number the record can make from
// what it holds already (u and w start from the end displacements, the slope
// of w from the start rotation, and M is the antiderivative of V piece for
// piece), each checked to the bit before it is left out. Every number comes
// back with the bits it went in with.

#include "result_record_packing.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "corvalith/analysis/results.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::analysis {
namespace {

using Word = std::uint64_t;

constexpr unsigned kDescriptorBits = 3;
constexpr std::uint32_t kGeneral = 0;
constexpr std::size_t kMostCompactCoefficients = (std::size_t{1} << kDescriptorBits) - 2;

// MemberEndForces: the internal forces are the end forces turned, and left out.
constexpr std::uint32_t kInternalFromLocal = 1u << 0;

// MemberDiagrams: descriptors of n, v and m, whether the length is the member frame's, the codes.
constexpr std::uint32_t kDiagramsLengthFromFrame = 1u << (3 * kDescriptorBits);
constexpr unsigned kDiagramsCodesAt = 3 * kDescriptorBits + 1;
constexpr unsigned kDiagramsCodes = 10;

// MemberResult: descriptors of u and w, the axial-bar flag, whether the frame is the table's, the codes.
constexpr std::uint32_t kAxialBar = 1u << (2 * kDescriptorBits);
constexpr std::uint32_t kFrameFromTable = kAxialBar << 1;
constexpr unsigned kResultCodesAt = 2 * kDescriptorBits + 2;
constexpr unsigned kResultCodes = 11;

static_assert(kDiagramsCodesAt + 2 * kDiagramsCodes <= 31 && kResultCodesAt + 2 * kResultCodes <= 31,
              "the codes fit the map's header bits");

// The codes of a coefficient.
constexpr std::uint32_t kWritten = 0;
constexpr std::uint32_t kPositiveZero = 1;
constexpr std::uint32_t kNegativeZero = 2;
constexpr std::uint32_t kMadeAgain = 3;

bool same(double a, double b) {
  return std::bit_cast<Word>(a) == std::bit_cast<Word>(b);
}

// The number coefficient k of a function may be made from, if any.
using Prediction = std::optional<double>;

class Writer {
 public:
  Writer(Word* room, unsigned codes_at, unsigned codes) : begin_(room), at_(room), at_bit_(codes_at), codes_(codes) {}
  void number(double x) { *at_++ = std::bit_cast<Word>(x); }
  void count(std::size_t n) { *at_++ = static_cast<Word>(n); }
  void numbers(std::span<const double> xs) {
    for (const double x : xs) number(x);
  }
  /// Codes the coefficient when a code is left, and writes it out unless its code tells it.
  void coefficient(double x, Prediction predicted) {
    if (coded_ < codes_) {
      std::uint32_t code = kWritten;
      if (same(x, 0.0)) {
        code = kPositiveZero;
      } else if (same(x, -0.0)) {
        code = kNegativeZero;
      } else if (predicted && same(x, *predicted)) {
        code = kMadeAgain;
      }
      header_ |= code << (at_bit_ + 2 * coded_++);
      if (code != kWritten) return;
    }
    number(x);
  }
  [[nodiscard]] std::uint32_t codes() const { return header_; }
  [[nodiscard]] std::size_t used() const { return static_cast<std::size_t>(at_ - begin_); }

 private:
  Word* begin_;
  Word* at_;
  unsigned at_bit_;
  unsigned codes_;
  unsigned coded_ = 0;
  std::uint32_t header_ = 0;
};

class Reader {
 public:
  Reader(const Word* words, std::uint32_t header, unsigned codes_at, unsigned codes)
      : at_(words), header_(header), at_bit_(codes_at), codes_(codes) {}
  double number() { return std::bit_cast<double>(*at_++); }
  std::size_t count() { return static_cast<std::size_t>(*at_++); }
  /// Coefficient k, made again by `predict` (k) only where its code says so.
  template <typename Predict>
  double coefficient(Predict predict, std::size_t k) {
    if (coded_ < codes_) {
      switch ((header_ >> (at_bit_ + 2 * coded_++)) & 3) {
        case kPositiveZero:
          return 0.0;
        case kNegativeZero:
          return -0.0;
        case kMadeAgain:
          return predict(k).value_or(std::numeric_limits<double>::quiet_NaN());
        default:
          break;
      }
    }
    return number();
  }

 private:
  const Word* at_;
  std::uint32_t header_;
  unsigned at_bit_;
  unsigned codes_;
  unsigned coded_ = 0;
};

// No coefficient of the function is made again.
Prediction none(std::size_t /*k*/) {
  return std::nullopt;
}

// The words of a function in the general form, which bound those of the compact one.
std::size_t most_function_words(std::size_t pieces, std::size_t coefficients) {
  return 1 + 3 * pieces + coefficients;
}

std::size_t most_function_words(const fem::PiecewisePolynomial& f) {
  std::size_t coefficients = 0;
  for (const fem::PolynomialPiece& piece : f.pieces) coefficients += piece.coefficients.size();
  return most_function_words(f.pieces.size(), coefficients);
}

std::span<const double> coefficients_of(const fem::PolynomialPiece& piece) {
  return std::span<const double>(piece.coefficients.data(), piece.coefficients.size());
}

// Whether the function is the one piece on [+0, length] that the compact form holds.
bool compact(const fem::PiecewisePolynomial& f, double length) {
  return f.pieces.size() == 1 && same(f.pieces.front().start, 0.0) && same(f.pieces.front().end, length) &&
         f.pieces.front().coefficients.size() <= kMostCompactCoefficients;
}

// One piece on [+0, length]; its descriptor. `predict` (k) gives what coefficient k may be made from.
template <typename Predict>
std::uint32_t write_single_piece(Writer& out, std::span<const double> c, double length, Predict predict) {
  if (c.size() > kMostCompactCoefficients) {
    out.count(1);
    out.count(c.size());
    out.number(0.0);
    out.number(length);
    for (const double x : c) out.coefficient(x, std::nullopt);
    return kGeneral;
  }
  for (std::size_t k = 0; k < c.size(); ++k) out.coefficient(c[k], predict(k));
  return static_cast<std::uint32_t>(c.size() + 1);
}

template <typename Predict>
std::uint32_t write_function(Writer& out, const fem::PiecewisePolynomial& f, double length, Predict predict) {
  if (compact(f, length)) return write_single_piece(out, coefficients_of(f.pieces.front()), length, predict);
  out.count(f.pieces.size());
  for (const fem::PolynomialPiece& piece : f.pieces) {
    out.count(piece.coefficients.size());
    out.number(piece.start);
    out.number(piece.end);
    for (const double x : coefficients_of(piece)) out.coefficient(x, std::nullopt);
  }
  return kGeneral;
}

// Reads a function into `f`, which is empty: each list is sized once, and the numbers are copied in at once.
template <typename Predict>
void read_function(Reader& in, std::uint32_t descriptor, double length, Predict predict, fem::PiecewisePolynomial& f) {
  std::array<double, kMostCompactCoefficients> c;
  if (descriptor != kGeneral) {
    const std::size_t count = descriptor - 1;
    for (std::size_t k = 0; k < count; ++k) c[k] = in.coefficient(predict, k);
    f.pieces.resize(1);
    fem::PolynomialPiece& piece = f.pieces.front();
    piece.coefficients.assign(c.data(), c.data() + count);
    piece.start = 0.0;
    piece.end = length;
    return;
  }
  f.pieces.resize(in.count());
  for (fem::PolynomialPiece& piece : f.pieces) {
    const std::size_t count = in.count();
    piece.start = in.number();
    piece.end = in.number();
    piece.coefficients.reserve(count);
    for (std::size_t k = 0; k < count; ++k) piece.coefficients.push_back(in.coefficient(none, k));
  }
}

std::uint32_t descriptor_at(std::uint32_t header, unsigned field) {
  return (header >> (field * kDescriptorBits)) & ((1u << kDescriptorBits) - 1);
}

// The coefficients of v when it is compact, which m's coefficients may be made from.
std::span<const double> compact_coefficients(const fem::PiecewisePolynomial& f, double length) {
  return compact(f, length) ? coefficients_of(f.pieces.front()) : std::span<const double>();
}

// Coefficient k of M as the antiderivative of V's piece makes it, where V has one.
auto moment_from_shear(std::span<const double> v) {
  return [v](std::size_t k) -> Prediction {
    if (k == 0 || k > v.size()) return std::nullopt;
    return v[k - 1] / static_cast<double>(k);
  };
}

// u starts at u_s; w starts at v_s with the slope θ_s.
auto axial_from_ends(const std::array<double, 6>& d) {
  return [&d](std::size_t k) -> Prediction { return k == 0 ? Prediction(d[0]) : std::nullopt; };
}
auto transverse_from_ends(const std::array<double, 6>& d) {
  return [&d](std::size_t k) -> Prediction {
    if (k == 0) return d[1];
    if (k == 1) return d[2];
    return std::nullopt;
  };
}

const MemberFrame* frame_of(const MemberFrames* frames, core::Id id, std::size_t position) {
  return frames == nullptr ? nullptr : frames->find(id, position);
}

// The diagrams' record around their functions, which `write` (writer) writes and describes.
template <typename WriteFunctions>
PackedRecord diagrams_record(core::Id id, std::size_t position, double length, const MemberFrames* frames, Word* room,
                             WriteFunctions write) {
  Writer out(room, kDiagramsCodesAt, kDiagramsCodes);
  std::uint32_t header = 0;
  const MemberFrame* frame = frame_of(frames, id, position);
  if (frame != nullptr && same(frame->length, length)) {
    header |= kDiagramsLengthFromFrame;
  } else {
    out.number(length);
  }
  header |= write(out);
  return {header | out.codes(), out.used()};
}

// What a displacement record holds beside its two functions.
struct ResultFrame {
  MemberFrame frame;
  const std::array<double, 6>& end_displacements;
  bool axial_bar = false;
};

// The frame's numbers in the order a record holds them.
std::array<double, 5> frame_numbers(const MemberFrame& f) {
  return {f.start.x, f.start.y, f.length, f.cos, f.sin};
}

bool same_frame(const MemberFrame& a, const MemberFrame& b) {
  const std::array<double, 5> x = frame_numbers(a);
  const std::array<double, 5> y = frame_numbers(b);
  return std::equal(x.begin(), x.end(), y.begin(), same);
}

// The displacements' record around their functions, which `write` (writer) writes and describes.
template <typename WriteFunctions>
PackedRecord result_record(core::Id id, std::size_t position, const ResultFrame& r, const MemberFrames* frames,
                           Word* room, WriteFunctions write) {
  Writer out(room, kResultCodesAt, kResultCodes);
  std::uint32_t header = r.axial_bar ? kAxialBar : 0;
  const MemberFrame* frame = frame_of(frames, id, position);
  if (frame != nullptr && same_frame(*frame, r.frame)) {
    header |= kFrameFromTable;
  } else {
    out.numbers(frame_numbers(r.frame));
  }
  out.numbers(r.end_displacements);
  header |= write(out);
  return {header | out.codes(), out.used()};
}

}  // namespace

std::size_t RecordPacking<NodalDisplacement>::most_words(const NodalDisplacement& /*value*/) {
  return 3;
}

// NodalDisplacement: one bit per component present, each written when present.
PackedRecord RecordPacking<NodalDisplacement>::pack(core::Id /*id*/, std::size_t /*position*/,
                                                    const NodalDisplacement& value, const Context& /*context*/,
                                                    Word* room) {
  Writer out(room, 0, 0);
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
  Reader in(words, header, 0, 0);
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
  Writer out(room, 0, 0);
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
  Reader in(words, header, 0, 0);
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
  return 1 + most_function_words(value.n) + most_function_words(value.v) + most_function_words(value.m);
}

PackedRecord RecordPacking<MemberDiagrams>::pack(core::Id id, std::size_t position, const MemberDiagrams& value,
                                                 const Context& context, Word* room) {
  return diagrams_record(id, position, value.length, context.get(), room, [&](Writer& out) {
    std::uint32_t descriptors = write_function(out, value.n, value.length, none);
    descriptors |= write_function(out, value.v, value.length, none) << kDescriptorBits;
    const auto from_shear = moment_from_shear(compact_coefficients(value.v, value.length));
    descriptors |= write_function(out, value.m, value.length, from_shear) << (2 * kDescriptorBits);
    return descriptors;
  });
}

MemberDiagrams RecordPacking<MemberDiagrams>::unpack(core::Id id, std::size_t position, std::uint32_t header,
                                                     const Word* words, const Context& context) {
  Reader in(words, header, kDiagramsCodesAt, kDiagramsCodes);
  MemberDiagrams value;
  const MemberFrame* frame = (header & kDiagramsLengthFromFrame) != 0 ? frame_of(context.get(), id, position) : nullptr;
  value.length = frame != nullptr ? frame->length : in.number();
  read_function(in, descriptor_at(header, 0), value.length, none, value.n);
  read_function(in, descriptor_at(header, 1), value.length, none, value.v);
  const auto from_shear = moment_from_shear(compact_coefficients(value.v, value.length));
  read_function(in, descriptor_at(header, 2), value.length, from_shear, value.m);
  return value;
}

std::size_t RecordPacking<MemberResult>::most_words(const MemberResult& value) {
  return 11 + most_function_words(value.axial_displacement) + most_function_words(value.deflection);
}

PackedRecord RecordPacking<MemberResult>::pack(core::Id id, std::size_t position, const MemberResult& value,
                                               const Context& context, Word* room) {
  const auto& d = value.end_displacements;
  const ResultFrame frame{MemberFrame{value.start, value.length, value.cos, value.sin}, d, value.axial_bar};
  return result_record(id, position, frame, context.get(), room, [&](Writer& out) {
    std::uint32_t descriptors = write_function(out, value.axial_displacement, value.length, axial_from_ends(d));
    descriptors |= write_function(out, value.deflection, value.length, transverse_from_ends(d)) << kDescriptorBits;
    return descriptors;
  });
}

MemberResult RecordPacking<MemberResult>::unpack(core::Id id, std::size_t position, std::uint32_t header,
                                                 const Word* words, const Context& context) {
  Reader in(words, header, kResultCodesAt, kResultCodes);
  MemberResult value;
  const MemberFrame* table = (header & kFrameFromTable) != 0 ? frame_of(context.get(), id, position) : nullptr;
  MemberFrame frame;
  if (table != nullptr) {
    frame = *table;
  } else {
    frame.start.x = in.number();
    frame.start.y = in.number();
    frame.length = in.number();
    frame.cos = in.number();
    frame.sin = in.number();
  }
  value.start = frame.start;
  value.length = frame.length;
  value.cos = frame.cos;
  value.sin = frame.sin;
  auto& d = value.end_displacements;
  for (double& x : d) x = in.number();
  value.axial_bar = (header & kAxialBar) != 0;
  read_function(in, descriptor_at(header, 0), value.length, axial_from_ends(d), value.axial_displacement);
  read_function(in, descriptor_at(header, 1), value.length, transverse_from_ends(d), value.deflection);
  return value;
}

std::size_t most_record_words(const SinglePieceDiagrams& d) {
  return 1 + most_function_words(1, d.n.size()) + most_function_words(1, d.v.size()) +
         most_function_words(1, d.m.size());
}

std::size_t most_record_words(const SinglePieceDisplacements& d) {
  return 11 + most_function_words(1, d.u.size()) + most_function_words(1, d.w.size());
}

PackedRecord pack_record(core::Id id, std::size_t position, const SinglePieceDiagrams& d, const MemberFrames* frames,
                         Word* room) {
  return diagrams_record(id, position, d.length, frames, room, [&](Writer& out) {
    std::uint32_t descriptors = write_single_piece(out, d.n, d.length, none);
    descriptors |= write_single_piece(out, d.v, d.length, none) << kDescriptorBits;
    const auto from_shear = moment_from_shear(d.v.size() <= kMostCompactCoefficients ? d.v : std::span<const double>());
    descriptors |= write_single_piece(out, d.m, d.length, from_shear) << (2 * kDescriptorBits);
    return descriptors;
  });
}

PackedRecord pack_record(core::Id id, std::size_t position, const SinglePieceDisplacements& d,
                         const MemberFrames* frames, Word* room) {
  const ResultFrame frame{d.frame, d.end_displacements, d.axial_bar};
  const double length = d.frame.length;
  return result_record(id, position, frame, frames, room, [&](Writer& out) {
    std::uint32_t descriptors = write_single_piece(out, d.u, length, axial_from_ends(d.end_displacements));
    descriptors |= write_single_piece(out, d.w, length, transverse_from_ends(d.end_displacements)) << kDescriptorBits;
    return descriptors;
  });
}

}  // namespace corvalith::analysis
