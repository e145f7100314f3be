// Runs a program, above all the built corvalith-cli, as a user would and captures
// what it prints, or talks to one while it runs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::testing {

/// An id that no process can have: Linux gives every process an id below 2^22 (its PID_MAX_LIMIT),
/// whatever /proc/sys/kernel/pid_max says. For an id that a process could have but none has, see
/// corvalith/io_testing/unused_process_id.hpp.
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

/// A program that a test talks to line by line while it runs: its standard input comes from the
/// test, its standard output and error go to the test. Dropped, it is killed if it still runs and
/// waited for.
class PipedProgram {
 public:
  /// Starts the program (argv[0] its path) in `cwd`.
  PipedProgram(const std::vector<std::string>& command, const std::string& cwd);
  ~PipedProgram();
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  bool started() const { return pid_ > 0; }
  /// The next line it printed, without its line feed; none once its output has ended.
  std::optional<std::string> read_line();
  /// Sends the line and a line feed to its input; false when it can no longer be sent.
  bool write_line(std::string_view line);
  /// Closes its input, waits for it to exit and returns its exit status (-1 when it did not exit);
  /// what it printed after the lines read is in `rest`.
  int finish(std::string* rest = nullptr);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;  ///< printed, not yet handed out as a line
};

}  // namespace corvalith::testing
