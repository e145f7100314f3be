// Text that must stay on its line: every line-oriented output (message lines,
// validation lines, and later drawings, reports and the agent server's logs)
// shows user texts through this one escaping, so that a name cannot forge a line.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

/// The text with every control character escaped: "\n", "\r" and "\t" by name, other
/// C0 and C1 controls, DEL and the Unicode line and paragraph separators as "\u001b";
/// bytes that are not UTF-8 as "\xff". Everything else is kept as it is.
std::string single_line_text(std::string_view text);

}  // namespace corvalith::core
