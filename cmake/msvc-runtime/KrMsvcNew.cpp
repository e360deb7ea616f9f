// The global allocation functions, over the universal CRT's heap. A failed allocation throws
// std::bad_alloc (the nothrow form answers null); there is no new-handler.
#include <cstdlib>
#include <malloc.h>
#include <new>

void* operator new(std::size_t size)
{
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

const std::nothrow_t std::nothrow{};

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* memory = _aligned_malloc(size != 0 ? size : 1, static_cast<std::size_t>(alignment)))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    _aligned_free(memory);
}
