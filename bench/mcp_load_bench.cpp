// One `corvalith-cli mcp` process answers 10 000 mixed requests (ping,
// inspect_model and a full analyze of the example) sent on one pipe. Every
// reply must come back in order and equal the reply to the same request made
// on its own; reported are the requests per second and the server's peak
// resident memory.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kRequests = 10000;

std::array<std::string, 3> request_bodies() {
  const std::string path = CORVALITH_EXAMPLE_PATH;
  return {R"("method":"ping"})",
          R"("method":"tools/call","params":{"name":"inspect_model","arguments":{"path":")" + path + R"("}}})",
          R"("method":"tools/call","params":{"name":"analyze","arguments":{"path":")" + path + R"("}}})"};
}

std::string request(int id, const std::string& body) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + "," + body;
}

// The reply without its id, which is the only part that differs between equal requests.
std::string without_id(const std::string& reply, int id) {
  const std::string prefix = R"({"id":)" + std::to_string(id) + ",";
  if (reply.rfind(prefix, 0) != 0) return "bad id: " + reply.substr(0, 80);
  return reply.substr(prefix.size());
}

struct Server {
  pid_t pid = 0;
  int input = -1;
  int output = -1;
};

Server start_server() {
  int in_pipe[2], out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  char program[] = CORVALITH_CLI_PATH;
  char command[] = "mcp";
  char* argv[] = {program, command, nullptr};
  Server server;
  if (posix_spawn(&server.pid, CORVALITH_CLI_PATH, &actions, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  server.input = in_pipe[1];
  server.output = out_pipe[0];
  return server;
}

void BM_McpMixedRequests(benchmark::State& state) {
  const auto bodies = request_bodies();
  for (auto _ : state) {
    Server server = start_server();
    // The requests go in from a second thread so that large replies never block the pipe.
    std::thread writer([&] {
      std::string all;
      for (int i = 0; i < kRequests; ++i) all += request(i, bodies[i % 3]) + "\n";
      std::string_view rest = all;
      while (!rest.empty()) {
        const ssize_t n = ::write(server.input, rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(server.input);
    });
    std::array<std::string, 3> expected;
    std::string buffer;
    std::size_t start = 0;
    int answered = 0;
    int wrong = 0;
    char chunk[1 << 16];
    while (answered < kRequests) {
      const auto feed = buffer.find('\n', start);
      if (feed == std::string::npos) {
        buffer.erase(0, start);
        start = 0;
        const ssize_t n = ::read(server.output, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      const std::string reply = without_id(buffer.substr(start, feed - start), answered);
      std::string& reference = expected[answered % 3];
      if (reference.empty()) reference = reply;
      if (reply != reference || reply.find(R"("isError":true)") != std::string::npos) ++wrong;
      start = feed + 1;
      ++answered;
    }
    writer.join();
    ::close(server.output);
    int status = 0;
    rusage usage{};
    ::wait4(server.pid, &status, 0, &usage);
    if (answered != kRequests || wrong != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("a reply was missing, out of order or wrong");
      return;
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["analyze_reply_bytes"] = static_cast<double>(expected[2].size());
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

BENCHMARK(BM_McpMixedRequests)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
