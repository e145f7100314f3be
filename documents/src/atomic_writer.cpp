// The output writer of the commands: the atomic replace with its own temporary names.

#include "corvalith/documents/atomic_writer.hpp"

#include "atomic_writer_internal.hpp"
#include "corvalith/core/utf8.hpp"
#include "corvalith/io/atomic_replace.hpp"
#include "corvalith/io/temporary_name.hpp"

namespace corvalith::documents {
namespace {

// Writes an output file by handing io::replace_file a producer of bytes and the rules for naming
// its temporaries. Every write_atomically overload ends in the last one, which fills in those
// rules. kAttempts limits both the tries and the attempt numbers of the name grammar, so the two
// stay in step.
constexpr int kAttempts = 32;

}  // namespace

io::TemporaryName temporary_output_name(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  // A target that ends in ".." or "/" has no file name of its own.
  if (name.empty() || name == "." || name == ".." || core::lossy_utf8(name) != name) name = "corvalith";
  // For the target "out/frame.json", process 812 and attempt 3 this formats as
  // ".frame.json.tmp.812.3".
  return io::TemporaryName{"." + name + ".tmp.", ".", "", static_cast<std::uint64_t>(kAttempts)};
}

std::string temporary_output_path(const std::filesystem::path& target, std::uint64_t pid, int attempt) {
  std::filesystem::path dir = target.parent_path();
  // A bare file name has an empty parent path, so the current directory is named explicitly.
  if (dir.empty()) dir = ".";
  return (dir / temporary_output_name(target).format(pid, static_cast<std::uint64_t>(attempt))).string();
}

core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target, std::string_view bytes) {
  // The lambda keeps only a view, so the bytes must stay alive until the call returns.
  return write_atomically(target, [bytes](const io::ByteWriter& write) { return write(bytes); });
}

core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                   io::FileSystem& files) {
  return write_atomically(
      target, [bytes](const io::ByteWriter& write) { return write(bytes); }, files);
}

core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target,
                                                   const io::ByteProducer& produce) {
  // Created on the first call and shared by all later ones.
  static const std::unique_ptr<io::FileSystem> files = io::make_os_file_system();
  return write_atomically(target, produce, *files);
}

core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target, const io::ByteProducer& produce,
                                                   io::FileSystem& files) {
  io::ReplaceOptions options;
  // The name is built from the path passed in, not from the captured target, so the temporary lies
  // beside that path.
  options.temporary_path = [](const std::string& resolved, std::uint64_t pid, int attempt) {
    return temporary_output_path(resolved, pid, attempt);
  };
  options.temporary_name = [](const std::string& resolved) { return temporary_output_name(resolved); };
  options.attempts = kAttempts;
  // The program's own error: no operating-system number belongs to it.
  options.names_taken_error = io::IoError{0, "could not create a temporary output file"};
  return io::replace_file(target.string(), produce, files, options);
}

}  // namespace corvalith::documents
