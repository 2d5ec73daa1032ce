// Counts every allocation of the program it is linked into, so that a benchmark can prove that a
// real-time path does not allocate. It replaces the global operator new and delete (all forms) once
// for the whole program; every benchmark program links it.
#pragma once

namespace AllocationCounter {

// Allocations since the program started.
long count();
// Allocations made by the calling thread since it started.
long threadCount();

} // namespace AllocationCounter
