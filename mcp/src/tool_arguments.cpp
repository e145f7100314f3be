// The argument checks of the tools. Numbers keep the reader's three forms, so
// only a plain unsigned integer passes as an integer or an ID (2.0 does not).

#include "tool_arguments.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "corvalith/core/white_space.hpp"
#include "corvalith/documents/choices.hpp"

namespace corvalith::mcp {

using documents::analysis_order_from_str;
using documents::diagram_choices;
using documents::diagram_from_str;
using documents::DiagramKind;
using documents::Theme;
using documents::theme_choices;
using documents::theme_from_str;
using documents::theory_choices;

namespace {

// Reads tool arguments out of a JSON object and turns each into a typed value, an absent value or
// a refusal text. The table form of check_arguments reduces the rows to names and passes them to
// the other form; the readers then fetch one member each through find_argument. The object check
// belongs first, because find_argument treats a value that is no object as having no members, so
// every optional argument would just look absent. No reader fills in a default or changes the
// object.
std::string choices_message(std::string_view name, std::span<const std::string_view> choices) {
  return fmt::format("`{}` must be one of: {}", name, join_names(choices));
}

// T occurs only in the return type, so callers must name it, while Read is deduced. `read` alone
// decides what is accepted and `choices` only feeds the message, so the two must cover the same
// names.
template <class T, class Read>
ArgResult<std::optional<T>> choice_arg(const nlohmann::json& object, std::string_view name,
                                       std::span<const std::string_view> choices, Read read) {
  CORVALITH_TRY(text, optional_string_arg(object, name));
  if (!text) return std::optional<T>{};
  auto value = read(*text, true);
  if (!value) return core::unexpected(choices_message(name, choices));
  return std::optional<T>{*value};
}

// A JSON integer without sign; the reader keeps every such number unsigned, and a
// value built in the program from a signed integer counts when it is not negative.
std::optional<std::uint64_t> plain_integer(const nlohmann::json& value) {
  // Unsigned is tested first because is_number_integer is true for it as well, and a value above
  // the int64 maximum would turn negative if read as signed. 7 passes here; -7 and 7.0 end as
  // nullopt.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

}  // namespace

std::string join_names(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

const nlohmann::json* find_argument(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  // Treating null as missing here gives every reader the same rule: {"case": null} acts like {}.
  if (it == object.end() || it->is_null()) return nullptr;
  // Points into `object`, so it is valid only while that object lives and is not changed.
  return &*it;
}

ArgResult<void> check_arguments(const nlohmann::json& value, std::span<const std::string_view> allowed) {
  if (!value.is_object()) return core::unexpected(std::string("`arguments` must be a JSON object"));
  for (auto it = value.begin(); it != value.end(); ++it) {
    // Only names are compared, so an unknown member is refused even when its value is null. The
    // first one found ends the check.
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
      return core::unexpected(fmt::format("unknown argument `{}`; expected one of: {}", it.key(), join_names(allowed)));
    }
  }
  return {};
}

ArgResult<void> check_arguments(const nlohmann::json& value, std::span<const ToolArgument> table) {
  // The temporary vector lives until the call returns, which is long enough because a refusal
  // holds its own string and no view of the names.
  return check_arguments(value, argument_names(table));
}

ArgResult<std::optional<std::string>> optional_string_arg(const nlohmann::json& object, std::string_view name) {
  const auto* value = find_argument(object, name);
  if (!value) return std::optional<std::string>{};
  if (!value->is_string()) return core::unexpected(fmt::format("`{}` must be a string", name));
  return std::optional<std::string>{value->get<std::string>()};
}

ArgResult<std::string> required_path_arg(const nlohmann::json& object, std::string_view name) {
  CORVALITH_TRY(text, optional_string_arg(object, name));
  // Missing, null, "" and "   " all get this one message. The test for absence must come first,
  // since the trim reads the text.
  if (!text || core::trim_white_space(*text).empty()) {
    return core::unexpected(fmt::format("`{}` (a file path) is required", name));
  }
  // No file can have such a name, and the system calls would act on the text before the NUL.
  if (text->find('\0') != std::string::npos) {
    return core::unexpected(fmt::format("`{}` must not contain a NUL character", name));
  }
  // `*text` is not a plain local variable, so without std::move the string would be copied.
  return std::move(*text);
}

ArgResult<std::optional<bool>> optional_bool_arg(const nlohmann::json& object, std::string_view name) {
  const auto* value = find_argument(object, name);
  if (!value) return std::optional<bool>{};
  if (!value->is_boolean()) return core::unexpected(fmt::format("`{}` must be true or false", name));
  // The optional's own truth tells whether the argument was given, not its value: an explicit
  // false is a present value.
  return std::optional<bool>{value->get<bool>()};
}

ArgResult<std::optional<double>> optional_number_arg(const nlohmann::json& object, std::string_view name) {
  const auto* value = find_argument(object, name);
  if (!value) return std::optional<double>{};
  if (!value->is_number()) return core::unexpected(fmt::format("`{}` must be a number", name));
  // Integers are accepted and converted, so 5 becomes 5.0; above 2^53 not every integer is kept
  // exactly.
  return std::optional<double>{value->get<double>()};
}

ArgResult<double> required_number_arg(const nlohmann::json& object, std::string_view name) {
  CORVALITH_TRY(number, optional_number_arg(object, name));
  // Tests presence, so 0 is a valid number here.
  if (!number) return core::unexpected(fmt::format("`{}` (a number) is required", name));
  return *number;
}

ArgResult<std::optional<core::Id>> optional_id_arg(const nlohmann::json& object, std::string_view name) {
  const auto* value = find_argument(object, name);
  if (!value) return std::optional<core::Id>{};
  const auto id = plain_integer(*value);
  if (!id || *id == 0) return core::unexpected(fmt::format("`{}` must be an ID (a positive integer)", name));
  return std::optional<core::Id>{*id};
}

ArgResult<const nlohmann::json*> optional_array_arg(const nlohmann::json& object, std::string_view name) {
  const auto* value = find_argument(object, name);
  // A null pointer is a success that means absent, different from a refusal, so callers check
  // both, as id_list_arg does.
  if (!value) return static_cast<const nlohmann::json*>(nullptr);
  if (!value->is_array()) return core::unexpected(fmt::format("`{}` must be an array", name));
  return value;
}

ArgResult<std::vector<core::Id>> id_list_arg(const nlohmann::json& object, std::string_view name) {
  CORVALITH_TRY(array, optional_array_arg(object, name));
  const std::string refusal = fmt::format("`{}` must be a non-empty array of IDs", name);
  if (!array || array->empty()) return core::unexpected(refusal);
  std::vector<core::Id> ids;
  for (const auto& element : *array) {
    const auto id = plain_integer(element);
    // One bad element refuses the whole list: [3, 0, 5] returns the message and no partial result.
    if (!id || *id == 0) return core::unexpected(refusal);
    ids.push_back(*id);
  }
  return ids;
}

ArgResult<std::optional<std::uint32_t>> optional_integer_in_range_arg(const nlohmann::json& object,
                                                                      std::string_view name, std::uint32_t min,
                                                                      std::uint32_t max) {
  const auto* value = find_argument(object, name);
  if (!value) return std::optional<std::uint32_t>{};
  // The comparison is done in 64 bits before the cast. Cast first, 4294967297 would become 1 and
  // could slip into the range. Both bounds are allowed values.
  if (const auto number = plain_integer(*value); number && *number >= min && *number <= max) {
    return std::optional<std::uint32_t>{static_cast<std::uint32_t>(*number)};
  }
  return core::unexpected(fmt::format("`{}` must be an integer in {}..={}", name, min, max));
}

ArgResult<std::optional<std::uint32_t>> optional_integer_in_range_arg(const nlohmann::json& object,
                                                                      std::string_view name, core::CountRange range) {
  return optional_integer_in_range_arg(object, name, range.min, range.max);
}

ArgResult<std::optional<std::vector<double>>> number_list_arg(const nlohmann::json& object, std::string_view name) {
  const auto* value = find_argument(object, name);
  if (!value) return std::optional<std::vector<double>>{};
  const std::string refusal = fmt::format("`{}` must be an array of numbers", name);
  if (!value->is_array()) return core::unexpected(refusal);
  std::vector<double> numbers;
  for (const auto& element : *value) {
    if (!element.is_number()) return core::unexpected(refusal);
    numbers.push_back(element.get<double>());
  }
  // An empty array gives a present, empty vector, which callers can tell from an absent argument.
  return std::optional<std::vector<double>>{std::move(numbers)};
}

ArgResult<std::optional<DiagramKind>> diagram_arg(const nlohmann::json& object, std::string_view name) {
  // Uses the same choice function as the `diagram` row of the drawing tables, so the refusal lists
  // the names that the schema shows.
  return choice_arg<DiagramKind>(object, name, diagram_choices(), diagram_from_str);
}

ArgResult<std::optional<Theme>> theme_arg(const nlohmann::json& object, std::string_view name) {
  return choice_arg<Theme>(object, name, theme_choices(), theme_from_str);
}

ArgResult<std::optional<core::AnalysisOrder>> theory_arg(const nlohmann::json& object, std::string_view name) {
  return choice_arg<core::AnalysisOrder>(object, name, theory_choices(), analysis_order_from_str);
}

}  // namespace corvalith::mcp
