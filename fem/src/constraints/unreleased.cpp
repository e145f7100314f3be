// The unknowns of released ends, and the elastic and geometric blocks assembled over them.

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "assembly/sparse.hpp"
#include "constraints/block_pattern.hpp"
#include "constraints/block_sink.hpp"
#include "constraints/congruence.hpp"
#include "constraints/partition.hpp"
#include "constraints/unreleased.hpp"
#include "elements/frame_element_internal.hpp"
#include "huge_pages_internal.hpp"

namespace corvalith::fem {
namespace {

// Turns element records into stiffness blocks in which released frame ends keep unknowns of their
// own instead of being condensed out. released_dof_partition comes first and fixes the numbering.
// From it each element gets a matrix B, which expresses its local end displacements through nodal
// and released unknowns. Assembly takes the uncondensed local matrix, elastic or geometric,
// through B and adds the result at B's equation numbers. The same B, applied to a solution vector,
// gives back the local end displacements. With no releases and no inclined supports, the geometric
// matrix can instead be summed directly into a known sparsity pattern.
enum class LocalKind { Elastic, Geometric };

// The uncondensed local matrix of an element; P is used by the geometric one only.
LocalMatrix local_matrix(const ElementRecord& record, LocalKind kind, double p) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    FrameElement element = frame->element;
    // The change is made on a copy, so the record keeps its own axial force; p takes its place for
    // the geometric matrix and zero for the elastic one.
    element.axial_force = kind == LocalKind::Elastic ? 0.0 : p;
    const Matrix6 k =
        kind == LocalKind::Elastic ? frame_element_stiffness(element) : frame_geometric_stiffness(element);
    return LocalMatrix(k);
  }
  const auto& truss = std::get<TrussRecord>(record);
  LocalMatrix k = LocalMatrix::Zero(4, 4);
  // A truss has four local DOFs, axial and transverse at each end. EA/L couples the axial rows 0
  // and 2, P/L the transverse rows 1 and 3. With ea = 200 and length = 4, k(0,0) and k(2,2) are 50
  // and k(0,2) is -50; with p = -8, k(1,1) is -2 and k(1,3) is 2.
  const double v = kind == LocalKind::Elastic ? truss.ea / truss.length : p / truss.length;
  const Eigen::Index i = kind == LocalKind::Elastic ? 0 : 1;  // axial rows, or transverse rows
  k(i, i) = v;
  k(i, i + 2) = -v;
  k(i + 2, i) = -v;
  k(i + 2, i + 2) = v;
  return k;
}

// A truss gives six false flags, so callers can treat both record kinds alike; only the first four
// are read for it.
std::array<bool, 6> released_flags(const ElementRecord& record) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) return frame->element.releases;
  return {};
}

// The span views the record's own storage and is valid only as long as the record is.
std::span<const Dof> record_dofs(const ElementRecord& record) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) return frame->dofs;
  return std::get<TrussRecord>(record).dofs;
}

