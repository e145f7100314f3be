// The analyze request: full and summary results of a portal frame, case selection, order and failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvalith/documents/analyze_request.hpp"
#include "corvalith/documents/json_text.hpp"
#include "json_text_internal.hpp"

namespace corvalith::documents {
namespace {

// Two adjacent literals joined by the compiler, so CORVALITH_SOURCE_DIR must itself expand to a
// string literal.
const std::string kData = CORVALITH_SOURCE_DIR "/documents/tests/data/";

// An independent dense stiffness calculation of the portal frame of
// data/portal_frame.json: fixed bases at nodes 1 and 4, columns 1→2 and 3→4 of
// 4 m, beam 2→3 of 6 m, E = 200 GPa, A = 0.01 m², I = 1e-4 m⁴, no shear deformation.
struct PortalSolution {
  // Indexed 3 * node index + component with the node index from 0, so uy of node 2 is entry 4.
  std::array<double, 12> displacements{};             ///< ux, uy, rz of nodes 1 to 4
  // Per member: axial force, shear and moment at the start, then the same three at the end, as
  // forces acting on the member.
  std::array<std::array<double, 6>, 3> end_forces{};  ///< local end forces of members 1 to 3
  std::array<double, 3> beam_load{};                  ///< the uniform local qy of each member
  std::array<double, 3> lengths{};
};

/// The nodal loads (fx, fy, mz per node) and a uniform downward load on the beam.
PortalSolution solve_portal(const std::array<double, 12>& nodal, double beam_qy) {
  // Direct stiffness method: assemble the global matrix and loads, solve the free equations, then
  // recover the end forces from the displacements. It calls no library analysis code, so agreement
  // with the results is real evidence.
  const double e = 200e9, area = 0.01, inertia = 1e-4;
  const std::array<std::array<double, 2>, 4> xy{{{0.0, 0.0}, {0.0, 4.0}, {6.0, 4.0}, {6.0, 0.0}}};
  // Zero-based node indices. The third member runs from the top down, which turns its local axes
  // relative to the first column.
  const std::array<std::pair<int, int>, 3> members{{{0, 1}, {1, 2}, {2, 3}}};
  PortalSolution s;
  // Only the beam is loaded. Its local y axis points up like the global one, so a downward load is
  // negative.
  s.beam_load = {0.0, beam_qy, 0.0};

  using Matrix6 = std::array<std::array<double, 6>, 6>;
  std::array<Matrix6, 3> k_local{}, t{};
  std::array<std::array<double, 6>, 3> fixed{};
  // Must start at zero, since members add their shares with +=.
  std::array<std::array<double, 12>, 12> k{};
  std::array<double, 12> f = nodal;
  for (int m = 0; m < 3; ++m) {
    const auto [a, b] = members[m];
    const double dx = xy[b][0] - xy[a][0], dy = xy[b][1] - xy[a][1];
    const double l = std::hypot(dx, dy), c = dx / l, sn = dy / l;
    s.lengths[m] = l;
    // Bending terms without shear deformation. For a 4 m column: EA/l = 5e8 N/m, k1 = 2.4e8 / 64 =
    // 3.75e6 N/m, k2 = 7.5e6 N, k3 = 2e7 N·m and k4 = 1e7 N·m.
    const double ea = e * area / l, k1 = 12 * e * inertia / (l * l * l), k2 = 6 * e * inertia / (l * l),
                 k3 = 4 * e * inertia / l, k4 = 2 * e * inertia / l;
    k_local[m] = Matrix6{{{ea, 0, 0, -ea, 0, 0},
                          {0, k1, k2, 0, -k1, k2},
                          {0, k2, k3, 0, -k2, k4},
                          {-ea, 0, 0, ea, 0, 0},
                          {0, -k1, -k2, 0, k1, -k2},
                          {0, k2, k4, 0, -k2, k3}}};
    // Turns global components into local ones. It is a rotation, so its transpose turns them back,
    // which the assembly below uses.
    t[m] = Matrix6{{{c, sn, 0, 0, 0, 0},
                    {-sn, c, 0, 0, 0, 0},
                    {0, 0, 1, 0, 0, 0},
                    {0, 0, 0, c, sn, 0},
                    {0, 0, 0, -sn, c, 0},
                    {0, 0, 0, 0, 0, 1}}};
    const double q = s.beam_load[m];
    // End forces that hold the loaded member with both ends clamped. For q = -5000 N/m and l = 6
    // m, both shears are 15000 N and the moments are 15000 and -15000 N·m.
    fixed[m] = {0.0, -q * l / 2, -q * l * l / 12, 0.0, -q * l / 2, q * l * l / 12};
    // Places the member's six components among the twelve global ones; the beam, between node
    // indices 1 and 2, gets 3 to 8.
    const std::array<int, 6> dof{3 * a, 3 * a + 1, 3 * a + 2, 3 * b, 3 * b + 1, 3 * b + 2};
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        double kg = 0.0;  // (Tᵀ k T)_ij
        for (int p = 0; p < 6; ++p)
          for (int r = 0; r < 6; ++r) kg += t[m][p][i] * k_local[m][p][r] * t[m][r][j];
        // Added, not assigned, because nodes 2 and 3 each join two members.
        k[dof[i]][dof[j]] += kg;
      }
      double equivalent = 0.0;  // −Tᵀ f_fixed
      for (int p = 0; p < 6; ++p) equivalent -= t[m][p][i] * fixed[m][p];
      // The clamping forces are released onto the nodes with opposite sign: the dead load puts
      // -15000 N in uy at both beam ends, on top of any nodal load.
      f[dof[i]] += equivalent;
    }
  }
  // The free equations are those of nodes 2 and 3 (indices 3 to 8).
  constexpr int n = 6;
  // The last column holds the loads. The base displacements are zero, so their columns contribute
  // nothing and can be dropped.
  std::array<std::array<double, n + 1>, n> system{};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) system[i][j] = k[i + 3][j + 3];
    system[i][n] = f[i + 3];
  }
  for (int col = 0; col < n; ++col) {
    // Partial pivoting: the row with the largest entry in this column moves up, which limits
    // rounding error. The swap takes the load entry along, as it is part of the row.
    int pivot = col;
    for (int r = col + 1; r < n; ++r)
      if (std::fabs(system[r][col]) > std::fabs(system[pivot][col])) pivot = r;
    std::swap(system[col], system[pivot]);
    for (int r = col + 1; r < n; ++r) {
      const double factor = system[r][col] / system[col][col];
      for (int j = col; j <= n; ++j) system[r][j] -= factor * system[col][j];
    }
  }
  // Back substitution from the last unknown up, since each row needs the values after it. Entries
  // 0 to 2 and 9 to 11 are not written and keep the zero of the fixed bases.
  for (int i = n - 1; i >= 0; --i) {
    double sum = system[i][n];
    for (int j = i + 1; j < n; ++j) sum -= system[i][j] * s.displacements[j + 3];
    s.displacements[i + 3] = sum / system[i][i];
  }
  for (int m = 0; m < 3; ++m) {
    const auto [a, b] = members[m];
    const std::array<int, 6> dof{3 * a, 3 * a + 1, 3 * a + 2, 3 * b, 3 * b + 1, 3 * b + 2};
    std::array<double, 6> local_u{};
    for (int p = 0; p < 6; ++p)
      for (int j = 0; j < 6; ++j) local_u[p] += t[m][p][j] * s.displacements[dof[j]];
    for (int p = 0; p < 6; ++p) {
      // Starts from the clamped end forces, because the solve saw the beam load just as nodal
      // loads. Leaving them out would lose the load's direct share in the beam's end forces.
      double force = fixed[m][p];
      for (int r = 0; r < 6; ++r) force += k_local[m][p][r] * local_u[r];
      s.end_forces[m][p] = force;
    }
  }
  return s;
}

