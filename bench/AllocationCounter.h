#pragma once

// Every allocation of the benchmark binary is counted, so a benchmark can report how many its timed
// part made. The replaced operators live in their own file, out of sight of the code they count.
class AllocationCounter {
public:
    static long long Count();
};
