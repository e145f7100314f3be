// How the heap serves a command that runs once, on a large model, and exits.
#pragma once

namespace corvalith::cli {

/// Keeps large buffers in the heap and backs the heap with huge pages where the system grants them.
void tune_heap_for_one_run();

}  // namespace corvalith::cli
