// The BLAS and LAPACK a factorising program runs on are the serial OpenBLAS, whatever the system's alternatives name.
#include <gtest/gtest.h>
#include <link.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvalith::fem {
namespace {

// The real files of the loaded objects whose names end in `suffix`.
std::vector<std::filesystem::path> loaded(const std::string& suffix) {
  struct Search {
    std::string suffix;
    std::vector<std::filesystem::path> found;
  } search{suffix, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& s = *static_cast<Search*>(data);
        const std::string name = info->dlpi_name == nullptr ? "" : info->dlpi_name;
        if (name.size() >= s.suffix.size() && name.compare(name.size() - s.suffix.size(), s.suffix.size(), s.suffix) == 0)
          s.found.push_back(std::filesystem::canonical(name));
        return 0;
      },
      &search);
  return search.found;
}

TEST(SerialBlas, TheProgramLoadsTheSerialOpenBlasAlone) {
  // They are needed at load time, so every one is in the process before main.
  for (const char* library : {"/libblas.so.3", "/liblapack.so.3", "/libopenblas.so.0"}) {
    SCOPED_TRACE(library);
    const auto found = loaded(library);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].parent_path().filename(), "openblas-serial");
  }
}

}  // namespace
}  // namespace corvalith::fem
