// Reading a randomised test's seed from the environment, or drawing one.

#include "corvalith/testing/seed.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <random>
#include <string_view>
#include <system_error>

namespace corvalith::testing {
namespace {

// The one environment variable that sets the seed of every randomised test.
constexpr const char* kSeedVariable = "CORVALITH_TEST_SEED";

}  // namespace

std::uint32_t test_seed() {
  if (const char* given = std::getenv(kSeedVariable); given != nullptr) {
    const std::string_view text(given);
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return seed;
    ADD_FAILURE() << kSeedVariable << " must be a decimal number below 2^32, not \"" << text << "\"";
  }
  return std::random_device{}();
}

std::string seed_note(std::uint32_t seed) {
  return "seed " + std::to_string(seed) + " (" + kSeedVariable + "=" + std::to_string(seed) + " runs it again)";
}

}  // namespace corvalith::testing
