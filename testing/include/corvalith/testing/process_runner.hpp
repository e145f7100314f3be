// Runs a program, above all the built corvalith-cli, as a user would and captures
// what it prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvalith::testing {

/// An id that no process has: Linux gives every process an id below 2^22 (its PID_MAX_LIMIT),
/// whatever /proc/sys/kernel/pid_max says.
inline constexpr std::uint64_t kNoProcessId = std::uint64_t{1} << 22;

struct RunResult {
  int status = -1;  ///< the exit status; -1 when it could not start or did not exit
  std::string out;
  std::string err;
};

/// Runs a program (argv[0] its path) in `cwd`, standard input empty.
RunResult run_program(const std::vector<std::string>& command, const std::string& cwd);

/// Runs the built corvalith-cli with the arguments in `cwd`, standard input empty.
RunResult run_cli(const std::vector<std::string>& args, const std::string& cwd);

/// Starts the built corvalith-cli with the arguments in `cwd`, its input empty and its output
/// thrown away, and returns at once with its process id (-1 when it could not start); the
/// caller waits for it.
int start_cli(const std::vector<std::string>& args, const std::string& cwd);

}  // namespace corvalith::testing
