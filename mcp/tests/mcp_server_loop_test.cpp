// The server process on its pipes: framing, end of input, and the two failures
// that end it (unreadable input, unwritable output).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "mcp_fixture.hpp"

extern char** environ;

namespace corvalith::mcp {
namespace {

struct ServerRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `corvalith-cli mcp` with the input on a pipe; with `close_output` its standard output is a closed pipe.
ServerRun run_server(const std::string& input, bool close_output = false) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  EXPECT_EQ(::pipe(in_pipe), 0);
  EXPECT_EQ(::pipe(out_pipe), 0);
  EXPECT_EQ(::pipe(err_pipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  char program[] = CORVALITH_CLI_PATH;
  char command[] = "mcp";
  char* argv[] = {program, command, nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, CORVALITH_CLI_PATH, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (close_output) ::close(out_pipe[0]);
  // The replies are small, so the whole input fits the pipe before anything is read back.
  EXPECT_EQ(::write(in_pipe[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(in_pipe[1]);
  ServerRun run;
  char buffer[4096];
  ssize_t n = 0;
  if (!close_output) {
    while ((n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<std::size_t>(n));
    ::close(out_pipe[0]);
  }
  while ((n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0) run.err.append(buffer, static_cast<std::size_t>(n));
  ::close(err_pipe[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return run;
}

constexpr const char* kPong = R"({"id":1,"jsonrpc":"2.0","result":{}})"
                              "\n";

TEST(McpServerLoop, AnswersEachLineInOrderAndEndsWithZero) {
  const auto run =
      run_server("\n  \t\r\n{\"id\":1,\"method\":\"ping\"}\r\n{\"method\":\"ping\"}\n{\"id\":2,\"method\":\"ping\"}");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kPong) + R"({"id":2,"jsonrpc":"2.0","result":{}})" + "\n");
  EXPECT_EQ(run.err, "");
  const auto empty = run_server("");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
}

TEST(McpServerLoop, InvalidUtf8EndsTheServerAfterTheLinesBeforeIt) {
  const auto run = run_server(std::string(R"({"id":1,"method":"ping"})") + "\n{\"id\":\"\xC3\x28\"}\n" +
                              R"({"id":3,"method":"ping"})" + "\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, kPong);
  EXPECT_EQ(run.err, "error: cannot read stdin: stream did not contain valid UTF-8\n");
}

TEST(McpServerLoop, AClosedOutputEndsTheServerWithTwo) {
  const auto run = run_server(std::string(R"({"id":1,"method":"ping"})") + "\n", true);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("error: cannot write stdout: ", 0), 0u) << run.err;
}

TEST(McpServerLoop, LongLinesAreReadWhole) {
  // A line far larger than one read of the loop.
  const std::string padding(300000, ' ');
  const auto run = run_server(R"({"id":1,)" + padding + R"("method":"ping"})" + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kPong);
}

}  // namespace
}  // namespace corvalith::mcp
