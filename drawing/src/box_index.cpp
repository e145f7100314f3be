// A grid of cells over the page holding the boxes that texts take.
#include "box_index.hpp"

#include <algorithm>

namespace corvalith::drawing {
namespace {

// A text is a line some tens of pixels long and about one em high: cells of about that size hold few
// boxes each, and a page of any size has at most 256 × 256 of them.
constexpr double kCellWidth = 32.0;
constexpr double kCellHeight = 16.0;
constexpr double kMostCellsPerSide = 256.0;

std::size_t cell_count(double length, double cell) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(length / cell)));
}

bool contains(const TextBox& outer, const TextBox& inner) {
  return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
         outer.bottom >= inner.bottom;
}

// Boxes at one height that overlap or meet side by side cover exactly the box that spans both.
bool joinable(const TextBox& a, const TextBox& b) {
  return a.top == b.top && a.bottom == b.bottom && a.left <= b.right && b.left <= a.right;
}

}  // namespace

BoxIndex::BoxIndex(double width, double height)
    : cell_width_(std::max(kCellWidth, std::isfinite(width) ? width / kMostCellsPerSide : 0.0)),
      cell_height_(std::max(kCellHeight, std::isfinite(height) ? height / kMostCellsPerSide : 0.0)),
      columns_(std::isfinite(width) ? cell_count(width, cell_width_) : 1),
      rows_(std::isfinite(height) ? cell_count(height, cell_height_) : 1),
      cells_(columns_ * rows_) {}

std::size_t BoxIndex::column_of(double x) const {
  if (!(x > 0.0)) return 0;
  return std::min(columns_ - 1, static_cast<std::size_t>(std::min(x / cell_width_, static_cast<double>(columns_))));
}

std::size_t BoxIndex::row_of(double y) const {
  if (!(y > 0.0)) return 0;
  return std::min(rows_ - 1, static_cast<std::size_t>(std::min(y / cell_height_, static_cast<double>(rows_))));
}

BoxIndex::Cells BoxIndex::cells_of(const TextBox& box) const {
  return {column_of(box.left), column_of(box.right), row_of(box.top), row_of(box.bottom)};
}

void BoxIndex::insert(const TextBox& box) {
  const Cells cells = cells_of(box);
  for (std::size_t row = cells.first_row; row <= cells.last_row; ++row) {
    for (std::size_t column = cells.first_column; column <= cells.last_column; ++column) {
      std::vector<TextBox>& held = cells_[row * columns_ + column];
      TextBox joined = box;
      bool covered = false;
      for (std::size_t i = 0; i < held.size();) {
        if (contains(held[i], joined)) {
          covered = true;
          break;
        }
        if (joinable(held[i], joined)) {
          joined.left = std::min(joined.left, held[i].left);
          joined.right = std::max(joined.right, held[i].right);
          held[i] = held.back();
          held.pop_back();
          i = 0;
          continue;
        }
        ++i;
      }
      if (!covered) held.push_back(joined);
    }
  }
}

bool BoxIndex::overlaps(const TextBox& box) const {
  const Cells cells = cells_of(box);
  for (std::size_t row = cells.first_row; row <= cells.last_row; ++row) {
    for (std::size_t column = cells.first_column; column <= cells.last_column; ++column) {
      for (const TextBox& held : cells_[row * columns_ + column]) {
        if (held.overlaps(box)) return true;
      }
    }
  }
  return false;
}

}  // namespace corvalith::drawing
