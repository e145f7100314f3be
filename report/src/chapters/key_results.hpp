// The chapter "Key results": the governing values over all reported result
// sets, and one line of extremes per result set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/units.hpp"
#include "docx/body.hpp"
#include "report_context.hpp"

namespace corvalith::report {

/// The five key quantities, in the order of the key table.
enum class KeyQuantity : std::uint8_t { Displacement, BendingMoment, ShearForce, AxialForce, SupportReaction };

inline constexpr std::array<KeyQuantity, 5> kKeyQuantities = {KeyQuantity::Displacement, KeyQuantity::BendingMoment,
                                                              KeyQuantity::ShearForce, KeyQuantity::AxialForce,
                                                              KeyQuantity::SupportReaction};

/// The extreme of one quantity in one result set: the SI value and where it occurs.
struct KeyValue {
  double value = 0.0;
  std::string location;
};

/// The extreme of the quantity, or none without a finite value.
std::optional<KeyValue> result_key_value(KeyQuantity quantity, const analysis::CaseResult& result,
                                         const core::Model& model, core::LengthUnit length_unit);

/// "member {label} at x = {x} {unit}".
std::string member_location_text(const core::Model& model, core::LengthUnit length_unit, core::Id member, double x);

/// The fold over reactions: the later of two equal resultants wins.
std::pair<core::Id, double> largest_reaction(std::optional<std::pair<core::Id, double>> best, core::Id node,
                                             double resultant);

/// The value of a key quantity as a bare number in its unit.
std::string key_value_number(KeyQuantity quantity, const core::UnitSettings& units, double value);

/// Appends the chapter; writes nothing when no result set is current.
void chapter_key_results(DocumentBody& body, const ReportContext& context,
                         const std::vector<const analysis::CaseResult*>& current);

}  // namespace corvalith::report
