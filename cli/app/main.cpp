#include <malloc.h>

#include <csignal>

#include "corvalith/cli/cli_main.hpp"

int main(int argc, char** argv) {
  // A closed pipe must be an ordinary write error, not the end of the process.
  std::signal(SIGPIPE, SIG_IGN);
  // An analysis allocates and frees buffers of tens of megabytes in turn. Kept in
  // the heap, each is reused where it lies instead of being mapped afresh and
  // faulted in again page by page (for a few percent more peak memory).
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return corvalith::cli::cli_main(argc, argv);
}
