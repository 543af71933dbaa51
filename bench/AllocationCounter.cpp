/*
 * Replaces the process's allocation functions with ones that add one to a shared atomic counter
 * and then forward to glibc; Count reads that counter. In a build with AddressSanitizer or
 * ThreadSanitizer the replacements are left out, so Available gives false and the counter stays at
 * 0.
 */
#include "bench/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse the call.
#define QUILBY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUILBY_SANITIZED 1
#endif

namespace {
// Initialised at compile time, so allocations made while other globals are being constructed count
// too.
std::atomic<long long> g_allocations{0};
}  // namespace

long long AllocationCounter::Count() {
    // Relaxed order is enough: only the total matters, and no other data is published through it.
    return g_allocations.load(std::memory_order_relaxed);
}

#ifdef QUILBY_SANITIZED

bool AllocationCounter::Available() {
    return false;
}

#else

bool AllocationCounter::Available() {
    return true;
}

// glibc's own allocator under its exported names: the replacements below count, then hand over to it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);

namespace {
void Counted() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

void* malloc(std::size_t size) {
    Counted();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Counted();
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
    Counted();
    return __libc_realloc(memory, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Counted();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    Counted();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
    // The alignment must be a power of two: 16 & 15 is 0 and passes, 24 & 23 is 16 and fails. A
    // refused call is not counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Counted();
    void* allocated = __libc_memalign(alignment, size);
    // A null result for size 0 is not a failure.
    if (!allocated && size != 0) return ENOMEM;
    *memory = allocated;
    return 0;
}

void free(void* memory) {
    __libc_free(memory);
}
}

#endif
