// Values, samples, extremes, integrals, derivatives and sums of piecewise polynomials.

#include "corvalith/fem/piecewise_polynomial.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include "polynomial/piecewise_polynomial_internal.hpp"
#include "polynomial/roots.hpp"

namespace corvalith::fem {
namespace {

// NaN plays two parts below: it is the result for a function without pieces, and it marks an
// extreme for which no candidate has been taken yet.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Coefficients belong to the local variable t = x − start, so the start has to come off before
// Horner's steps.
double piece_value(const PolynomialPiece& piece, double x) {
  return coefficients_value_at(piece.coefficients, x - piece.start);
}

// A NaN best gives way to whatever comes first. After that the comparison is strict, so on a tie
// the earlier position stays, and a NaN candidate cannot displace a number.
bool replaces(double candidate, double best, bool greater) {
  return std::isnan(best) || (greater ? best < candidate : best > candidate);
}

// The same polynomial in t' = x − (start + delta), by repeated synthetic division.
PolynomialCoefficients shifted(PolynomialCoefficients c, double delta) {
  if (delta == 0.0 || c.size() < 2) return c;
  const std::size_t n = c.size();
  // Each pass runs from the top down and settles coefficient i. With (1, 2, 3) and delta 1, the
  // first pass gives (6, 5, 3) and the second (6, 8, 3), which is 1 + 2(t' + 1) + 3(t' + 1)²
  // multiplied out.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = n - 1; j-- > i;) c[j] = c[j] + delta * c[j + 1];
  }
  return c;
}

// The coefficients of the first piece whose closed interval holds mid, expanded about b0.
PolynomialCoefficients piece_coefficients_about(const PiecewisePolynomial& p, double mid, double b0) {
  for (const PolynomialPiece& piece : p.pieces) {
    if (piece.start <= mid && mid <= piece.end) return shifted(piece.coefficients, b0 - piece.start);
  }
  // A position that no piece covers yields an empty list, which coefficients_sum reads as zeros.
  return {};
}

}  // namespace

double coefficients_value_at(std::initializer_list<double> coefficients, double t) {
  // The span is built explicitly to select the span overload; passing the list on as it is would
  // call this function again.
  return coefficients_value_at(std::span<const double>(coefficients.begin(), coefficients.size()), t);
}

PolynomialCoefficients coefficients_antiderivative(const PolynomialCoefficients& coefficients, double c) {
  // The braces make a list of one element, c, which is the value at t = 0. For (2, 6) and c = 1
  // the result is (1, 2, 3).
  PolynomialCoefficients result{c};
  result.reserve(coefficients.size() + 1);
  for (std::size_t i = 0; i < coefficients.size(); ++i) result.push_back(coefficients[i] / static_cast<double>(i + 1));
  return result;
}

PiecewisePolynomial polynomial_single_piece(PolynomialCoefficients coefficients, double length) {
  return PiecewisePolynomial{{PolynomialPiece{std::move(coefficients), 0.0, length}}};
}

PolynomialPiece polynomial_piece(std::span<const double> coefficients, double start, double end) {
  // Sized at once and then filled: appending them one by one checks the room each time.
  PolynomialPiece piece{PolynomialCoefficients(coefficients.size(), 0.0), start, end};
  std::copy(coefficients.begin(), coefficients.end(), piece.coefficients.begin());
  return piece;
}

std::optional<double> polynomial_value_at(const PiecewisePolynomial& p, double x) {
  if (p.pieces.empty()) return std::nullopt;
  const PolynomialPiece& last = p.pieces.back();
  // The pieces are searched as half-open intervals, so at an inner breakpoint the piece on the
  // right gives the value. The very last end would then belong to no piece, hence this test first.
  // With pieces [0, 2] and [2, 5], x = 2 reads the second piece and x = 5 is answered here.
  if (x == last.end) return piece_value(last, x);
  for (const PolynomialPiece& piece : p.pieces) {
    if (piece.start <= x && x < piece.end) return piece_value(piece, x);
  }
  // Reached for x outside the pieces, in a gap between them, or NaN.
  return std::nullopt;
}

double polynomial_value_at_start(const PiecewisePolynomial& p) {
  if (p.pieces.empty()) return nan;
  return coefficients_value_at(p.pieces.front().coefficients, 0.0);
}