// The map of element_extended_map, written into `result`, whose storage is reused.
core::Expected<void, FemError> fill_extended_map(const ReleasedDofPartition& released, const ElementRecord& record,
                                                 std::size_t element_index, const DofMap& map,
                                                 ElementExtendedMap& result) {
  const LocalMatrix t = element_rotation(record);
  const std::array<bool, 6> flags = released_flags(record);
  const std::span<const Dof> dofs = record_dofs(record);
  const Eigen::Index rows = t.rows();

  // The result may still hold the previous element's map, so both the equations and the matrix are
  // reset before filling.
  result.equations.clear();
  ExtendedMapMatrix& columns = result.b;
  // Twelve columns leave room for six nodal and six released unknowns; the unused ones are cut off
  // at the end.
  columns.setZero(rows, 12);
  Eigen::Index count = 0;
  for (Eigen::Index i = 0; i < rows; ++i) {
    bool touches = false;
    for (Eigen::Index r = 0; r < rows; ++r) {
      // A released row takes nothing from the nodes. Its displacement comes only from the unit
      // column added for it further down.
      if (flags[static_cast<std::size_t>(r)]) continue;
      columns(r, count) = t(r, i);
      if (t(r, i) != 0.0) touches = true;
    }
    // A nodal DOF that moves no unreleased row gets no column. If local 5 is released, global
    // column 5 has its single entry in that row and is dropped, so its Dof is not looked up;
    // build_dof_map may have left that rotation out. An axial release on an inclined frame keeps
    // both translations, since they still move the transverse row.
    if (!touches) {
      // The entries written here can be -0.0 from -sin. Clearing them matters because a released
      // unknown may take this column next and sets just one entry in it.
      columns.col(count).setZero();
      continue;
    }
    const Dof& dof = dofs[static_cast<std::size_t>(i)];
    // The DOFs of one node lie side by side in the sorted map, so after equation 7 the guess is 8.
    // For the first DOF the guess is map.size(), which is out of range and makes equation_near
    // search. A wrong guess costs only that search.
    const std::size_t next = result.equations.empty() ? map.size() : result.equations.back() + 1;
    const auto equation = map.equation_near(dof, next);
    if (!equation) return core::unexpected(FemError{FemError::DofNotInMap{dof}});
    ++count;
    result.equations.push_back(*equation);
  }
  // The binary search needs the released list ascending by element, as released_dof_partition
  // builds it.
  const auto first =
      std::lower_bound(released.released.begin(), released.released.end(), element_index,
                       [](const ReleasedDof& entry, std::size_t index) { return entry.element < index; });
  for (auto it = first; it != released.released.end() && it->element == element_index; ++it) {
    // The unknown is itself the local displacement, hence a single 1 in its row. Its equation
    // follows from its place in the list: with 20 nodal equations, entry 1 is equation 21.
    columns(static_cast<Eigen::Index>(it->local), count++) = 1.0;
    result.equations.push_back(released.nodal_equations + static_cast<std::size_t>(it - released.released.begin()));
  }
  // The leading columns stay where they are when only the column count shrinks.
  columns.conservativeResize(rows, count);
  return {};
}

// Sums the elements' matrices into the blocks of the extended partition. A non-empty `maps` must
// hold one map per record in the same order, as it is indexed without a check; when it is empty,
// each map is made on the way. Geometric assembly likewise needs one axial force per record, which
// the callers check.
core::Expected<StiffnessBlocks, FemError> extended_blocks(const ReleasedDofPartition& released, bool with_springs,
                                                          std::span<const ElementRecord> records, const DofMap& map,
                                                          LocalKind kind, std::span<const double> axial_forces,
                                                          std::span<const ElementExtendedMap> maps = {}) {
  const DofPartition& partition = released.partition;
  DirectSink direct(partition);
  direct.reserve_free(element_entry_bound(records) + (with_springs ? partition.springs.size() : 0));
  RotatingSink rotating(partition, direct);
  // Entries pass through the rotating sink only if the partition has inclined supports. Both
  // routes end in `direct`, which is why the blocks are built from it.
  EntrySink& sink = partition.rotated.empty() ? static_cast<EntrySink&>(direct) : rotating;
  ElementExtendedMap own;
  for (std::size_t index = 0; index < records.size(); ++index) {
    if (maps.empty()) {
      CORVALITH_TRY_VOID(fill_extended_map(released, records[index], index, map, own));
    }
    const ElementExtendedMap* element_map = maps.empty() ? &own : &maps[index];
    // The elastic caller passes an empty span, so the forces may be read for the geometric kind
    // only.
    const double p = kind == LocalKind::Geometric ? axial_forces[index] : 0.0;
    const MappedMatrix k = congruence(element_map->b, local_matrix(records[index], kind, p));
    const auto& equations = element_map->equations;
    for (std::size_t i = 0; i < equations.size(); ++i) {
      for (std::size_t j = 0; j < equations.size(); ++j) {
        // Both triangles are sent: a frame without releases gives up to 36 entries, a truss up to
        // 16.
        sink.add(equations[i], equations[j], k(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)));
      }
    }
  }
  if (with_springs) direct.add_springs(partition);
  return direct.build();
}

