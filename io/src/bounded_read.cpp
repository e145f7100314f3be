// Reading a whole file in chunks, stopping at a bound so that an endless stream cannot exhaust memory.

#include "bounded_read.hpp"

#include <fmt/format.h>

#include <array>

#include "corvalith/core/limits.hpp"

namespace corvalith::io {

IoError oversized_error() {
  return IoError{0, fmt::format("file is larger than {} GiB", core::kProjectFileSizeLimitGiB)};
}

// Reads in bounded chunks so that an endless stream stops at the limit; a
// regular file that is already too large is refused before any byte is read.
// The text of a regular file is sized at once, so that a large project is not
// moved again and again as it grows.
core::Expected<std::string, IoError> read_whole_file(const std::string& path, FileSystem& files, std::uint64_t limit) {
  std::string bytes;
  if (auto status = files.status(path, true); status && status->kind == FileKind::Regular) {
    if (status->size > limit) return core::unexpected(oversized_error());
    bytes.reserve(static_cast<std::size_t>(status->size));
  }
  CORVALITH_TRY(handle, files.open_read(path));
  std::array<char, 65536> buffer{};
  while (true) {
    auto n = files.read(handle, buffer);
    if (!n) {
      files.close(handle);
      return core::unexpected(n.error());
    }
    if (*n == 0) break;
    if (bytes.size() + *n > limit) {
      files.close(handle);
      return core::unexpected(oversized_error());
    }
    bytes.append(buffer.data(), *n);
  }
  files.close(handle);
  return bytes;
}

}  // namespace corvalith::io
