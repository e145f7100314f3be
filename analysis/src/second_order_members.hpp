// The member records of a second-order solution.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::analysis {

/// Second-order records of the parts, joined back onto the members of the user's model; the records go to
/// `arena` (one of the maps' own when null).
core::Expected<MemberRecords, fem::FemError> second_order_member_results(const core::Model& model, const PartMap& parts,
                                                                         std::span<const fem::ElementRecord> records,
                                                                         const fem::CaseSolution& solution,
                                                                         std::shared_ptr<RecordArena> arena = nullptr);

}  // namespace corvalith::analysis