/// Reactions (rx, ry, mz) at a fixed base: the member's start (or end) forces turned to global axes.
std::array<double, 3> base_reaction(const PortalSolution& s, int member, bool at_start) {
  // Direction cosines of members 1 to 3: up, right, down. For member 3, c = 0 and sn = -1, so rx
  // is the local shear and ry the negated axial force. The end force equals the reaction because
  // one member meets each base and no load acts there.
  const std::array<std::array<double, 2>, 3> direction{{{0.0, 1.0}, {1.0, 0.0}, {0.0, -1.0}}};
  const double c = direction[member][0], sn = direction[member][1];
  const auto& f = s.end_forces[member];
  const int o = at_start ? 0 : 3;
  return {c * f[o] - sn * f[o + 1], sn * f[o] + c * f[o + 1], f[o + 2]};
}

constexpr double kForceTolerance = 1e-4;          // N and N·m, against loads of 1e4
constexpr double kDisplacementTolerance = 1e-11;  // m and rad

// 5000 N/m downward over the 6 m beam, 30000 N in total, with no nodal loads.
PortalSolution dead_load() {
  return solve_portal({}, -5000.0);
}

PortalSolution wind_load() {
  std::array<double, 12> nodal{};
  nodal[3] = 10000.0;  // fx at node 2
  return solve_portal(nodal, 0.0);
}

