// The argument helpers that every edit operation shares.

#include <fmt/format.h>

#include <vector>

#include "corvalith/core/white_space.hpp"
#include "edit_operations.hpp"

namespace corvalith::mcp {

ArgResult<void> check_op_arguments(const nlohmann::json& operation, std::initializer_list<std::string_view> names) {
  // "op" is in each operation object because it selects the operation, so it is added here and the
  // callers list only their own names.
  std::vector<std::string_view> allowed{"op"};
  allowed.insert(allowed.end(), names.begin(), names.end());
  return check_arguments(operation, allowed);
}

ArgResult<std::optional<std::string>> optional_trimmed_string_arg(const nlohmann::json& object, std::string_view name) {
  CORVALITH_TRY(text, optional_string_arg(object, name));
  if (!text) return std::optional<std::string>{};
  std::string trimmed = core::trim_white_space(*text);
  // Tested after trimming, so "" and "  " both come back as none, and callers need only one test
  // for a missing text.
  if (trimmed.empty()) return std::optional<std::string>{};
  return std::optional<std::string>{std::move(trimmed)};
}

ArgResult<core::Id> required_id_arg(const nlohmann::json& object, std::string_view name) {
  CORVALITH_TRY(id, optional_id_arg(object, name));
  if (!id) return core::unexpected(fmt::format("`{}` (an ID) is required", name));
  return *id;
}

std::vector<std::string_view> names_listed(std::span<const std::string_view> names, std::size_t first) {
  // Reads names[first] without a test, so `first` must be below names.size() and the table cannot
  // be empty. With names a, b, c and first 2 the result is c, a, b.
  std::vector<std::string_view> listed{names[first]};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != first) listed.push_back(names[i]);
  }
  return listed;
}

std::string unknown_name_text(std::string_view member, std::string_view text, std::span<const std::string_view> names,
                              std::size_t first) {
  const std::vector<std::string_view> listed = names_listed(names, first);
  std::string out = fmt::format("`{}` `{}` must be ", member, text);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // The separator goes before each name but the first, and the last one gets " or ". Three names
    // give "a, b or c", two give "a or b", and a single name has no separator.
    if (i > 0) out += i + 1 == listed.size() ? " or " : ", ";
    out += listed[i];
  }
  return out;
}

std::string prefixed(std::string_view prefix, std::size_t index, std::string_view message) {
  return fmt::format("{}[{}]: {}", prefix, index, message);
}

}  // namespace corvalith::mcp
