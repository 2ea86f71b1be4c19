#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

// Memory for whole scanned pages, tens of megabytes each. A buffer of at least
// one huge page (2 MB) is mapped on huge-page boundaries and asks the kernel
// for huge pages: a fresh page buffer then costs a few dozen page faults
// instead of one for every 4 KB, which on some machines (virtual ones above
// all) takes longer than scanning the page. Without huge pages the memory is
// ordinary; smaller buffers come from the heap. Memory that cannot be had is
// a null pointer.
namespace PageMemory {

constexpr size_t kHugePage = size_t(2) << 20;

inline size_t mappedSize(size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

inline void* allocate(size_t bytes)
{
    if (bytes < kHugePage) {
        return std::malloc(bytes);
    }
    if (bytes > SIZE_MAX - 2 * kHugePage) {
        return nullptr;
    }
    const size_t size = mappedSize(bytes);
    // A huge page more than needed, then cut back to huge-page boundaries at both ends.
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    const uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) {
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    }
    void* memory = reinterpret_cast<void*>(aligned);
    // Only advice: a system without huge pages maps ordinary ones.
    madvise(memory, size, MADV_HUGEPAGE);
    return memory;
}

// bytes as given to allocate().
inline void release(void* memory, size_t bytes)
{
    if (!memory) {
        return;
    }
    if (bytes < kHugePage) {
        std::free(memory);
        return;
    }
    munmap(memory, mappedSize(bytes));
}

template <typename T> struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        if (count > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* memory = PageMemory::allocate(count * sizeof(T));
        if (!memory) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, size_t count) noexcept { release(memory, count * sizeof(T)); }

    friend bool operator==(const Allocator&, const Allocator&) { return true; }
    friend bool operator!=(const Allocator&, const Allocator&) { return false; }
};

// The pixels of one page.
using Pixels = std::vector<unsigned char, Allocator<unsigned char>>;

} // namespace PageMemory
