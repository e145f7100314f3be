// Every record comes back with the bits it went in with: zeros of both signs,
// NaN payloads, coefficients that only look predictable, functions of many
// pieces or coefficients, frames that differ from the shared one by a sign.
// The records packed straight from coefficients are the records packed from
// values.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "polynomial_bits.hpp"
#include "result_record_packing.hpp"

namespace corvalith::analysis {
namespace {

// Packs displacements, end forces, diagrams and member results into 64-bit words, unpacks them and
// compares bit patterns, because == takes −0 for +0 and finds a NaN unequal to itself. round_trip
// carries a value through both steps under one id and one context, and the tests feed it values
// that nearly match a predictable one. Member results go through with no shared frame, a matching
// one and ones that must not stand in for their own. The last test packs the same functions twice,
// from bare coefficients and from a value, and compares the stored words.
std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// A quiet NaN with a payload in its low bits; code that swapped it for the standard NaN would
// change the pattern and be caught.
const double kNaN = std::bit_cast<double>(std::uint64_t{0x7ff80000deadbeef});
const double kInf = std::numeric_limits<double>::infinity();
// The smallest subnormal, which arithmetic that flushes subnormals would turn into zero.
const double kTiny = std::numeric_limits<double>::denorm_min();

// The buffer is sized by the upper bound most_words gives before packing, and the record may use
// fewer words. The header is not in the buffer, so it has to be handed to unpack separately, with
// the same id and context that pack saw. The default id 7 is the one the tests register their
// frames under.
template <typename Value>
Value round_trip(const Value& value, const typename RecordPacking<Value>::Context& context = {}, core::Id id = 7) {
  std::vector<std::uint64_t> room(RecordPacking<Value>::most_words(value));
  const PackedRecord record = RecordPacking<Value>::pack(id, 0, value, context, room.data());
  EXPECT_LE(record.words, room.size());
  // The header has to leave its top bit clear, so 0x7fffffff is the largest allowed.
  EXPECT_LT(record.header, 1u << 31);
  return RecordPacking<Value>::unpack(id, 0, record.header, room.data(), context);
}

void expect_same_record_bits(const MemberDiagrams& a, const MemberDiagrams& b, const std::string& what) {
  EXPECT_EQ(bits(a.length), bits(b.length)) << what;
  expect_same_bits(a.n, b.n, what + " n");
  expect_same_bits(a.v, b.v, what + " v");
  expect_same_bits(a.m, b.m, what + " m");
}

// The numbers are compared by bits and only the flag by value. Both displacement functions go
// through the piecewise comparison, so a failure names u or w.
void expect_same_record_bits(const MemberResult& a, const MemberResult& b, const std::string& what) {
  for (const auto& [x, y] : {std::pair{a.start.x, b.start.x},
                             {a.start.y, b.start.y},
                             {a.length, b.length},
                             {a.cos, b.cos},
                             {a.sin, b.sin}}) {
    EXPECT_EQ(bits(x), bits(y)) << what;
  }
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(bits(a.end_displacements[i]), bits(b.end_displacements[i])) << what;
  EXPECT_EQ(a.axial_bar, b.axial_bar) << what;
  expect_same_bits(a.axial_displacement, b.axial_displacement, what + " u");
  expect_same_bits(a.deflection, b.deflection, what + " w");
}

// One piece over [0, length], with coefficients in rising powers: {7.5, v1} stands for 7.5 + v1·x.
fem::PiecewisePolynomial one_piece(std::vector<double> c, double length) {
  return fem::PiecewisePolynomial{{fem::polynomial_piece(c, 0.0, length)}};
}

TEST(ResultRecordPacking, NodalDisplacementsKeepWhichComponentsThereAre) {
  // The counter is a mask of the components present: bit 0 is ux, bit 1 uy, bit 2 rz. With 5, ux
  // and rz are set and uy has to come back empty. A present −0 must not be mistaken for an absent
  // component.
  for (int present = 0; present < 8; ++present) {
    NodalDisplacement d;
    if ((present & 1) != 0) d.ux = -0.0;
    if ((present & 2) != 0) d.uy = kNaN;
    if ((present & 4) != 0) d.rz = 1e-300;
    const NodalDisplacement back = round_trip(d);
    EXPECT_EQ(back.ux.has_value(), d.ux.has_value()) << present;
    EXPECT_EQ(back.uy.has_value(), d.uy.has_value()) << present;
    EXPECT_EQ(back.rz.has_value(), d.rz.has_value()) << present;
    if (d.ux) {
      EXPECT_EQ(bits(*back.ux), bits(-0.0));
    }
    if (d.uy) {
      EXPECT_EQ(bits(*back.uy), bits(kNaN));
    }
    if (d.rz) {
      // A plain comparison is enough here, since a finite number other than zero has one bit
      // pattern.
      EXPECT_EQ(*back.rz, 1e-300);
    }
  }
}

TEST(ResultRecordPacking, InternalEndForcesAreLeftOutOnlyWhenTheyAreTheEndForcesTurned) {
  MemberEndForces turned;
  // Turning flips the sign of N and M at the start and of V at the end and keeps the other three:
  // local[0] = +0 gives start N = −0, and local[4] = +∞ gives end V = −∞.
  turned.local = {0.0, -0.0, kNaN, 5.0, kInf, -7.0};
  turned.start = InternalForces{-0.0, -0.0, -kNaN};
  turned.end = InternalForces{5.0, -kInf, -7.0};
  // Differs from the turned forces only in the sign of one zero. A comparison by value would find
  // them equal, leave the internal forces out and bring back −0 instead of +0.
  MemberEndForces not_turned = turned;
  not_turned.start.n = 0.0;  // −(+0) is −0
  for (const MemberEndForces& f : {turned, not_turned}) {
    const MemberEndForces back = round_trip(f);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(bits(back.local[i]), bits(f.local[i]));
    for (const auto& [x, y] : {std::pair{back.start.n, f.start.n},
                               {back.start.v, f.start.v},
                               {back.start.m, f.start.m},
                               {back.end.n, f.end.n},
                               {back.end.v, f.end.v},
                               {back.end.m, f.end.m}}) {
      EXPECT_EQ(bits(x), bits(y));
    }
  }
}

TEST(ResultRecordPacking, DiagramsComeBackToTheBit) {
  const double l = 3.7;
  struct Case {
    std::string name;
    MemberDiagrams d;
  };
  // With V = 7.5 + v1·x the moment's linear coefficient must be 7.5 and its quadratic one v1 / 2 =
  // −617.2839. The constant −3.25 does not follow from V and has to be stored.
  const double v1 = -1234.5678;
  std::vector<Case> cases;
  // M the antiderivative of V, coefficient for coefficient, as a member's are.
  cases.push_back({"predicted moment",
                   {one_piece({-0.0, 0.0, -0.0}, l), one_piece({7.5, v1, 0.0}, l),
                    one_piece({-3.25, 7.5, v1 / 2.0, 0.0 / 3.0}, l), l}});
  // One last bit away from the antiderivative: written out.
  cases.push_back(
      {"near prediction",
       {one_piece({1.0}, l), one_piece({7.5, v1}, l), one_piece({-3.25, std::nextafter(7.5, 8.0), v1 / 2.0}, l), l}});
  // Here V starts with −∞ while the moment's linear coefficient is a NaN, so the prediction misses
  // and the NaN payload must be kept.
  cases.push_back(
      {"non-finite", {one_piece({kNaN, kInf}, l), one_piece({-kInf, kTiny}, l), one_piece({kNaN, kNaN}, l), l}});
  // Nine, seven and twelve coefficients, where the cases above have at most four.
  cases.push_back({"long pieces",
                   {one_piece({1, 2, 3, 4, 5, 6, 7, 8, 9}, l), one_piece({0, 0, 0, 0, 0, 0, 0}, l),
                    one_piece({-0.0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, l), l}});
  // Three kinds of emptiness meet in this case: a middle piece without coefficients, a V without
  // pieces and an M whose single piece has no coefficients.
  fem::PiecewisePolynomial pieces;
  pieces.pieces.push_back(fem::polynomial_piece(std::vector<double>{1.0, -0.0}, 0.0, 1.0));
  pieces.pieces.push_back(fem::polynomial_piece(std::vector<double>{}, 1.0, 2.5));
  pieces.pieces.push_back(fem::polynomial_piece(std::vector<double>{0.0, 3.0}, 2.5, l));
  cases.push_back({"pieces", {pieces, fem::PiecewisePolynomial{}, one_piece({}, l), l}});
  // Not the compact form: a start of −0, an end short of the length.
  cases.push_back({"off bounds",
                   {fem::PiecewisePolynomial{{fem::polynomial_piece(std::vector<double>{1.0}, -0.0, l)}},
                    fem::PiecewisePolynomial{{fem::polynomial_piece(std::vector<double>{2.0}, 0.0, 3.0)}},
                    one_piece({1.0, 2.0}, l), l}});
  cases.push_back({"zero length", {one_piece({1.0}, 0.0), one_piece({2.0}, 0.0), one_piece({3.0}, 0.0), 0.0}});

  // The frame shares its length with every case but the last, whose length is 0; that one must not
  // come back with 3.7.
  auto frames = std::make_shared<MemberFrames>();
  frames->add(7, MemberFrame{{1.0, 2.0}, l, 1.0, 0.0});
  for (const Case& c : cases) {
    expect_same_record_bits(round_trip(c.d), c.d, c.name);
    expect_same_record_bits(round_trip(c.d, frames), c.d, c.name + " with frames");
  }
}

TEST(ResultRecordPacking, DisplacementFunctionsAndFramesComeBackToTheBit) {
  const double l = 6.0;
  MemberResult r;
  r.start = {-0.0, 3.5};
  r.length = l;
  r.cos = 0.0;
  r.sin = 1.0;
  r.end_displacements = {1e-3, -2e-3, 4e-4, -0.0, kNaN, 5e-4};
  // u and w start from the end displacements and w's slope is the start rotation, as they are made.
  r.axial_displacement = one_piece({1e-3, 2e-5, 0.0, -0.0}, l);
  r.deflection = one_piece({-2e-3, 4e-4, 1e-5, -3e-7, 0.0, -0.0}, l);
  // The first two coefficients of w are the right numbers in swapped places, 4e-4 before −2e-3, so
  // neither can be made from the end displacements.
  MemberResult unlike = r;
  unlike.axial_displacement = one_piece({-0.0, 1e-3}, l);  // a −0 start is coded as a zero, not made again
  unlike.deflection = one_piece({4e-4, -2e-3, 1, 2, 3, 4, 5}, l);
  unlike.axial_bar = true;
  // The second piece runs from 6 to 12, past the member's length, so w is no longer one piece over
  // [0, l].
  MemberResult pieces = r;
  pieces.deflection.pieces.push_back(fem::polynomial_piece(std::vector<double>{1.0, 2.0}, l, 2 * l));

  auto same_frame = std::make_shared<MemberFrames>();
  same_frame->add(7, MemberFrame{r.start, r.length, r.cos, r.sin});
  // The start x is +0 here and −0 in the result. The two are equal by value, yet using this frame
  // would lose the sign.
  auto other_sign = std::make_shared<MemberFrames>();
  other_sign->add(7, MemberFrame{{0.0, 3.5}, r.length, r.cos, r.sin});
  // Holds the right geometry under id 8, while the record is packed under id 7.
  auto other_member = std::make_shared<MemberFrames>();
  other_member->add(8, MemberFrame{r.start, r.length, r.cos, r.sin});
  for (const auto& [name, result] : {std::pair{"made", r}, {"unlike", unlike}, {"pieces", pieces}}) {
    for (const SharedMemberFrames& frames : {SharedMemberFrames{}, SharedMemberFrames(same_frame),
                                             SharedMemberFrames(other_sign), SharedMemberFrames(other_member)}) {
      expect_same_record_bits(round_trip(result, frames), result, name);
    }
  }
}

TEST(ResultRecordPacking, RecordsPackedFromCoefficientsAreThoseOfTheValues) {
  const double l = 2.5;
  auto frames = std::make_shared<MemberFrames>();
  frames->add(7, MemberFrame{{1.0, 1.0}, l, 0.6, 0.8});
  const std::array<double, 3> n{-4.0, 0.0, -0.0};
  const std::array<double, 3> v{3.0, -2.0, 0.0};
  // This moment follows from v: the coefficients 3, −2 / 2 = −1 and 0 / 3 = 0 match, leaving only
  // the constant 1 free. long_m does not follow, having 2 where v starts with 3.
  const std::array<double, 4> m{1.0, 3.0, -1.0, 0.0};
  const std::array<double, 8> long_m{1, 2, 3, 4, 5, 6, 7, 8};
  const std::array<double, 4> u{1e-3, 2e-5, 0.0, -0.0};
  const std::array<double, 6> w{-2e-3, 4e-4, 1e-5, -3e-7, 0.0, -0.0};
  for (const SharedMemberFrames& context : {SharedMemberFrames{}, SharedMemberFrames(frames)}) {
    for (const std::span<const double> moment : {std::span<const double>(m), std::span<const double>(long_m)}) {
      const SinglePieceDiagrams parts{n, v, moment, l};
      const MemberDiagrams value{one_piece({n.begin(), n.end()}, l), one_piece({v.begin(), v.end()}, l),
                                 one_piece({moment.begin(), moment.end()}, l), l};
      // The two upper bounds come from different functions and need not agree, so only the words
      // in use are compared below.
      std::vector<std::uint64_t> a(most_record_words(parts)), b(RecordPacking<MemberDiagrams>::most_words(value));
      const PackedRecord from_parts = pack_record(7, 0, parts, context.get(), a.data());
      const PackedRecord from_value = RecordPacking<MemberDiagrams>::pack(7, 0, value, context, b.data());
      EXPECT_EQ(from_parts.header, from_value.header);
      // This must stop the test on a mismatch, because the comparison after it reads that many
      // words from both buffers.
      ASSERT_EQ(from_parts.words, from_value.words);
      EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(from_parts.words), b.begin()));
    }
    // The first three end displacements repeat u[0], w[0] and w[1], so the predictable start of
    // both functions is exercised on each road.
    SinglePieceDisplacements parts{u, w, {{1.0, 1.0}, l, 0.6, 0.8}, {1e-3, -2e-3, 4e-4, 0.0, 0.0, 0.0}, false};
    MemberResult value;
    value.axial_displacement = one_piece({u.begin(), u.end()}, l);
    value.deflection = one_piece({w.begin(), w.end()}, l);
    value.start = parts.frame.start;
    value.length = l;
    value.cos = 0.6;
    value.sin = 0.8;
    value.end_displacements = parts.end_displacements;
    std::vector<std::uint64_t> a(most_record_words(parts)), b(RecordPacking<MemberResult>::most_words(value));
    const PackedRecord from_parts = pack_record(7, 0, parts, context.get(), a.data());
    const PackedRecord from_value = RecordPacking<MemberResult>::pack(7, 0, value, context, b.data());
    EXPECT_EQ(from_parts.header, from_value.header);
    ASSERT_EQ(from_parts.words, from_value.words);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(from_parts.words), b.begin()));
  }
}

}  // namespace
}  // namespace corvalith::analysis