// What makes a list of axial forces unusable for a geometric stiffness: its count or a non-finite force.
std::optional<FemError> axial_force_error(std::span<const ElementRecord> records,
                                          std::span<const double> axial_forces) {
  // The count comes first because the loop below uses the index of a force to name its record.
  if (axial_forces.size() != records.size()) {
    return FemError{FemError::DimensionMismatch{"axial force count", records.size(), axial_forces.size()}};
  }
  for (std::size_t i = 0; i < axial_forces.size(); ++i) {
    if (!std::isfinite(axial_forces[i])) {
      return FemError{FemError::Element{record_member(records[i]),
                                        ElementError{ElementError::NonFiniteAxialForce{axial_forces[i]}}}};
    }
  }
  return std::nullopt;
}

}  // namespace

// Walks records and local DOFs in ascending order, and that order is the numbering. With 20 nodal
// equations, releases 2 and 5 on record 3 and 2 on record 4 become unknowns 20, 21 and 22. Later
// calls must pass the same records in the same order, since an entry knows its element only by
// index.
core::Expected<ReleasedDofPartition, FemError> released_dof_partition(std::span<const ElementRecord> records,
                                                                      const DofMap& map,
                                                                      const DofPartition& partition) {
  // The added equations start right after the partition's existing ones, so its size must equal
  // the map's for nodal_equations + m to be right.
  if (partition.size() != map.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"partition size", map.size(), partition.size()}});
  }
  ReleasedDofPartition result;
  for (std::size_t index = 0; index < records.size(); ++index) {
    const auto* frame = std::get_if<FrameRecord>(&records[index]);
    if (frame == nullptr) continue;
    for (std::size_t j = 0; j < 6; ++j) {
      if (frame->element.releases[j]) result.released.push_back({index, j});
    }
  }
  result.partition = extend_partition(partition, result.released.size());
  result.nodal_equations = map.size();
  return result;
}

// element_index must be the record's position in the list given to released_dof_partition; it
// alone decides which released unknowns are attached.
core::Expected<ElementExtendedMap, FemError> element_extended_map(const ReleasedDofPartition& released,
                                                                  const ElementRecord& record,
                                                                  std::size_t element_index, const DofMap& map) {
  ElementExtendedMap result;
  CORVALITH_TRY_VOID(fill_extended_map(released, record, element_index, map, result));
  return result;
}

// Stops at the first element whose DOF is not in the map and returns that error without a partial
// list.
core::Expected<std::vector<ElementExtendedMap>, FemError> element_extended_maps(const ReleasedDofPartition& released,
                                                                                std::span<const ElementRecord> records,
                                                                                const DofMap& map) {
  std::vector<ElementExtendedMap> maps;
  maps.reserve(records.size());
  for (std::size_t index = 0; index < records.size(); ++index) {
    CORVALITH_TRY(element_map, element_extended_map(released, records[index], index, map));
    maps.push_back(std::move(element_map));
  }
  return maps;
}

core::Expected<StiffnessBlocks, FemError> hinge_constraint_blocks(const ReleasedDofPartition& released,
                                                                  bool with_springs,
                                                                  std::span<const ElementRecord> records,
                                                                  const DofMap& map,
                                                                  std::span<const ElementExtendedMap> maps) {
  return extended_blocks(released, with_springs, records, map, LocalKind::Elastic, {}, maps);
}

// Checks only the number of forces, which the assembly indexes by record; check_axial_forces also
// tests that they are finite. The element maps are made anew on each call.
core::Expected<StiffnessBlocks, FemError> constraint_blocks_with_axial_forces(const ReleasedDofPartition& released,
                                                                              bool with_springs,
                                                                              std::span<const ElementRecord> records,
                                                                              const DofMap& map,
                                                                              std::span<const double> axial_forces) {
  if (axial_forces.size() != records.size()) {
    return core::unexpected(
        FemError{FemError::DimensionMismatch{"axial force count", records.size(), axial_forces.size()}});
  }
  return extended_blocks(released, with_springs, records, map, LocalKind::Geometric, axial_forces);
}

