// Starts the program with its output going to capture files that have no name,
// waits for it and reads the files back; or starts it and leaves it running, on
// its own or talking to the test.

#include "corvalith/testing/process_runner.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace corvalith::testing {

namespace {

// Starts the command in `cwd` with standard input from `in` (empty when -1) and its output going
// to the two open files; the child's process id, or -1 when it could not start.
pid_t spawn(const std::vector<std::string>& command, const std::string& cwd, int out, int err, int in = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) {
    posix_spawn_file_actions_adddup2(&actions, in, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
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

// A file for one output of one run, in the system's temporary folder and removed at once: no
// two runs, tests or test programs can meet in it, nothing is added to the run's folder, and
// nothing stays behind when the test dies. -1 when none can be made.
int open_capture() {
  std::string path = (std::filesystem::temp_directory_path() / "corvalith-capture-XXXXXX").string();
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

// Everything the run wrote into the capture file, which is then closed.
std::string take_capture(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t n = 0;
  while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::vector<std::string> cli_command(const std::vector<std::string>& args) {
  std::vector<std::string> command{CORVALITH_CLI_PATH};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

}  // namespace

RunResult run_program(const std::vector<std::string>& command, const std::string& cwd) {
  const int out = open_capture();
  const int err = open_capture();
  RunResult result;
  if (out >= 0 && err >= 0) {
    if (const pid_t pid = spawn(command, cwd, out, err); pid > 0) {
      int wstatus = 0;
      waitpid(pid, &wstatus, 0);
      result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
  }
  if (out >= 0) result.out = take_capture(out);
  if (err >= 0) result.err = take_capture(err);
  return result;
}

RunResult run_cli(const std::vector<std::string>& args, const std::string& cwd) {
  return run_program(cli_command(args), cwd);
}

int start_cli(const std::vector<std::string>& args, const std::string& cwd) {
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (discard < 0) return -1;
  const pid_t pid = spawn(cli_command(args), cwd, discard, discard);
  ::close(discard);
  return pid;
}

PipedProgram::PipedProgram(const std::vector<std::string>& command, const std::string& cwd) {
  // Every end closes on exec, so that no other program the test starts holds them open; the copies
  // the child gets as its standard streams stay open. Its input is a socket, whose sends can fail
  // without a SIGPIPE that would end the test.
  std::array<int, 2> to_child{-1, -1};
  std::array<int, 2> from_child{-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, to_child.data()) != 0) return;
  if (::pipe2(from_child.data(), O_CLOEXEC) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    return;
  }
  pid_ = spawn(command, cwd, from_child[1], from_child[1], to_child[0]);
  ::close(to_child[0]);
  ::close(from_child[1]);
  input_ = to_child[1];
  output_ = from_child[0];
}

PipedProgram::~PipedProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) ::close(input_);
  if (output_ >= 0) ::close(output_);
}

std::optional<std::string> PipedProgram::read_line() {
  while (true) {
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (output_ < 0) return std::nullopt;
    std::array<char, 4096> buffer{};
    const ssize_t n = ::read(output_, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    pending_.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

bool PipedProgram::write_line(std::string_view line) {
  if (input_ < 0) return false;
  std::string bytes(line);
  bytes += '\n';
  std::string_view left = bytes;
  while (!left.empty()) {
    const ssize_t n = ::send(input_, left.data(), left.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int PipedProgram::finish(std::string* rest) {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  while (const auto line = read_line()) {
    if (rest != nullptr) *rest += *line + "\n";
  }
  if (rest != nullptr) *rest += pending_;
  pending_.clear();
  if (pid_ <= 0) return -1;
  int wstatus = 0;
  const pid_t waited = ::waitpid(pid_, &wstatus, 0);
  pid_ = -1;
  return waited > 0 && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace corvalith::testing
