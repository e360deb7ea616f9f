// An append-only sequence in slots that grow geometrically (2 * count + 1).
#pragma once

#include "KrCore/KrError.h"
#include "KrData/KrArray.h"

#include <cstdint>
#include <utility>

template <class T>
class KrList
{
public:
    KrList() : slots(nullptr, 0, kInitialSlots) {}
    // Copies hold the elements in as many slots; only the elements are read.
    KrList(const KrList& other) : count(other.count), slots(other.slots.elements, other.count, other.slots.size) {}
    // A list moved from is left empty, without slots; move assignment swaps the two.
    KrList(KrList&& other) noexcept : count(other.count), slots(std::move(other.slots)) { other.count = 0; }
    KrList& operator=(const KrList& other)
    {
        if (this != &other)
        {
            slots = KrArray<T>(other.slots.elements, other.count, other.slots.size);
            count = other.count;
        }
        return *this;
    }
    KrList& operator=(KrList&& other) noexcept
    {
        std::swap(count, other.count);
        slots = std::move(other.slots);
        return *this;
    }

    int32_t Count() const { return count; }
    int32_t Capacity() const { return slots.Size(); }

    T& At(int32_t index) { return slots.elements[CheckedIndex(index)]; }
    const T& At(int32_t index) const { return slots.elements[CheckedIndex(index)]; }

    void Append(const T& value)
    {
        if (count < slots.size)
        {
            slots.elements[count] = value;
        }
        else
        {
            const T copy(value); // value may live in the slots that Resize replaces
            Resize(2 * count + 1);
            slots.elements[count] = copy;
        }
        ++count;
    }

    // n slots holding the first elements in order; elements beyond n are dropped.
    void Resize(int32_t n)
    {
        if (n == count)
            return;
        const int32_t kept = count < n ? count : (n > 0 ? n : 0);
        slots.Reshape(kept, n > 0 ? n : 0, false);
        count = kept;
    }

    // Empties the list and gives back all slots.
    void Clear()
    {
        slots.SetSize(0);
        count = 0;
    }

private:
    static const int32_t kInitialSlots = 10;

    // Elements are only ever added behind the last one and the slots are rebuilt from the
    // first, so the ring the slots could form never wraps: element i lives in slot i, and
    // index < count <= slots is the one check an access needs.
    int32_t CheckedIndex(int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count))
            KR_RAISE(KrErrIndexError);
        return index;
    }

    int32_t count = 0;
    KrArray<T> slots;
};
