// Where a model's members and nodes lie: member end points, lengths and directions, bounding boxes.
#pragma once

#include <optional>
#include <utility>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_error.hpp"

namespace corvalith::core {

struct Point2 {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point2&, const Point2&) = default;
};

/// The distance between the member's end nodes (0 for coincident nodes).
Expected<double, ModelError> member_length(const Model& model, Id member_id);
/// The length of a member already at hand, without looking it up again.
Expected<double, ModelError> member_length(const Model& model, const Member& member);
/// The unit vector (cos, sin) from start to end node; fails for zero length too.
Expected<std::pair<double, double>, ModelError> member_direction(const Model& model, Id member_id);
/// (start point, end point).
Expected<std::pair<Point2, Point2>, ModelError> member_end_points(const Model& model, Id member_id);
/// (start point, end point) of a member already at hand, without looking it up again.
Expected<std::pair<Point2, Point2>, ModelError> member_end_points(const Model& model, const Member& member);

struct BoundingBox {
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
  friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

/// None when there is no node or any node has a non-finite coordinate.
std::optional<BoundingBox> model_bounding_box(const Model& model);

}  // namespace corvalith::core