double polynomial_value_at_end(const PiecewisePolynomial& p) {
  if (p.pieces.empty()) return nan;
  const PolynomialPiece& last = p.pieces.back();
  return coefficients_value_at(last.coefficients, last.end - last.start);
}

std::vector<PolynomialPoint> polynomial_samples(const PiecewisePolynomial& p, std::size_t n) {
  // At least one step per piece, so that both of its ends are sampled.
  if (n == 0) n = 1;
  std::vector<PolynomialPoint> samples;
  samples.reserve(p.pieces.size() * (n + 1));
  const double count = static_cast<double>(n);
  for (const PolynomialPiece& piece : p.pieces) {
    for (std::size_t j = 0; j <= n; ++j) {
      // The last sample takes the end itself, since start + (end − start) may round to a
      // neighbouring value. Both ends of each piece are sampled, so a shared breakpoint appears
      // twice and a jump there shows: two pieces with n = 4 give 10 points.
      const double x = j < n ? piece.start + (piece.end - piece.start) * (static_cast<double>(j) / count) : piece.end;
      samples.push_back({x, piece_value(piece, x)});
    }
  }
  return samples;
}

namespace {

PolynomialExtremes extremes_of(const PiecewisePolynomial& p, CriticalPointMemo* memo) {
  // Both walk the same candidates, the ends and the derivative's roots, found once per piece.
  PolynomialExtremes found{{nan, nan}, {nan, nan}};
  for (const PolynomialPiece& piece : p.pieces) {
    const auto consider = [&](double x) {
      const double value = piece.coefficients.empty() ? 0.0 : piece_value(piece, x);
      if (replaces(value, found.minimum.value, false)) found.minimum = {x, value};
      if (replaces(value, found.maximum.value, true)) found.maximum = {x, value};
    };
    // The ends go before the roots, so an end is reported when an inner point only equals its
    // value.
    consider(piece.start);
    consider(piece.end);
    const std::size_t size = piece.coefficients.size();
    if (size < 3) continue;  // a constant derivative has no roots
    // The coefficients, then the roots, in room of their own.
    RootScratch room(2 * size);
    // The first half of the room holds the coefficients and the second half the roots. The
    // derivative has at most size − 2 roots, so they fit.
    double* coefficients = room.data();
    for (std::size_t i = 0; i < size; ++i) coefficients[i] = piece.coefficients[i];
    double* roots = coefficients + size;
    // The memo compares the length and the coefficients above the constant term, so pieces that
    // differ by a constant alone share one search. Roots come back relative to the piece's start.
    const std::size_t count = derivative_roots(coefficients, size, piece.end - piece.start, roots, memo);
    for (std::size_t k = 0; k < count; ++k) consider(piece.start + roots[k]);
  }
  return found;
}

}  // namespace

PolynomialExtremes polynomial_extremes(const PiecewisePolynomial& p) {
  return extremes_of(p, nullptr);
}

// The memo is read and updated, so passing the same one for successive functions lets later
// searches reuse earlier roots.
PolynomialExtremes polynomial_extremes(const PiecewisePolynomial& p, CriticalPointMemo& memo) {
  return extremes_of(p, &memo);
}

// The full search finds both extremes; a caller that needs the minimum too saves a search by
// calling polynomial_extremes once.
PolynomialPoint polynomial_maximum(const PiecewisePolynomial& p) {
  return polynomial_extremes(p).maximum;
}

PolynomialPoint polynomial_minimum(const PiecewisePolynomial& p) {
  return polynomial_extremes(p).minimum;
}

std::vector<double> polynomial_zero_crossings(const PiecewisePolynomial& p) {
  std::vector<double> crossings;
  for (const PolynomialPiece& piece : p.pieces) {
    for (double t : real_roots(piece.coefficients, piece.end - piece.start)) {
      const double x = piece.start + t;
      // Keeps the list strictly ascending, so a position already passed is not listed again. The
      // roots are sign changes inside a piece; touching zero without changing sign does not count.
      if (crossings.empty() || x > crossings.back()) crossings.push_back(x);
    }
  }
  return crossings;
}

double polynomial_integral(const PiecewisePolynomial& p) {
  if (p.pieces.empty()) return nan;
  // The end value of the antiderivative from 0, piece by piece.
  double constant = 0.0;
  for (const PolynomialPiece& piece : p.pieces) {
    // The running sum is added last, as in Horner's final step, so the result matches the end
    // value of polynomial_antiderivative(p, 0).
    constant = coefficients_integral(piece.coefficients, piece.end - piece.start) + constant;
  }
  return constant;
}

