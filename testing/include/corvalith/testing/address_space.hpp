// A test's child process held to a little more address space than it has, so that one large
// allocation fails while the small ones of the code under test still succeed.
#pragma once

#include <cstddef>

namespace corvalith::testing {

/// False under the address sanitizer, whose shadow memory does not fit under such a limit.
bool address_space_can_be_limited();

/// Limits this process's address space (RLIMIT_AS, soft and hard) to what it maps now and `headroom`
/// bytes more. The limit cannot be raised again: call it in a death test's child only.
void limit_address_space(std::size_t headroom);

}  // namespace corvalith::testing
