// The labels by which messages, drawings and the report name nodes, members and profiles.
#pragma once

#include <string>
#include <string_view>

#include "corvalith/core/model.hpp"

namespace corvalith::core {

/// The trimmed label, else "N{id}" / "M{id}".
std::string node_display_label(const Node& node);
std::string member_display_label(const Member& member);
std::string node_label(const Model& model, Id node_id);
std::string member_label(const Model& model, Id member_id);
/// "{section} · {material}", the one that is not empty, or "Profile".
std::string default_profile_name(std::string_view section_name, std::string_view material_name);

}  // namespace corvalith::core
