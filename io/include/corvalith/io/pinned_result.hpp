// The result kinds a project keeps pinned; the project file stores them as a set.
#pragma once

namespace corvalith::io {

/// In kind order, which is also the order in which the file lists them.
enum class PinnedResult { Deflection, Moment, Shear, Axial, Reaction };

}  // namespace corvalith::io
