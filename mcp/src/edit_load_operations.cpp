// The edit operations on supports, load cases, loads, load combinations and the
// analysis settings. Each checks all of its members before it changes the model.

#include <fmt/format.h>

#include <array>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model_edit.hpp"
#include "edit_operations.hpp"

namespace corvalith::mcp {
namespace {

using nlohmann::json;

// A load case named by its ID, which must exist.
ArgResult<core::Id> load_case_ref_arg(const core::Model& model, const json& object) {
  // The two steps give two messages: an absent ID fails in required_id_arg, and an ID that is
  // given but unknown fails with the model's own text. The value get_load_case finds is dropped,
  // since callers only store the ID.
  CORVALITH_TRY(id, required_id_arg(object, "load_case"));
  CORVALITH_TRY_VOID(model_step(core::get_load_case(model, id)));
  return id;
}

// Reads the members of one load kind in order: the required ones first in the table, each 0 when absent.
struct LoadMembers {
  // A reference and not a copy, so the JSON object must outlive this reader.
  // parse_member_load_kind meets that by using it only as a local.
  const json& object;
  ArgResult<double> required(std::string_view name) const { return required_number_arg(object, name); }
  ArgResult<double> optional(std::string_view name) const {
    CORVALITH_TRY(value, optional_number_arg(object, name));
    return value.value_or(0.0);
  }
};

// Turns the `load` object into one alternative of MemberLoadKind. The text in `type` picks the
// branch, and each branch first checks the member names that kind accepts and then reads its
// values. Nothing here touches the model, so a failure costs nothing but the message.
ArgResult<core::MemberLoadKind> parse_member_load_kind(const json& load) {
  // The object test comes first in both lines: a value that is no object gives end() here, and the
  // condition below stops before the iterator is dereferenced.
  const auto type_member = load.is_object() ? load.find("type") : load.end();
  if (!load.is_object() || type_member == load.end() || !type_member->is_string()) {
    return core::unexpected(std::string("`type` is required"));
  }
  const std::string type = type_member->get<std::string>();
  const LoadMembers m{load};
  // Adds "type" to the names a branch lists, so the branches name only their own members. The list
  // is per kind: `start` is accepted for partial_uniform but is not in the list for uniform.
  auto check = [&](std::initializer_list<std::string_view> names) {
    std::vector<std::string_view> allowed{"type"};
    allowed.insert(allowed.end(), names.begin(), names.end());
    return check_arguments(load, allowed);
  };
  // Both components may be left out. {"type": "uniform", "qy": -5000} becomes UniformLoad{0,
  // -5000}.
  if (type == "uniform") {
    CORVALITH_TRY_VOID(check({"qx", "qy"}));
    CORVALITH_TRY(qx, m.optional("qx"));
    CORVALITH_TRY(qy, m.optional("qy"));
    return core::MemberLoadKind{core::UniformLoad{qx, qy}};
  }
  if (type == "partial_uniform") {
    CORVALITH_TRY_VOID(check({"start", "end", "qx", "qy"}));
    // The extent has no default: leaving out `start` or `end` is an error and does not mean the
    // whole member.
    CORVALITH_TRY(start, m.required("start"));
    CORVALITH_TRY(end, m.required("end"));
    CORVALITH_TRY(qx, m.optional("qx"));
    CORVALITH_TRY(qy, m.optional("qy"));
    return core::MemberLoadKind{core::PartialUniformLoad{start, end, qx, qy}};
  }
  // The values go into the aggregate by position, both components at the start before both at the
  // end. With start 0, end 4 and only qy_end -3000 given, the result is {0, 4, 0, 0, 0, -3000}, a
  // load that grows from zero.
  if (type == "linearly_varying") {
    CORVALITH_TRY_VOID(check({"start", "end", "qx_start", "qy_start", "qx_end", "qy_end"}));
    CORVALITH_TRY(start, m.required("start"));
    CORVALITH_TRY(end, m.required("end"));
    CORVALITH_TRY(qx_start, m.optional("qx_start"));
    CORVALITH_TRY(qy_start, m.optional("qy_start"));
    CORVALITH_TRY(qx_end, m.optional("qx_end"));
    CORVALITH_TRY(qy_end, m.optional("qy_end"));
    return core::MemberLoadKind{core::LinearlyVaryingLoad{start, end, qx_start, qy_start, qx_end, qy_end}};
  }
  if (type == "concentrated_force") {
    CORVALITH_TRY_VOID(check({"position", "fx", "fy"}));
    // Required even when the point is at 0, so a forgotten position is reported instead of placing
    // the force at the start unnoticed.
    CORVALITH_TRY(position, m.required("position"));
    CORVALITH_TRY(fx, m.optional("fx"));
    CORVALITH_TRY(fy, m.optional("fy"));
    return core::MemberLoadKind{core::ConcentratedForceLoad{position, fx, fy}};
  }
  if (type == "concentrated_moment") {
    CORVALITH_TRY_VOID(check({"position", "mz"}));
    CORVALITH_TRY(position, m.required("position"));
    CORVALITH_TRY(mz, m.optional("mz"));
    return core::MemberLoadKind{core::ConcentratedMomentLoad{position, mz}};
  }
  // Neither value is required, so an object with only its `type` gives a thermal load of zero.
  if (type == "thermal") {
    CORVALITH_TRY_VOID(check({"delta_t_uniform", "delta_t_gradient"}));
    CORVALITH_TRY(uniform, m.optional("delta_t_uniform"));
    CORVALITH_TRY(gradient, m.optional("delta_t_gradient"));
    return core::MemberLoadKind{core::ThermalLoad{uniform, gradient}};
  }
  // Reached when no branch matched. The comparisons are exact, so "Uniform" with a capital ends
  // here too. A new kind needs both a branch above and its name in this text.
  return core::unexpected(fmt::format(
      "`type` `{}` must be uniform, partial_uniform, linearly_varying, concentrated_force, concentrated_moment or "
      "thermal",
      type));
}

// An optional number strictly between 0 and 1, used for the tolerances. An absent member passes
// through as an empty optional, which lets the caller keep its current setting.
ArgResult<std::optional<double>> open_unit_interval_arg(const json& object, std::string_view name) {
  CORVALITH_TRY(value, optional_number_arg(object, name));
  // Written as the negation of "inside the interval" so that NaN, for which both comparisons are
  // false, is refused as well. 0 and 1 are refused and 0.001 passes.
  if (value && !(*value > 0.0 && *value < 1.0)) return core::unexpected(fmt::format("`{}` must be in (0, 1)", name));
  return value;
}

}  // namespace

// Describes the whole support of a node and does not merge with the one it has: each absent member
// goes back to free, zero stiffness or zero angle. If a node is held in ux and uy, sending only
// "uy": true leaves ux free. A description that restrains nothing removes the support.
OpResult op_set_support(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"node", "ux", "uy", "rz", "springs", "angle"}));
  CORVALITH_TRY(node, required_id_arg(operation, "node"));
  // Called only for its error, so that an unknown node is refused before the other members are
  // read.
  CORVALITH_TRY_VOID(model_step(core::get_node(model, node)));
  CORVALITH_TRY(spring_list, number_list_arg(operation, "springs"));
  core::SupportSprings springs;
  if (spring_list) {
    const std::vector<double>& k = *spring_list;
    // The three places are fixed, so a rotational spring alone still needs its zeros, as in [0, 0,
    // 5000]. A shorter list is refused because its places would be ambiguous.
    if (k.size() != 3) return core::unexpected(std::string("`springs` is [kx, ky, krz] (N/m, N/m, N*m/rad)"));
    springs = core::SupportSprings{k[0], k[1], k[2]};
  }
  CORVALITH_TRY(ux, optional_bool_arg(operation, "ux"));
  CORVALITH_TRY(uy, optional_bool_arg(operation, "uy"));
  CORVALITH_TRY(rz, optional_bool_arg(operation, "rz"));
  CORVALITH_TRY(angle, optional_number_arg(operation, "angle"));
  core::Support support;
  support.ux = ux.value_or(false);
  support.uy = uy.value_or(false);
  support.rz = rz.value_or(false);
  support.springs = springs;
  support.angle = angle.value_or(0.0);
  json entry{{"node", node}, {"op", "set_support"}};
  // The angle does not count as a restraint, so a node given only an angle takes the removal path
  // below. One nonzero stiffness is enough to keep the support.
  const bool restrained = support.ux || support.uy || support.rz || support.springs.kx != 0.0 ||
                          support.springs.ky != 0.0 || support.springs.krz != 0.0;
  if (!restrained) {
    // Looked up first so that remove_support runs only when there is something to remove. Clearing
    // a node that has no support therefore succeeds, with "removed" false in the entry.
    const bool had_support = core::get_support(model, node) != nullptr;
    if (had_support) CORVALITH_TRY_VOID(model_step(core::remove_support(model, node)));
    entry["removed"] = had_support;
    return entry;
  }
  // Reached only with at least one restraint or spring. The entry on this path has no "removed"
  // member, which is how a reader of the result tells the two outcomes apart.
  core::put_support(model, node, support);
  return entry;
}

