// Runs a built program as a child process, the way a user's shell would, for
// benchmarks that measure whole commands: wall time, peak resident size and
// exit status.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace corvalith::bench {

/// What one run of a child cost, and how it ended.
struct ChildRun {
  double seconds = 0.0;
  double peak_mib = 0.0;
  int status = -1;
};

/// Runs the program with standard output thrown away; `peak_file` receives /usr/bin/time's figure.
inline ChildRun run_child(const std::vector<std::string>& program, const std::string& peak_file) {
  // The peak comes from /usr/bin/time: a child of this process would count the
  // resident size it shared with this one before its exec.
  std::vector<std::string> arguments{"/usr/bin/time", "-f", "%M", "-o", peak_file};
  arguments.insert(arguments.end(), program.begin(), program.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double peak_kib = 0.0;
  std::ifstream(peak_file) >> peak_kib;
  run.peak_mib = peak_kib / 1024.0;
  posix_spawn_file_actions_destroy(&actions);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace corvalith::bench
