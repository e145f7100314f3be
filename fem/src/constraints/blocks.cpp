// Element entries routed into the four blocks, turned at inclined supports, and f_f − K_fc·u_c.

#include <array>
#include <cmath>
#include <optional>
#include <variant>

#include "assembly/sparse.hpp"
#include "constraints/block_pattern.hpp"
#include "constraints/block_sink.hpp"
#include "constraints/blocks.hpp"
#include "corvalith/fem/constraints.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "huge_pages_internal.hpp"
#include "vector_norm.hpp"

namespace corvalith::fem {

// Turns element records into the four partitioned stiffness blocks and forms the right-hand side
// of the free equations. constraint_blocks first tries to sum values straight into a prepared
// sparsity pattern; an inclined support, or a spring without a position there, sends it to the
// triplet route. That route looks up each record's equations, computes its values in the same row
// order and hands them to a sink, which sorts them by block. On the triplet route springs come
// after the elements, the order the pattern route keeps too. Both routes refuse a partition whose
// size differs from the map's.
std::vector<EquationPosition> equation_positions(const DofPartition& partition) {
  std::vector<EquationPosition> positions(partition.size());
  for (std::size_t i = 0; i < partition.free.size(); ++i) positions[partition.free[i]] = {true, i};
  for (std::size_t i = 0; i < partition.constrained.size(); ++i) positions[partition.constrained[i]] = {false, i};
  return positions;
}

DirectSink::DirectSink(const DofPartition& partition)
    : positions_(equation_positions(partition)),
      n_free_(partition.free.size()),
      n_constrained_(partition.constrained.size()) {}

// Both numbers index the position table unchecked, so they must lie below the partition's size.
// Repeated positions are kept as separate triplets until build.
void DirectSink::add(std::size_t a, std::size_t b, double v) {
  const EquationPosition p = positions_[a];
  const EquationPosition q = positions_[b];
  if (p.free) {
    (q.free ? ff_ : fc_).push_back({p.index, q.index, v});
  } else {
    (q.free ? cf_ : cc_).push_back({p.index, q.index, v});
  }
}

void DirectSink::add_springs(const DofPartition& partition) {
  for (const PartitionSpring& spring : partition.springs) {
    // A spring beyond the table is skipped, since the lookup below has no bounds check.
    if (spring.equation >= positions_.size()) continue;
    const EquationPosition p = positions_[spring.equation];
    // The triplet takes the index among the free equations, not the equation number. A spring on a
    // constrained equation adds nothing.
    if (p.free) ff_.push_back({p.index, p.index, spring.stiffness});
  }
}

core::Expected<StiffnessBlocks, FemError> DirectSink::build() const {
  // Dimensions come from the partition's lists, not from the triplets, so a block that received no
  // entry still has its full shape.
  CORVALITH_TRY(k_ff, sparse_from_triplets(n_free_, n_free_, ff_));
  CORVALITH_TRY(k_fc, sparse_from_triplets(n_free_, n_constrained_, fc_));
  CORVALITH_TRY(k_cf, sparse_from_triplets(n_constrained_, n_free_, cf_));
  CORVALITH_TRY(k_cc, sparse_from_triplets(n_constrained_, n_constrained_, cc_));
  return StiffnessBlocks{std::move(k_ff), std::move(k_fc), std::move(k_cf), std::move(k_cc)};
}

RotatingSink::RotatingSink(const DofPartition& partition, EntrySink& target)
    : table_(partition.size()), target_(target) {
  // Each equation starts as itself with coefficient 1 and the default count of 1, so entries away
  // from inclined supports pass through unchanged.
  for (std::size_t a = 0; a < table_.size(); ++a) table_[a].terms[0] = {a, 1.0};
  // Both global displacements are written in the support's axes: ux = cos·u' − sin·v' and uy =
  // sin·u' + cos·v', the same turn as rotate_from_support_axes. A changed sign here would make
  // matrix and load vector disagree.
  for (const RotatedSupport& r : partition.rotated) {
    table_[r.ux_equation] = {{Term{r.ux_equation, r.cos}, Term{r.uy_equation, -r.sin}}, 2};
    table_[r.uy_equation] = {{Term{r.ux_equation, r.sin}, Term{r.uy_equation, r.cos}}, 2};
  }
}

// One entry becomes one, two or four, depending on how many of its two equations belong to an
// inclined support. With cos 0.6 and sin 0.8, a value of 100 on (ux, ux) becomes 36, −48, −48 and
// 64.
void RotatingSink::add(std::size_t a, std::size_t b, double v) {
  const Terms& row = table_[a];
  const Terms& column = table_[b];
  for (std::size_t i = 0; i < row.count; ++i) {
    for (std::size_t j = 0; j < column.count; ++j) {
      const double rho = row.terms[i].coefficient;
      const double sigma = column.terms[j].coefficient;
      target_.add(row.terms[i].equation, column.terms[j].equation, rho * sigma * v);
    }
  }
}

Mat4 mat4_mul(const Mat4& a, const Mat4& b) {
  Mat4 c{};
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      // Starting from the first product rather than from 0.0 keeps the sign of a sum whose terms
      // are all −0.
      double sum = a[i][0] * b[0][j];
      for (std::size_t k = 1; k < 4; ++k) sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
  }
  return c;
}

