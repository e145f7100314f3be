// Linearised buckling about a reference state: K_e factorised, K_g assembled, pairs searched and normalised.

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "assembly/sparse.hpp"
#include "buckling/axial_round_off.hpp"
#include "buckling/eigen.hpp"
#include "buckling/pencil_search.hpp"
#include "constraints/block_sink.hpp"
#include "constraints/partition.hpp"
#include "constraints/unreleased.hpp"
#include "corvalith/fem/linearised_buckling.hpp"
#include "corvalith/fem/second_order.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "corvalith/fem/sparse_matrix.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "huge_pages_internal.hpp"
#include "prepared_problem_internal.hpp"
#include "second_order_internal.hpp"

namespace corvalith::fem {
namespace {

// A factorisation either borrowed from the prepared problem or owned here.
struct FactorRef {
  const LinearFactorization* shared = nullptr;
  std::unique_ptr<LinearFactorization> owned;
  const LinearFactorization& get() const { return owned ? *owned : *shared; }
};

constexpr const char* kSingularElastic = "the elastic stiffness with hinge rotations as unknowns is singular";

double dot(std::span<const double> a, std::span<const double> b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

double norm(std::span<const double> v) {
  return std::sqrt(dot(v, v));
}

FemError non_finite_mode() {
  return FemError{FemError::NumericalFailure{SolverError{SolverError::NonFiniteSolutionEntry{0}}, std::nullopt}};
}

// The free unknowns written into a vector over all equations of the extended
// partition, with the inclined supports turned back to global axes.
std::vector<double> full_extended(const ReleasedDofPartition& released, std::span<const double> x) {
  std::vector<double> full(released.partition.size(), 0.0);
  for (std::size_t i = 0; i < released.partition.free.size(); ++i) full[released.partition.free[i]] = x[i];
  rotate_from_support_axes(released.partition, full);
  return full;
}

double sign_of(double x) {
  return x < 0.0 ? -1.0 : 1.0;
}

// The equations of one node's Ux, Uy and Rz; kNone for a component the node does not have.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
using NodeEquations = std::array<std::size_t, 3>;

// Each node of the map once, in equation order, with its three equations: the map lists a
// node's components side by side, so one pass finds them without a search per mode.
std::vector<NodeEquations> node_equations(const DofMap& map) {
  std::vector<NodeEquations> nodes;
  for (std::size_t i = 0; i < map.dofs.size(); ++i) {
    if (i == 0 || map.dofs[i].node != map.dofs[i - 1].node) nodes.push_back({kNone, kNone, kNone});
    nodes.back()[static_cast<std::size_t>(map.dofs[i].component)] = i;
  }
  return nodes;
}

// Scales the mode so that its largest nodal translation is 1 with its larger
// component positive; a mode without translations by its largest rotation.
void normalise(std::vector<double>& x, const ReleasedDofPartition& released, std::span<const NodeEquations> nodes) {
  const std::vector<double> full = full_extended(released, x);
  const auto component = [&](const NodeEquations& node, DofComponent c) {
    const std::size_t equation = node[static_cast<std::size_t>(c)];
    return equation == kNone ? 0.0 : full[equation];
  };
  // Symmetric structures have nodes whose translations tie to rounding: the first such node
  // in equation order sets the sign, so that the sign does not hang on the last digits.
  constexpr double kTie = 1e-9;
  double f = 0.0, d = 0.0;
  for (const NodeEquations& node : nodes) {
    f = std::max(f, std::hypot(component(node, DofComponent::Ux), component(node, DofComponent::Uy)));
    d = std::max(d, std::fabs(component(node, DofComponent::Rz)));
  }
  double c = 1.0, e = 1.0;
  bool c_set = false, e_set = false;
  for (const NodeEquations& node : nodes) {
    const double ux = component(node, DofComponent::Ux);
    const double uy = component(node, DofComponent::Uy);
    const double rz = component(node, DofComponent::Rz);
    if (!c_set && f > 0.0 && std::hypot(ux, uy) >= f * (1.0 - kTie)) {
      c = std::fabs(ux) >= std::fabs(uy) ? sign_of(ux) : sign_of(uy);
      c_set = true;
    }
    if (!e_set && d > 0.0 && std::fabs(rz) >= d * (1.0 - kTie)) {
      e = sign_of(rz);
      e_set = true;
    }
  }
  double g = 0.0;
  for (double v : full) g = std::max(g, std::fabs(v));
  double divisor = 0.0;
  if (g * 1e-9 < f) {
    divisor = c * f;
  } else if (d > 0.0) {
    divisor = e * d;
  } else {
    return;
  }
  for (double& v : x) v /= divisor;
}

// What every mode of one call is formed with.
struct ModeContext {
  const ReleasedDofPartition& released;
  const PreparedProblem& problem;
  std::span<const NodeEquations> nodes;
  const SparseMatrix& k_e;
  const SparseMatrix& k_g;
  double k_e_norm = 0.0;
  bool paired = false;  ///< K_g stored in K_e's positions: both products in one pass
  ModeContents contents = ModeContents::ElementEnds;
};

// A mode normalised, with its residual, and the mode over the whole extended numbering.
struct NormalisedMode {
  BucklingEigenpair pair;
  std::vector<double> full;
};

// The modes normalised, in order. Each factor is the Rayleigh quotient of the vector as the
// search returned it, which the Sturm check has taken already: the products of the scaled
// vectors, K_e·x and K_g·x of all of them in one pass over a shared pattern, serve the residuals alone.
core::Expected<std::vector<NormalisedMode>, FemError> normalised_modes(std::vector<EigenPair> pairs,
                                                                       const ModeContext& context) {
  std::vector<std::span<const double>> vectors;
  for (EigenPair& pair : pairs) {
    normalise(pair.vector, context.released, context.nodes);
    vectors.emplace_back(pair.vector);
  }
  CORVALITH_TRY(products, sparse_mul_vectors_pair(context.k_e, context.k_g, vectors, context.paired, false));
  std::vector<NormalisedMode> modes;
  modes.reserve(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::vector<double>& x = pairs[k].vector;
    const double* ex = products.first.data() + k * x.size();
    const double* gx = products.second.data() + k * x.size();
    NormalisedMode out;
    out.pair.critical_factor = pairs[k].factor;
    out.pair.uncertainty = pairs[k].uncertainty;
    std::vector<double> r(x.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = ex[i] + out.pair.critical_factor * gx[i];
    out.pair.residual = norm(r) / (context.k_e_norm * norm(x));
    out.full = full_extended(context.released, x);
    modes.push_back(std::move(out));
  }
  return modes;
}

// Every element's end displacements in each mode; each element's map is made once for all modes.
core::Expected<void, FemError> add_element_ends(std::vector<NormalisedMode>& modes, const ModeContext& context) {
  const ReleasedDofPartition& released = context.released;
  const std::vector<ElementRecord>& elements = context.problem.elements;
  for (NormalisedMode& mode : modes) reserve_huge(mode.pair.element_end_displacements, elements.size());
  const auto add = [&](NormalisedMode& mode, std::size_t i, const Vector6& u) {
    MemberModeDisplacements entry;
    entry.member = record_member(elements[i]);
    for (int j = 0; j < 6; ++j) entry.displacements[static_cast<std::size_t>(j)] = u(j);
    mode.pair.element_end_displacements.push_back(entry);
  };
  const DofMap& map = context.problem.dof_map;
  if (released.released.empty()) {
    // Without hinges an element's map is its rotation over its own equations.
    const NodeEquationIndex index(map);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      CORVALITH_TRY(equations, element_equations(elements[i], index));
      const LocalMatrix rotation = element_rotation(elements[i]);
      for (NormalisedMode& mode : modes) {
        add(mode, i, rotated_element_displacements(elements[i], rotation, equations, mode.full));
      }
    }
    return {};
  }
  for (std::size_t i = 0; i < elements.size(); ++i) {
    CORVALITH_TRY(element_map, element_extended_map(released, elements[i], i, map));
    for (NormalisedMode& mode : modes) {
      add(mode, i, mapped_element_displacements(element_map, elements[i], mode.full));
    }
  }
  return {};
}

// The eigenpairs with their modes on the DOF map and, unless the context asks for the vectors
// alone, every element's end displacements.
core::Expected<std::vector<BucklingEigenpair>, FemError> buckling_modes(std::vector<EigenPair> pairs,
                                                                        const ModeContext& context) {
  CORVALITH_TRY(normalised, normalised_modes(std::move(pairs), context));
  std::vector<NormalisedMode>& modes = normalised;
  if (context.contents == ModeContents::ElementEnds) {
    CORVALITH_TRY_VOID(add_element_ends(modes, context));
  }
  std::vector<BucklingEigenpair> out;
  out.reserve(modes.size());
  for (NormalisedMode& mode : modes) {
    // The mode over the map's equations is the head of the extended one; without hinges, all of it.
    mode.full.resize(context.released.nodal_equations);
    mode.pair.mode_vector = std::move(mode.full);
    bool finite = std::isfinite(mode.pair.critical_factor) && std::isfinite(mode.pair.residual);
    for (double v : mode.pair.mode_vector) finite = finite && std::isfinite(v);
    if (!finite) return core::unexpected(non_finite_mode());
    out.push_back(std::move(mode.pair));
  }
  return out;
}

// The factorisation of K_e: the problem's own when K_e is its K_ff entry for entry and it was
// made with the default settings (a model without hinges or inclined supports), else a new one.
core::Expected<FactorRef, FemError> elastic_factorization(const PreparedProblem& problem,
                                                          const LinearFactorization& cached, const SparseMatrix& k_e) {
  const SparseCholeskySolver solver = default_sparse_cholesky_solver();
  // K_e is often the problem's K_ff itself, which needs no comparison.
  const bool same = &k_e == &problem.blocks.k_ff || k_e == problem.blocks.k_ff;
  if (problem.solver->description() == solver.description() && same) {
    return FactorRef{&cached, nullptr};
  }
  auto factor = solver.factorize(k_e);
  if (!factor) {
    if (std::holds_alternative<SolverError::Singular>(factor.error().kind)) {
      return core::unexpected(FemError{FemError::SingularStiffness{{}, kSingularElastic, false}});
    }
    return core::unexpected(FemError{FemError::NumericalFailure{std::move(factor).error(), std::nullopt}});
  }
  return FactorRef{nullptr, std::move(*factor)};
}

// The axial forces of the reference state, one per element record, as computed and with those
// at the rounding level of their element's force scale set to 0.
struct ReferenceForces {
  std::vector<double> computed;
  std::vector<double> resolved;
  double rounded_compression = 0.0;
  double force_scale = 0.0;
};

// The reference state's axial forces, once K_e is factorised.
core::Expected<ReferenceForces, FemError> reference_axial_forces(const PreparedProblem& problem,
                                                                 const CaseSolution& reference) {
  if (!(reference.dof_map.dofs == problem.dof_map.dofs)) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"DOF map of the reference solution",
                                                                 problem.dof_map.size(), reference.dof_map.size()}});
  }
  CORVALITH_TRY_VOID(cached_factorization(problem));
  CORVALITH_TRY(forces, member_axial_forces(problem.elements, reference));
  ResolvedForces resolved = resolved_axial_forces(reference, forces);
  return ReferenceForces{std::move(forces), std::move(resolved.forces), resolved.rounded_compression,
                         reference.force_scale};
}

