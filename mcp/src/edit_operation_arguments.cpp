// The argument helpers that every edit operation shares.

#include <fmt/format.h>

#include <vector>

#include "corvalith/core/white_space.hpp"
#include "edit_operations.hpp"

namespace corvalith::mcp {

ArgResult<void> check_op_arguments(const nlohmann::json& operation, std::initializer_list<std::string_view> names) {
  std::vector<std::string_view> allowed{"op"};
  allowed.insert(allowed.end(), names.begin(), names.end());
  return check_arguments(operation, allowed);
}

ArgResult<std::optional<std::string>> optional_trimmed_string_arg(const nlohmann::json& object, std::string_view name) {
  CORVALITH_TRY(text, optional_string_arg(object, name));
  if (!text) return std::optional<std::string>{};
  std::string trimmed = core::trim_white_space(*text);
  if (trimmed.empty()) return std::optional<std::string>{};
  return std::optional<std::string>{std::move(trimmed)};
}

ArgResult<core::Id> required_id_arg(const nlohmann::json& object, std::string_view name) {
  CORVALITH_TRY(id, optional_id_arg(object, name));
  if (!id) return core::unexpected(fmt::format("`{}` (an ID) is required", name));
  return *id;
}

std::string prefixed(std::string_view prefix, std::size_t index, std::string_view message) {
  return fmt::format("{}[{}]: {}", prefix, index, message);
}

}  // namespace corvalith::mcp
