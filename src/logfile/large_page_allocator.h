#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// Memory for big arrays that are filled once and then kept, such as a year of minute rollups.
// Arrays of 2 MB and more are mapped in huge pages where the kernel offers them (transparent huge
// pages): on a virtual machine, touching fresh memory a 4 KB page at a time can cost sixty times
// what filling it does. Smaller arrays come from the usual heap.
template <typename T>
class LargePageAllocator {
public:
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < HUGE_PAGE) return std::allocator<T>().allocate(count);
        // Huge pages need an aligned range: map one huge page more and give back the ends.
        const std::size_t size = mapped_size(bytes);
        void* mapped = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        if (aligned > start) munmap(mapped, aligned - start);
        const std::size_t tail = start + HUGE_PAGE - aligned;
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
        madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
        return reinterpret_cast<T*>(aligned);
    }

    void deallocate(T* pointer, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < HUGE_PAGE) {
            std::allocator<T>().deallocate(pointer, count);
            return;
        }
        munmap(pointer, mapped_size(bytes));
    }

    friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) { return true; }

private:
    static constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    static std::size_t mapped_size(std::size_t bytes) {
        return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    }
};
