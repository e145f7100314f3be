// The records of a project file of format version 1, as read and as written.
// Fields stand in the declared order of their keys.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "corvalith/core/model.hpp"
#include "corvalith/io/pinned_result.hpp"

namespace corvalith::io::schema_v1 {

using core::Id;

// Plain data for a whole project, with no reading, checking or converting of its own. The root
// record at the end owns the others by value, and they refer to one another by Id, so nothing in
// these types ensures that an id exists or is unique. Optional fields keep "not given" apart from
// a given value, while the initial values of plain fields are what remains when a reader stores
// nothing. The order of the variant alternatives carries meaning, because shapes are chosen by
// index.
struct ProjectV1 {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> author;
};

/// Unit texts as found; the conversion checks them.
struct UnitsV1 {
  std::string length;
  std::string section_dimension;
  std::string force;
  std::string moment;
  std::string distributed_load;
  std::string stress;
  std::string displacement;
  std::string rotation;
  std::optional<std::string> area;
  std::optional<std::string> inertia;
};

/// Absent keys take the model's own defaults.
struct SecondOrderV1 {
  // Each default is read from a freshly built settings object, so a changed default in the model
  // carries over here without a second number to keep in step.
  std::uint32_t max_iterations = core::SecondOrderSettings{}.max_iterations;
  double displacement_tolerance = core::SecondOrderSettings{}.displacement_tolerance;
  double residual_tolerance = core::SecondOrderSettings{}.residual_tolerance;
  std::uint32_t member_subdivisions = core::SecondOrderSettings{}.member_subdivisions;
};

struct AnalysisV1 {
  core::AnalysisOrder order = core::AnalysisOrder::FirstOrder;
  SecondOrderV1 second_order;
};

struct MaterialV1 {
  Id id = 0;
  std::string name;
  double young_modulus = 0.0;
  double poisson_ratio = 0.0;
  double density = 0.0;
  double thermal_expansion = 0.0;
  std::optional<std::string> description;
};

struct MemberProfileV1 {
  Id id = 0;
  std::string name;
  Id section_id = 0;
  Id material_id = 0;
  std::optional<core::BeamTheory> default_theory;
};

struct NodeV1 {
  Id id = 0;
  double x = 0.0;
  double y = 0.0;
  std::optional<std::string> label;
  // Sorted by key and without repeats, so the order in which the entries stood in a file is not
  // kept.
  std::map<std::string, std::string> metadata;
  std::optional<Id> joint_through;
};

enum class ReleaseKind { Axial, Shear, Moment };

struct EndReleasesV1 {
  // A list, not a set of flags: order and repeated kinds survive here.
  std::vector<ReleaseKind> start;
  std::vector<ReleaseKind> end;
};

struct MemberV1 {
  Id id = 0;
  core::MemberKind type = core::MemberKind::Frame2d;
  Id start_node = 0;
  Id end_node = 0;
  Id material_id = 0;
  Id section_id = 0;
  std::optional<core::BeamTheory> theory;
  // Distinguishes no releases record at all from one whose two lists are empty.
  std::optional<EndReleasesV1> releases;
  double bow_imperfection = 0.0;
  std::optional<Id> profile_id;
  std::optional<std::string> label;
};

struct SupportV1 {
  Id node_id = 0;
  bool ux = false;
  bool uy = false;
  bool rz = false;
  // All three values or none; a single spring cannot be left out on its own.
  std::optional<std::array<double, 3>> springs;
  double angle = 0.0;
};

// Needed because the types are recursive: a built-up shape holds parts, and a part holds a shape
// that may be built up again. The vector may name the incomplete type and puts the parts on the
// heap, which keeps the size finite; the full definition has to follow before the vector is used.
struct SectionPartV1;
struct BuiltUpV1 {
  std::vector<SectionPartV1> parts;
};

/// The shape kinds in the file's declared order (which differs from the model's).
using ShapeV1 =
    std::variant<core::RectangularShape, core::CircularShape, core::GenericShape, core::IProfileShape,
                 core::TaperedIShape, core::ChannelShape, core::TSectionShape, core::AngleShape, core::AsymmetricIShape,
                 core::HollowRectangularShape, core::HollowCircularShape, BuiltUpV1>;

struct SectionPartV1 {
  std::optional<std::string> label;
  // Until a reader assigns it, this holds the first alternative, a rectangular shape, so an unset
  // shape cannot be told from a rectangular one.
  ShapeV1 shape;
  double offset_x = 0.0;
  double offset_y = 0.0;
  bool rotated_90 = false;
  bool flipped_y = false;
  bool flipped_x = false;
  std::optional<Id> material_id;
};

struct SectionV1 {
  Id id = 0;
  std::string name;
  ShapeV1 shape;
  bool rotated_90 = false;
  std::optional<std::string> display_color;
};

struct SupportDisplacementV1 {
  Id node_id = 0;
  double ux = 0.0;
  double uy = 0.0;
  double rz = 0.0;
};

struct LoadCaseV1 {
  Id id = 0;
  std::string name;
  std::string description;
  std::optional<core::LoadCategory> category;
  // The one flag in these records that starts as true: a load case stays active unless it is
  // switched off explicitly.
  bool active = true;
  bool include_self_weight = false;
  std::optional<std::array<double, 2>> gravity;
  std::vector<SupportDisplacementV1> support_displacements;
  double sway_imperfection = 0.0;
};

struct NodalLoadV1 {
  Id id = 0;
  Id load_case_id = 0;
  Id node_id = 0;
  double fx = 0.0;
  double fy = 0.0;
  double mz = 0.0;
};

/// The member-load kinds in the file's declared order (which differs from the model's).
using MemberLoadKindV1 = std::variant<core::UniformLoad, core::PartialUniformLoad, core::LinearlyVaryingLoad,
                                      core::ConcentratedForceLoad, core::ConcentratedMomentLoad, core::ThermalLoad>;

struct MemberLoadV1 {
  Id id = 0;
  Id load_case_id = 0;
  Id member_id = 0;
  core::CoordinateSystem coordinate_system = core::CoordinateSystem::Local;
  // Starts as the first alternative, a uniform load, until it is assigned.
  MemberLoadKindV1 load;
};

struct CombinationFactorV1 {
  Id load_case_id = 0;
  double factor = 0.0;
};

struct LoadCombinationV1 {
  Id id = 0;
  std::string name;
  std::string description;
  // A list of pairs, so the type itself does not stop one load case from appearing twice.
  std::vector<CombinationFactorV1> factors;
  double sway_imperfection = 0.0;
};

struct ProjectFileV1 {
  std::uint32_t format_version = 1;
  ProjectV1 project;
  UnitsV1 units;
  std::vector<MaterialV1> materials;
  std::vector<SectionV1> sections;
  std::vector<MemberProfileV1> member_profiles;
  std::vector<NodeV1> nodes;
  std::vector<MemberV1> members;
  std::vector<SupportV1> supports;
  std::vector<LoadCaseV1> load_cases;
  std::vector<NodalLoadV1> nodal_loads;
  std::vector<MemberLoadV1> member_loads;
  std::vector<LoadCombinationV1> load_combinations;
  // Absent differs from present with nothing but defaults, although both lead to the same numbers
  // in a fresh AnalysisV1.
  std::optional<AnalysisV1> analysis;
  // A set keeps its entries ordered and drops equal ones, so PinnedResult must be orderable.
  std::set<PinnedResult> pinned_results;
};

}  // namespace corvalith::io::schema_v1
