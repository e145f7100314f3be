// A list of modes shorter than asked stands on a Sturm sequence count: a truss post held by
// a spring has one critical factor only, and every count of modes must report that one with
// the count that proves no other lies below the bound.

#include <gtest/gtest.h>

#include <cstdint>

#include "analysis_models.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/refine.hpp"
#include "corvalith/fem/linearised_buckling.hpp"
#include "corvalith/fem/prepared_problem.hpp"

namespace corvalith::analysis {
namespace {

using namespace testing;

constexpr double kHeight = 4.0;
constexpr double kLoad = 1e5;    // N, compressing the post
constexpr double kSpring = 1e5;  // N/m, holding its top sideways

// A pinned truss post whose top slides sideways against a spring: the one mode sways the top,
// at the factor where the post's string stiffness λ·P/L cancels the spring.
core::Model spring_held_post() {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 0.0, kHeight);
  add_member(model, 1, 1, 2, core::MemberKind::Truss2d);
  add_support(model, 1, true, true, false);
  add_support(model, 2, false, false, false, 0.0, core::SupportSprings{kSpring, 0.0, 0.0});
  add_nodal_load(model, 1, 1, 2, 0.0, -kLoad);
  return model;
}

TEST(BucklingCompleteness, AShortListCarriesTheCountThatProvesIt) {
  const core::Model model = spring_held_post();
  const double factor = kSpring * kHeight / kLoad;
  // The post reaches an axial strain of 1 at E·A/P = 2e4: no factor above that means anything.
  const double bound = kE * kArea / kLoad;
  for (const std::uint32_t modes : {1u, 2u, 3u, 6u, 12u, 100u}) {
    SCOPED_TRACE(modes);
    auto result = analyze_buckling(model, ResultSourceKind::LoadCase, 1, modes);
    ASSERT_TRUE(result.has_value()) << fmt_analysis_error(result.error());
    ASSERT_EQ(result->modes.size(), 1u);
    EXPECT_NEAR(result->modes[0].load_factor / factor, 1.0, 1e-12);
    EXPECT_EQ(result->modes[0].uncertainty, 0.0);
    const BucklingCount& count = result->factor_count;
    EXPECT_EQ(count.count, 1u);
    ASSERT_TRUE(count.below.has_value());
    if (modes == 1) {
      // A full list is vouched for by a count just above its highest factor.
      EXPECT_FALSE(count.short_list);
      EXPECT_GT(*count.below, result->modes[0].load_factor);
      EXPECT_LT(*count.below, result->modes[0].load_factor * (1.0 + 1e-3));
    } else {
      EXPECT_TRUE(count.short_list);
      EXPECT_EQ(*count.below, bound);
    }
  }
}

TEST(BucklingCompleteness, TheCountAgreesWithASturmCountOfItsOwn) {
  const core::Model model = spring_held_post();
  auto refined = refine_model(model, model.analysis.second_order.member_subdivisions);
  ASSERT_TRUE(refined.has_value());
  auto problem = fem::prepare_problem(refined->model);
  ASSERT_TRUE(problem.has_value());
  auto reference = fem::solve_load_case(*problem, refined->model, 1);
  ASSERT_TRUE(reference.has_value());
  auto solution = fem::linear_buckling(*problem, *reference, 3);
  ASSERT_TRUE(solution.has_value()) << fem::fem_error_text(solution.error());
  ASSERT_TRUE(solution->factor_count.below.has_value());
  auto count = fem::buckling_factors_below(*problem, *reference, *solution->factor_count.below);
  ASSERT_TRUE(count.has_value()) << fem::fem_error_text(count.error());
  EXPECT_EQ(*count, solution->factor_count.count);
  EXPECT_EQ(*count, solution->eigenpairs.size());
}

// Tension only stiffens: without compression there is no positive factor at all, and no count.
TEST(BucklingCompleteness, TensionAloneHasNoFactorAtAll) {
  core::Model model = spring_held_post();
  model.nodal_loads.at(1).fy = kLoad;
  for (const std::uint32_t modes : {1u, 12u}) {
    auto result = analyze_buckling(model, ResultSourceKind::LoadCase, 1, modes);
    ASSERT_TRUE(result.has_value()) << fmt_analysis_error(result.error());
    EXPECT_TRUE(result->modes.empty());
    EXPECT_EQ(result->factor_count.count, 0u);
    EXPECT_FALSE(result->factor_count.below.has_value());
    EXPECT_FALSE(result->rounded_compression.has_value());
  }
}

}  // namespace
}  // namespace corvalith::analysis
