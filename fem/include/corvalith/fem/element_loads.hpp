// The loads of one load case on the elements, in their local axes (member
// loads, thermal loads and self-weight), and their equivalent nodal loads.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/member_load_functions.hpp"

namespace corvalith::fem {

/// One load on one element.
struct ElementLoad {
  std::optional<core::Id> member_load;  ///< the member load it comes from; none for the self-weight
  LocalMemberLoad load;                 ///< in the element's local axes
  core::Id member = 0;
  friend bool operator==(const ElementLoad&, const ElementLoad&) = default;
};

/// The member loads of the case in ascending id, then the self-weight of every element when the case has it.
core::Expected<std::vector<ElementLoad>, FemError> element_loads(const core::Model& model, core::Id load_case_id,
                                                                 std::span<const ElementRecord> records);

/// The same from the case's member loads, gathered beforehand in ascending id.
core::Expected<std::vector<ElementLoad>, FemError> element_loads(
    const core::Model& model, core::Id load_case_id,
    std::span<const std::reference_wrapper<const core::MemberLoad>> member_loads,
    std::span<const ElementRecord> records);

/// The local loads of the loaded members in one block: by member id, each member's in input order.
struct MemberLoadGroups {
  struct Group {
    core::Id member = 0;
    std::size_t first = 0;  ///< index of the member's first load in `loads`
    std::size_t count = 0;
  };
  std::vector<LocalMemberLoad> loads;
  std::vector<Group> groups;  ///< ascending member id

  /// The loads of one member; empty when it has none.
  [[nodiscard]] std::span<const LocalMemberLoad> of(core::Id member) const;
};

/// The local loads of each loaded member, each member's in input order.
MemberLoadGroups group_loads_by_member(std::span<const ElementLoad> loads);

}  // namespace corvalith::fem