double polynomial_antiderivative_integral(const PiecewisePolynomial& p, double c) {
  if (p.pieces.empty()) return nan;
  // Two values travel along the pieces: constant is the antiderivative at the current piece's
  // start, integral the area under it so far. For p = 2 on [0, 3] and c = 1, the antiderivative 1
  // + 2t adds 12 to integral and leaves constant at 7.
  double constant = c;
  double integral = 0.0;
  for (const PolynomialPiece& piece : p.pieces) {
    const PolynomialCoefficients& q = piece.coefficients;
    const double t = piece.end - piece.start;
    integral = coefficients_antiderivative_integral(q, constant, t) + integral;
    // The antiderivative's value at the piece's end starts the next piece.
    double value = 0.0;
    for (std::size_t i = q.size() + 1; i-- > 0;) value = value * t + antiderivative_coefficient(q, constant, i);
    constant = value;
  }
  return integral;
}

PiecewisePolynomial polynomial_antiderivative(const PiecewisePolynomial& p, double c) {
  PiecewisePolynomial result;
  result.pieces.reserve(p.pieces.size());
  double constant = c;
  for (const PolynomialPiece& piece : p.pieces) {
    PolynomialPiece integrated{coefficients_antiderivative(piece.coefficients, constant), piece.start, piece.end};
    // Carrying the end value over makes the result continuous even where p jumps. From c = 1, the
    // value 2 on [0, 3] gives (1, 2) and ends at 7; the value 4 on [3, 5] then gives (7, 4). It
    // must be read before the move below empties integrated.
    constant = coefficients_value_at(integrated.coefficients, integrated.end - integrated.start);
    result.pieces.push_back(std::move(integrated));
  }
  return result;
}

PiecewisePolynomial polynomial_antiderivative(PiecewisePolynomial&& p, double c) {
  double constant = c;
  for (PolynomialPiece& piece : p.pieces) {
    PolynomialCoefficients& coefficients = piece.coefficients;
    coefficients.push_back(0.0);
    // Going down from the top, each coefficient is read before it is overwritten, so no second
    // list is needed.
    for (std::size_t i = coefficients.size() - 1; i > 0; --i) {
      coefficients[i] = coefficients[i - 1] / static_cast<double>(i);
    }
    coefficients[0] = constant;
    constant = coefficients_value_at(coefficients, piece.end - piece.start);
  }
  return std::move(p);
}

PiecewisePolynomial polynomial_derivative(const PiecewisePolynomial& p) {
  PiecewisePolynomial result;
  result.pieces.reserve(p.pieces.size());
  for (const PolynomialPiece& piece : p.pieces) {
    PolynomialCoefficients d;
    if (piece.coefficients.size() < 2) {
      // A constant or empty piece keeps its interval with an explicit 0, so the derivative has the
      // same pieces as p. Jumps between pieces leave no trace in it.
      d.push_back(0.0);
    } else {
      for (std::size_t i = 1; i < piece.coefficients.size(); ++i)
        d.push_back(static_cast<double>(i) * piece.coefficients[i]);
    }
    result.pieces.push_back({std::move(d), piece.start, piece.end});
  }
  return result;
}

PiecewisePolynomial polynomial_scale(const PiecewisePolynomial& p, double factor) {
  // The explicit copy leaves p untouched and, as a temporary, selects the in-place overload.
  return polynomial_scale(PiecewisePolynomial(p), factor);
}

PiecewisePolynomial polynomial_scale(PiecewisePolynomial&& p, double factor) {
  for (PolynomialPiece& piece : p.pieces) {
    for (double& c : piece.coefficients) c *= factor;
  }
  return std::move(p);
}

PiecewisePolynomial polynomial_add_linear(const PiecewisePolynomial& p, double a, double b) {
  return polynomial_add_linear(PiecewisePolynomial(p), a, b);
}

PiecewisePolynomial polynomial_add_linear(PiecewisePolynomial&& p, double a, double b) {
  for (PolynomialPiece& piece : p.pieces) {
    // Both coefficients are written below, so a constant or empty piece is first filled up with
    // zeros.
    if (piece.coefficients.size() < 2) piece.coefficients.resize(2, 0.0);
    // In the local variable, a + b·x is (a + b·start) + b·t. With a = 1, b = 2 and start = 3, the
    // piece gains 7 and 2.
    piece.coefficients[0] += a + b * piece.start;
    piece.coefficients[1] += b;
  }
  return std::move(p);
}

