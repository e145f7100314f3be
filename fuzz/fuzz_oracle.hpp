// What a fuzz target does when an oracle fails: print why and abort, so that
// libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace corvalith::fuzz {

/// Aborts with the message unless the condition holds.
inline void require(bool condition, const std::string& message) {
  if (condition) return;
  std::fprintf(stderr, "oracle failed: %s\n", message.c_str());
  std::abort();
}

}  // namespace corvalith::fuzz
