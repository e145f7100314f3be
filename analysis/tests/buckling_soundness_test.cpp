// Small generated frames (four nodes; frame, truss and released members; an inclined
// support, some with springs; a load combination) on which a buckling search can miss the
// lowest mode, return none, or return factors out of order: every count of modes must give
// the same lowest factor, ascending positive factors, and as many factors below a shift just
// above the highest as a Sturm sequence count finds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis_models.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/refine.hpp"
#include "corvalith/analysis_testing/rounding_kept_buckling.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/fem/linearised_buckling.hpp"
#include "corvalith/fem/prepared_problem.hpp"

namespace corvalith::analysis {
namespace {

using testing::must;

core::Model empty_model() {
  core::Model model;
  testing::add_load_case(model, 1, "first");
  testing::add_load_case(model, 2, "second");
  return model;
}

void add_material(core::Model& model, double young_modulus) {
  core::Material material;
  material.id = 1;
  material.name = "generated";
  material.young_modulus = young_modulus;
  material.poisson_ratio = 0.3;
  material.density = 7850.0;
  must(core::insert_material(model, material));
}

void add_section(core::Model& model, core::Id id, double area, double inertia) {
  core::Section section;
  section.id = id;
  section.name = "section " + std::to_string(id);
  section.shape = core::GenericShape{area, inertia};
  must(core::insert_section(model, section));
}

void add_node(core::Model& model, core::Id id, double x, double y) {
  testing::add_node(model, id, x, y);
}

void add_member(core::Model& model, core::Id id, core::Id start, core::Id end, core::Id section, core::MemberKind kind,
                core::EndReleases releases) {
  core::Member member = corvalith::testing::member(id, start, end, kind, section);
  member.releases = releases;
  must(core::insert_member(model, member));
}

void add_support(core::Model& model, core::Id node, core::Support support) {
  core::put_support(model, node, support);
}

void add_nodal_load(core::Model& model, core::Id id, core::Id load_case, core::Id node, double fx, double fy,
                    double mz) {
  testing::add_nodal_load(model, id, load_case, node, fx, fy, mz);
}

void add_combination(core::Model& model, std::vector<core::CombinationFactor> factors) {
  testing::add_combination(model, 1, std::move(factors));
}

// Asked for six modes, a search can stop on converged pairs above the lowest one.
core::Model missed_lowest_mode() {
  core::Model model = empty_model();
  add_material(model, 708040474.59983277);
  add_section(model, 1, 0.0017180775626979843, 1.1123956925993806e-09);
  add_section(model, 2, 0.00019517274880265085, 6.0407489247183515e-09);
  add_section(model, 3, 0.5605026278885441, 0.001877167898501028);
  add_node(model, 1, 0.72665315412640519, -0.46129090220342667);
  add_node(model, 2, 0.092987761829973925, 3.3706944881586289);
  add_node(model, 3, 4.6493656046026608, 2.8348504276937776);
  add_node(model, 4, 3.6601530051654168, 0.15314342316636309);
  add_member(model, 1, 1, 2, 2, core::MemberKind::Frame2d, {0, 0, 0, 0, 0, 1});
  add_member(model, 2, 2, 3, 3, core::MemberKind::Frame2d, {0, 0, 1, 0, 0, 0});
  add_member(model, 3, 3, 4, 1, core::MemberKind::Frame2d, {0, 0, 0, 0, 0, 0});
  add_member(model, 4, 2, 4, 1, core::MemberKind::Truss2d, {0, 0, 0, 0, 0, 0});
  add_support(model, 1, {1, 1, 1, {0, 0, 0}, 0});
  add_support(model, 4, {0, 1, 0, {0, 0, 0}, -0.63720956665060768});
  add_nodal_load(model, 1, 1, 1, 5405.8149016577718, -9451.1202521525593, 0);
  add_nodal_load(model, 2, 1, 1, 52707.961360114248, -92165.887566176782, 0);
  add_nodal_load(model, 3, 2, 1, -105449218.92138965, -49418072.022580944, 0);
  add_nodal_load(model, 4, 2, 2, -6661.9984368725163, -36783.931709521545, 0);
  add_combination(model, {{1, 1.330992382112433}, {2, 0.5806968295561088}});
  model.analysis.second_order.member_subdivisions = 3;
  return model;
}

// Asked for six modes, a search can report success without any mode.
core::Model no_mode_for_six() {
  core::Model model = empty_model();
  add_material(model, 65670031.533594199);
  add_section(model, 1, 0.050249655525493375, 2.2279569633626238e-07);
  add_section(model, 2, 0.00025737838070521432, 4.8296076004794462e-09);
  add_section(model, 3, 0.015608184231526278, 9.5013024827132585e-05);
  add_node(model, 1, -0.27855618043770392, -0.0787832568525062);
  add_node(model, 2, -0.51297971434385081, 3.3558367848735333);
  add_node(model, 3, 3.6441251679894751, 2.5307686050721951);
  add_node(model, 4, 4.0973197645428137, 0.0077527721788454018);
  add_member(model, 1, 1, 2, 3, core::MemberKind::Frame2d, {0, 1, 0, 0, 0, 1});
  add_member(model, 2, 2, 3, 1, core::MemberKind::Frame2d, {0, 0, 0, 0, 0, 0});
  add_member(model, 3, 3, 4, 1, core::MemberKind::Frame2d, {0, 0, 0, 0, 0, 1});
  add_member(model, 4, 1, 4, 3, core::MemberKind::Truss2d, {0, 0, 0, 0, 0, 0});
  add_support(model, 1, {1, 1, 1, {0, 0, 0}, 0});
  add_support(model, 4, {0, 1, 0, {0, 0, 0}, -0.67474668500637658});
  add_nodal_load(model, 1, 1, 4, 139075963.91161898, 39155684.499713503, 0);
  add_nodal_load(model, 2, 1, 1, 32.538700318537884, -83.964571165439253, 0);
  add_nodal_load(model, 3, 2, 4, -2156007.0618644762, -2686333.6338427691, 0);
  add_nodal_load(model, 4, 2, 4, -100.41631589601458, 281.37485877197878, 0);
  add_combination(model, {{1, 0.85366152866633138}, {2, 1.057621796610192}});
  model.analysis.second_order.member_subdivisions = 2;
  return model;
}

// Asked for six modes, a search can give the factors out of order with an unconverged pair.
core::Model modes_out_of_order() {
  core::Model model = empty_model();
  add_material(model, 3832984950.9488778);
  add_section(model, 1, 0.028536161823581405, 0.0046564568565799717);
  add_section(model, 2, 0.00084897257119311183, 1.9111872857034854e-05);
  add_section(model, 3, 0.18645927193355863, 0.0017976287315353081);
  add_node(model, 1, 0.44606249686106425, 0.049729628391825376);
  add_node(model, 2, 0.87212674704520765, 2.5213969820614777);
  add_node(model, 3, 4.3425960277779492, 3.0854345470599815);
  add_node(model, 4, 4.5061263513766017, 0.3689860368479484);
  add_member(model, 1, 1, 2, 3, core::MemberKind::Frame2d, {0, 0, 0, 1, 0, 1});
  add_member(model, 2, 2, 3, 1, core::MemberKind::Frame2d, {0, 0, 0, 0, 0, 1});
  add_member(model, 3, 3, 4, 2, core::MemberKind::Frame2d, {0, 0, 0, 0, 0, 1});
  add_member(model, 4, 2, 4, 3, core::MemberKind::Frame2d, {0, 0, 0, 0, 0, 0});
  add_support(model, 1, {1, 1, 1, {0, 0, 0}, 0});
  add_support(model, 4, {0, 1, 0, {0.079049118632919524, 0, 0.31333811999735672}, -0.70140560795597739});
  add_nodal_load(model, 1, 1, 1, 39518131.733692981, -62713677.994435102, 0);
  add_nodal_load(model, 2, 1, 1, -6.6135292801531289, 640.93982022394096, 0);
  add_nodal_load(model, 3, 2, 1, -156.67127044609722, -717.44349919071976, 0);
  add_nodal_load(model, 4, 2, 2, -157574.2176915374, -88820.23372165671, 0);
  add_combination(model, {{1, 0.90923423186903962}, {2, 0.78024590553322859}});
  model.analysis.second_order.member_subdivisions = 2;
  return model;
}

// Asked for one or three modes, a search can report success without any mode.
core::Model no_mode_for_one() {
  core::Model model = empty_model();
  add_material(model, 217438736.47846183);
  add_section(model, 1, 0.0024712015977990569, 6.2775332350715508e-07);
  add_section(model, 2, 0.00041768446413820046, 3.4911323585960899e-09);
  add_section(model, 3, 0.0056205725765824596, 1.174224632572132e-09);
  add_node(model, 1, 0.29361804812746661, -0.12203314413136868);
  add_node(model, 2, 0.12776374723798312, 2.5842496783469668);
  add_node(model, 3, 4.4334809669998227, 2.5848299103744172);
  add_node(model, 4, 3.8424852505354354, -0.18360822268379379);
  add_member(model, 1, 1, 2, 3, core::MemberKind::Truss2d, {0, 0, 0, 0, 0, 0});
  add_member(model, 2, 2, 3, 2, core::MemberKind::Frame2d, {0, 0, 1, 0, 0, 0});
  add_member(model, 3, 3, 4, 3, core::MemberKind::Frame2d, {0, 0, 1, 0, 0, 0});
  add_member(model, 4, 1, 3, 1, core::MemberKind::Frame2d, {0, 1, 1, 0, 0, 0});
  add_member(model, 5, 1, 4, 3, core::MemberKind::Truss2d, {0, 0, 0, 0, 0, 0});
  add_support(model, 1, {1, 1, 1, {0, 0, 0}, 0});
  add_support(model, 4, {0, 1, 0, {117739.44051023434, 0, 0}, -0.79269903272905318});
  add_nodal_load(model, 1, 1, 1, -510180.74302335369, -451672.42183424032, 0);
  add_nodal_load(model, 2, 1, 1, 3375.3357426021389, -2464.8088105388488, 0);
  add_nodal_load(model, 3, 2, 4, 1172.5695484230728, 1351.7659371996599, 0);
  add_nodal_load(model, 4, 2, 4, 134542365.96416175, -28907600.701830581, 0);
  add_combination(model, {{1, 1.4702216025215384}, {2, 0.53704007386421981}});
  model.analysis.second_order.member_subdivisions = 3;
  return model;
}

struct Fixture {
  const char* name;
  core::Model (*build)();
  bool rounding_only;  ///< its compression lies at the rounding level of its loads
};

const Fixture kFixtures[] = {
    {"missed lowest mode", missed_lowest_mode, false},
    {"no mode for six", no_mode_for_six, true},
    {"modes out of order", modes_out_of_order, false},
    {"no mode for one", no_mode_for_one, true},
};

// The critical factors and residuals of combination 1 about its reference state with every axial
// force taken as computed, rounding or not (a force scale of 0 leaves none at the rounding level):
// the pencil in which these frames set their traps.
std::vector<std::pair<double, double>> pencil_modes(const core::Model& model, std::size_t modes) {
  std::vector<std::pair<double, double>> found;
  for (const fem::BucklingEigenpair& pair : analysis_testing::rounding_kept_eigenpairs(model, 1, modes))
    found.emplace_back(pair.critical_factor, pair.residual);
  return found;
}

// The factors and residuals of the analysis, or of the pencil when the analysis rightly finds no
// compression: either way every count of modes must agree on the lowest.
std::vector<std::pair<double, double>> found_modes(const Fixture& fixture, const core::Model& model,
                                                   std::uint32_t modes) {
  if (fixture.rounding_only) return pencil_modes(model, modes);
  auto result = analyze_buckling(model, ResultSourceKind::LoadCombination, 1, modes);
  if (!result) {
    ADD_FAILURE() << fmt_analysis_error(result.error());
    return {};
  }
  std::vector<std::pair<double, double>> found;
  for (const BucklingMode& mode : result->modes) found.emplace_back(mode.load_factor, mode.residual);
  return found;
}

TEST(BucklingSoundness, EveryModeCountGivesTheSameLowestFactor) {
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    const core::Model model = fixture.build();
    double lowest = 0.0;
    for (std::uint32_t modes : {1u, 3u, 6u, 12u, 100u}) {
      SCOPED_TRACE(modes);
      const std::vector<std::pair<double, double>> found = found_modes(fixture, model, modes);
      ASSERT_FALSE(found.empty());
      EXPECT_LE(found.size(), modes);
      if (modes == 1) lowest = found.front().first;
      // Pathologically conditioned models: the Sturm count brackets the factor within 1e-5.
      EXPECT_NEAR(found.front().first, lowest, 1e-5 * lowest);
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_GT(found[i].first, 0.0) << i;
        if (i > 0) {
          EXPECT_GE(found[i].first, found[i - 1].first) << i;
        }
        EXPECT_LT(found[i].second, 1e-8) << i;
      }
    }
  }
}

