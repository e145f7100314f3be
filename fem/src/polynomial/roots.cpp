// Sign-change roots by bisection between the critical points, found recursively.
// Every search works in caller-provided or stack room: the summaries and documents
// search a few pieces of every member of every case.

#include "polynomial/roots.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace corvalith::fem {
namespace {

constexpr int max_bisection_steps = 200;

double value_at(const double* c, std::size_t size, double t) {
  double b = 0.0;
  for (std::size_t i = size; i-- > 0;) b = b * t + c[i];
  return b;
}

// With t ≥ 0 and no two coefficients of opposite signs, no sum of terms changes sign.
bool one_signed(const double* c, std::size_t size) {
  bool nonnegative = true;
  bool nonpositive = true;
  for (std::size_t i = 0; i < size; ++i) {
    nonnegative = nonnegative && c[i] >= 0.0;
    nonpositive = nonpositive && c[i] <= 0.0;
  }
  return nonnegative || nonpositive;
}

double bisect(const double* c, std::size_t size, double lo, double hi) {
  const bool lo_positive = value_at(c, size, lo) > 0.0;
  for (int step = 0; step < max_bisection_steps; ++step) {
    const double mid = (lo + hi) * 0.5;
    if (mid <= lo || mid >= hi) return mid;
    const double value = value_at(c, size, mid);
    if (value == 0.0) return mid;
    if ((value > 0.0) == lo_positive) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) * 0.5;
}

std::size_t critical_points(const double* c, std::size_t size, double h, double* roots, CriticalPointMemo* memo,
                            std::size_t depth);

// The sign-change roots of c[0..m) in (0, h), written to roots (room for m − 1); the
// search for its critical points is at the depth given, kept in memo when there is one.
std::size_t find_real_roots(const double* c, std::size_t m, double h, double* roots, CriticalPointMemo* memo,
                            std::size_t depth) {
  if (m <= 1 || !(h > 0.0)) return 0;
  // The scale is the size of each term at the far end of the interval.
  RootScratch term_room(m);
  double* term = term_room.data();
  double scale = 0.0;
  double power = 1.0;
  for (std::size_t i = 0; i < m; ++i) {
    term[i] = std::fabs(c[i]) * power;
    scale += term[i];
    power *= h;
  }
  if (scale == 0.0 || !std::isfinite(scale)) return 0;
  const double tolerance = 1e-12 * scale;

  std::size_t length = m;
  while (length > 0 && term[length - 1] <= tolerance) {
    if (length - 1 < 2) return 0;
    --length;
  }
  // Every value below has the coefficients' one sign: no search would find a change.
  if (one_signed(c, length)) return 0;

  // The ends and the critical points between them, where the sign can change.
  RootScratch point_room(length);
  double* points = point_room.data();
  points[0] = 0.0;
  std::size_t count = 1 + critical_points(c, length, h, points + 1, memo, depth);
  points[count++] = h;

  const double margin = 1e-9 * h;
  std::size_t found = 0;
  bool has_previous = false;
  double previous = 0.0;
  bool previous_positive = false;
  bool has_near_zero = false;
  double near_zero = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    const double point = points[k];
    const double value = value_at(c, length, point);
    if (std::fabs(value) <= tolerance) {
      if (!has_near_zero) near_zero = point;
      has_near_zero = true;
      continue;
    }
    const bool positive = value > 0.0;
    if (has_previous && previous_positive != positive) {
      const double r = has_near_zero ? near_zero : bisect(c, length, previous, point);
      if (margin < r && r < h - margin) roots[found++] = r;
    }
    has_previous = true;
    previous = point;
    previous_positive = positive;
    has_near_zero = false;
  }
  return found;
}

bool same_bits(const double* a, const double* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// The roots of the derivative of c[0..size) in (0, h). They depend on c[1..size) and h
// alone, so an entry of memo with those same bits holds them already.
std::size_t critical_points(const double* c, std::size_t size, double h, double* roots, CriticalPointMemo* memo,
                            std::size_t depth) {
  if (size < 2) return 0;
  const std::size_t terms = size - 1;
  CriticalPointMemo::Entry* entry = nullptr;
  if (memo != nullptr && depth < memo->depths.size() && terms <= CriticalPointMemo::Entry{}.coefficients.size()) {
    entry = &memo->depths[depth];
    if (entry->terms == terms && same_bits(&entry->h, &h, 1) && same_bits(entry->coefficients.data(), c + 1, terms)) {
      std::copy_n(entry->roots.data(), entry->count, roots);
      return entry->count;
    }
  }
  RootScratch derivative_room(terms);
  double* derivative = derivative_room.data();
  for (std::size_t i = 1; i < size; ++i) derivative[i - 1] = static_cast<double>(i) * c[i];
  const std::size_t count = find_real_roots(derivative, terms, h, roots, memo, depth + 1);
  if (entry != nullptr) {
    entry->terms = terms;
    entry->h = h;
    std::copy_n(c + 1, terms, entry->coefficients.data());
    entry->count = count;
    std::copy_n(roots, count, entry->roots.data());
  }
  return count;
}

}  // namespace

std::size_t derivative_roots(const double* c, std::size_t size, double h, double* roots, CriticalPointMemo* memo) {
  return critical_points(c, size, h, roots, memo, 0);
}

std::vector<double> real_roots(const std::vector<double>& coefficients, double h) {
  std::vector<double> roots(coefficients.size());
  roots.resize(find_real_roots(coefficients.data(), coefficients.size(), h, roots.data(), nullptr, 0));
  return roots;
}

std::vector<double> derivative_roots(const std::vector<double>& coefficients, double h) {
  std::vector<double> roots(coefficients.size());
  roots.resize(derivative_roots(coefficients.data(), coefficients.size(), h, roots.data()));
  return roots;
}

}  // namespace corvalith::fem