// Gives back the assembled blocks, not just a verdict; the forces are tested before any assembly
// starts.
core::Expected<StiffnessBlocks, FemError> check_axial_forces(const ReleasedDofPartition& released,
                                                             std::span<const ElementRecord> records, const DofMap& map,
                                                             std::span<const double> axial_forces,
                                                             std::span<const ElementExtendedMap> maps) {
  if (auto error = axial_force_error(records, axial_forces)) return core::unexpected(std::move(*error));
  return extended_blocks(released, false, records, map, LocalKind::Geometric, axial_forces, maps);
}

// An empty optional is not an error: it tells the caller to use the general assembly. Errors are
// kept for bad forces and for DOFs that cannot be placed.
core::Expected<std::optional<SparseMatrix>, FemError> geometric_stiffness_in_pattern(
    const ReleasedDofPartition& released, std::span<const ElementRecord> records, const DofMap& map,
    std::span<const double> axial_forces, const SparseMatrix& pattern) {
  if (auto error = axial_force_error(records, axial_forces)) return core::unexpected(std::move(*error));
  const DofPartition& partition = released.partition;
  const std::size_t n = partition.free.size();
  if (!partition.rotated.empty() || !released.released.empty() || pattern.nrows != n || pattern.ncols != n) {
    return std::optional<SparseMatrix>{};
  }
  // Without releases an element's map is its rotation over its own equations.
  CORVALITH_TRY(equations, records_equations(records, map));
  SparseMatrix k;
  k.nrows = n;
  k.ncols = n;
  k.column_pointers.assign(n + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(pattern, j);
    // The pointers are running sums of the column lengths: columns of 3 and 2 entries give 0, 3,
    // 5. Only the structure of `pattern` is used, not its values.
    k.column_pointers[j + 1] = k.column_pointers[j] + (range.last - range.first);
  }
  reserve_huge(k.row_indices, k.column_pointers[n]);
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(pattern, j);
    k.row_indices.insert(k.row_indices.end(), pattern.row_indices.begin() + static_cast<std::ptrdiff_t>(range.first),
                         pattern.row_indices.begin() + static_cast<std::ptrdiff_t>(range.last));
  }
  const std::vector<EquationPosition> positions = equation_positions(partition);
  // Only the free-free matrix is handed over; the three null places stand for blocks that are not
  // wanted here.
  const auto slots = entry_slots({&k, nullptr, nullptr, nullptr}, partition, positions, equations,
                                 element_incidence(equations, positions.size()));
  if (!slots) return std::optional<SparseMatrix>{};
  // −0.0 is the exact identity of addition, so each sum starts with its first summand, and
  // the summands come in the order the triplet assembly would add them.
  reserve_huge(k.values, k.row_indices.size());
  k.values.assign(k.row_indices.size(), -0.0);
  // Records which positions receive a summand, since a value alone cannot tell an untouched entry
  // from a sum of zero.
  std::vector<bool> met(k.row_indices.size(), false);
  const std::uint32_t* slot = slots->data();
  for (std::size_t index = 0; index < records.size(); ++index) {
    const std::size_t count = equations[index].count;
    const LocalMatrix t = element_rotation(records[index]);
    const LocalMatrix k_local = local_matrix(records[index], LocalKind::Geometric, axial_forces[index]);
    const MappedMatrix local = rotation_congruence(t, k_local);
    for (std::size_t i = 0; i < count; ++i) {
      // The slots form one flat list, count × count per record, row by row. The pointer advances
      // in the loop header so that a skipped entry still uses up its slot; otherwise all later
      // values would land in wrong places.
      for (std::size_t j = 0; j < count; ++j, ++slot) {
        if (*slot >= kSlotBlock) continue;
        k.values[*slot] += local(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
        met[*slot] = true;
      }
    }
  }
  // A position no element meets would be an entry the triplet assembly does not make.
  if (std::find(met.begin(), met.end(), false) != met.end()) return std::optional<SparseMatrix>{};
  return std::optional<SparseMatrix>{std::move(k)};
}