// Superposition, which holds for first-order results alone. With factors 1.35 and 1.5 the beam
// load becomes 1.35 * -5000 + 1.5 * 0 = -6750 N/m. The lengths are kept from a, as both solutions
// share the geometry.
PortalSolution combined(const PortalSolution& a, double fa, const PortalSolution& b, double fb) {
  PortalSolution s = a;
  for (int i = 0; i < 12; ++i) s.displacements[i] = fa * a.displacements[i] + fb * b.displacements[i];
  for (int m = 0; m < 3; ++m) {
    s.beam_load[m] = fa * a.beam_load[m] + fb * b.beam_load[m];
    for (int p = 0; p < 6; ++p) s.end_forces[m][p] = fa * a.end_forces[m][p] + fb * b.end_forces[m][p];
  }
  return s;
}

// The moment diagram of member m: M(x) = −M1 + F1y·x + q·x²/2; its extremes over [0, L].
std::pair<double, double> moment_range(const PortalSolution& s, int m) {
  const auto& f = s.end_forces[m];
  const double q = s.beam_load[m], l = s.lengths[m];
  auto moment = [&](double x) { return -f[2] + f[1] * x + q * x * x / 2.0; };
  std::vector<double> values{moment(0.0), moment(l)};
  // The moment can peak inside the span where the shear F1y + q·x is zero. A shear of 15000 N with
  // q = -5000 N/m gives x = 3 m. Without a load the diagram is straight and its ends suffice;
  // testing q first also avoids dividing by zero.
  if (q != 0.0 && -f[1] / q > 0.0 && -f[1] / q < l) values.push_back(moment(-f[1] / q));
  return {*std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end())};
}

