// The buckling request, the same for the command line and the buckling tool.
#pragma once

#include <cstdint>
#include <string>

#include "corvalith/documents/case_selection.hpp"
#include "corvalith/documents/command_output.hpp"

namespace corvalith::documents {

/// `buckling`: loads, selects one case or combination and builds the buckling document.
CommandOutput run_buckling(const std::string& path, const CaseArgs& args, std::uint32_t modes);

}  // namespace corvalith::documents
