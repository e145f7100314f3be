// The body of the program entry: parse, dispatch to one handler, return its status.
#pragma once

namespace corvalith::cli {

/// Parses the arguments, runs the subcommand's handler and returns its exit status.
int cli_main(int argc, const char* const* argv);

}  // namespace corvalith::cli
