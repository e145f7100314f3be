// Each load kind in local axes, refused loads, equivalent nodal loads and the grouping of loads.

#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/case_loads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "assembly/case_loads_internal.hpp"
#include "assembly/element_loads_internal.hpp"
#include "dof_map_internal.hpp"
#include "element_test_models.hpp"
#include "elements/frame_element_internal.hpp"
#include "member_loads/member_load_functions_internal.hpp"

namespace corvalith::fem {
namespace {

using namespace corvalith::fem::testing;

// Follows member loads from a core::Model into element axes and on into nodal load vectors. Most
// tests start from two_members, enter loads with add_load and convert them through
// element_properties and element_loads, which loads_of joins. The results are read as alternatives
// of LocalMemberLoad or passed on, with the same records, to the equivalent nodal loads and to the
// assembly through a DofMap. Refusals arrive as the error of an Expected and are compared by text
// or by value. The last tests need no element records: they check that grouping by member or by
// case keeps the order of loads within a group.
constexpr double kLength = 4.0;

// A horizontal member 1 of length 4 m from node 1 to node 2 and a member 2 inclined at 45°.
core::Model two_members() {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, kLength, 0.0);
  // Node 3 lies at (7, 3), so member 2 has length 3·√2 ≈ 4.243 and its cos and sin are both 1/√2.
  add_node(model, 3, kLength + 3.0, 3.0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3);
  return model;
}

// Every load goes into load case 1, the one loads_of reads. The id is also the map key, so a
// second load with the same id replaces the first. Nothing is checked here, which lets tests enter
// a load on a member that does not exist.
void add_load(core::Model& model, core::Id id, core::Id member, core::MemberLoadKind kind,
              core::CoordinateSystem system = core::CoordinateSystem::Local) {
  core::MemberLoad load;
  load.id = id;
  load.load_case_id = 1;
  load.member_id = member;
  load.coordinate_system = system;
  load.load = kind;
  model.member_loads[id] = load;
}

core::Expected<std::vector<ElementLoad>, FemError> loads_of(const core::Model& model) {
  auto records = element_properties(model);
  // EXPECT is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one. The model passed in must therefore have valid element properties,
  // as the next line dereferences them.
  EXPECT_TRUE(records.has_value());
  return element_loads(model, 1, *records);
}

TEST(ElementLoads, ConversionOfTheLoadKinds) {
  struct Case {
    const char* name;
    core::Id member;
    core::MemberLoadKind kind;
    core::CoordinateSystem system;
    LocalMemberLoad expected;
  };
  // A global load of -1000 along y has the components -1000·sin 45° and -1000·cos 45° in the
  // member's axes, both -707.1. A projected load is given per metre of horizontal length, so it is
  // first scaled by cos 45° to 707.1 per metre of member, and resolving that gives 500.
  const double r = 1000.0 / std::sqrt(2.0);
  // The local distributed load lists start, end, then qx at both ends, then qy at both ends, while
  // the linearly varying load gives qx and qy at the start before those at the end: 1, 2, 3, 4
  // becomes 1, 3, 2, 4. Positions outside the member by 5e-10 are moved exactly onto its end.
  const std::vector<Case> cases{
      {"partial from just before the start", 1, core::PartialUniformLoad{-5e-10, kLength, 1.0, 2.0},
       core::CoordinateSystem::Local, LocalDistributedLoad{0.0, kLength, 1.0, 1.0, 2.0, 2.0}},
      {"linearly varying", 1, core::LinearlyVaryingLoad{1.0, 3.0, 1.0, 2.0, 3.0, 4.0}, core::CoordinateSystem::Local,
       LocalDistributedLoad{1.0, 3.0, 1.0, 3.0, 2.0, 4.0}},
      {"force just past the end", 1, core::ConcentratedForceLoad{kLength + 5e-10, 0.0, -5.0},
       core::CoordinateSystem::Global, LocalPointForce{kLength, 0.0, -5.0}},
      {"moment", 2, core::ConcentratedMomentLoad{1.0, 7.0}, core::CoordinateSystem::Global, LocalPointMoment{1.0, 7.0}},
      {"global uniform at 45°", 2, core::UniformLoad{0.0, -1000.0}, core::CoordinateSystem::Global,
       LocalDistributedLoad{0.0, 3.0 * std::sqrt(2.0), -r, -r, -r, -r}},
      {"projected uniform at 45°", 2, core::UniformLoad{0.0, -1000.0}, core::CoordinateSystem::GlobalProjected,
       LocalDistributedLoad{0.0, 3.0 * std::sqrt(2.0), -500.0, -500.0, -500.0, -500.0}},
      {"uniform temperature", 1, core::ThermalLoad{10.0, 0.0}, core::CoordinateSystem::Local,
       LocalThermalLoad{1.2e-5 * 10.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Model model = two_members();
    add_load(model, 5, c.member, c.kind, c.system);
    auto loads = loads_of(model);
    ASSERT_TRUE(loads.has_value()) << fem_error_text(loads.error());
    ASSERT_EQ(loads->size(), 1u);
    EXPECT_EQ((*loads)[0].member_load, std::optional<core::Id>{5});
    EXPECT_EQ((*loads)[0].member, c.member);
    const LocalMemberLoad& actual = (*loads)[0].load;
    // The alternatives must agree before the std::get below, which throws on a different one.
    ASSERT_EQ(actual.index(), c.expected.index());
    // Lengths and components at 45° carry rounding, so they get a tolerance. The start is compared
    // exactly, which proves that -5e-10 became 0.0. The other kinds are compared exactly as a
    // whole.
    if (const auto* d = std::get_if<LocalDistributedLoad>(&actual)) {
      const auto& e = std::get<LocalDistributedLoad>(c.expected);
      EXPECT_NEAR(d->end, e.end, 1e-12);
      EXPECT_EQ(d->start, e.start);
      EXPECT_NEAR(d->qx_start, e.qx_start, 1e-9);
      EXPECT_NEAR(d->qx_end, e.qx_end, 1e-9);
      EXPECT_NEAR(d->qy_start, e.qy_start, 1e-9);
      EXPECT_NEAR(d->qy_end, e.qy_end, 1e-9);
    } else {
      EXPECT_EQ(actual, c.expected);
    }
  }
}

TEST(ElementLoads, RefusedLoads) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    core::Id member;
    core::MemberLoadKind kind;
    std::string expected;
  };
  const std::string out_of_range =
      "member load 5 does not fit on its member (length 4 m): a position lies outside it or the loaded interval is "
      "empty";
  // Positions off by 2e-9 are refused here while 5e-10 passes in the conversion test, so the
  // tolerance lies between the two. An interval must have a positive length even when its
  // intensities are zero, as the reversed one shows. The generic section of the base model has no
  // depth, which the gradient case relies on.
  const std::vector<Case> cases{
      {"start too far before the member", 1, core::PartialUniformLoad{-2e-9, kLength, 1.0, 0.0}, out_of_range},
      {"empty interval", 1, core::PartialUniformLoad{2.0, 2.0, 1.0, 0.0}, out_of_range},
      {"reversed interval", 1, core::LinearlyVaryingLoad{3.0, 1.0, 0, 0, 0, 0}, out_of_range},
      {"force beyond the end", 1, core::ConcentratedForceLoad{kLength + 2e-9, 0.0, 1.0}, out_of_range},
      {"NaN intensity", 1, core::UniformLoad{nan, 0.0}, "member load 5 has a non-finite value"},
      {"missing member", 9, core::UniformLoad{0.0, 1.0}, "member load 5 acts on member 9, which does not exist"},
      {"gradient without a section depth", 1, core::ThermalLoad{0.0, 5.0},
       "thermal load 5 cannot act on its member: the section has no depth for a temperature gradient"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Model model = two_members();
    add_load(model, 5, c.member, c.kind);
    auto loads = loads_of(model);
    ASSERT_FALSE(loads.has_value());
    EXPECT_EQ(fem_error_text(loads.error()), c.expected);
  }
  core::Model model = two_members();
  auto records = element_properties(model);
  // The records are valid and the model has no loads, so the unknown load case is the only reason
  // to refuse.
  auto missing_case = element_loads(model, 7, *records);
  ASSERT_FALSE(missing_case.has_value());
  EXPECT_EQ(fem_error_text(missing_case.error()), "load case 7 does not exist");
}

TEST(ElementLoads, ThermalLoads) {
  const std::string no_alpha =
      "thermal load 5 cannot act on its member: the material has no thermal expansion coefficient";
  const std::string truss =
      "thermal load 5 cannot act on its member: a truss member cannot carry a temperature gradient";
  struct Case {
    const char* name;
    bool truss_member;
    double alpha;
    core::ThermalLoad temperatures;
    std::string error;  // empty when accepted
  };
  // The order of the checks shows in the third case: a truss without thermal expansion reports the
  // missing coefficient, not the gradient. The first case shows that the coefficient is required
  // even when both temperatures are zero.
  const std::vector<Case> cases{
      {"no expansion, no temperature", false, 0.0, {0.0, 0.0}, no_alpha},
      {"gradient on a truss", true, 1.2e-5, {0.0, 5.0}, truss},
      {"gradient on a truss without expansion", true, 0.0, {0.0, 5.0}, no_alpha},
      {"uniform change on a truss", true, 1.2e-5, {20.0, 0.0}, ""},
      {"gradient on a rectangle", false, 1.2e-5, {0.0, 5.0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Model model = two_members();
    // The rectangle gives the section a depth of 0.5, so a gradient is not refused for want of
    // one.
    model.sections[1].shape = core::RectangularShape{0.2, 0.5};
    model.materials[1].thermal_expansion = c.alpha;
    if (c.truss_member) model.members[1].member_type = core::MemberKind::Truss2d;
    add_load(model, 5, 1, c.temperatures);
    auto loads = loads_of(model);
    if (!c.error.empty()) {
      ASSERT_FALSE(loads.has_value());
      EXPECT_EQ(fem_error_text(loads.error()), c.error);
      continue;
    }
    ASSERT_TRUE(loads.has_value()) << fem_error_text(loads.error());
    const auto& thermal = std::get<LocalThermalLoad>((*loads)[0].load);
    // The strain is α·ΔT, so 20 degrees give 1.2e-5·20 = 2.4e-4. A gradient of 5 over the depth of
    // 0.5 gives the curvature -1.2e-5·5/0.5 = -1.2e-4.
    EXPECT_EQ(thermal.strain, c.alpha * c.temperatures.delta_t_uniform);
    // A warmer top side (positive gradient) hogs the member.
    EXPECT_EQ(thermal.curvature, c.temperatures.delta_t_gradient == 0.0 ? 0.0 : -c.alpha * 5.0 / 0.5);
  }
}

TEST(ElementLoads, SelfWeightFollowsTheMembers) {
  core::Model model = two_members();
  model.load_cases[1].include_self_weight = true;
  add_load(model, 3, 2, core::UniformLoad{0.0, -1.0});
  auto loads = loads_of(model);
  ASSERT_TRUE(loads.has_value());
  // The entered load comes first, followed by one self-weight load for each of the two members.
  // These have no member load id, since no load of the model stands behind them.
  ASSERT_EQ(loads->size(), 3u);
  EXPECT_EQ((*loads)[0].member_load, std::optional<core::Id>{3});
  // Mass per metre of member; times the gravity of the load case it gives the weight per metre.
  const double rho_a = 7850.0 * kArea;
  const auto& horizontal = std::get<LocalDistributedLoad>((*loads)[1].load);
  EXPECT_EQ((*loads)[1].member_load, std::nullopt);
  EXPECT_EQ(horizontal.qx_start, 0.0);
  EXPECT_EQ(horizontal.qy_start, -9.80665 * rho_a);
  EXPECT_EQ(horizontal.end, kLength);
  // On the 45° member the weight splits equally between the local axes, so the axial part is the
  // full weight divided by √2.
  const auto& inclined = std::get<LocalDistributedLoad>((*loads)[2].load);
  EXPECT_NEAR(inclined.qx_end, -9.80665 * rho_a / std::sqrt(2.0), 1e-9);

  // An infinite gravity must be refused as an error instead of spreading into the loads.
  model.load_cases[1].gravity = {0.0, std::numeric_limits<double>::infinity()};
  auto refused = loads_of(model);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (FemError{FemError::NonFiniteSelfWeight{1}}));
}

TEST(ElementLoads, EquivalentNodalLoads) {
  const double q = 1000.0, l = kLength;
  const std::vector<LocalMemberLoad> uniform{LocalDistributedLoad{0.0, l, 0.0, 0.0, -q, -q}};
  const MemberLoadFunctions functions = member_load_polynomials(uniform, l);
  core::Model model = two_members();
  auto records = element_properties(model);
  ASSERT_TRUE(records.has_value());
  const std::vector<double> frame = element_equivalent_nodal_loads((*records)[0], functions);
  // With q = 1000 and L = 4 the shares are -2000 at each end, and the moments are -1333.3 at the
  // start and +1333.3 at the end.
  const std::vector<double> expected{0.0, -q * l / 2, -q * l * l / 12, 0.0, -q * l / 2, q * l * l / 12};
  ASSERT_EQ(frame.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(frame[i], expected[i], 1e-9) << i;

  model.members[1].member_type = core::MemberKind::Truss2d;
  // The records hold the element kind, so they have to be built again after the member type
  // changes. The load functions depend only on the loads and the length and are used again as they
  // are.
  records = element_properties(model);
  const std::vector<double> truss = element_equivalent_nodal_loads((*records)[0], functions);
  // A truss has only two translations per end: indices 1 and 3 are the transverse ones, and the
  // end moments have no place in the result.
  ASSERT_EQ(truss.size(), 4u);
  EXPECT_NEAR(truss[1], -q * l / 2, 1e-9);
  EXPECT_NEAR(truss[3], -q * l / 2, 1e-9);
  EXPECT_EQ(truss[0], 0.0);
}

TEST(ElementLoads, FixedEndForcesIntoTheLoadVector) {
  core::Model model = two_members();
  model.members[1].releases.start_moment = true;
  add_load(model, 5, 1, core::UniformLoad{0.0, -1000.0});
  auto records = element_properties(model);
  ASSERT_TRUE(records.has_value());
  const DofMap map = build_dof_map(*records);
  // Member 1 alone meets node 1 and its start moment is released, so nothing resists a rotation
  // there and the map gives it no equation.
  ASSERT_FALSE(map.equation(Dof{1, DofComponent::Rz}).has_value());
  auto loads = element_loads(model, 1, *records);
  ASSERT_TRUE(loads.has_value());
  // One entry per equation, so the number returned by map.equation indexes the vector directly.
  std::vector<double> f(map.size(), 0.0);
  // The released moment has no equation and must not make the call fail. The entries act on the
  // nodes in the direction of the load: with qL = 4000 they are -1500 at the hinge, -2500 at node
  // 2 and a moment of +2000 there.
  ASSERT_TRUE(element_fixed_end_forces(f, *records, *loads, map).has_value());
  // A propped cantilever: 3qL/8 at the hinge, 5qL/8 and qL²/8 at the clamped end.
  EXPECT_NEAR(f[*map.equation(Dof{1, DofComponent::Uy})], -3000.0 * kLength / 8, 1e-9);
  EXPECT_NEAR(f[*map.equation(Dof{2, DofComponent::Uy})], -5000.0 * kLength / 8, 1e-9);
  EXPECT_NEAR(f[*map.equation(Dof{2, DofComponent::Rz})], 1000.0 * kLength * kLength / 8, 1e-9);

  // An element without loads still acts through its initial displacements under axial force.
  auto& frame = std::get<FrameRecord>((*records)[1]);
  frame.element.axial_force = -1e5;
  frame.element.initial_displacements = {0.0, 0.0, 0.001, 0.0, 0.0, -0.001};
  std::vector<double> g(map.size(), 0.0);
  ASSERT_TRUE(element_fixed_end_forces(g, *records, {}, map).has_value());
  // Node 3 belongs to member 2 alone and the load list is empty, so a value here can come only
  // from that member's initial displacements.
  EXPECT_NE(g[*map.equation(Dof{3, DofComponent::Rz})], 0.0);

  // This map knows only Ux of node 1. That component is found, and the next one of member 1, Uy,
  // is the first without an equation and is the one the error names.
  const DofMap partial = dof_map_from_sorted({Dof{1, DofComponent::Ux}});
  std::vector<double> h(1, 0.0);
  auto missing = element_fixed_end_forces(h, *records, *loads, partial);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), (FemError{FemError::DofNotInMap{Dof{1, DofComponent::Uy}}}));

  // No record exists for member 8. A load on it must be reported and not silently dropped.
  std::vector<ElementLoad> stray{ElementLoad{std::nullopt, LocalThermalLoad{}, 8}};
  auto no_element = element_fixed_end_forces(f, *records, stray, map);
  ASSERT_FALSE(no_element.has_value());
  EXPECT_EQ(no_element.error(), (FemError{FemError::MissingEntity{{core::EntityKind::Member, 8}}}));
}

TEST(ElementLoads, LoadsByMemberKeepTheirOrder) {
  const std::vector<ElementLoad> loads{ElementLoad{1, LocalPointMoment{0.0, 1.0}, 2},
                                       ElementLoad{2, LocalPointMoment{0.0, 2.0}, 1},
                                       ElementLoad{std::nullopt, LocalPointMoment{0.0, 3.0}, 2}};
  const MemberLoadGroups grouped = group_loads_by_member(loads);
  ASSERT_EQ(grouped.groups.size(), 2u);
  // The argument is a member id, not a position among the groups. The span does not own the loads,
  // so it must not be used after grouped is gone.
  const std::span<const LocalMemberLoad> second = grouped.of(2);
  EXPECT_EQ(std::vector<LocalMemberLoad>(second.begin(), second.end()),
            (std::vector<LocalMemberLoad>{LocalPointMoment{0.0, 1.0}, LocalPointMoment{0.0, 3.0}}));
  EXPECT_EQ(grouped.of(1).size(), 1u);
}

// Whatever runs the members come in, each member's loads keep the order of the list.
TEST(ElementLoads, LoadsByMemberInRunsKeepTheirOrder) {
  std::vector<core::Id> falling;
  // Alternates a falling id with a low one: 40, 2, 39, 1, 38, 3 and so on, 80 entries in all.
  // Nearly every step starts a new run, and members 1 to 3 come back many times.
  for (core::Id m = 40; m > 0; --m) falling.insert(falling.end(), {m, m % 3 + 1});
  const std::vector<std::vector<core::Id>> orders{
      {}, {5}, {4, 4, 4}, {1, 2, 2, 3}, {3, 1, 2, 2, 1, 3}, {1, 3, 5, 2, 3, 4, 1, 5, 5, 2}, falling,
  };
  for (const std::vector<core::Id>& members : orders) {
    std::vector<ElementLoad> loads;
    for (std::size_t i = 0; i < members.size(); ++i) {
      // The moment carries the load's position in the list, so the original order can be read back
      // after grouping.
      loads.push_back(ElementLoad{std::nullopt, LocalPointMoment{0.0, static_cast<double>(i)}, members[i]});
    }
    std::vector<std::size_t> expected(members.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    // The stable sort of positions is the reference, since it keeps equal members in list order.
    // For members 3, 1, 2, 2, 1, 3 it gives the positions 1, 4, 2, 3, 0, 5.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::size_t a, std::size_t b) { return members[a] < members[b]; });
    const MemberLoadGroups grouped = group_loads_by_member(loads);
    ASSERT_EQ(grouped.loads.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(std::get<LocalPointMoment>(grouped.loads[k]).mz, static_cast<double>(expected[k])) << k;
    }
    // One group per member, ascending, that together cover the loads one after another.
    std::size_t covered = 0;
    for (const MemberLoadGroups::Group& group : grouped.groups) {
      // The test on covered comes first so that the first group does not look for a predecessor at
      // index -1. The loop takes the groups by reference, because the address of a copy would give
      // no index.
      EXPECT_TRUE(covered == 0 || grouped.groups[&group - grouped.groups.data() - 1].member < group.member);
      // Each group has to start where the one before it ended, which excludes gaps and overlaps.
      EXPECT_EQ(group.first, covered);
      covered += group.count;
      for (std::size_t k = group.first; k < group.first + group.count; ++k) {
        EXPECT_EQ(members[expected[k]], group.member);
      }
    }
    // For the empty list no load may be covered, so the sum stays 0.
    EXPECT_EQ(covered, members.size());
  }
}

}  // namespace
}  // namespace corvalith::fem

namespace corvalith::fem {
namespace {

// Loads of interleaved cases: each case gets its own in ascending id, a case without
// loads gets none, and the one-case scan agrees with the grouping.
TEST(CaseLoads, GroupedByCaseInAscendingId) {
  core::Model model;
  // Entry id - 1 is the case of nodal load id, so case 1 gets loads 2 and 5, case 2 gets 1 and 3,
  // and case 3 gets 4.
  const core::Id nodal_cases[] = {2, 1, 2, 3, 1};
  for (core::Id id = 1; id <= 5; ++id) {
    model.nodal_loads[id] = core::NodalLoad{id, nodal_cases[id - 1], 1, static_cast<double>(id), 0.0, 0.0};
  }
  const core::Id member_cases[] = {1, 2, 1};
  for (core::Id id = 1; id <= 3; ++id) {
    // Member load ids are 10, 20 and 30, distinct from the nodal ids, so a mix-up of the two kinds
    // would show. The model has neither members nor load cases: the grouping needs only the loads.
    model.member_loads[id * 10] =
        core::MemberLoad{id * 10, member_cases[id - 1], 1, core::CoordinateSystem::Local, core::UniformLoad{0.0, -1.0}};
  }
  const auto grouped = loads_by_case(model);
  const auto nodal_ids = [](const CaseLoads& loads) {
    std::vector<core::Id> ids;
    for (const core::NodalLoad& load : loads.nodal) ids.push_back(load.id);
    return ids;
  };
  const auto member_ids = [](const CaseLoads& loads) {
    std::vector<core::Id> ids;
    for (const core::MemberLoad& load : loads.member) ids.push_back(load.id);
    return ids;
  };
  const struct {
    core::Id load_case;
    std::vector<core::Id> nodal;
    std::vector<core::Id> member;
  } expected[] = {{1, {2, 5}, {10, 30}}, {2, {1, 3}, {20}}, {3, {4}, {}}, {4, {}, {}}};
  for (const auto& e : expected) {
    // Case 4 has no entry in the grouping, yet the lookup must still give an empty set of loads.
    const CaseLoads& loads = case_loads_in(grouped, e.load_case);
    EXPECT_EQ(nodal_ids(loads), e.nodal) << "case " << e.load_case;
    EXPECT_EQ(member_ids(loads), e.member) << "case " << e.load_case;
    const CaseLoads scanned = loads_of_case(model, e.load_case);
    EXPECT_EQ(nodal_ids(scanned), e.nodal) << "case " << e.load_case;
    EXPECT_EQ(member_ids(scanned), e.member) << "case " << e.load_case;
  }
  // Only cases that some load names get an entry: 1, 2 and 3, but not 4.
  EXPECT_EQ(grouped.size(), 3U);
}

}  // namespace
}  // namespace corvalith::fem