Mat4 truss_global_stiffness(const TrussRecord& truss) {
  const double a = truss.ea / truss.length;
  // A zero force of either sign gives g = +0 without a division. Otherwise tension stiffens the
  // transverse direction and compression softens it, as g takes the force's sign.
  const double g = truss.axial_force != 0.0 ? truss.axial_force / truss.length : 0.0;
  const double c = truss.cos;
  const double s = truss.sin;
  // Local order is axial then transverse, start then end. With ea 1000, length 2 and force 20, a
  // is 500 and g is 10.
  const Mat4 k{{{a, 0.0, -a, 0.0}, {0.0, g, 0.0, -g}, {-a, 0.0, a, 0.0}, {0.0, -g, 0.0, g}}};
  // T takes global displacements to local ones, hence the product Tᵀ·k·T below. For a vertical bar
  // (c = 0, s = 1) the axial term a lands on the uy entries.
  const Mat4 t{{{c, s, 0.0, 0.0}, {-s, c, 0.0, 0.0}, {0.0, 0.0, c, s}, {0.0, 0.0, -s, c}}};
  Mat4 t_transposed{};
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) t_transposed[i][j] = t[j][i];
  }
  return mat4_mul(mat4_mul(t_transposed, k), t);
}

std::size_t element_entry_bound(std::span<const ElementRecord> records) {
  std::size_t entries = 0;
  // A full frame gives 6·6 entries and a truss 4·4. Released rotations only lower this: one
  // release leaves 25.
  for (const ElementRecord& record : records) entries += std::holds_alternative<FrameRecord>(record) ? 36 : 16;
  return entries;
}

namespace {

// The equations of the record's entries, each Dof's from find(dof, guess); DofNotInMap on a
// missing one.
template <class Find>
core::Expected<ElementEquations, FemError> equations_of(const ElementRecord& record, Find&& find) {
  ElementEquations out;
  // A node's unknowns are neighbours: the one after the last found is usually the next.
  std::size_t next = static_cast<std::size_t>(-1);
  // Appends one Dof and moves the guess on: after equation 7 the next lookup starts from 8. The
  // guess is only a hint, and the equation stored is the one find returned.
  const auto add = [&](const Dof& dof, std::size_t local) -> core::Expected<void, FemError> {
    const auto equation = find(dof, next);
    if (!equation) return core::unexpected(FemError{FemError::DofNotInMap{dof}});
    out.local[out.count] = local;
    out.equations[out.count] = *equation;
    ++out.count;
    next = *equation + 1;
    return {};
  };
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    for (std::size_t i = 0; i < 6; ++i) {
      // Only the two rotations can drop out. With index 2 released, local becomes 0, 1, 3, 4, 5
      // and count is 5, so later code must not take a position in the list for a local index.
      if ((i == 2 || i == 5) && frame->element.releases[i]) continue;
      CORVALITH_TRY_VOID(add(frame->dofs[i], i));
    }
    return out;
  }
  const auto& truss = std::get<TrussRecord>(record);
  for (std::size_t i = 0; i < 4; ++i) {
    CORVALITH_TRY_VOID(add(truss.dofs[i], i));
  }
  return out;
}

}  // namespace