// Compares one full row with the independent solution, for load cases and combinations alike. A
// failed ASSERT leaves this function but not the calling test, so the callers' traces tell which
// row failed.
void expect_row_matches(const nlohmann::json& row, const PortalSolution& s) {
  // Displacements: every node listed in ascending id, the fixed bases at rest.
  std::vector<std::uint64_t> nodes;
  for (const nlohmann::json& d : row["displacements"]) {
    const std::uint64_t node = d["node"].get<std::uint64_t>();
    nodes.push_back(node);
    SCOPED_TRACE("node " + std::to_string(node));
    // Node ids start at 1 in the file: node 3 begins at entry 6.
    const int base = 3 * static_cast<int>(node - 1);
    EXPECT_NEAR(d["ux"].get<double>(), s.displacements[base], kDisplacementTolerance);
    EXPECT_NEAR(d["uy"].get<double>(), s.displacements[base + 1], kDisplacementTolerance);
    EXPECT_NEAR(d["rz"].get<double>(), s.displacements[base + 2], kDisplacementTolerance);
  }
  EXPECT_TRUE(std::is_sorted(nodes.begin(), nodes.end()));
  // The loop checks just the nodes it finds, so an empty list would pass it; the two free nodes
  // are therefore looked for explicitly.
  EXPECT_NE(std::find(nodes.begin(), nodes.end(), 2u), nodes.end());
  EXPECT_NE(std::find(nodes.begin(), nodes.end(), 3u), nodes.end());

  const nlohmann::json& reactions = row["reactions"];
  ASSERT_EQ(reactions.size(), 2u);
  // Node 1 is the start of member 1, node 4 the end of member 3.
  const std::array<std::array<double, 3>, 2> expected_reactions{base_reaction(s, 0, true), base_reaction(s, 2, false)};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(reactions[i]["node"], i == 0 ? 1u : 4u);
    EXPECT_NEAR(reactions[i]["rx"].get<double>(), expected_reactions[i][0], kForceTolerance);
    EXPECT_NEAR(reactions[i]["ry"].get<double>(), expected_reactions[i][1], kForceTolerance);
    EXPECT_NEAR(reactions[i]["mz"].get<double>(), expected_reactions[i][2], kForceTolerance);
  }

  // The sizes are asserted first because the loop indexes both arrays by member.
  ASSERT_EQ(row["member_end_forces"].size(), 3u);
  ASSERT_EQ(row["member_extrema"].size(), 3u);
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE("member " + std::to_string(m + 1));
    const auto& f = s.end_forces[m];
    const nlohmann::json& forces = row["member_end_forces"][m];
    EXPECT_EQ(forces["member"], static_cast<std::uint64_t>(m + 1));
    for (int p = 0; p < 6; ++p) EXPECT_NEAR(forces["local"][p].get<double>(), f[p], kForceTolerance);
    // End forces become section forces: tension is positive, so n flips at the start, while v
    // flips at the end. A clamped beam with 15000 N at both ends thus has v = 15000 at the start
    // and -15000 at the end. The moment flips at the start, as in moment_range.
    EXPECT_NEAR(forces["start"]["n"].get<double>(), -f[0], kForceTolerance);
    EXPECT_NEAR(forces["start"]["v"].get<double>(), f[1], kForceTolerance);
    EXPECT_NEAR(forces["start"]["m"].get<double>(), -f[2], kForceTolerance);
    EXPECT_NEAR(forces["end"]["n"].get<double>(), f[3], kForceTolerance);
    EXPECT_NEAR(forces["end"]["v"].get<double>(), -f[4], kForceTolerance);
    EXPECT_NEAR(forces["end"]["m"].get<double>(), f[5], kForceTolerance);

    const nlohmann::json& extrema = row["member_extrema"][m];
    EXPECT_EQ(extrema["member"], static_cast<std::uint64_t>(m + 1));
    EXPECT_DOUBLE_EQ(extrema["length"].get<double>(), s.lengths[m]);
    const auto [m_min, m_max] = moment_range(s, m);
    EXPECT_NEAR(extrema["m"]["min"]["value"].get<double>(), m_min, kForceTolerance);
    EXPECT_NEAR(extrema["m"]["max"]["value"].get<double>(), m_max, kForceTolerance);
    // No load acts along a member, so N is constant and its start value is also the maximum.
    EXPECT_NEAR(extrema["n"]["max"]["value"].get<double>(), -f[0], kForceTolerance);
    // The shear is linear along the member, so both extremes lie at the ends: 15000 N at the start
    // of the 6 m beam under -5000 N/m becomes 15000 - 30000 = -15000 N.
    const double v_end = f[1] + s.beam_load[m] * s.lengths[m];
    EXPECT_NEAR(extrema["v"]["max"]["value"].get<double>(), std::max(f[1], v_end), kForceTolerance);
    EXPECT_NEAR(extrema["v"]["min"]["value"].get<double>(), std::min(f[1], v_end), kForceTolerance);
    EXPECT_TRUE(extrema["deflection"].is_object());
  }
  const nlohmann::json& equilibrium = row["equilibrium"];
  EXPECT_LE(equilibrium["relative_force"].get<double>(), 1e-8);
  EXPECT_LE(equilibrium["relative_moment"].get<double>(), 1e-8);
  EXPECT_EQ(equilibrium["tolerance"], 1e-8);
  // The portal project is analysed to first order, so second-order data must be null.
  EXPECT_TRUE(row["second_order"].is_null());
}

