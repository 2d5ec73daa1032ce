// Counts every operator new in this benchmark program, so that a benchmark can prove that a
// real-time path does not allocate. One replacement of the global operators serves all benchmarks.
#pragma once

namespace AllocationCounter {

long count();

} // namespace AllocationCounter