OpResult op_add_load_case(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"id", "name", "category", "active", "self_weight", "description"}));
  CORVALITH_TRY(name, optional_trimmed_string_arg(operation, "name"));
  // The helper turns a blank string into an absent one, so a name of spaces only gets this message
  // too.
  if (!name) return core::unexpected(std::string("`name` is required"));
  CORVALITH_TRY(id, optional_id_arg(operation, "id"));
  CORVALITH_TRY(category, optional_name_arg(operation, "category", core::kLoadCategoryNames));
  CORVALITH_TRY(active, optional_bool_arg(operation, "active"));
  CORVALITH_TRY(self_weight, optional_bool_arg(operation, "self_weight"));
  CORVALITH_TRY(description, optional_trimmed_string_arg(operation, "description"));
  core::LoadCase load_case;
  // value_or evaluates its argument even when an ID was given. That is harmless as long as
  // next_load_case_id only reads the model.
  load_case.id = id.value_or(core::next_load_case_id(model));
  load_case.name = std::move(*name);
  load_case.description = description.value_or("");
  // Stays an optional: an absent category is stored as none and not replaced by a default.
  load_case.category = category;
  // A new case takes part unless told otherwise, while self weight has to be asked for.
  load_case.active = active.value_or(true);
  load_case.include_self_weight = self_weight.value_or(false);
  // Copied before the move below, after which load_case should no longer be read.
  const core::Id new_id = load_case.id;
  CORVALITH_TRY_VOID(model_step(core::insert_load_case(model, std::move(load_case))));
  return json{{"id", new_id}, {"op", "add_load_case"}};
}

