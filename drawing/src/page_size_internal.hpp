// The drawing's own clamp of its page, for callers of the library that check no request.
#pragma once

#include "corvalith/drawing/page_size.hpp"

namespace corvalith::drawing {

/// Wider than what a request may ask (kRequestedPage), so that it never changes a requested page.
inline constexpr PageBounds kDrawnPage{240.0, 200.0, 100000.0};

}  // namespace corvalith::drawing
