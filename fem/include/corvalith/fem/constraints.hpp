// The global stiffness in its four partitioned blocks, with inclined supports
// turned into their own axes and springs added.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// K_ff, K_fc, K_cf, K_cc; rows and columns follow the partition's free and constrained lists.
struct StiffnessBlocks {
  SparseMatrix k_ff;
  SparseMatrix k_fc;
  SparseMatrix k_cf;
  SparseMatrix k_cc;
};

}  // namespace corvalith::fem
