// The report export: the file written on success, the buckling chapter on request, and failures.

#include "corvalith/documents/docx_export.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvalith/testing/files.hpp"
#include "handlers.hpp"

namespace corvalith::cli {

using documents::build_docx_report;
using documents::DocxExportArgs;

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string kData = CORVALITH_SOURCE_DIR "/documents/tests/data/";
const std::string kExample = CORVALITH_SOURCE_DIR "/examples/portal-frame.json";

// A count of 0 leaves the buckling chapter out and a positive one asks for it, so the default
// gives the shortest report these tests build.
DocxExportArgs tables_only(std::uint64_t buckling = 0) {
  return DocxExportArgs{buckling, false, drawing::Theme::Color};
}

// Gives each test its own directory and runs the export command in-process, by calling its
// handler. The tests compare that with build_docx_report, which returns the package or its error
// lines without writing a file.
class DocxExport : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = corvalith::testing::make_test_directory("corvalith-docx-"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the command and returns its status; what it printed lands in out_ and err_.
  int run(const std::string& project, const DocxExportArgs& args, const std::string& output) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Only the handler runs between start and end of the captures. Both must be ended on each run,
    // because gtest allows one capture per stream at a time.
    const int status = run_export_docx(project, args, output);
    out_ = ::testing::internal::GetCapturedStdout();
    err_ = ::testing::internal::GetCapturedStderr();
    return status;
  }

  std::size_t files_in_dir() const {
    // The empty braces make the end iterator. Subdirectories count as entries too.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

  std::filesystem::path dir_;
  // Each run overwrites both texts, so they belong to the latest call.
  std::string out_;
  std::string err_;
};

TEST_F(DocxExport, ASuccessfulExportWritesTheFileAndPrintsNothing) {
  const std::string output = (dir_ / "report.docx").string();
  EXPECT_EQ(run(kExample, tables_only(), output), 0);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "");
  std::ifstream in(output, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A DOCX file is a ZIP package, and these four bytes are the signature of its first local file
  // header.
  EXPECT_THAT(bytes, StartsWith("PK\x03\x04"));
  // Builds the report a second time, so equality also requires that two builds of the same project
  // give identical bytes.
  auto built = build_docx_report(kExample, tables_only());
  ASSERT_TRUE(built);
  EXPECT_EQ(*built, bytes);       // the builder and the command give the same package
  EXPECT_EQ(files_in_dir(), 1u);  // no temporary file left behind
}

TEST_F(DocxExport, BucklingAddsItsChapterOnlyWhenAsked) {
  auto without = build_docx_report(kExample, tables_only(0));
  auto with = build_docx_report(kExample, tables_only(3));
  ASSERT_TRUE(without);
  ASSERT_TRUE(with);
  EXPECT_NE(*without, *with);
  EXPECT_GT(with->size(), without->size());
}

TEST_F(DocxExport, FailuresPrintTheirLinesAndWriteNoFile) {
  struct Case {
    std::string project;
    std::string output;
    int status;
    std::string first_line;
  };
  const std::string missing_dir = (dir_ / "missing" / "report.docx").string();
  // Status 2 stands for a file that cannot be read or written, status 1 for a project that was
  // read but fails validation.
  const std::vector<Case> cases = {
      {kData + "does_not_exist.json", (dir_ / "a.docx").string(), 2, "error: cannot read "},
      {kData + "invalid_member.json", (dir_ / "b.docx").string(), 1, "ERROR FEM003: "},
      {kExample, missing_dir, 2, "error: cannot write " + missing_dir + ": "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.project, tables_only(), c.output), c.status) << c.project;
    EXPECT_THAT(err_, StartsWith(c.first_line)) << err_;
    EXPECT_EQ(err_.back(), '\n');
    EXPECT_EQ(out_, "");
  }
  // A created "missing" directory would count here as well, so the command must not make the
  // output's parent.
  EXPECT_EQ(files_in_dir(), 0u);
}

TEST_F(DocxExport, ValidationDiagnosticsAreTheLines) {
  auto failed = build_docx_report(kData + "invalid_member.json", tables_only());
  ASSERT_FALSE(failed);
  // The builder carries the same status the command returns for this project above.
  EXPECT_EQ(failed.error().status, 1);
  ASSERT_FALSE(failed.error().lines.empty());
  for (const std::string& line : failed.error().lines)
    EXPECT_THAT(line, ::testing::MatchesRegex("(ERROR|WARNING) FEM[0-9]{3}: .*"));
}

// Having no active load case is not an error here: the build must succeed, unlike for an invalid
// model.
TEST_F(DocxExport, AProjectWithNothingToAnalyseStillGivesAReport) {
  auto built = build_docx_report(kData + "no_active_case.json", tables_only());
  ASSERT_TRUE(built) << (built ? "" : built.error().lines.front());
}

}  // namespace
}  // namespace corvalith::cli
