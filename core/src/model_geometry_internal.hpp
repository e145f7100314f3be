// The bounding box of any map of nodes, from which the model's box is taken.
#pragma once

#include <map>
#include <optional>

#include "corvalith/core/model.hpp"
#include "corvalith/core/model_geometry.hpp"

namespace corvalith::core {

/// None when there is no node or any node has a non-finite coordinate.
std::optional<BoundingBox> node_bounding_box(const std::map<Id, Node>& nodes);

}  // namespace corvalith::core
