// A reserve of memory that lets the run end cleanly after an allocation failure.
#pragma once

namespace corvalith::cli {

/// Sets aside the reserve and makes every failed allocation free it before std::bad_alloc is thrown.
void keep_memory_reserve();

}  // namespace corvalith::cli