core::Expected<Vector6, FemError> extended_element_displacements(const ReleasedDofPartition& released,
                                                                 std::span<const ElementRecord> records,
                                                                 std::size_t element_index, const DofMap& map,
                                                                 std::span<const double> x) {
  // The size is checked here because mapped_element_displacements reads x by equation number
  // without a check.
  if (x.size() != released.partition.size()) {
    return core::unexpected(
        FemError{FemError::DimensionMismatch{"extended displacement vector", released.partition.size(), x.size()}});
  }
  if (element_index >= records.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"element index", records.size(), element_index}});
  }
  CORVALITH_TRY(element_map, element_extended_map(released, records[element_index], element_index, map));
  return mapped_element_displacements(element_map, records[element_index], x);
}

LocalMatrix element_rotation(const ElementRecord& record) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    const double c = frame->element.cos;
    const double s = frame->element.sin;
    LocalMatrix t = LocalMatrix::Zero(6, 6);
    for (Eigen::Index end = 0; end < 6; end += 3) {
      t(end, end) = c;
      t(end, end + 1) = s;
      t(end + 1, end) = -s;
      t(end + 1, end + 1) = c;
      t(end + 2, end + 2) = 1.0;
    }
    return t;
  }
  const auto& truss = std::get<TrussRecord>(record);
  LocalMatrix t = LocalMatrix::Zero(4, 4);
  for (Eigen::Index end = 0; end < 4; end += 2) {
    t(end, end) = truss.cos;
    t(end, end + 1) = truss.sin;
    t(end + 1, end) = -truss.sin;
    t(end + 1, end + 1) = truss.cos;
  }
  return t;
}

namespace {

// The six end displacements of a frame, or a truss's four translations in their places, from the
// element's local values.
Vector6 end_displacements_of(const ElementRecord& record, const std::array<double, 6>& local) {
  Vector6 u = Vector6::Zero();
  if (std::holds_alternative<FrameRecord>(record)) {
    for (Eigen::Index i = 0; i < 6; ++i) u(i) = local[static_cast<std::size_t>(i)];
  } else {
    // The truss's second end moves from places 2 and 3 to 3 and 4; the rotations at 2 and 5 stay
    // zero.
    u(0) = local[0];
    u(1) = local[1];
    u(3) = local[2];
    u(4) = local[3];
  }
  return u;
}

}  // namespace

Vector6 rotated_element_displacements(const ElementRecord& record, const LocalMatrix& rotation,
                                      const ElementEquations& equations, std::span<const double> x) {
  std::array<double, 6> v{};
  // For a truss the last two places of v stay zero. x is read unchecked, so it must cover the
  // element's equations.
  for (std::size_t i = 0; i < equations.count; ++i) v[i] = x[equations.equations[i]];
  const std::array<double, 6> local = rotation_times(rotation, v);
  return end_displacements_of(record, local);
}

Vector6 mapped_element_displacements(const ElementExtendedMap& element_map, const ElementRecord& record,
                                     std::span<const double> x) {
  const ExtendedMapMatrix& b = element_map.b;
  std::array<double, 6> local{};
  for (Eigen::Index r = 0; r < b.rows(); ++r) {
    double sum = 0.0;
    for (Eigen::Index c = 0; c < b.cols(); ++c) {
      const double value = x[element_map.equations[static_cast<std::size_t>(c)]];
      // The first product is assigned, not added to 0.0, because 0.0 + -0.0 gives +0.0 and would
      // lose the sign of a negative zero.
      sum = c == 0 ? b(r, c) * value : sum + b(r, c) * value;
    }
    local[static_cast<std::size_t>(r)] = sum;
  }
  return end_displacements_of(record, local);
}

}  // namespace corvalith::fem
