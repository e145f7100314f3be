#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"
#include "polynomial/piecewise_polynomial.hpp"
#include "polynomial/roots.hpp"

namespace corvalith::fem {
namespace {

constexpr int max_bisection_steps = 200;

double bisect(const std::vector<double>& c, double lo, double hi) {
  const bool lo_positive = coefficients_value_at(c, lo) > 0.0;
  for (int step = 0; step < max_bisection_steps; ++step) {
    const double mid = (lo + hi) * 0.5;
    if (mid <= lo || mid >= hi) return mid;
    const double value = coefficients_value_at(c, mid);
    if (value == 0.0) return mid;
    if ((value > 0.0) == lo_positive) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) * 0.5;
}

}  // namespace

std::vector<double> real_roots(const std::vector<double>& coefficients, double h) {
  const std::size_t m = coefficients.size();
  if (m <= 1 || !(h > 0.0)) return {};
  // The scale is the size of each term at the far end of the interval.
  std::vector<double> term(m);
  double scale = 0.0;
  double power = 1.0;
  for (std::size_t i = 0; i < m; ++i) {
    term[i] = std::fabs(coefficients[i]) * power;
    scale += term[i];
    power *= h;
  }
  if (scale == 0.0 || !std::isfinite(scale)) return {};
  const double tolerance = 1e-12 * scale;

  std::size_t length = m;
  while (length > 0 && term[length - 1] <= tolerance) {
    if (length - 1 < 2) return {};
    --length;
  }
  const std::vector<double> trimmed(coefficients.begin(), coefficients.begin() + static_cast<std::ptrdiff_t>(length));

  std::vector<double> points{0.0};
  for (double r : derivative_roots(trimmed, h)) points.push_back(r);
  points.push_back(h);

  std::vector<double> roots;
  std::optional<double> previous;
  bool previous_positive = false;
  std::optional<double> near_zero;
  for (double point : points) {
    const double value = coefficients_value_at(trimmed, point);
    if (std::fabs(value) <= tolerance) {
      if (!near_zero) near_zero = point;
      continue;
    }
    const bool positive = value > 0.0;
    if (previous && previous_positive != positive) {
      roots.push_back(near_zero ? *near_zero : bisect(trimmed, *previous, point));
    }
    previous = point;
    previous_positive = positive;
    near_zero.reset();
  }

  const double margin = 1e-9 * h;
  std::vector<double> inside;
  for (double r : roots) {
    if (margin < r && r < h - margin) inside.push_back(r);
  }
  return inside;
}

std::vector<double> derivative_roots(const std::vector<double>& coefficients, double h) {
  if (coefficients.size() < 2) return {};
  std::vector<double> derivative(coefficients.size() - 1);
  for (std::size_t i = 1; i < coefficients.size(); ++i) derivative[i - 1] = static_cast<double>(i) * coefficients[i];
  return real_roots(derivative, h);
}

}  // namespace corvalith::fem
