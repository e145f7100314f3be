// The corvalith-cli program: a closed pipe made a plain write error, then the command line's body.

#include <csignal>

#include "corvalith/cli/cli_main.hpp"

int main(int argc, char** argv) {
  // A closed pipe must be an ordinary write error, not the end of the process.
  std::signal(SIGPIPE, SIG_IGN);
  return corvalith::cli::cli_main(argc, argv);
}