// Checks the load case and then the node, so when both are unknown the message is about the load
// case. Components left out are zero: {"fy": -10000} beside the two references gives (0, -10000,
// 0).
OpResult op_add_nodal_load(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"id", "load_case", "node", "fx", "fy", "mz"}));
  CORVALITH_TRY(load_case, load_case_ref_arg(model, operation));
  CORVALITH_TRY(node, required_id_arg(operation, "node"));
  CORVALITH_TRY_VOID(model_step(core::get_node(model, node)));
  CORVALITH_TRY(id, optional_id_arg(operation, "id"));
  CORVALITH_TRY(fx, optional_number_arg(operation, "fx"));
  CORVALITH_TRY(fy, optional_number_arg(operation, "fy"));
  CORVALITH_TRY(mz, optional_number_arg(operation, "mz"));
  core::NodalLoad load;
  load.id = id.value_or(core::next_nodal_load_id(model));
  load.load_case_id = load_case;
  load.node_id = node;
  load.fx = fx.value_or(0.0);
  load.fy = fy.value_or(0.0);
  load.mz = mz.value_or(0.0);
  const core::Id new_id = load.id;
  // A refusal by the model comes back as this operation's message, and the entry with the new ID
  // is built only after the insertion succeeded.
  CORVALITH_TRY_VOID(model_step(core::insert_nodal_load(model, load)));
  return json{{"id", new_id}, {"op", "add_nodal_load"}};
}

OpResult op_add_member_load(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"id", "load_case", "member", "coordinate_system", "load"}));
  CORVALITH_TRY(load_case, load_case_ref_arg(model, operation));
  CORVALITH_TRY(member, required_id_arg(operation, "member"));
  CORVALITH_TRY_VOID(model_step(core::get_member(model, member)));
  // Absence means kCoordinateSystemWhenAbsent, and the message for an unknown name lists that
  // default first.
  CORVALITH_TRY(system,
                name_arg_or(operation, "coordinate_system", core::kCoordinateSystemNames, kCoordinateSystemWhenAbsent));
  const auto* load_object = find_argument(operation, "load");
  if (!load_object) return core::unexpected(std::string("`load` (an object with a `type`) is required"));
  // Handled by hand and not with CORVALITH_TRY, so that the message can say where it belongs. An
  // object without a type gives "load: `type` is required".
  auto kind = parse_member_load_kind(*load_object);
  if (!kind) return core::unexpected("load: " + kind.error());
  CORVALITH_TRY(id, optional_id_arg(operation, "id"));
  core::MemberLoad load;
  load.id = id.value_or(core::next_member_load_id(model));
  load.load_case_id = load_case;
  load.member_id = member;
  load.coordinate_system = system;
  load.load = *kind;
  const core::Id new_id = load.id;
  CORVALITH_TRY_VOID(model_step(core::insert_member_load(model, std::move(load))));
  return json{{"id", new_id}, {"op", "add_member_load"}};
}