// Checks the document header, both active load cases and the combination, with the rows compared
// value by value in expect_row_matches.
TEST(RunAnalyze, PortalFrameFullResultsAgreeWithAnIndependentCalculation) {
  const CommandOutput output = run_analyze(kData + "portal_frame.json", CaseArgs{}, false);
  // On failure the whole document is printed, since it carries the error text.
  ASSERT_EQ(output.status, 0) << output.document.dump();
  EXPECT_TRUE(output.messages.empty());
  const nlohmann::json& doc = output.document;
  EXPECT_EQ(doc["status"], "success");
  EXPECT_EQ(doc["detail"], "full");
  EXPECT_EQ(doc["analysis_type"], "linear_static_2d");
  EXPECT_EQ(doc["model_revision"], 18u);  // one change per loaded entity
  ASSERT_EQ(doc["results"].size(), 2u);   // the inactive third case is left out
  EXPECT_EQ(doc["results"][0]["load_case_name"], "Dead");
  EXPECT_EQ(doc["results"][1]["load_case_name"], "Wind");
  {
    SCOPED_TRACE("dead");
    expect_row_matches(doc["results"][0], dead_load());
  }
  {
    SCOPED_TRACE("wind");
    expect_row_matches(doc["results"][1], wind_load());
  }
  ASSERT_EQ(doc["combination_results"].size(), 1u);
  const nlohmann::json& uls = doc["combination_results"][0];
  EXPECT_EQ(uls["load_combination_id"], 1u);
  EXPECT_EQ(uls["load_combination_name"], "ULS");
  // nlohmann::json keeps object keys sorted, so factor precedes load_case_id. Comparing text also
  // fixes the order of the entries.
  EXPECT_EQ(compact_json(uls["factors"]), "[{\"factor\":1.35,\"load_case_id\":1},{\"factor\":1.5,\"load_case_id\":2}]");
  SCOPED_TRACE("ULS");
  // The combination is compared with factored results and not with a third solve; for a linear
  // analysis the two are the same.
  expect_row_matches(uls, combined(dead_load(), 1.35, wind_load(), 1.5));
}

// Runs the same request at both detail levels: status, messages and factors must agree, and the
// wind row's picks must match the independent solution.
TEST(RunAnalyze, PortalFrameSummaryGivesTheGoverningValues) {
  const CommandOutput full = run_analyze(kData + "portal_frame.json", CaseArgs{}, false);
  const CommandOutput summary = run_analyze(kData + "portal_frame.json", CaseArgs{}, true);
  ASSERT_EQ(summary.status, full.status);
  EXPECT_EQ(summary.messages, full.messages);
  EXPECT_EQ(summary.document["detail"], "summary");

  const PortalSolution wind = wind_load();
  const nlohmann::json& row = summary.document["results"][1];
  EXPECT_EQ(row["load_case_id"], 2u);
  // Sway: the top nodes move most; node 2 carries the load.
  const double ux2 = wind.displacements[3], uy2 = wind.displacements[4];
  const double ux3 = wind.displacements[6], uy3 = wind.displacements[7];
  // With >=, a tie goes to node 2, matching the summary's rule that the lowest id wins. The
  // reaction check below settles ties the same way.
  const bool node2 = std::hypot(ux2, uy2) >= std::hypot(ux3, uy3);
  EXPECT_EQ(row["max_displacement"]["node"], node2 ? 2u : 3u);
  EXPECT_NEAR(row["max_displacement"]["magnitude"].get<double>(), std::max(std::hypot(ux2, uy2), std::hypot(ux3, uy3)),
              kDisplacementTolerance);
  const std::array<double, 3> r1 = base_reaction(wind, 0, true), r4 = base_reaction(wind, 2, false);
  const bool rx1 = std::fabs(r1[0]) >= std::fabs(r4[0]);
  EXPECT_EQ(row["max_reactions"]["rx"]["node"], rx1 ? 1u : 4u);
  EXPECT_NEAR(row["max_reactions"]["rx"]["value"].get<double>(), rx1 ? r1[0] : r4[0], kForceTolerance);
  // The largest moment of the sway case is at a column base.
  double best = 0.0;
  for (int m = 0; m < 3; ++m) {
    const auto [lo, hi] = moment_range(wind, m);
    for (double value : {lo, hi})
      if (std::fabs(value) > std::fabs(best)) best = value;
  }
  EXPECT_NEAR(row["governing"]["m"]["value"].get<double>(), best, kForceTolerance);
  EXPECT_EQ(row["equilibrium"]["passed"], true);
  EXPECT_TRUE(row["second_order"].is_null());
  EXPECT_EQ(summary.document["combination_results"][0]["factors"], full.document["combination_results"][0]["factors"]);
}

