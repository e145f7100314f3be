// The in-memory structural model: plain records in ordered maps keyed by id.
// Every quantity is SI. The model holds whatever values it is given; the
// validator reports bad ones. Changes go through model_edit.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corvalith/core/entity_ref.hpp"

namespace corvalith::core {

enum class MemberKind { Frame2d, Truss2d };
enum class BeamTheory { EulerBernoulli, Timoshenko };
enum class LoadCategory { Dead, Live, Snow, Wind, Custom };
enum class CoordinateSystem { Local, Global, GlobalProjected };
enum class AnalysisOrder { FirstOrder, SecondOrder };

struct Node {
  Id id = 0;
  double x = 0.0;
  double y = 0.0;
  std::optional<std::string> label;
  std::map<std::string, std::string> metadata;
};

/// Which internal forces are released at each end of a member.
struct EndReleases {
  bool start_axial = false;
  bool start_shear = false;
  bool start_moment = false;
  bool end_axial = false;
  bool end_shear = false;
  bool end_moment = false;

  friend bool operator==(const EndReleases&, const EndReleases&) = default;
};

/// True when any of the six is released.
bool releases_any(const EndReleases& releases);

struct Member {
  Id id = 0;
  MemberKind member_type = MemberKind::Frame2d;
  Id start_node = 0;
  Id end_node = 0;
  Id material_id = 0;
  Id section_id = 0;
  BeamTheory theory = BeamTheory::EulerBernoulli;
  EndReleases releases;
  double bow_imperfection = 0.0;
  std::optional<Id> profile_id;
  std::optional<std::string> label;
};

struct Material {
  Id id = 0;
  std::string name;
  double young_modulus = 0.0;
  double poisson_ratio = 0.0;
  double density = 0.0;
  double thermal_expansion = 0.0;
  std::optional<std::string> description;
};

// The twelve section shape kinds; lengths in m.
struct RectangularShape {
  double width = 0.0;
  double height = 0.0;
};
struct CircularShape {
  double diameter = 0.0;
};
/// Stated properties without geometry: area in m², inertia in m⁴.
struct GenericShape {
  double area = 0.0;
  double inertia = 0.0;
};
struct IProfileShape {
  double height = 0.0;
  double flange_width = 0.0;
  double web_thickness = 0.0;
  double flange_thickness = 0.0;
  double root_radius = 0.0;
};
struct TaperedIShape {
  double height = 0.0;
  double flange_width = 0.0;
  double web_thickness = 0.0;
  double flange_thickness = 0.0;
  double root_radius = 0.0;
  double toe_radius = 0.0;
  double flange_slope = 0.0;  ///< dimensionless slope
};
struct ChannelShape {
  double height = 0.0;
  double flange_width = 0.0;
  double web_thickness = 0.0;
  double flange_thickness = 0.0;
  double root_radius = 0.0;
};
struct AsymmetricIShape {
  double height = 0.0;
  double top_flange_width = 0.0;
  double top_flange_thickness = 0.0;
  double bottom_flange_width = 0.0;
  double bottom_flange_thickness = 0.0;
  double web_thickness = 0.0;
};
struct TSectionShape {
  double height = 0.0;
  double flange_width = 0.0;
  double web_thickness = 0.0;
  double flange_thickness = 0.0;
};
struct AngleShape {
  double height = 0.0;
  double width = 0.0;
  double thickness = 0.0;
  double root_radius = 0.0;
};
struct HollowRectangularShape {
  double width = 0.0;
  double height = 0.0;
  double thickness = 0.0;
};
struct HollowCircularShape {
  double diameter = 0.0;
  double thickness = 0.0;
};
struct SectionPart;
struct BuiltUpShape {
  std::vector<SectionPart> parts;
};

/// The alternatives keep the declared kind order: index() is the kind number.
using SectionShape = std::variant<RectangularShape, CircularShape, GenericShape, IProfileShape, TaperedIShape,
                                  ChannelShape, AsymmetricIShape, TSectionShape, AngleShape, HollowRectangularShape,
                                  HollowCircularShape, BuiltUpShape>;

/// One part of a built-up section, placed by the centre of its oriented bounding box.
struct SectionPart {
  std::optional<std::string> label;
  SectionShape shape;
  double offset_x = 0.0;
  double offset_y = 0.0;
  bool rotated_90 = false;
  bool flipped_y = false;
  bool flipped_x = false;
  std::optional<Id> material_id;
};

struct Section {
  Id id = 0;
  std::string name;
  SectionShape shape;
  bool rotated_90 = false;
};

struct MemberProfile {
  Id id = 0;
  std::string name;
  Id section_id = 0;
  Id material_id = 0;
  BeamTheory default_theory = BeamTheory::EulerBernoulli;
};

struct SupportSprings {
  double kx = 0.0;
  double ky = 0.0;
  double krz = 0.0;
};

/// Held under the id of its node; it has no id of its own.
struct Support {
  bool ux = false;
  bool uy = false;
  bool rz = false;
  SupportSprings springs;
  double angle = 0.0;
};

/// How many of ux, uy and rz the support holds (0 to 3).
int support_restraint_count(const Support& support);

struct SupportDisplacement {
  double ux = 0.0;
  double uy = 0.0;
  double rz = 0.0;
};

inline constexpr std::array<double, 2> kStandardGravity{0.0, -9.80665};

struct LoadCase {
  Id id = 0;
  std::string name;
  std::string description;
  std::optional<LoadCategory> category;
  bool active = true;
  bool include_self_weight = false;
  std::array<double, 2> gravity = kStandardGravity;
  std::map<Id, SupportDisplacement> support_displacements;
  double sway_imperfection = 0.0;
};

struct NodalLoad {
  Id id = 0;
  Id load_case_id = 0;
  Id node_id = 0;
  double fx = 0.0;
  double fy = 0.0;
  double mz = 0.0;
};

// The six member-load kinds; positions measured from the start node in m.
struct UniformLoad {
  double qx = 0.0;
  double qy = 0.0;
};
struct PartialUniformLoad {
  double start = 0.0;
  double end = 0.0;
  double qx = 0.0;
  double qy = 0.0;
};
struct LinearlyVaryingLoad {
  double start = 0.0;
  double end = 0.0;
  double qx_start = 0.0;
  double qy_start = 0.0;
  double qx_end = 0.0;
  double qy_end = 0.0;
};
struct ConcentratedForceLoad {
  double position = 0.0;
  double fx = 0.0;
  double fy = 0.0;
};
struct ThermalLoad {
  double delta_t_uniform = 0.0;
  double delta_t_gradient = 0.0;
};
struct ConcentratedMomentLoad {
  double position = 0.0;
  double mz = 0.0;
};

/// The alternatives keep the declared kind order: index() is the kind number.
using MemberLoadKind = std::variant<UniformLoad, PartialUniformLoad, LinearlyVaryingLoad, ConcentratedForceLoad,
                                    ThermalLoad, ConcentratedMomentLoad>;

struct MemberLoad {
  Id id = 0;
  Id load_case_id = 0;
  Id member_id = 0;
  CoordinateSystem coordinate_system = CoordinateSystem::Local;
  MemberLoadKind load;
};

struct CombinationFactor {
  Id load_case_id = 0;
  double factor = 0.0;
};

struct LoadCombination {
  Id id = 0;
  std::string name;
  std::string description;
  std::vector<CombinationFactor> factors;
  double sway_imperfection = 0.0;
};

/// The second-order solver settings; the initialisers are the one place of their defaults.
struct SecondOrderSettings {
  std::uint32_t max_iterations = 50;
  double displacement_tolerance = 1e-8;
  double residual_tolerance = 1e-8;
  std::uint32_t member_subdivisions = 4;
};

struct AnalysisSettings {
  AnalysisOrder order = AnalysisOrder::FirstOrder;
  SecondOrderSettings second_order;
};

/// True exactly when all five settings equal their defaults (a NaN tolerance never does).
bool analysis_settings_are_default(const AnalysisSettings& settings);

/// The structural model of one project. Read the maps directly; change them only
/// through the edit operations, which keep `revision` counting.
struct Model {
  std::uint64_t revision = 0;
  std::map<Id, Node> nodes;
  std::map<Id, Member> members;
  std::map<Id, Material> materials;
  std::map<Id, Section> sections;
  std::map<Id, MemberProfile> member_profiles;
  std::map<Id, Support> supports;  ///< keyed by node id
  std::map<Id, LoadCase> load_cases;
  std::map<Id, NodalLoad> nodal_loads;
  std::map<Id, MemberLoad> member_loads;
  std::map<Id, LoadCombination> load_combinations;
  AnalysisSettings analysis;
};

}  // namespace corvalith::core
