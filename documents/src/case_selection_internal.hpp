// Turning the texts that name a load case or combination (an id or a name) into ids.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/case_selection.hpp"

namespace corvalith::documents {

/// The load cases and combinations that `analyze` works on.
struct CaseSet {
  std::vector<core::Id> load_cases;
  std::vector<core::Id> combinations;
};

/// A selection names a result source: the same kind the analyses use.
using SelectionKind = analysis::ResultSourceKind;

/// One load case or one load combination.
struct CaseSelection {
  SelectionKind kind = SelectionKind::LoadCase;
  core::Id id = 0;
  friend bool operator==(const CaseSelection&, const CaseSelection&) = default;
};

using IdNameList = std::vector<std::pair<core::Id, std::string>>;

/// (id, name) of every load case, ascending id.
IdNameList load_case_names(const core::Model& model);
/// (id, name) of every load combination, ascending id.
IdNameList load_combination_names(const core::Model& model);
/// Ids of the active load cases, ascending.
std::vector<core::Id> active_load_case_ids(const core::Model& model);
/// Ids of every load combination, ascending.
std::vector<core::Id> load_combination_ids(const core::Model& model);
/// Ids whose name equals the text under the full Unicode lower-case mapping, in list order.
std::vector<core::Id> ids_matching_name(const IdNameList& list, std::string_view text);

/// The id a text names (an existing id wins, then names); else the message.
core::Expected<core::Id, std::string> find_case_or_combination(const IdNameList& list, std::string_view text,
                                                               std::string_view kind_word);
/// The named case and/or combination, or every active case and every combination.
core::Expected<CaseSet, std::string> select_cases(const core::Model& model, const CaseArgs& args);
/// The one case or combination named, or the first active load case.
core::Expected<CaseSelection, std::string> select_single_case(const core::Model& model, const CaseArgs& args);

}  // namespace corvalith::documents
