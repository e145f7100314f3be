// The work buffer of the BLAS library under a supernodal factorisation.
#pragma once

namespace corvalith::fem {

/// Makes sure the BLAS library holds its work buffer, taking it now if it has not;
/// false when the address space cannot hold it (nothing is then taken).
bool hold_blas_workspace();

}  // namespace corvalith::fem
