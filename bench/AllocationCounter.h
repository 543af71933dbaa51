#pragma once

// Every heap allocation of the benchmark process is counted, SDL's, SDL_ttf's and the C++ library's
// included, so a benchmark can report how many its timed part made: malloc, calloc, realloc and the
// aligned forms are replaced for the whole process (operator new, plain and aligned, goes through them).
// The replacements live in their own file, out of sight of the code they count. Under a sanitizer,
// which replaces them itself, nothing is counted.
class AllocationCounter {
public:
    static bool Available();
    static long long Count();
};
