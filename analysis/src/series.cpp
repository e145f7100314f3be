// A series as a polynomial piece, and the test for a function of one piece that starts at 0.

#include "series.hpp"

#include <bit>
#include <cstdint>
#include <span>

namespace corvalith::analysis {

fem::PolynomialPiece series_piece(const Series& s, double start, double end) {
  return fem::polynomial_piece(std::span<const double>(s.c.data(), s.size), start, end);
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool single_piece_from_zero(const fem::PiecewisePolynomial& p, double length) {
  if (p.pieces.size() != 1 || !(0.0 < length)) return false;
  const fem::PolynomialPiece& piece = p.pieces.front();
  return piece.coefficients.size() <= kLongestLoadPiece && same_bits(piece.start, 0.0) && same_bits(piece.end, length);
}

}  // namespace corvalith::analysis
