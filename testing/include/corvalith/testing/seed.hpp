// The seed of a randomised test, taken from the environment when given, so that
// a failure can be run again with the choices that made it.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::testing {

/// The seed in CORVALITH_TEST_SEED (a decimal number below 2^32), else a fresh one. A variable
/// that holds anything else fails the running test and a fresh seed is used.
std::uint32_t test_seed();

/// "seed N (CORVALITH_TEST_SEED=N runs it again)", for a test's output and its failure messages.
std::string seed_note(std::uint32_t seed);

}  // namespace corvalith::testing