// A fixture whose compression is only the rounding of its loads has no mode for any count,
// and no count to show: without compression no positive factor exists.
TEST(BucklingSoundness, CompressionAtTheRoundingLevelHasNoMode) {
  for (const Fixture& fixture : kFixtures) {
    if (!fixture.rounding_only) continue;
    SCOPED_TRACE(fixture.name);
    const core::Model model = fixture.build();
    for (std::uint32_t modes : {1u, 3u, 6u, 12u, 100u}) {
      SCOPED_TRACE(modes);
      auto result = analyze_buckling(model, ResultSourceKind::LoadCombination, 1, modes);
      ASSERT_TRUE(result.has_value()) << fmt_analysis_error(result.error());
      EXPECT_TRUE(result->modes.empty());
      EXPECT_FALSE(result->factor_count.below.has_value());
      ASSERT_TRUE(result->rounded_compression.has_value());
      EXPECT_LT(result->rounded_compression->largest, 1e-13 * result->rounded_compression->force_scale);
    }
  }
}

TEST(BucklingSoundness, SturmCountMatchesTheReportedModes) {
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    const core::Model model = fixture.build();
    auto refined = refine_model(model, model.analysis.second_order.member_subdivisions);
    ASSERT_TRUE(refined.has_value());
    auto problem = fem::prepare_problem(refined->model);
    ASSERT_TRUE(problem.has_value());
    auto reference = fem::solve_load_case(*problem, refined->model, 1);
    ASSERT_TRUE(reference.has_value());
    for (std::size_t modes : {1u, 3u, 12u}) {
      SCOPED_TRACE(modes);
      auto solution = fem::linear_buckling(*problem, *reference, modes);
      ASSERT_TRUE(solution.has_value()) << fem::fem_error_text(solution.error());
      if (solution->eigenpairs.empty()) continue;  // load case 1 alone may leave every member in tension
      auto count =
          fem::buckling_factors_below(*problem, *reference, solution->eigenpairs.back().critical_factor * (1.0 + 1e-6));
      ASSERT_TRUE(count.has_value()) << fem::fem_error_text(count.error());
      EXPECT_EQ(*count, solution->eigenpairs.size());
    }
  }
}

}  // namespace
}  // namespace corvalith::analysis
