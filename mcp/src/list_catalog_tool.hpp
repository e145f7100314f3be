// The choices of `list_catalog`'s arguments: its table shows them and its handler checks them.
#pragma once

#include <span>
#include <string_view>

namespace corvalith::mcp {

/// "materials", "sections", "all".
std::span<const std::string_view> catalog_kind_choices();
/// The material families, then the profile families, each by its shown name.
std::span<const std::string_view> catalog_family_choices();

}  // namespace corvalith::mcp
