// The fixed-order sums of the congruence products, general and for a plain rotation.

#include "constraints/congruence.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace corvalith::fem {
namespace {

// a·T for a row a and the rotation T of an element, each entry bit for bit the sum of
// congruence: a sum over m of a(m)·T(m, col) in ascending m. T's structural zeros leave at most
// two terms of it that are not a zero times zero; adding a signed zero to a nonzero value is
// exact, so the sum is that of those two in their order plus the zeros of the others, which
// decide the sign only where the two sum to zero (−0 only when every term is).
// `at(m, c)` is the entry of T that multiplies a(m) in entry c: T(m, c) for a·T, T(c, m) for T·a.
template <Eigen::Index N, class At>
std::array<double, N> times_rotation(const std::array<double, N>& a, At at) {
  std::array<double, N> zero{};
  for (std::size_t m = 0; m < N; ++m) zero[m] = a[m] * 0.0;
  std::array<double, N> out{};
  if constexpr (N == 6) {
    // The ends' translations, the start rotation and the end rotation.
    const double start = zero[0] + zero[1];
    const double end = zero[3] + zero[4];
    const double off_start = (zero[2] + end) + zero[5];
    const double off_start_rotation = (start + end) + zero[5];
    const double off_end = (start + zero[2]) + zero[5];
    const double off_end_rotation = (start + zero[2]) + end;
    out[0] = (a[0] * at(0, 0) + a[1] * at(1, 0)) + off_start;
    out[1] = (a[0] * at(0, 1) + a[1] * at(1, 1)) + off_start;
    out[2] = a[2] * at(2, 2) + off_start_rotation;
    out[3] = (a[3] * at(3, 3) + a[4] * at(4, 3)) + off_end;
    out[4] = (a[3] * at(3, 4) + a[4] * at(4, 4)) + off_end;
    out[5] = a[5] * at(5, 5) + off_end_rotation;
  } else {
    const double off_start = zero[2] + zero[3];
    const double off_end = zero[0] + zero[1];
    out[0] = (a[0] * at(0, 0) + a[1] * at(1, 0)) + off_start;
    out[1] = (a[0] * at(0, 1) + a[1] * at(1, 1)) + off_start;
    out[2] = (a[2] * at(2, 2) + a[3] * at(3, 2)) + off_end;
    out[3] = (a[2] * at(2, 3) + a[3] * at(3, 3)) + off_end;
  }
  return out;
}

// congruence(T, k) for the rotation T of an element (N = 6 for a frame, 4 for a truss), bit for
// bit: row r of k·T is row r of k times T, and column j of Tᵀ·(k·T) is column j of k·T times T.
template <Eigen::Index N>
MappedMatrix rotated(const LocalMatrix& t, const LocalMatrix& k) {
  std::array<std::array<double, N>, N> kt{};  // column by column
  const auto entry = [&](Eigen::Index m, Eigen::Index c) { return t(m, c); };
  for (Eigen::Index r = 0; r < N; ++r) {
    std::array<double, N> row{};
    for (Eigen::Index m = 0; m < N; ++m) row[static_cast<std::size_t>(m)] = k(r, m);
    const std::array<double, N> turned = times_rotation<N>(row, entry);
    for (std::size_t c = 0; c < N; ++c) kt[c][static_cast<std::size_t>(r)] = turned[c];
  }
  MappedMatrix result(N, N);
  for (Eigen::Index j = 0; j < N; ++j) {
    const std::array<double, N> column = times_rotation<N>(kt[static_cast<std::size_t>(j)], entry);
    for (Eigen::Index i = 0; i < N; ++i) result(i, j) = column[static_cast<std::size_t>(i)];
  }
  return result;
}

}  // namespace

MappedMatrix congruence(const ExtendedMapMatrix& b, const LocalMatrix& k) {
  const Eigen::Index rows = b.rows();
  const Eigen::Index cols = b.cols();
  Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, 6, 12> kb(rows, cols);
  for (Eigen::Index r = 0; r < rows; ++r) {
    for (Eigen::Index c = 0; c < cols; ++c) {
      double sum = k(r, 0) * b(0, c);
      for (Eigen::Index m = 1; m < rows; ++m) sum += k(r, m) * b(m, c);
      kb(r, c) = sum;
    }
  }
  MappedMatrix result(cols, cols);
  for (Eigen::Index i = 0; i < cols; ++i) {
    for (Eigen::Index j = 0; j < cols; ++j) {
      double sum = b(0, i) * kb(0, j);
      for (Eigen::Index m = 1; m < rows; ++m) sum += b(m, i) * kb(m, j);
      result(i, j) = sum;
    }
  }
  return result;
}

std::array<double, 6> rotation_times(const LocalMatrix& t, std::span<const double> v) {
  // Row r of T holds its nonzeros where column r does: T·v is v read as a row times T with T's
  // entries taken across, the same terms in the same order.
  const auto across = [&](Eigen::Index m, Eigen::Index c) { return t(c, m); };
  std::array<double, 6> out{};
  if (t.rows() == 6) {
    std::array<double, 6> a{};
    std::copy_n(v.begin(), 6, a.begin());
    return times_rotation<6>(a, across);
  }
  std::array<double, 4> a{};
  std::copy_n(v.begin(), 4, a.begin());
  const std::array<double, 4> turned = times_rotation<4>(a, across);
  std::copy(turned.begin(), turned.end(), out.begin());
  return out;
}

MappedMatrix rotation_congruence(const LocalMatrix& t, const LocalMatrix& k) {
  return t.rows() == 6 ? rotated<6>(t, k) : rotated<4>(t, k);
}

}  // namespace corvalith::fem
