// The names of the output writer's temporaries, which the writer makes and, once their run has ended, removes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "corvalith/io/temporary_name.hpp"

namespace corvalith::documents {

/// The temporary name ".{file}.tmp.{pid}.{attempt}" beside the target.
std::string temporary_output_path(const std::filesystem::path& target, std::uint64_t pid, int attempt);

/// The grammar of the names temporary_output_path makes for the target, attempts 0 to 31: the
/// names it reads back are exactly those.
io::TemporaryName temporary_output_name(const std::filesystem::path& target);

}  // namespace corvalith::documents