namespace {

bool same_bits(double a, double b) {
  // Equality alone takes 0 and −0 for the same; the sign tells them apart. NaN equals nothing, so
  // a NaN bound leads to the general path.
  return a == b && std::signbit(a) == std::signbit(b);
}

// Both functions on the same contiguous, strictly increasing pieces: then every
// piece of the sum is the sum of the two pieces at the same place, unshifted.
bool same_contiguous_pieces(const PiecewisePolynomial& p, const PiecewisePolynomial& q) {
  if (p.pieces.size() != q.pieces.size()) return false;
  for (std::size_t i = 0; i < p.pieces.size(); ++i) {
    const PolynomialPiece& a = p.pieces[i];
    const PolynomialPiece& b = q.pieces[i];
    // Empty or reversed pieces are refused here because the general path leaves them out of the
    // sum.
    if (!same_bits(a.start, b.start) || !same_bits(a.end, b.end) || !(a.start < a.end)) return false;
    if (i > 0 && !same_bits(p.pieces[i - 1].end, a.start)) return false;
  }
  return true;
}

PolynomialCoefficients coefficients_sum(const PolynomialCoefficients& pc, const PolynomialCoefficients& qc,
                                        double factor) {
  PolynomialCoefficients sum(std::max(pc.size(), qc.size()), 0.0);
  for (std::size_t j = 0; j < sum.size(); ++j) {
    const double pj = j < pc.size() ? pc[j] : 0.0;
    const double qj = j < qc.size() ? qc[j] : 0.0;
    // The factor applies to q alone, so −1 gives the difference: (1, 2) and (3, 4, 5) become (−2,
    // −2, −5).
    sum[j] = pj + factor * qj;
  }
  return sum;
}

}  // namespace

PiecewisePolynomial polynomial_combine(const PiecewisePolynomial& p, const PiecewisePolynomial& q, double factor) {
  // On matching pieces no shift is needed, which spares the sorting and the search for each
  // interval.
  if (same_contiguous_pieces(p, q)) {
    PiecewisePolynomial result;
    result.pieces.reserve(p.pieces.size());
    for (std::size_t i = 0; i < p.pieces.size(); ++i) {
      const PolynomialPiece& piece = p.pieces[i];
      result.pieces.push_back(
          {coefficients_sum(piece.coefficients, q.pieces[i].coefficients, factor), piece.start, piece.end});
    }
    return result;
  }
  std::vector<double> breakpoints;
  // Pointers, because a list of the functions themselves would copy both.
  for (const PiecewisePolynomial* f : {&p, &q}) {
    for (const PolynomialPiece& piece : f->pieces) {
      breakpoints.push_back(piece.start);
      breakpoints.push_back(piece.end);
    }
  }
  // A NaN bound sorts last, so it only bounds pieces that the test b1 > b0 skips.
  std::sort(breakpoints.begin(), breakpoints.end(),
            [](double a, double b) { return (std::isnan(b) && !std::isnan(a)) || a < b; });
  // Removes exact duplicates, which the sort has made neighbours. Bounds that differ by rounding
  // both stay and enclose a very short piece.
  breakpoints.erase(std::unique(breakpoints.begin(), breakpoints.end()), breakpoints.end());

  PiecewisePolynomial result;
  for (std::size_t i = 0; i + 1 < breakpoints.size(); ++i) {
    const double b0 = breakpoints[i];
    const double b1 = breakpoints[i + 1];
    if (!(b1 > b0)) continue;
    // The middle identifies the piece of each function, whereas a breakpoint may belong to two.
    // With p on [0, 4] and q split at 1, the interval from 1 to 4 has its middle at 2.5, and p is
    // expanded anew about 1.
    const double mid = (b0 + b1) * 0.5;
    const PolynomialCoefficients pc = piece_coefficients_about(p, mid, b0);
    const PolynomialCoefficients qc = piece_coefficients_about(q, mid, b0);
    // Where neither function has a piece, the sum is an empty list, which evaluates to 0, so a gap
    // common to both becomes a piece of its own.
    result.pieces.push_back({coefficients_sum(pc, qc, factor), b0, b1});
  }
  return result;
}

}  // namespace corvalith::fem
