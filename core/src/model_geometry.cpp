// Member end points, lengths and directions, and the bounding box of a model's nodes.

#include "corvalith/core/model_geometry.hpp"

#include <cmath>

#include "corvalith/core/model_edit.hpp"
#include "model_geometry_internal.hpp"

namespace corvalith::core {

// An unknown member is reported first; after that the overload below may report a missing node.
Expected<std::pair<Point2, Point2>, ModelError> member_end_points(const Model& model, Id member_id) {
  CORVALITH_TRY(member, get_member(model, member_id));
  return member_end_points(model, *member);
}

// The start node is looked up first, so it is the one reported when both are missing. The points
// are copies and stay usable after the model changes.
Expected<std::pair<Point2, Point2>, ModelError> member_end_points(const Model& model, const Member& member) {
  CORVALITH_TRY(start, get_node(model, member.start_node));
  CORVALITH_TRY(end, get_node(model, member.end_node));
  return std::pair{Point2{start->x, start->y}, Point2{end->x, end->y}};
}

Expected<double, ModelError> member_length(const Model& model, Id member_id) {
  CORVALITH_TRY(member, get_member(model, member_id));
  return member_length(model, *member);
}

// Zero is a valid result here, for a member whose ends coincide; only member_direction refuses it.
Expected<double, ModelError> member_length(const Model& model, const Member& member) {
  CORVALITH_TRY(points, member_end_points(model, member));
  const auto& [a, b] = points;
  // hypot avoids the overflow that squaring large differences could cause.
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // Infinite or NaN coordinates end up here, under the kind that also stands for zero length.
  if (!std::isfinite(length)) {
    return unexpected(ModelError{ModelErrorKind::ZeroLengthMember, {EntityKind::Member, member.id}});
  }
  return length;
}

// Returns the cosine and sine of the member's angle: from (0, 0) to (3, 4) the result is (0.6,
// 0.8).
Expected<std::pair<double, double>, ModelError> member_direction(const Model& model, Id member_id) {
  CORVALITH_TRY(points, member_end_points(model, member_id));
  const auto& [a, b] = points;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // Guards the division below. A NaN length fails the first comparison and is refused too.
  if (!(length > 0.0 && std::isfinite(length))) {
    return unexpected(ModelError{ModelErrorKind::ZeroLengthMember, {EntityKind::Member, member_id}});
  }
  return std::pair{dx / length, dy / length};
}

std::optional<BoundingBox> node_bounding_box(const std::map<Id, Node>& nodes) {
  std::optional<BoundingBox> box;
  for (const auto& [id, node] : nodes) {
    // One bad node discards the whole box, even if earlier nodes had already filled it.
    if (!std::isfinite(node.x) || !std::isfinite(node.y)) return std::nullopt;
    if (!box) {
      // The first node gives a box of zero size, so a model with a single node has equal minimum
      // and maximum.
      box = BoundingBox{node.x, node.y, node.x, node.y};
      continue;
    }
    if (node.x < box->min_x) box->min_x = node.x;
    if (node.y < box->min_y) box->min_y = node.y;
    if (node.x > box->max_x) box->max_x = node.x;
    if (node.y > box->max_y) box->max_y = node.y;
  }
  return box;
}

std::optional<BoundingBox> model_bounding_box(const Model& model) {
  return node_bounding_box(model.nodes);
}

}  // namespace corvalith::core
