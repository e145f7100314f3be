// The entity reference and the text of a result's load case or combination.

#include "result_source.hpp"
#include "corvalith/analysis/results.hpp"

namespace corvalith::analysis {

core::EntityRef result_source_ref(const ResultSource& source) {
  const core::EntityKind kind =
      source.kind == ResultSourceKind::LoadCase ? core::EntityKind::LoadCase : core::EntityKind::LoadCombination;
  return core::EntityRef{kind, source.id};
}

std::string result_source_text(const ResultSource& source) {
  return core::entity_ref_text(result_source_ref(source));
}

}  // namespace corvalith::analysis
