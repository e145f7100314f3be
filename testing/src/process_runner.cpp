// Starts the program with its output going to capture files in its working
// folder, waits for it and reads the files back; or starts it and leaves it running.

#include "corvalith/testing/process_runner.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corvalith/testing/files.hpp"

extern char** environ;

namespace corvalith::testing {

namespace {

// Starts the command in `cwd` with standard input empty and its output going to the two files;
// the child's process id, or -1 when it could not start.
pid_t spawn(const std::vector<std::string>& command, const std::string& cwd, const std::string& out_path,
            const std::string& err_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> storage = command;
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, storage[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::vector<std::string> cli_command(const std::vector<std::string>& args) {
  std::vector<std::string> command{CORVALITH_CLI_PATH};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

}  // namespace

RunResult run_program(const std::vector<std::string>& command, const std::string& cwd) {
  const std::string out_path = cwd + "/.stdout.capture";
  const std::string err_path = cwd + "/.stderr.capture";
  RunResult result;
  if (const pid_t pid = spawn(command, cwd, out_path, err_path); pid > 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return result;
}

RunResult run_cli(const std::vector<std::string>& args, const std::string& cwd) {
  return run_program(cli_command(args), cwd);
}

int start_cli(const std::vector<std::string>& args, const std::string& cwd) {
  return spawn(cli_command(args), cwd, "/dev/null", "/dev/null");
}

}  // namespace corvalith::testing
