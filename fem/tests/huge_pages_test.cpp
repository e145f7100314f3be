// The huge-page hint covers only whole pages of its range; reserving keeps the elements.

#include "corvalith/fem/huge_pages.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "huge_pages_internal.hpp"

namespace corvalith::fem {
namespace {

// Checks the huge-page hint by asking the kernel which mappings carry it, and the reserve helper
// by looking at capacity and data pointer. The mapping test first reads the system setting and
// skips unless huge pages are given on request, then hints an unaligned range and looks up single
// addresses in the process's own memory map. The constant is a page of 2 MiB, and the test ranges
// are stated as multiples of it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Whether the kernel marks the mapping that holds `address` for huge pages ("hg" in VmFlags).
bool marked_for_huge_pages(const void* address) {
  // A header line starts with a hexadecimal range "first-last"; attribute lines fail that parse or
  // the dash check. The end is exclusive, and an address in no mapping gives false.
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t first = 0, last = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> first >> dash >> last && dash == '-') {
      inside = first <= at && at < last;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line.find(" hg") != std::string::npos;
  }
  return false;
}

// The kernel puts brackets around the active setting. An unreadable file leaves the text empty, so
// the caller skips.
bool huge_pages_on_request() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(setting, text);
  return text.find("[madvise]") != std::string::npos;
}

TEST(HugePages, TheHintCoversOnlyWholePagesInsideTheRange) {
  if (!huge_pages_on_request()) GTEST_SKIP() << "transparent huge pages are not given on request here";
  const std::size_t size = 5 * kHugePage;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(mapped);
  const auto base = reinterpret_cast<std::uintptr_t>(bytes);
  // A range that starts and ends inside huge pages: only the pages it wholly covers are marked.
  const std::uintptr_t aligned = (base + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  // The start lies 4096 bytes into a huge page, so 4 MiB from here wholly cover just the next
  // page, from aligned + 2 MiB to aligned + 4 MiB.
  unsigned char* start = bytes + (aligned - base) + 4096;
  prefer_huge_pages(start, 2 * kHugePage);
  EXPECT_FALSE(marked_for_huge_pages(start));
  EXPECT_TRUE(marked_for_huge_pages(start + kHugePage));
  EXPECT_FALSE(marked_for_huge_pages(start + 2 * kHugePage));
  munmap(mapped, size);
}

TEST(HugePages, RangesTooSmallOrEmptyAreLeftAlone) {
  std::vector<unsigned char> small(kHugePage / 2, 7);
  prefer_huge_pages(small.data(), small.size());
  prefer_huge_pages(nullptr, kHugePage * 4);
  prefer_huge_pages(small.data(), 0);
  EXPECT_EQ(std::accumulate(small.begin(), small.end(), std::size_t{0}), small.size() * 7);
}

TEST(HugePages, ReservingKeepsTheElementsAndGrowsOnlyWhenNeeded) {
  std::vector<double> v{1.0, 2.0, 3.0};
  reserve_huge(v, 3 * kHugePage / sizeof(double));
  EXPECT_GE(v.capacity(), 3 * kHugePage / sizeof(double));
  EXPECT_EQ(v, (std::vector<double>{1.0, 2.0, 3.0}));
  const double* data = v.data();
  // Ten elements are far below the 786432 already reserved, so the buffer must not move.
  reserve_huge(v, 10);
  EXPECT_EQ(v.data(), data);
  v.resize(3 * kHugePage / sizeof(double), 4.0);
  EXPECT_EQ(v.back(), 4.0);
}

}  // namespace
}  // namespace corvalith::fem
