// Every call of the file seam handed on to the operating system's.

#include "corvalith/io_testing/forwarding_file_system.hpp"

namespace corvalith::io_testing {

// Obtains the operating system's file system once, then relays calls to it with the arguments
// unchanged and hands back its results and errors as they came. Nothing is cached, retried or
// translated on the way. Each method goes directly to the wrapped object rather than through
// another method of this class, so overriding one of them leaves the behaviour of the others as it
// was.
ForwardingFileSystem::ForwardingFileSystem() : os_(io::make_os_file_system()) {}

core::Expected<int, io::IoError> ForwardingFileSystem::create_exclusive(const std::string& path, unsigned mode) {
  return os_->create_exclusive(path, mode);
}
core::Expected<int, io::IoError> ForwardingFileSystem::create_unnamed(const std::string& directory, unsigned mode) {
  return os_->create_unnamed(directory, mode);
}
core::Expected<void, io::IoError> ForwardingFileSystem::name_unnamed(int handle, const std::string& path) {
  return os_->name_unnamed(handle, path);
}
core::Expected<int, io::IoError> ForwardingFileSystem::open_existing(const std::string& path) {
  return os_->open_existing(path);
}
core::Expected<int, io::IoError> ForwardingFileSystem::open_read(const std::string& path) {
  return os_->open_read(path);
}
core::Expected<int, io::IoError> ForwardingFileSystem::open_to_probe(const std::string& path) {
  return os_->open_to_probe(path);
}
core::Expected<std::size_t, io::IoError> ForwardingFileSystem::read(int handle, std::span<char> buffer) {
  // A count smaller than the buffer is passed on as it is; there is no loop here to fill the rest.
  return os_->read(handle, buffer);
}
core::Expected<std::size_t, io::IoError> ForwardingFileSystem::write(int handle, std::string_view bytes) {
  // A partial count is likewise returned and not completed by a second call, so an override can
  // imitate a short write by forwarding fewer bytes.
  return os_->write(handle, bytes);
}
core::Expected<void, io::IoError> ForwardingFileSystem::set_mode(int handle, unsigned mode) {
  return os_->set_mode(handle, mode);
}
core::Expected<void, io::IoError> ForwardingFileSystem::sync(int handle) {
  return os_->sync(handle);
}
core::Expected<void, io::IoError> ForwardingFileSystem::try_lock(int handle, io::FileLock lock) {
  return os_->try_lock(handle, lock);
}
void ForwardingFileSystem::close(int handle) {
  // The interface gives no result here, so a caller cannot learn of a failed close.
  os_->close(handle);
}
core::Expected<io::FileStatus, io::IoError> ForwardingFileSystem::status(const std::string& path, bool follow_links) {
  return os_->status(path, follow_links);
}
core::Expected<io::FileStatus, io::IoError> ForwardingFileSystem::handle_status(int handle) {
  return os_->handle_status(handle);
}
core::Expected<std::string, io::IoError> ForwardingFileSystem::read_link(const std::string& path) {
  return os_->read_link(path);
}
core::Expected<void, io::IoError> ForwardingFileSystem::rename(const std::string& from, const std::string& to) {
  // Both arguments are strings, so swapping them would still compile and would rename in the wrong
  // direction.
  return os_->rename(from, to);
}
core::Expected<void, io::IoError> ForwardingFileSystem::remove(const std::string& path) {
  return os_->remove(path);
}
core::Expected<void, io::IoError> ForwardingFileSystem::sync_directory(const std::string& path) {
  return os_->sync_directory(path);
}
core::Expected<std::vector<std::string>, io::IoError> ForwardingFileSystem::list_directory(const std::string& path) {
  return os_->list_directory(path);
}
std::uint64_t ForwardingFileSystem::process_id() {
  // A test can override this alone to pose as another process; the remaining calls still act as
  // the real one.
  return os_->process_id();
}
std::uint64_t ForwardingFileSystem::process_id_limit() {
  return os_->process_id_limit();
}
bool ForwardingFileSystem::process_ended(std::uint64_t pid) {
  // Asked of the operating system even when process_id is overridden, so a test that invents an id
  // must override this too if it needs a fixed answer.
  return os_->process_ended(pid);
}

}  // namespace corvalith::io_testing