// The value rounded down to two significant digits, as the nearest double to that decimal, so
// that the bound a document states is the very shift that was counted.
double round_down(double x) {
  if (!(x > 0.0) || !std::isfinite(x)) return x;
  const int exponent = static_cast<int>(std::floor(std::log10(x))) - 1;
  double digits = std::floor(x / std::pow(10.0, exponent));
  // The quotient's rounding may leave it one above or below the true leading digits.
  double rounded = std::strtod(fmt::format("{}e{}", digits, exponent).c_str(), nullptr);
  while (rounded > x && digits > 1.0) {
    digits -= 1.0;
    rounded = std::strtod(fmt::format("{}e{}", digits, exponent).c_str(), nullptr);
  }
  return rounded;
}

// The critical factor at which the most strained element in compression reaches an axial strain
// of 1: no linearised factor above it means anything, so a list shorter than asked need only be
// proven complete below it.
double completeness_bound(std::span<const ElementRecord> elements, std::span<const double> forces) {
  double bound = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < elements.size() && i < forces.size(); ++i) {
    if (!(forces[i] < 0.0)) continue;
    const double ea = record_ea(elements[i]);
    const double factor = std::fabs(ea) / -forces[i];
    if (factor < bound) bound = factor;
  }
  return round_down(bound);
}

