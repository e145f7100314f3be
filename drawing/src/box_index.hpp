// The boxes that texts already take on a page, indexed by where they lie, so that a text looking for
// room meets only the boxes near it, however many a drawing holds.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "text_extent.hpp"

namespace corvalith::drawing {

/// A grid of cells over the page, each holding the boxes that reach into it. Boxes of one height at one
/// height that meet side by side (the labels of a row of nodes, a stack of texts at one place) are held
/// as the one box they make together: they take exactly that room, and a crowded page then holds a
/// few boxes per cell, not thousands. A box beyond the page falls into the cells at its edge.
class BoxIndex {
 public:
  BoxIndex(double width, double height);

  void insert(const TextBox& box);

  /// Calls `visit` with every box held that shares an area of positive width and height with the
  /// region (with the union of such boxes where they were joined); a box may be visited more than once.
  template <class Visit>
  void visit_overlapping(const TextBox& region, Visit&& visit) const {
    const Cells cells = cells_of(region);
    for (std::size_t row = cells.first_row; row <= cells.last_row; ++row) {
      for (std::size_t column = cells.first_column; column <= cells.last_column; ++column) {
        for (const TextBox& box : cells_[row * columns_ + column]) {
          if (box.overlaps(region)) visit(box);
        }
      }
    }
  }

  /// Whether any box held shares an area of positive width and height with `box`.
  bool overlaps(const TextBox& box) const;

 private:
  struct Cells {
    std::size_t first_column, last_column, first_row, last_row;
  };
  Cells cells_of(const TextBox& box) const;
  std::size_t column_of(double x) const;
  std::size_t row_of(double y) const;

  double cell_width_;
  double cell_height_;
  std::size_t columns_;
  std::size_t rows_;
  std::vector<std::vector<TextBox>> cells_;
};

}  // namespace corvalith::drawing
