// Upper bounds of |p| from Bernstein coefficients, refined by halving the interval
// where the bound is still above the limit. A search for the extremes bisects
// several times per piece; most members of a large model cannot beat the largest
// value found so far, and these bounds show that for a few dozen operations.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::fem {
namespace {

constexpr std::size_t max_size = 8;  // coefficients a bound is tried for
constexpr int max_depth = 12;        // halvings of one piece's interval, nested
constexpr int max_halvings = 48;     // and in all: a bound costs a bounded effort
constexpr double eps = std::numeric_limits<double>::epsilon();
// Covers, with a wide margin, the rounding of Horner's evaluation at any position the
// search can take and of the conversions below, relative to Σ|cᵢ|·tⁱ; and, for steps
// among the subnormal numbers, where a rounding error is absolute, the same in units of
// the smallest one, times Σ tᵏ for the multiplications by t that follow such a step.
constexpr double relative_slack = 1e-12;
constexpr double subnormal_slack = 4096 * std::numeric_limits<double>::denorm_min();

using Bernstein = std::array<double, max_size>;

double largest_magnitude_of(const Bernstein& b, std::size_t size) {
  double largest = 0.0;
  for (std::size_t i = 0; i < size; ++i) largest = std::max(largest, std::fabs(b[i]));
  return largest;
}

// The Bernstein coefficients of the two halves of the interval (de Casteljau at ½).
void halve(const Bernstein& b, std::size_t size, Bernstein& left, Bernstein& right) {
  Bernstein work = b;
  for (std::size_t level = 0; level < size; ++level) {
    left[level] = work[0];
    right[size - 1 - level] = work[size - 1 - level];
    for (std::size_t i = 0; i + 1 < size - level; ++i) work[i] = (work[i] + work[i + 1]) * 0.5;
  }
}

// Whether |b| ≤ limit everywhere on its interval, halving it where needed while the
// depth and the halvings left allow.
bool within(const Bernstein& b, std::size_t size, double limit, int depth, int& halvings_left) {
  if (largest_magnitude_of(b, size) <= limit) return true;
  // An end value above the limit is a value the polynomial takes there: no halving can help.
  if (std::fabs(b[0]) > limit || std::fabs(b[size - 1]) > limit) return false;
  if (depth == max_depth || halvings_left == 0) return false;
  --halvings_left;
  Bernstein left;
  Bernstein right;
  halve(b, size, left, right);
  return within(left, size, limit, depth + 1, halvings_left) && within(right, size, limit, depth + 1, halvings_left);
}

// One piece: every value Horner gives at t = (start + r) − start for r in [0, h],
// or at t = h, where h = end − start, is at most limit in magnitude.
bool piece_within(const PolynomialPiece& piece, double limit) {
  const std::size_t size = piece.coefficients.size();
  if (size == 0) return 0.0 <= limit;
  if (size > max_size) return false;
  const double h = piece.end - piece.start;
  if (!(h >= 0.0) || !std::isfinite(h) || !std::isfinite(piece.start)) return false;
  // Rounding start + r and subtracting start again can land a little beyond h.
  const double reach = h + 4.0 * eps * (std::fabs(piece.start) + h);
  double sum_at_h = 0.0;
  double sum_at_reach = 0.0;
  double power_h = 1.0;
  double power_reach = 1.0;
  double sum_of_powers = 0.0;  // Σ max(1, reach)ᵏ
  Bernstein b{};
  const double degree = static_cast<double>(size - 1);
  double binomial = 1.0;  // C(degree, i)
  for (std::size_t i = 0; i < size; ++i) {
    const double c = piece.coefficients[i];
    const double scaled = c * power_h;
    sum_at_h += std::fabs(scaled);
    sum_at_reach += std::fabs(c) * power_reach;
    b[i] = scaled / binomial;
    binomial = binomial * (degree - static_cast<double>(i)) / static_cast<double>(i + 1);
    sum_of_powers += std::max(1.0, power_reach);
    power_h *= h;
    power_reach *= reach;
  }
  if (!std::isfinite(sum_at_reach) || !std::isfinite(sum_of_powers)) return false;
  // Σ C(j, i)/C(degree, i)·aᵢ by the running sums of Pascal's rule.
  for (std::size_t k = 1; k < size; ++k) {
    for (std::size_t j = size - 1; j >= k; --j) b[j] += b[j - 1];
  }
  // Beyond h, the polynomial moves by at most Σ|cᵢ|·(reachⁱ − hⁱ).
  const double slack = relative_slack * sum_at_reach + (sum_at_reach - sum_at_h) + subnormal_slack * sum_of_powers;
  int halvings_left = max_halvings;
  return within(b, size, limit - slack, 0, halvings_left);
}

}  // namespace

bool polynomial_magnitude_within(const PiecewisePolynomial& p, double limit) {
  if (p.pieces.empty() || !(limit >= 0.0)) return false;
  return std::all_of(p.pieces.begin(), p.pieces.end(),
                     [limit](const PolynomialPiece& piece) { return piece_within(piece, limit); });
}

}  // namespace corvalith::fem
