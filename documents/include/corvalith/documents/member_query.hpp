// The member query: exact forces and displacements at stations along one
// member for one load case or combination, with its extremes and zero crossings.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "corvalith/core/limits.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/case_selection.hpp"
#include "corvalith/documents/command_output.hpp"

namespace corvalith::documents {

/// Evenly spaced stations, both ends included.
struct StationSamples {
  std::uint64_t count = core::kDefaultMemberSamples;
};

/// Stations at the given positions, in m or (normalized) as fractions of the length.
struct StationPositions {
  std::vector<double> positions;
  bool normalized = false;
};

using StationRequest = std::variant<StationSamples, StationPositions>;

/// The member, the load case or combination with the theory, and the stations.
struct MemberQueryArgs {
  core::Id member = 0;
  CaseArgs cases;
  StationRequest stations = StationSamples{};
};

/// Loads, checks the member, selects, analyses the selection alone and answers.
CommandOutput run_query_member(const std::string& path, const MemberQueryArgs& args);

}  // namespace corvalith::documents
