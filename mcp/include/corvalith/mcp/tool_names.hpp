// The names of the server's tools, for texts outside the server that list them (the command
// line's help), so that such a list is the catalogue's own and cannot drift from it.
#pragma once

#include <string_view>
#include <vector>

namespace corvalith::mcp {

/// The name of every tool, in catalogue order; the views stay valid for the whole run.
std::vector<std::string_view> tool_names();

}  // namespace corvalith::mcp
