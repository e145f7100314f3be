// Load cases and combinations found by id or by name in any letter case, and the ones a command runs.

#include "corvalith/documents/case_selection.hpp"

#include <fmt/format.h>

#include <charconv>

#include "case_selection_internal.hpp"
#include "corvalith/core/unicode_text.hpp"

namespace corvalith::documents {
namespace {

// An optional single "+" and one or more ASCII digits that fit in 64 bits.
std::optional<core::Id> parse_id_text(std::string_view text) {
  // std::from_chars takes no leading plus, so it is removed first. "+12" reads as 12, while "+"
  // alone fails the empty check and "++12" the digit check.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  core::Id value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits too large for the id type give an error code here, and the text is then tried as a name
  // only.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Works for any map whose values have a `name`; the list keeps the map's order.
template <class Map>
IdNameList names_of(const Map& map) {
  IdNameList list;
  list.reserve(map.size());
  for (const auto& [id, entity] : map) list.emplace_back(id, entity.name);
  return list;
}

}  // namespace

IdNameList load_case_names(const core::Model& model) {
  return names_of(model.load_cases);
}

IdNameList load_combination_names(const core::Model& model) {
  return names_of(model.load_combinations);
}

// Inactive cases are left out here, but they can still be run by naming them.
std::vector<core::Id> active_load_case_ids(const core::Model& model) {
  std::vector<core::Id> ids;
  for (const auto& [id, load_case] : model.load_cases) {
    if (load_case.active) ids.push_back(id);
  }
  return ids;
}

std::vector<core::Id> load_combination_ids(const core::Model& model) {
  std::vector<core::Id> ids;
  for (const auto& [id, combination] : model.load_combinations) ids.push_back(id);
  return ids;
}

std::vector<core::Id> ids_matching_name(const IdNameList& list, std::string_view text) {
  // Both sides are lower-cased, so names that differ only in letter case match the same text.
  const std::string wanted = core::unicode_lower_case(text);
  std::vector<core::Id> ids;
  for (const auto& [id, name] : list) {
    if (core::unicode_lower_case(name) == wanted) ids.push_back(id);
  }
  return ids;
}

// With a case of id 3 and another named "3", the text "3" gives id 3. A number that is no existing
// id falls through to the names, so a case named "2024" can still be found by that text.
core::Expected<core::Id, std::string> find_case_or_combination(const IdNameList& list, std::string_view text,
                                                               std::string_view kind_word) {
  if (auto id = parse_id_text(text)) {
    for (const auto& entry : list) {
      if (entry.first == *id) return *id;
    }
  }
  const std::vector<core::Id> ids = ids_matching_name(list, text);
  if (ids.empty()) return core::unexpected(fmt::format("no {} matches `{}`", kind_word, text));
  // Guessing between equal names could run the wrong case, so the caller is asked for the id,
  // which is unique.
  if (ids.size() > 1) {
    return core::unexpected(fmt::format("several {}s are named `{}`; use its ID", kind_word, text));
  }
  return ids.front();
}

// A case and a combination may both be named, and then both are returned.
core::Expected<CaseSet, std::string> select_cases(const core::Model& model, const CaseArgs& args) {
  CaseSet set;
  if (args.case_name) {
    CORVALITH_TRY(id, find_case_or_combination(load_case_names(model), *args.case_name, "load case"));
    set.load_cases.push_back(id);
  }
  if (args.combination) {
    CORVALITH_TRY(id, find_case_or_combination(load_combination_names(model), *args.combination, "load combination"));
    set.combinations.push_back(id);
  }
  // Once anything is named the defaults are skipped, so naming only a combination leaves
  // `load_cases` empty. This return must come before the two assignments below, which would
  // overwrite the named ids.
  if (args.case_name || args.combination) return set;
  set.load_cases = active_load_case_ids(model);
  set.combinations = load_combination_ids(model);
  if (set.load_cases.empty() && set.combinations.empty()) {
    return core::unexpected(std::string("the project has no active load case and no load combination"));
  }
  return set;
}

// Unlike select_cases, the default here is a single active load case; combinations are used only
// when named.
core::Expected<CaseSelection, std::string> select_single_case(const core::Model& model, const CaseArgs& args) {
  if (args.case_name || args.combination) {
    CORVALITH_TRY(set, select_cases(model, args));
    if (!set.load_cases.empty() && !set.combinations.empty()) {
      return core::unexpected(std::string("name either --case or --combination, not both"));
    }
    // Something was named and not both kinds, so exactly one list holds one id and front() has an
    // element to return.
    if (!set.load_cases.empty()) return CaseSelection{SelectionKind::LoadCase, set.load_cases.front()};
    return CaseSelection{SelectionKind::LoadCombination, set.combinations.front()};
  }
  for (const auto& [id, load_case] : model.load_cases) {
    if (load_case.active) return CaseSelection{SelectionKind::LoadCase, id};
  }
  return core::unexpected(std::string("the project has no active load case"));
}

}  // namespace corvalith::documents
