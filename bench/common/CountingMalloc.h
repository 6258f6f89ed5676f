#pragma once
// A program's own malloc, calloc and realloc, which every heap allocation of the
// process reaches (std::allocator, Qt and our libraries alike): each calls
// `benchAllocationCounted()`, which the program defines to count what it
// measures, then the C library's allocator. Include it in one source file of a
// measurement program only.
#include <cstddef>

void benchAllocationCounted();

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
    benchAllocationCounted();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    benchAllocationCounted();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    benchAllocationCounted();
    return __libc_realloc(p, n);
}
}
