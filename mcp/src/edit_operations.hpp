// The edit operations of `edit_model`: each reads one operation object, changes
// the model through the model's edit operations and returns its result entry,
// or the message that stops the batch.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/enum_names.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_error.hpp"
#include "tool_arguments.hpp"

namespace corvalith::mcp {

/// A result entry, or the failure message of the operation.
using OpResult = ArgResult<nlohmann::json>;

/// check_arguments with "op" followed by the operation's own names.
ArgResult<void> check_op_arguments(const nlohmann::json& operation, std::initializer_list<std::string_view> names);

/// A string trimmed of white space; blank counts as absent.
ArgResult<std::optional<std::string>> optional_trimmed_string_arg(const nlohmann::json& object, std::string_view name);

/// An ID that must be given: "`{}` (an ID) is required" when absent.
ArgResult<core::Id> required_id_arg(const nlohmann::json& object, std::string_view name);

/// What an absent `type` of a new member and `coordinate_system` of a new member load mean.
inline constexpr core::MemberKind kMemberKindWhenAbsent = core::MemberKind::Frame2d;
inline constexpr core::CoordinateSystem kCoordinateSystemWhenAbsent = core::CoordinateSystem::Global;

/// The names in table order with the one at `first` put before the others, as the texts list them.
std::vector<std::string_view> names_listed(std::span<const std::string_view> names, std::size_t first = 0);

/// "`{member}` `{text}` must be a, b or c" with the names as `names_listed` gives them.
std::string unknown_name_text(std::string_view member, std::string_view text, std::span<const std::string_view> names,
                              std::size_t first = 0);

/// One of the enumeration's names, given exactly (letter case too); absent gives none. The
/// message lists the name at `listed_first` first.
template <class E, std::size_t N>
ArgResult<std::optional<E>> optional_name_arg(const nlohmann::json& object, std::string_view member,
                                              const core::EnumNames<E, N>& table, std::size_t listed_first = 0) {
  CORVALITH_TRY(text, optional_string_arg(object, member));
  if (!text) return std::optional<E>{};
  const std::optional<E> value = table.find(*text);
  if (!value) return core::unexpected(unknown_name_text(member, *text, table.all(), listed_first));
  return value;
}

/// The same where absence means `absent`, which the message names first.
template <class E, std::size_t N>
ArgResult<E> name_arg_or(const nlohmann::json& object, std::string_view member, const core::EnumNames<E, N>& table,
                         E absent) {
  CORVALITH_TRY(value, optional_name_arg(object, member, table, static_cast<std::size_t>(absent)));
  return value.value_or(absent);
}

/// The model's refusal as an operation's message.
template <class T>
ArgResult<void> model_step(const core::Expected<T, core::ModelError>& result) {
  if (!result) return core::unexpected(core::model_error_text(result.error()));
  return {};
}

/// The message with a prefix such as "nodes[2]: ".
std::string prefixed(std::string_view prefix, std::size_t index, std::string_view message);

OpResult op_add_material_from_catalog(core::Model& model, const nlohmann::json& operation);
OpResult op_add_section_from_catalog(core::Model& model, const nlohmann::json& operation);
OpResult op_add_member_profile(core::Model& model, const nlohmann::json& operation);
OpResult op_add_nodes(core::Model& model, const nlohmann::json& operation);
OpResult op_add_members(core::Model& model, const nlohmann::json& operation);
OpResult op_set_member_profile(core::Model& model, const nlohmann::json& operation);
OpResult op_set_member_releases(core::Model& model, const nlohmann::json& operation);
OpResult op_remove_members(core::Model& model, const nlohmann::json& operation);
OpResult op_remove_nodes(core::Model& model, const nlohmann::json& operation);
OpResult op_set_support(core::Model& model, const nlohmann::json& operation);
OpResult op_add_load_case(core::Model& model, const nlohmann::json& operation);
OpResult op_add_nodal_load(core::Model& model, const nlohmann::json& operation);
OpResult op_add_member_load(core::Model& model, const nlohmann::json& operation);
OpResult op_add_load_combination(core::Model& model, const nlohmann::json& operation);
OpResult op_set_analysis_settings(core::Model& model, const nlohmann::json& operation);

}  // namespace corvalith::mcp
