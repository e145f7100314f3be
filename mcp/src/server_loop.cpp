// The read-answer loop on two file descriptors: each line is answered and the
// reply written out before the next line is looked at.

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>

#include "corvalith/core/utf8.hpp"
#include "corvalith/io/io_error.hpp"
#include "corvalith/mcp/server.hpp"
#include "server_internal.hpp"

namespace corvalith::mcp {
namespace {

constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

// Writes all bytes; false with errno set when the descriptor refuses them.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::uint8_t serve_mcp_on(int input_fd, int output_fd, std::ostream& errors) {
  std::string buffer;
  std::size_t start = 0;    // where the next line begins
  std::size_t scanned = 0;  // bytes from `start` known to hold no line feed
  bool at_end = false;
  while (true) {
    const auto feed = buffer.find('\n', start + scanned);
    if (feed == std::string::npos && !at_end) {
      // Drop the lines already answered before reading more.
      buffer.erase(0, start);
      start = 0;
      scanned = buffer.size();
      const std::size_t old_size = buffer.size();
      buffer.resize(old_size + kReadChunk);
      ssize_t n = 0;
      do {
        n = ::read(input_fd, buffer.data() + old_size, kReadChunk);
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        const int error = errno;
        errors << "error: cannot read stdin: " << io::io_error_text(io::io_error_from_errno(error)) << '\n';
        errors.flush();
        return 2;
      }
      buffer.resize(old_size + static_cast<std::size_t>(n));
      if (n == 0) at_end = true;
      continue;
    }
    if (feed == std::string::npos && start == buffer.size()) return 0;
    const std::size_t line_end = feed == std::string::npos ? buffer.size() : feed;
    std::string_view line(buffer.data() + start, line_end - start);
    if (!core::is_valid_utf8(line)) {
      errors << "error: cannot read stdin: stream did not contain valid UTF-8\n";
      errors.flush();
      return 2;
    }
    if (feed != std::string::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (auto reply = handle_mcp_line(line)) {
      reply->push_back('\n');
      if (!write_all(output_fd, *reply)) {
        const int error = errno;
        errors << "error: cannot write stdout: " << io::io_error_text(io::io_error_from_errno(error)) << '\n';
        errors.flush();
        return 2;
      }
    }
    start = feed == std::string::npos ? buffer.size() : feed + 1;
    scanned = 0;
  }
}

std::uint8_t serve_mcp() {
  return serve_mcp_on(STDIN_FILENO, STDOUT_FILENO, std::cerr);
}

}  // namespace corvalith::mcp