OpResult op_add_load_combination(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"id", "name", "factors", "sway_imperfection", "description"}));
  CORVALITH_TRY(name, optional_trimmed_string_arg(operation, "name"));
  if (!name) return core::unexpected(std::string("`name` is required"));
  CORVALITH_TRY(factors, optional_array_arg(operation, "factors"));
  // An absent and an empty array get the same message, so a combination reaches the model with at
  // least one factor.
  if (!factors || factors->empty()) {
    return core::unexpected(std::string("`factors` (a non-empty array of {load_case, factor}) is required"));
  }
  CORVALITH_TRY(id, optional_id_arg(operation, "id"));
  core::LoadCombination combination;
  // Counted by index because the position goes into the error message.
  for (std::size_t i = 0; i < factors->size(); ++i) {
    const json& element = (*factors)[i];
    // The lambda gives CORVALITH_TRY a scope of its own to return from. Written straight into the
    // loop, a failure would leave the whole operation without its position. This way, a missing
    // factor in the second element is reported behind "factors[1]: ".
    auto read = [&]() -> ArgResult<core::CombinationFactor> {
      CORVALITH_TRY_VOID(check_arguments(element, std::array<std::string_view, 2>{"load_case", "factor"}));
      CORVALITH_TRY(load_case, load_case_ref_arg(model, element));
      CORVALITH_TRY(factor, required_number_arg(element, "factor"));
      return core::CombinationFactor{load_case, factor};
    };
    auto factor = read();
    if (!factor) return core::unexpected(prefixed("factors", i, factor.error()));
    // Only the local combination grows here, so a bad element later in the array leaves the model
    // as it was. The factors keep the order of the array.
    combination.factors.push_back(*factor);
  }
  CORVALITH_TRY(sway, optional_number_arg(operation, "sway_imperfection"));
  CORVALITH_TRY(description, optional_trimmed_string_arg(operation, "description"));
  combination.id = id.value_or(core::next_load_combination_id(model));
  combination.name = std::move(*name);
  combination.description = description.value_or("");
  combination.sway_imperfection = sway.value_or(0.0);
  const core::Id new_id = combination.id;
  CORVALITH_TRY_VOID(model_step(core::insert_load_combination(model, std::move(combination))));
  return json{{"id", new_id}, {"op", "add_load_combination"}};
}

// Changes only the settings that are given. Unlike op_set_support, an absent member keeps its
// current value and does not fall back to a default.
OpResult op_set_analysis_settings(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(
      operation, {"order", "max_iterations", "displacement_tolerance", "residual_tolerance", "member_subdivisions"}));
  CORVALITH_TRY(order, optional_name_arg(operation, "order", core::kAnalysisOrderNames));
  // All changes go into this copy, and the model receives it in one assignment at the end. If a
  // later member is out of range, the settings already read are dropped with the copy.
  core::AnalysisSettings settings = model.analysis;
  if (order) settings.order = *order;
  CORVALITH_TRY(max_iterations,
                optional_integer_in_range_arg(operation, "max_iterations", core::kSecondOrderIterations));
  CORVALITH_TRY(subdivisions,
                optional_integer_in_range_arg(operation, "member_subdivisions", core::kMemberSubdivisions));
  CORVALITH_TRY(displacement_tolerance, open_unit_interval_arg(operation, "displacement_tolerance"));
  CORVALITH_TRY(residual_tolerance, open_unit_interval_arg(operation, "residual_tolerance"));
  // Refers into the local copy and not into the model. The values are applied after all of them
  // have been read, so no failure can follow.
  auto& second = settings.second_order;
  if (max_iterations) second.max_iterations = *max_iterations;
  if (subdivisions) second.member_subdivisions = *subdivisions;
  if (displacement_tolerance) second.displacement_tolerance = *displacement_tolerance;
  if (residual_tolerance) second.residual_tolerance = *residual_tolerance;
  // The one change that does not go through the model's edit operations; it still counts as one.
  model.analysis = settings;
  // Goes up by one even when the operation gave no setting at all. Code that compares revisions
  // would miss the assignment above without this step.
  ++model.revision;
  return json{{"op", "set_analysis_settings"}};
}

}  // namespace corvalith::mcp