core::Expected<ElementEquations, FemError> element_equations(const ElementRecord& record, const DofMap& map) {
  return equations_of(record, [&](const Dof& dof, std::size_t next) { return map.equation_near(dof, next); });
}

// records_equations uses this overload, building the index once for all records;
// assemble_element_stiffness looks up through the map.
core::Expected<ElementEquations, FemError> element_equations(const ElementRecord& record,
                                                             const NodeEquationIndex& index) {
  return equations_of(record, [&](const Dof& dof, std::size_t next) { return index.equation_near(dof, next); });
}

// Values are packed by count, not by 6: entry (r, c) sits at r·count + c and the tail stays zero.
// Readers must walk them with the same count.
std::array<double, 36> element_entry_values(const ElementRecord& record, const ElementEquations& e) {
  std::array<double, 36> values{};
  std::size_t next = 0;
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    const Matrix6 k = element_global_stiffness(frame->element);
    // All six equations, in local order: the whole matrix row by row.
    if (e.count == 6 && e.local == std::array<std::size_t, 6>{0, 1, 2, 3, 4, 5}) {
      // The row-major map puts k(r, c) at 6r + c, whatever the storage order of k.
      Eigen::Map<Eigen::Matrix<double, 6, 6, Eigen::RowMajor>>(values.data()) = k;
      return values;
    }
    for (std::size_t r = 0; r < e.count; ++r) {
      for (std::size_t c = 0; c < e.count; ++c) {
        // The local indices bridge the gap of a released rotation: with index 2 released, packed
        // row 2 reads row 3 of k.
        values[next++] = k(static_cast<Eigen::Index>(e.local[r]), static_cast<Eigen::Index>(e.local[c]));
      }
    }
  } else {
    const Mat4 k = truss_global_stiffness(std::get<TrussRecord>(record));
    for (std::size_t r = 0; r < 4; ++r) {
      for (std::size_t c = 0; c < 4; ++c) values[next++] = k[r][c];
    }
  }
  return values;
}

core::Expected<void, FemError> assemble_element_stiffness(std::span<const ElementRecord> records, const DofMap& map,
                                                          EntrySink& sink) {
  // A missing Dof stops the loop after earlier records have already reached the sink, so the
  // caller must discard what the sink holds on an error.
  for (const ElementRecord& record : records) {
    CORVALITH_TRY(found, element_equations(record, map));
    const ElementEquations& e = found;
    const std::array<double, 36> values = element_entry_values(record, e);
    std::size_t next = 0;
    for (std::size_t r = 0; r < e.count; ++r) {
      for (std::size_t c = 0; c < e.count; ++c) sink.add(e.equations[r], e.equations[c], values[next++]);
    }
  }
  return {};
}

core::Expected<std::vector<ElementEquations>, FemError> records_equations(std::span<const ElementRecord> records,
                                                                          const DofMap& map) {
  std::vector<ElementEquations> equations;
  reserve_huge(equations, records.size());
  const NodeEquationIndex index(map);
  for (const ElementRecord& record : records) {
    CORVALITH_TRY(found, element_equations(record, index));
    // Element i of the result belongs to record i, the pairing summed_in_pattern needs when it
    // passes both lists on.
    equations.push_back(found);
  }
  return equations;
}

core::Expected<StiffnessBlocks, FemError> constraint_blocks_from_triplets(std::span<const ElementRecord> records,
                                                                          const DofMap& map,
                                                                          const DofPartition& partition) {
  // Equation numbers from the map index tables sized by the partition without a check, so a
  // mismatch has to be caught before the first entry.
  if (partition.size() != map.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"partition size", map.size(), partition.size()}});
  }
  DirectSink direct(partition);
  // The bound counts entries before an inclined support splits them, plus one diagonal entry per
  // spring.
  direct.reserve_free(element_entry_bound(records) + partition.springs.size());
  core::Expected<void, FemError> assembled;
  if (partition.rotated.empty()) {
    assembled = assemble_element_stiffness(records, map, direct);
  } else {
    RotatingSink rotating(partition, direct);
    assembled = assemble_element_stiffness(records, map, rotating);
  }
  if (!assembled) return core::unexpected(std::move(assembled).error());
  // Springs go to the direct sink, past the rotation, so at an inclined support they act along the
  // support's own axes.
  direct.add_springs(partition);
  return direct.build();
}