// linear_buckling about the reference state's axial forces.
core::Expected<BucklingSolution, FemError> buckling_under(const PreparedProblem& problem, const ReferenceForces& forces,
                                                          std::size_t modes, ModeContents contents) {
  CORVALITH_TRY(cached, cached_factorization(problem));
  BucklingSolution solution;
  solution.dof_map = problem.dof_map;
  // The forces as computed are the result's; the geometric stiffness is made of the resolved ones.
  const std::vector<double>& axial_forces = forces.resolved;
  bool compressed = false;
  for (std::size_t i = 0; i < problem.elements.size(); ++i) {
    solution.axial_forces.push_back({record_member(problem.elements[i]), forces.computed[i]});
    compressed = compressed || axial_forces[i] < 0.0;
  }
  // Without compression K_g is a sum of tension terms, positive semidefinite: no positive factor exists.
  if (!compressed) {
    if (forces.rounded_compression > 0.0) {
      solution.rounded_compression = RoundedCompression{forces.rounded_compression, forces.force_scale};
    }
    return solution;
  }

  CORVALITH_TRY(released, released_dof_partition(problem.elements, problem.dof_map, problem.partition));
  // Without hinges or inclined supports the extended partition is the problem's own and K_e
  // is its K_ff, the same element matrices summed into the same equations: no second assembly,
  // and K_g is summed straight into K_ff's positions. With them, each element's map serves both
  // assemblies, then is let go: the Krylov basis of the search sets the peak memory.
  std::optional<StiffnessBlocks> elastic;
  std::optional<StiffnessBlocks> geometric;
  std::optional<SparseMatrix> in_pattern;
  if (released.released.empty() && problem.partition.rotated.empty()) {
    CORVALITH_TRY(summed, geometric_stiffness_in_pattern(released, problem.elements, problem.dof_map, axial_forces,
                                                         problem.blocks.k_ff));
    in_pattern = std::move(summed);
  }
  if (!in_pattern) {
    std::vector<ElementExtendedMap> maps;
    if (!released.released.empty() || !problem.partition.rotated.empty()) {
      CORVALITH_TRY(made, element_extended_maps(released, problem.elements, problem.dof_map));
      maps = std::move(made);
      CORVALITH_TRY(assembled, hinge_constraint_blocks(released, true, problem.elements, problem.dof_map, maps));
      elastic = std::move(assembled);
    }
    CORVALITH_TRY(assembled, check_axial_forces(released, problem.elements, problem.dof_map, axial_forces, maps));
    geometric = std::move(assembled);
  }
  const SparseMatrix& k_e = elastic ? elastic->k_ff : problem.blocks.k_ff;
  const SparseMatrix& k_g = geometric ? geometric->k_ff : *in_pattern;

  CORVALITH_TRY(factor, elastic_factorization(problem, *cached, k_e));
  EigenSearchLimits limits;
  limits.count_bound = completeness_bound(problem.elements, axial_forces);
  CORVALITH_TRY(counted, counted_eigenpairs(k_e, k_g, factor.get(), modes, limits));
  solution.factor_count = FactorCount{counted.count, counted.below, counted.short_list};
  std::vector<EigenPair>* pairs = &counted.pairs;
  if (pairs->empty()) return solution;
  const std::vector<NodeEquations> nodes = node_equations(problem.dof_map);
  // K_g summed into K_e's positions has its pattern by construction.
  const bool paired = in_pattern.has_value() || sparse_same_pattern(k_e, k_g);
  const ModeContext context{released, problem, nodes, k_e, k_g, sparse_frobenius_norm(k_e), paired, contents};
  CORVALITH_TRY(eigenpairs, buckling_modes(std::move(*pairs), context));
  solution.eigenpairs = std::move(eigenpairs);
  return solution;
}

}  // namespace

