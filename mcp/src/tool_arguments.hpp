// The checks that read tool arguments: each reads one member of an argument
// object and returns its value, absent, or the one message that refuses it.
// A member that is missing or null is absent.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/limits.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/choices.hpp"
#include "tool_argument.hpp"

namespace corvalith::mcp {

/// A checked value, or the message that refuses it.
template <class T>
using ArgResult = core::Expected<T, std::string>;

/// The member's value, or null when it is missing or null.
const nlohmann::json* find_argument(const nlohmann::json& object, std::string_view name);

/// The value is an object whose every member name, visited in byte order, is allowed.
ArgResult<void> check_arguments(const nlohmann::json& value, std::span<const std::string_view> allowed);
/// The same with the names of a tool's argument table.
ArgResult<void> check_arguments(const nlohmann::json& value, std::span<const ToolArgument> table);

ArgResult<std::optional<std::string>> optional_string_arg(const nlohmann::json& object, std::string_view name);
/// A string with something besides white space and without a NUL character, returned untrimmed.
ArgResult<std::string> required_path_arg(const nlohmann::json& object, std::string_view name);
ArgResult<std::optional<bool>> optional_bool_arg(const nlohmann::json& object, std::string_view name);
ArgResult<std::optional<double>> optional_number_arg(const nlohmann::json& object, std::string_view name);
ArgResult<double> required_number_arg(const nlohmann::json& object, std::string_view name);
/// An unsigned JSON integer above 0.
ArgResult<std::optional<core::Id>> optional_id_arg(const nlohmann::json& object, std::string_view name);
/// A non-empty array of IDs, in array order with duplicates kept.
ArgResult<std::vector<core::Id>> id_list_arg(const nlohmann::json& object, std::string_view name);
/// The array itself (borrowed), or null when absent.
ArgResult<const nlohmann::json*> optional_array_arg(const nlohmann::json& object, std::string_view name);
/// An unsigned JSON integer in min..=max.
ArgResult<std::optional<std::uint32_t>> optional_integer_in_range_arg(const nlohmann::json& object,
                                                                      std::string_view name, std::uint32_t min,
                                                                      std::uint32_t max);
ArgResult<std::optional<std::uint32_t>> optional_integer_in_range_arg(const nlohmann::json& object,
                                                                      std::string_view name, core::CountRange range);
/// An array of numbers (possibly empty) as doubles.
ArgResult<std::optional<std::vector<double>>> number_list_arg(const nlohmann::json& object, std::string_view name);
/// The choice checks match their names ignoring ASCII letter case.
ArgResult<std::optional<documents::DiagramKind>> diagram_arg(const nlohmann::json& object, std::string_view name);
ArgResult<std::optional<documents::Theme>> theme_arg(const nlohmann::json& object, std::string_view name);
ArgResult<std::optional<core::AnalysisOrder>> theory_arg(const nlohmann::json& object, std::string_view name);

/// The names joined with ", ".
std::string join_names(std::span<const std::string_view> names);

}  // namespace corvalith::mcp