// The lower-case name must find the case called Wind, and "1" must find the combination by its id.
// Naming one of each gives a row in both lists, and the unnamed Dead case is left out.
TEST(RunAnalyze, NamedCaseAndCombinationGiveOneRowEach) {
  CaseArgs args;
  args.case_name = "wind";
  args.combination = "1";
  const CommandOutput output = run_analyze(kData + "portal_frame.json", args, false);
  ASSERT_EQ(output.status, 0);
  ASSERT_EQ(output.document["results"].size(), 1u);
  EXPECT_EQ(output.document["results"][0]["load_case_id"], 2u);
  ASSERT_EQ(output.document["combination_results"].size(), 1u);
}

// The project file asks for second order by itself; a theory in the request must override it, here
// back to first order.
TEST(RunAnalyze, SecondOrderFromTheProjectOrTheRequest) {
  const CommandOutput project = run_analyze(kData + "second_order_beam.json", CaseArgs{}, false);
  ASSERT_EQ(project.status, 0) << project.document.dump();
  EXPECT_EQ(project.document["analysis_type"], "second_order_static_2d");
  // The iteration count has to be written as an unsigned integer, not as a floating-point number.
  EXPECT_TRUE(project.document["results"][0]["second_order"]["iterations"].is_number_unsigned());
  CaseArgs first;
  first.theory = core::AnalysisOrder::FirstOrder;
  EXPECT_EQ(run_analyze(kData + "second_order_beam.json", first, false).document["analysis_type"], "linear_static_2d");
}

// Status 2 covers requests with nothing to analyse or no readable file, status 1 a loaded model
// that fails validation.
TEST(RunAnalyze, FailureRoads) {
  struct Case {
    std::string name;
    std::string file;
    std::optional<core::AnalysisOrder> theory;
    int status;
    std::string analysis_type;
    // Whether model_revision is expected to be set: true for the files that load, false for the
    // missing one.
    bool revision;
    std::string error_prefix;
  };
  const auto second = core::AnalysisOrder::SecondOrder;
  // The missing file appears with and without a requested theory, because the document must name
  // the requested analysis even when no project could be read; linear is reported when none was
  // asked for.
  const std::vector<Case> cases = {
      {"missing file", "does_not_exist.json", std::nullopt, 2, "linear_static_2d", false, "cannot read "},
      {"missing file, second order asked", "does_not_exist.json", second, 2, "second_order_static_2d", false,
       "cannot read "},
      {"nothing to analyse", "no_active_case.json", std::nullopt, 2, "linear_static_2d", true,
       "the project has no active load case and no load combination"},
      {"validation", "invalid_member.json", std::nullopt, 1, "linear_static_2d", true, "model validation failed with "},
      {"validation, second order", "invalid_member.json", second, 1, "second_order_static_2d", true,
       "model validation failed with "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CaseArgs args;
    args.theory = test.theory;
    // Failures must look alike at both detail levels, so the expectations do not depend on
    // summary.
    for (bool summary : {false, true}) {
      const CommandOutput output = run_analyze(kData + test.file, args, summary);
      EXPECT_EQ(output.status, test.status);
      const nlohmann::json& doc = output.document;
      EXPECT_EQ(doc["status"], "failed");
      EXPECT_EQ(doc["analysis_type"], test.analysis_type);
      EXPECT_EQ(doc["model_revision"].is_null(), !test.revision);
      // rfind with position 0 tests just the start of the text, so this is a prefix check; the
      // rest of the message is left open.
      EXPECT_EQ(doc["error"].get<std::string>().rfind(test.error_prefix, 0), 0u) << doc["error"];
      EXPECT_FALSE(doc.contains("detail"));
      EXPECT_TRUE(doc["results"].empty() && doc["combination_results"].empty());
      if (test.status == 1) {
        // Both asserts protect the indexing of the first message and the first diagnostic below.
        ASSERT_FALSE(doc["diagnostics"].empty());
        ASSERT_EQ(output.messages.size(), doc["diagnostics"].size());
        EXPECT_EQ(
            output.messages[0].rfind(doc["diagnostics"][0]["severity"] == "error" ? "ERROR FEM" : "WARNING FEM", 0),
            0u);
      } else {
        EXPECT_TRUE(doc["diagnostics"].empty());
        // Without diagnostics there is a single message, the document's error text with "error: "
        // in front.
        EXPECT_EQ(output.messages, std::vector<std::string>{"error: " + doc["error"].get<std::string>()});
      }
    }
  }
}

}  // namespace
}  // namespace corvalith::documents
