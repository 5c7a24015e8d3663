// An allocator for buffers sized once and zero at first, such as a texture's pixels: calloc
// gives the zeros, and a vector's value-initialisation of its elements is skipped. A large
// buffer then comes from fresh pages of the kernel's, which take memory only where they are
// written, so the untouched part of a buffer (most of a new glyph-atlas page) costs nothing.
//
// Only value-initialisation is skipped, so a vector must not shrink and grow again in place:
// the elements it regrows would keep their old values instead of becoming zero.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace engine {

template <typename T>
class ZeroedAllocator {
public:
    using value_type = T;

    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        void* memory = std::calloc(count, sizeof(T));
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) noexcept { std::free(memory); }

    // Value-initialisation leaves the zeros calloc gave.
    template <typename U>
    void construct(U*) noexcept
    {
    }
    template <typename U, typename... Arguments>
    void construct(U* at, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }

    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const ZeroedAllocator<U>&) const noexcept
    {
        return false;
    }
};

}  // namespace engine
