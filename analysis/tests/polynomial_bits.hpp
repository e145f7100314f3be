// Test expectations that two polynomial functions agree to the bit, for the fast
// paths that must give exactly what the general operations give.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::analysis {

// Every bound and coefficient with its bits, so that a sign of zero or a last digit shows.
inline void expect_same_bits(const fem::PiecewisePolynomial& a, const fem::PiecewisePolynomial& b,
                             const std::string& what) {
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  ASSERT_EQ(a.pieces.size(), b.pieces.size()) << what;
  for (std::size_t k = 0; k < a.pieces.size(); ++k) {
    const fem::PolynomialPiece& p = a.pieces[k];
    const fem::PolynomialPiece& q = b.pieces[k];
    EXPECT_EQ(bits(p.start), bits(q.start)) << what << " piece " << k;
    EXPECT_EQ(bits(p.end), bits(q.end)) << what << " piece " << k;
    ASSERT_EQ(p.coefficients.size(), q.coefficients.size()) << what << " piece " << k;
    for (std::size_t j = 0; j < p.coefficients.size(); ++j) {
      EXPECT_EQ(bits(p.coefficients[j]), bits(q.coefficients[j])) << what << " piece " << k << " c" << j;
    }
  }
}

}  // namespace corvalith::analysis
