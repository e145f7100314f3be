#include "series.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace corvalith::analysis {

fem::PolynomialPiece series_piece(const Series& s, double start, double end) {
  // Sized at once and then filled: appending them one by one checks the room each time.
  fem::PolynomialPiece piece{fem::PolynomialCoefficients(s.size, 0.0), start, end};
  std::copy(s.c.begin(), s.c.begin() + static_cast<std::ptrdiff_t>(s.size), piece.coefficients.begin());
  return piece;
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
