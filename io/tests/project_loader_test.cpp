// Loading through the file seam: read faults, the size bound, short reads.

#include "corvalith/io/project_loader.hpp"

#include "bounded_read.hpp"
#include "corvalith/core/limits.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace corvalith::io {
namespace {

// A file system whose one readable file is made of scripted reads.
class ScriptedFiles final : public FileSystem {
 public:
  std::string contents;       ///< handed out a few bytes at a time
  std::uint64_t endless = 0;  ///< when set, this many bytes per read forever
  // Handed out by status() alone and never checked against contents, so a test can make the two
  // disagree.
  std::uint64_t reported_size = 0;
  // An errno value for open_read() to fail with; 0 lets the open succeed.
  int fail_open = 0;
  // Compared with the number of reads already made, so 0 fails the first read and 5 the sixth; -1
  // matches no count, as reads starts at 0 and rises.
  int fail_read_after = -1;  ///< reads before a read fails with EIO
  int reads = 0;
  bool closed = false;

  core::Expected<int, IoError> create_exclusive(const std::string&, unsigned) override { return refused(); }
  core::Expected<int, IoError> create_unnamed(const std::string&, unsigned) override { return refused(); }
  core::Expected<void, IoError> name_unnamed(int, const std::string&) override { return refused(); }
  core::Expected<int, IoError> open_existing(const std::string&) override { return refused(); }
  core::Expected<int, IoError> open_read(const std::string&) override {
    if (fail_open != 0) return core::unexpected(io_error_from_errno(fail_open));
    return 3;
  }
  core::Expected<int, IoError> open_to_probe(const std::string&) override { return refused(); }
  // A call counts itself first, then fails, fills the buffer with blanks or hands out the next
  // piece of contents, in that order. The count therefore includes a read that fails, and endless
  // takes precedence over contents.
  core::Expected<std::size_t, IoError> read(int, std::span<char> buffer) override {
    if (reads++ == fail_read_after) return core::unexpected(io_error_from_errno(EIO));
    if (endless != 0) {
      const std::size_t n = std::min<std::size_t>(buffer.size(), endless);
      std::memset(buffer.data(), ' ', n);
      return n;
    }
    // At most 7 bytes go out per call, so a caller that took one read for the whole file would
    // lose the rest. offset_ never passes the size, so the subtraction cannot wrap; once the two
    // are equal n is 0, which tells the caller that the file has ended.
    const std::size_t n = std::min<std::size_t>({buffer.size(), contents.size() - offset_, 7});
    std::memcpy(buffer.data(), contents.data() + offset_, n);
    offset_ += n;
    return n;
  }
  core::Expected<std::size_t, IoError> write(int, std::string_view) override { return refused(); }
  core::Expected<void, IoError> set_mode(int, unsigned) override { return core::unexpected(IoError{0, "no"}); }
  core::Expected<void, IoError> sync(int) override { return {}; }
  core::Expected<void, IoError> try_lock(int, FileLock) override { return refused(); }
  void close(int) override { closed = true; }
  core::Expected<FileStatus, IoError> status(const std::string&, bool) override {
    // Setting endless changes the kind as well as the reads, so a test needs just the one field to
    // get a stream that is no regular file.
    return FileStatus{endless != 0 ? FileKind::Special : FileKind::Regular, 0644, reported_size};
  }
  core::Expected<FileStatus, IoError> handle_status(int) override { return refused(); }
  // EINVAL is what readlink gives for a path that is not a symbolic link.
  core::Expected<std::string, IoError> read_link(const std::string&) override {
    return core::unexpected(io_error_from_errno(EINVAL));
  }
  core::Expected<void, IoError> rename(const std::string&, const std::string&) override { return {}; }
  core::Expected<void, IoError> remove(const std::string&) override { return {}; }
  core::Expected<void, IoError> sync_directory(const std::string&) override { return {}; }
  core::Expected<std::vector<std::string>, IoError> list_directory(const std::string&) override { return refused(); }
  std::uint64_t process_id() override { return 1; }
  std::uint64_t process_id_limit() override { return 2; }
  bool process_ended(std::uint64_t) override { return false; }

