// An array of exactly Size elements with checked access; it is resized only on request.
#pragma once

#include "KrCore/KrError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class KrList;

template <class T>
class KrArray
{
public:
    // A negative size makes an empty array.
    explicit KrArray(int32_t size = 0) : size(Clamped(size)), elements(NewBlock(nullptr, 0, this->size)) {}
    KrArray(const KrArray& other) : size(other.size), elements(NewBlock(other.elements, other.size, other.size)) {}
    KrArray(KrArray&& other) noexcept { Swap(other); }
    ~KrArray() noexcept(std::is_nothrow_destructible<T>::value) { FreeBlock(elements); }

    KrArray& operator=(const KrArray& other)
    {
        if (this != &other)
            Replace(NewBlock(other.elements, other.size, other.size), other.size);
        return *this;
    }

    KrArray& operator=(KrArray&& other) noexcept
    {
        Swap(other);
        return *this;
    }

    int32_t Size() const { return size; }

    T& At(int32_t index)
    {
        CheckIndex(index);
        return elements[index];
    }

    const T& At(int32_t index) const
    {
        CheckIndex(index);
        return elements[index];
    }

    // Exactly n elements; the leading ones are kept. The same size leaves the block untouched.
    void SetSize(int32_t n)
    {
        n = Clamped(n);
        if (n != size)
            Reshape(n < size ? n : size, n, true);
    }

    // Index of the first element equal to value, or -1.
    int32_t Find(const T& value) const
    {
        for (int32_t i = 0; i < size; ++i)
        {
            if (elements[i] == value)
                return i;
        }
        return -1;
    }

private:
    // A list checks its own index, which always lies within its slots.
    friend class KrList<T>;

    static int32_t Clamped(int32_t n) { return n > 0 ? n : 0; }

    // Slots of a list: n elements, the first count assigned from source, the others only
    // default-constructed (scalars undetermined): a list reads no slot it has not written.
    KrArray(const T* source, int32_t count, int32_t n)
        : size(Clamped(n)), elements(NewBlock(source, count, size, false))
    {
    }

    // Trivial elements live in malloc blocks, so that a block can grow with realloc, often
    // where it lies and without handing pages back to the system between two sizes; all
    // others (and those aligned beyond a double, more than every malloc promises) in new[]
    // blocks. Each block is freed the way it was made. (std::max_align_t is not declared by
    // every C runtime the plug-in is built against.)
    static constexpr bool kPlainMemory = std::is_trivial<T>::value && alignof(T) <= alignof(double);

    // A block of n elements, the first count assigned from source and, unless told otherwise,
    // the others value-initialised (scalars start at zero); null for n = 0.
    static T* NewBlock(const T* source, int32_t count, int32_t n, bool initialiseRest = true)
    {
        if (n == 0)
            return nullptr;
        if constexpr (kPlainMemory)
        {
            T* block = ResizedPlainBlock(nullptr, n);
            if (count > 0)
                std::memcpy(block, source, static_cast<size_t>(count) * sizeof(T));
            if (initialiseRest)
                ValueInitialise(block, count, n);
            return block;
        }
        else
        {
            T* block = initialiseRest ? new T[n]() : new T[n];
            try
            {
                for (int32_t i = 0; i < count; ++i)
                    block[i] = source[i];
            }
            catch (...)
            {
                delete[] block;
                throw;
            }
            return block;
        }
    }

    // n elements, of which the first kept keep their values; the others are value-initialised
    // when initialiseRest is set.
    void Reshape(int32_t kept, int32_t n, bool initialiseRest)
    {
        if constexpr (kPlainMemory)
        {
            if (n == 0)
            {
                Replace(nullptr, 0);
                return;
            }
            elements = ResizedPlainBlock(elements, n);
            size = n;
            if (initialiseRest)
                ValueInitialise(elements, kept, n);
        }
        else
        {
            Replace(NewBlock(elements, kept, n, initialiseRest), n);
        }
    }

    // block (null for a new one) resized to n > 0 elements by realloc; on failure block is
    // left as it was and std::bad_alloc raised, as new[] would.
    static T* ResizedPlainBlock(T* block, int32_t n)
    {
        if (static_cast<size_t>(n) > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        void* resized = std::realloc(block, static_cast<size_t>(n) * sizeof(T));
        if (resized == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(resized);
    }

    static void ValueInitialise(T* block, int32_t first, int32_t n)
    {
        for (int32_t i = first; i < n; ++i)
            ::new (static_cast<void*>(block + i)) T();
    }

    static void FreeBlock(T* block)
    {
        if constexpr (kPlainMemory)
            std::free(block);
        else
            delete[] block;
    }

    void Replace(T* block, int32_t n)
    {
        T* old = elements;
        elements = block;
        size = n;
        FreeBlock(old);
    }

    // Negative indexes wrap to large unsigned ones: one compare covers both ends.
    void CheckIndex(int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(size))
            KR_RAISE(KrErrIndexError);
    }

    void Swap(KrArray& other) noexcept
    {
        std::swap(size, other.size);
        std::swap(elements, other.elements);
    }

    int32_t size = 0;
    T* elements = nullptr;
};