namespace {

// The blocks summed straight into their positions, element by element in record order and
// then the springs, which is the order the triplets of one position are summed in; none when
// a spring sits where no element reaches, which only the triplets give a position.
std::optional<StiffnessBlocks> summed_in_pattern(std::span<const ElementRecord> records,
                                                 std::span<const ElementEquations> equations,
                                                 const DofPartition& partition) {
  const std::vector<EquationPosition> positions = equation_positions(partition);
  const ElementIncidence incidence = element_incidence(equations, positions.size());
  // The pattern has to exist before entry_slots, which resolves each entry to a place in these
  // blocks.
  StiffnessBlocks blocks = block_pattern(equations, incidence, partition, positions);
  const auto slots = entry_slots(block_pointers(blocks), partition, positions, equations, incidence);
  // Either step can fail; blocks that may be partly summed are then dropped and nothing of them is
  // reused.
  if (!slots || !sum_at_slots(records, equations, *slots, {}, partition, positions, blocks)) return std::nullopt;
  return blocks;
}

}  // namespace

core::Expected<StiffnessBlocks, FemError> constraint_blocks(std::span<const ElementRecord> records, const DofMap& map,
                                                            const DofPartition& partition) {
  if (partition.size() != map.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"partition size", map.size(), partition.size()}});
  }
  // An inclined support spreads an entry over the pair of its axes: left to the triplets.
  if (!partition.rotated.empty()) return constraint_blocks_from_triplets(records, map, partition);
  // A missing Dof returns its error here, without a second attempt through the triplets.
  CORVALITH_TRY(equations, records_equations(records, map));
  if (auto blocks = summed_in_pattern(records, equations, partition)) return std::move(*blocks);
  return constraint_blocks_from_triplets(records, map, partition);
}

core::Expected<double, FemError> f_minus_kfc_uc_norm(const StiffnessBlocks& blocks, std::span<const double> f_f,
                                                     std::span<const double> u_c) {
  // A wrong length of f_f also takes this branch, so that f_minus_kfc_uc reports the mismatch.
  if (f_f.size() != blocks.k_fc.nrows || !sparse_product_is_zero(blocks.k_fc, u_c)) {
    CORVALITH_TRY(r, f_minus_kfc_uc(blocks, f_f, u_c));
    return euclidean_norm(r);
  }
  // The entries f_minus_kfc_uc would hold, one by one.
  SquareSum sum;
  for (const double f : f_f) sum.add(f - 0.0);
  return sum.norm();
}

core::Expected<std::vector<double>, FemError> f_minus_kfc_uc(const StiffnessBlocks& blocks, std::span<const double> f_f,
                                                             std::span<const double> u_c) {
  // This check comes before the shortcut for a zero product, which would otherwise accept an f_f
  // of the wrong length.
  if (f_f.size() != blocks.k_fc.nrows) {
    return core::unexpected(
        FemError{FemError::DimensionMismatch{"free load vector F_f", blocks.k_fc.nrows, f_f.size()}});
  }
  std::vector<double> r(f_f.size());
  // Without prescribed displacements every entry of the product is +0: it is subtracted as such.
  if (sparse_product_is_zero(blocks.k_fc, u_c)) {
    // Subtracting +0 leaves each load as it is, −0 included.
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = f_f[i] - 0.0;
    return r;
  }
  CORVALITH_TRY(y, sparse_mul_vector(blocks.k_fc, u_c));
  // A prescribed displacement moves to the load side: with f_f 10, K_fc −200 and u_c 0.01, y is −2
  // and r is 12.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = f_f[i] - y[i];
  return r;
}

}  // namespace corvalith::fem