 private:
  // An Unexpected carries just the error, so it converts to an Expected of whichever value type
  // the caller returns, and one helper serves them all.
  static core::Unexpected<IoError> refused() { return core::unexpected(IoError{0, "not here"}); }
  // Neither open_read() nor close() sets this back, so an object can be read through once; a test
  // needs a new one for each load.
  std::size_t offset_ = 0;
};

std::string example_project() {
  std::ifstream in(CORVALITH_SOURCE_DIR "/io/tests/data/portal_frame.json", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ProjectLoader, ShortReadsGiveTheSameProjectAsTheWholeText) {
  ScriptedFiles files;
  files.contents = example_project();
  auto loaded = load_project("p.json", files);
  ASSERT_TRUE(loaded) << project_file_error_display(loaded.error());
  auto parsed = parse_project(files.contents);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(loaded->model.nodes.size(), parsed->model.nodes.size());
  EXPECT_EQ(loaded->model.revision, parsed->model.revision);
  EXPECT_TRUE(files.closed);
}

TEST(ProjectLoader, ReadFaultsAndTheSizeBoundAreReadErrors) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*inject)(ScriptedFiles&);
    std::string text;
  };
  // 13 and 5 are the Linux values of EACCES and EIO. With fail_read_after at 5, up to 35 bytes
  // have arrived before the fault, and the message must be the same as for a first read that
  // fails.
  const std::vector<Case> cases = {
      {"open fails", [](ScriptedFiles& f) { f.fail_open = EACCES; },
       "cannot read p.json: Permission denied (os error 13)"},
      {"first read fails", [](ScriptedFiles& f) { f.fail_read_after = 0; },
       "cannot read p.json: Input/output error (os error 5)"},
      {"a later read fails", [](ScriptedFiles& f) { f.fail_read_after = 5; },
       "cannot read p.json: Input/output error (os error 5)"},
      {"regular file over the bound", [](ScriptedFiles& f) { f.reported_size = core::kProjectFileSizeLimit + 1; },
       "cannot read p.json: file is larger than 1 GiB"},
  };
  for (const Case& c : cases) {
    ScriptedFiles files;
    files.contents = example_project();
    c.inject(files);
    auto loaded = load_project("p.json", files);
    ASSERT_FALSE(loaded) << c.what;
    EXPECT_EQ(project_file_error_display(loaded.error()), c.text) << c.what;
    // The expected text also tells which case is the oversized one, so the system errors are
    // checked not to pass for it.
    EXPECT_EQ(is_oversized_project_file(loaded.error()), c.text.ends_with("1 GiB")) << c.what;
    // Refused before opening, or closed again.
    EXPECT_TRUE(files.closed || files.reads == 0) << c.what;
  }
}

TEST(BoundedRead, TheReportedSizeIsOnlyAHint) {
  // A file that grew or shrank after its size was read still gives its very bytes.
  const std::string contents = example_project();
  // The hint is tried as nothing, exact, 3 bytes short and 100 bytes over. A reader that stopped
  // at the reported size would lose the last 3 bytes, and one that kept its buffer at that size
  // would return 100 too many.
  for (const std::uint64_t reported : {std::uint64_t{0}, std::uint64_t{contents.size()},
                                       std::uint64_t{contents.size() - 3}, std::uint64_t{contents.size() + 100}}) {
    ScriptedFiles files;
    files.contents = contents;
    files.reported_size = reported;
    auto read = read_whole_file("p.json", files, core::kProjectFileSizeLimit);
    ASSERT_TRUE(read) << reported;
    EXPECT_EQ(*read, contents) << reported;
  }
}

TEST(BoundedRead, AnEndlessStreamStopsAtTheBound) {
  ScriptedFiles files;
  // 1048 reads bring 1,048,000 bytes, still under the bound of 1,048,576, and the 1049th brings
  // 1,049,000. The count checked below holds only while each read offers room for at least 1000
  // bytes, because the fake never fills more than the buffer.
  files.endless = 1000;
  auto read = read_whole_file("stream", files, 1 << 20);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), oversized_error());
  EXPECT_TRUE(files.closed);
  // 1 MiB in reads of 1000 bytes: the read that crosses the bound is the last one.
  EXPECT_EQ(files.reads, (1 << 20) / 1000 + 1);

  // The bound is inclusive: 4096 bytes under a bound of 4096 are a whole file, not an oversized
  // one.
  ScriptedFiles exact;
  exact.contents = std::string(4096, 'x');
  auto whole = read_whole_file("exact", exact, 4096);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 4096u);
}

TEST(ProjectLoader, AFileExactlyAtTheBoundIsRead) {
  ScriptedFiles files;
  // Only the reported size is at the limit; the bytes are the small example, which spares the test
  // a real file of that size. With the limit + 1 case above, this pins the exact edge of the
  // check.
  files.reported_size = core::kProjectFileSizeLimit;
  files.contents = example_project();
  EXPECT_TRUE(load_project("p.json", files));
}

}  // namespace
}  // namespace corvalith::io
