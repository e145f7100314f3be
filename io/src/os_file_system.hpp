// What the operating system's file seam answers of its own accord, for io's tests to compare.
#pragma once

#include "corvalith/io/io_error.hpp"

namespace corvalith::io {

/// The error of a path that holds a NUL character.
IoError nul_in_path_error();

}  // namespace corvalith::io