core::Expected<BucklingSolution, FemError> linear_buckling(const PreparedProblem& problem,
                                                           const CaseSolution& reference, std::size_t modes,
                                                           ModeContents contents) {
  CORVALITH_TRY(forces, reference_axial_forces(problem, reference));
  return buckling_under(problem, forces, modes, contents);
}

core::Expected<BucklingSolution, FemError> linear_buckling(const PreparedProblem& problem, CaseSolution&& reference,
                                                           std::size_t modes, ModeContents contents) {
  CORVALITH_TRY(forces, reference_axial_forces(problem, reference));
  { const CaseSolution spent = std::move(reference); }
  return buckling_under(problem, forces, modes, contents);
}

core::Expected<std::size_t, FemError> buckling_factors_below(const PreparedProblem& problem,
                                                             const CaseSolution& reference, double sigma) {
  CORVALITH_TRY(computed, member_axial_forces(problem.elements, reference));
  const std::vector<double> forces = resolved_axial_forces(reference, computed).forces;
  CORVALITH_TRY(released, released_dof_partition(problem.elements, problem.dof_map, problem.partition));
  CORVALITH_TRY(elastic, hinge_constraint_blocks(released, true, problem.elements, problem.dof_map));
  CORVALITH_TRY(geometric, check_axial_forces(released, problem.elements, problem.dof_map, forces));
  return factors_below(elastic.k_ff, geometric.k_ff, sigma);
}

}  // namespace corvalith::fem
