// Member extremes from the axis and the chord, null values, and the streamed text equal to the tree's.

#include "member_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corvalith/documents/json_text.hpp"
#include "json_text_internal.hpp"

namespace corvalith::documents {
namespace {

using fem::PiecewisePolynomial;
using fem::PolynomialPiece;

// Checks the JSON for one member: the extremes of its force diagrams and its largest deflection,
// measured from the axis and from the chord between the deflected ends. Short polynomials with
// extremes known by hand go in through the two helpers, and the entry is read back from the JSON
// tree. A further test writes the same entry through the stream writer and expects identical text,
// so the two ways of writing must change together. The last test covers the choice between maximum
// and minimum behind a largest magnitude. Coefficients run from the constant term upwards.
PiecewisePolynomial one_piece(const std::vector<double>& coefficients, double length) {
  return fem::polynomial_single_piece(coefficients, length);
}

// Sets just the deflection and the length, the parts of the result these tests depend on; the
// length is what the chord is drawn over.
analysis::MemberResult deflected(PiecewisePolynomial w, double length) {
  analysis::MemberResult result;
  result.deflection = std::move(w);
  result.length = length;
  return result;
}

// The max pair is measured from the undeformed axis, the chord pair from the straight line joining
// the deflected ends. Values are signed, not magnitudes.
struct DeflectionCase {
  std::string name;
  PiecewisePolynomial w;
  double length;
  double max_x, max_value;
  double chord_x, chord_value;
};

TEST(MemberResultJson, DeflectionFromAxisAndFromChord) {
  // Simply supported beam under uniform load: c·(L³x − 2Lx³ + x⁴), ends at rest.
  const double c = -1e-4;
  // Cantilever under a tip load: k·(3Lx² − x³) with L = 2; the chord runs to the tip.
  const double k = -1e-3;
  // The tip moves by 16k = -0.016 over a length of 2, so the chord falls by 0.008 per metre and
  // subtracting it adds 0.008x. Setting the derivative to zero gives 12x - 3x² = 8, whose root
  // inside the member is 2 - 2/√3, about 0.845.
  const double cantilever_x = 2.0 - 2.0 / std::sqrt(3.0);
  const double cantilever_chord =
      k * (6.0 * cantilever_x * cantilever_x - std::pow(cantilever_x, 3)) + 0.008 * cantilever_x;
  // Antisymmetric shape with equal magnitudes: the maximum is reported.
  PiecewisePolynomial zigzag{{PolynomialPiece{{0.0, 1.0}, 0.0, 1.0}, PolynomialPiece{{1.0, -2.0}, 1.0, 2.0}}};
  // The zigzag climbs to 1 at x = 1 and ends at -1, its second piece counting x from its own
  // start. Its chord has slope -0.5 and stands at -0.5 in the middle, hence 1.5. In the last row 1
  // + 2x reaches 3, and a flat chord at 1 leaves 2.
  const std::vector<DeflectionCase> cases = {
      {"simply supported", one_piece({0.0, c * 64.0, 0.0, -8.0 * c, c}, 4.0), 4.0, 2.0, 80.0 * c, 2.0, 80.0 * c},
      {"cantilever", one_piece({0.0, 0.0, 6.0 * k, -k}, 2.0), 2.0, 2.0, 16.0 * k, cantilever_x, cantilever_chord},
      {"antisymmetric", zigzag, 2.0, 1.0, 1.0, 1.0, 1.5},
      // Without a positive length the chord is flat through the start value.
      {"zero length", one_piece({1.0, 2.0}, 1.0), 0.0, 1.0, 3.0, 1.0, 2.0},
  };
  analysis::MemberDiagrams diagrams;
  for (const DeflectionCase& test : cases) {
    SCOPED_TRACE(test.name);
    const analysis::MemberResult result = deflected(test.w, test.length);
    const nlohmann::json entry = member_result_json(5, diagrams, &result);
    const nlohmann::json& max = entry["deflection"]["max"];
    const nlohmann::json& chord = entry["deflection"]["max_from_chord"];
    EXPECT_NEAR(max["x"].get<double>(), test.max_x, 1e-9);
    EXPECT_NEAR(max["value"].get<double>(), test.max_value, 1e-15);
    // A smooth extreme is flat, so a small error in x hardly moves the value; that allows a looser
    // bound for the position than for the value.
    EXPECT_NEAR(chord["x"].get<double>(), test.chord_x, 1e-7);
    EXPECT_NEAR(chord["value"].get<double>(), test.chord_value, 1e-15);
  }
}

TEST(MemberResultJson, SimplySupportedBeamHasTheSameExtremeFromAxisAndChord) {
  const double c = -1e-4;
  const analysis::MemberResult result = deflected(one_piece({0.0, c * 64.0, 0.0, -8.0 * c, c}, 4.0), 4.0);
  const nlohmann::json entry = member_result_json(1, {}, &result);
  // Both ends stay at zero, so chord and axis coincide and the two entries must agree exactly, in
  // position as well as value.
  EXPECT_EQ(entry["deflection"]["max"], entry["deflection"]["max_from_chord"]);
  EXPECT_LT(entry["deflection"]["max"]["value"].get<double>(), 0.0);
}

TEST(MemberResultJson, WithoutMemberResultOrPiecesValuesAreNull) {
  analysis::MemberDiagrams diagrams;
  diagrams.length = 3.0;
  diagrams.m = one_piece({0.0, 2.0, -1.0}, 3.0);  // max 1 at x 1, min -3 at x 3
  // A null member result turns the whole deflection into null. A diagram without pieces keeps its
  // max and min objects and has null inside them.
  EXPECT_EQ(compact_json(member_result_json(7, diagrams, nullptr)),
            "{\"deflection\":null,\"length\":3.0,"
            "\"m\":{\"max\":{\"value\":1.0,\"x\":1.0},\"min\":{\"value\":-3.0,\"x\":3.0}},\"member\":7,"
            "\"n\":{\"max\":{\"value\":null,\"x\":null},\"min\":{\"value\":null,\"x\":null}},"
            "\"v\":{\"max\":{\"value\":null,\"x\":null},\"min\":{\"value\":null,\"x\":null}}}");
}

TEST(MemberResultJson, WrittenStraightOutIsTheTreeText) {
  analysis::MemberDiagrams diagrams;
  diagrams.length = 4.0;
  diagrams.n = one_piece({-3.5}, 4.0);
  diagrams.v = one_piece({2.0, -1.0}, 4.0);
  diagrams.m = one_piece({0.0, 2.0, -0.5}, 4.0);
  const analysis::MemberResult result = deflected(one_piece({0.0, -6.4e-3, 0.0, 8e-4, -1e-4}, 4.0), 4.0);
  analysis::MemberDiagrams empty;
  // A length that is not a number must also come out the same in both ways of writing.
  empty.length = std::nan("");
  // Holds a reference and a pointer to the locals above, which outlive the loop.
  struct Case {
    const char* name;
    const analysis::MemberDiagrams& diagrams;
    const analysis::MemberResult* result;
  };
  for (const Case& test : {Case{"with deflection", diagrams, &result}, Case{"without deflection", diagrams, nullptr},
                           Case{"no pieces, no length", empty, &result}}) {
    // Indent 2 is compared with the pretty text, -1 with the compact text.
    for (const int indent : {2, -1}) {
      SCOPED_TRACE(std::string(test.name) + (indent < 0 ? " compact" : " pretty"));
      std::string out;
      JsonStreamWriter w([&](std::string_view piece) { out += piece; }, indent);
      write_member_result(w, 9, test.diagrams, test.result);
      // Has to come before the comparison, so that any text still held by the writer reaches
      // `out`.
      w.flush();
      const nlohmann::json tree = member_result_json(9, test.diagrams, test.result);
      EXPECT_EQ(out, indent < 0 ? compact_json(tree) : pretty_json(tree));
    }
  }
}

TEST(LargestMagnitude, MinimumWinsOnlyWhenStrictlyLarger) {
  struct Case {
    PiecewisePolynomial f;
    double x, value;
  };
  const std::vector<Case> cases = {
      {one_piece({-5.0, 1.0}, 4.0), 0.0, -5.0},  // -5 .. -1
      {one_piece({-2.0, 1.0}, 4.0), 4.0, 2.0},   // -2 .. 2: a tie keeps the maximum
      {one_piece({1.0, 1.0}, 4.0), 4.0, 5.0},
  };
  for (const Case& test : cases) {
    const fem::PolynomialPoint point = largest_magnitude(test.f);
    EXPECT_EQ(point.x, test.x);
    EXPECT_EQ(point.value, test.value);
  }
  // Without pieces there is no extreme; the value is NaN, which json_quantity writes as null.
  EXPECT_TRUE(std::isnan(largest_magnitude({}).value));
}

}  // namespace
}  // namespace corvalith::documents
