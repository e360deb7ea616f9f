/*
 * Tests KrList through three helpers: CapacitiesWhileAppending records each capacity a list passes
 * through, Contents reads every element back through At, and Sequence builds the expected
 * 0..count-1. The tests pin the observed growth steps, checked access that raises KrErrIndexError,
 * Resize, appending an element of the list itself while full, reference release on Clear, and copy
 * and move behaviour.
 */
#include "KrCore/KrObject.h"
#include "KrCore/KrPtr.h"
#include "KrData/KrList.h"

#include "../KrCore/KrExpectError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The capacities a list passes through while count elements are appended.
std::vector<int32_t> CapacitiesWhileAppending(KrList<int>& list, int count)
{
    // The first entry is the capacity before any append, and a new entry is added only when an
    // append changes the capacity, so each step shows up once.
    std::vector<int32_t> capacities{list.Capacity()};
    for (int i = 0; i < count; ++i)
    {
        list.Append(i);
        if (list.Capacity() != capacities.back())
            capacities.push_back(list.Capacity());
    }
    return capacities;
}

std::vector<int> Contents(const KrList<int>& list)
{
    std::vector<int> contents;
    for (int32_t i = 0; i < list.Count(); ++i)
        contents.push_back(list.At(i));
    return contents;
}

std::vector<int> Sequence(int count)
{
    std::vector<int> sequence;
    for (int i = 0; i < count; ++i)
        sequence.push_back(i);
    return sequence;
}
}

TEST(KrList, GrowsFromTenSlotsKeepingTheOrder)
{
    KrList<int> list;
    EXPECT_EQ(list.Count(), 0);
    // Each step is twice the old capacity plus one: 2*10+1=21, 2*21+1=43, 2*43+1=87, 2*87+1=175,
    // which holds 100 elements.
    EXPECT_EQ(CapacitiesWhileAppending(list, 100), (std::vector<int32_t>{10, 21, 43, 87, 175}));
    EXPECT_EQ(Contents(list), Sequence(100));
}

// Large slot blocks come from the allocator in other ways than small ones: growing through
// them and shrinking back keeps every element in order.
TEST(KrList, LargeListsKeepEveryElementThroughGrowthAndResize)
{
    const int count = 300000;
    KrList<int> list;
    CapacitiesWhileAppending(list, count);
    EXPECT_EQ(Contents(list), Sequence(count));
    // Shrinking to count / 3 drops the trailing elements, and the next appends continue after
    // element 99999.
    list.Resize(count / 3);
    EXPECT_EQ(Contents(list), Sequence(count / 3));
    CapacitiesWhileAppending(list, count);
    EXPECT_EQ(list.Count(), count / 3 + count);
    // The last value appended in the second run, count - 1, sits at the final index count / 3 +
    // count - 1.
    EXPECT_EQ(list.At(count / 3 + count - 1), count - 1);
}

TEST(KrList, ClearGivesBackTheSlotsAndRegrowsFromOne)
{
    KrList<int> list;
    CapacitiesWhileAppending(list, 12);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_RAISES(list.At(0), KrErrIndexError);
    // After Clear the capacity is 0, not the 10 of a new list, and the same rule gives 2*0+1=1,
    // then 3, 7 and 15.
    EXPECT_EQ(CapacitiesWhileAppending(list, 10), (std::vector<int32_t>{0, 1, 3, 7, 15}));
    EXPECT_EQ(Contents(list), Sequence(10));
}

TEST(KrList, AccessIsChecked)
{
    KrList<int> list;
    list.Append(5);
    list.Append(6);
    const KrList<int>& constant = list;
    EXPECT_EQ(constant.At(1), 6);
    list.At(0) = 7;
    EXPECT_EQ(constant.At(0), 7);
    // Checks the first index past the end, one far past it, and a negative index, on both the
    // mutable and the const overload.
    for (int32_t index : {2, 9, -1})
    {
        EXPECT_RAISES(list.At(index), KrErrIndexError);
        EXPECT_RAISES(constant.At(index), KrErrIndexError);
    }
}

TEST(KrList, ResizeKeepsTheLeadingElements)
{
    KrList<int> list;
    CapacitiesWhileAppending(list, 6);
    list.Resize(3);
    // Resize sets the capacity to exactly the new count. Resizing to the current count leaves it
    // there, and the next append grows it to 2*3+1=7.
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2}));
    list.Resize(3); // the count: nothing happens
    EXPECT_EQ(list.Capacity(), 3);
    list.Append(9);
    EXPECT_EQ(list.Capacity(), 7);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 9}));
    // Resizing past the count of 4 raises the capacity to 8, so the fifth append needs no growth.
    list.Resize(8);
    list.Append(10);
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 9, 10}));
}

TEST(KrList, AppendingItsOwnElementWhenFullAppendsAnIntactCopy)
{
    KrList<std::string> list;
    for (int i = 0; i < 10; ++i)
        list.Append(std::string(40, static_cast<char>('a' + i)));
    // The list is full, so the append below has to grow while its argument still refers to a slot
    // of the old storage.
    ASSERT_EQ(list.Count(), list.Capacity());
    list.Append(list.At(3));
    EXPECT_EQ(list.Count(), 11);
    EXPECT_EQ(list.At(10), std::string(40, 'd'));
    EXPECT_EQ(list.At(3), std::string(40, 'd'));
}

TEST(KrList, ClearReleasesTheElements)
{
    KrObject* object = new KrObject;
    KrList<KrPtr<KrObject>> list;
    KrPtr<KrObject> pointer;
    pointer = object;
    for (int i = 0; i < 11; ++i)
        list.Append(pointer);
    // 13 references: the one the object holds after new, one in pointer, and one for each of the
    // 11 list slots. Clear leaves 2, and the final Release drops the last.
    EXPECT_EQ(object->RefCount(), 13);
    list.Clear();
    EXPECT_EQ(object->RefCount(), 2);
    pointer = nullptr;
    EXPECT_EQ(object->RefCount(), 1);
    object->Release();
}

TEST(KrList, CopiesAreIndependentAndMovesLeaveAnEmptyList)
{
    KrList<int> list;
    CapacitiesWhileAppending(list, 12);
    KrList<int> copy(list);
    // A copy takes over the source's capacity, and later writes and appends to it leave the source
    // unchanged.
    EXPECT_EQ(copy.Capacity(), list.Capacity());
    copy.At(0) = 100;
    copy.Append(12);
    EXPECT_EQ(Contents(list), Sequence(12));
    KrList<int> assigned;
    assigned = copy;
    EXPECT_EQ(Contents(assigned), Contents(copy));

    KrList<int> moved(std::move(copy));
    EXPECT_EQ(moved.Count(), 13);
    EXPECT_EQ(moved.At(0), 100);
    EXPECT_EQ(copy.Count(), 0); // a list moved from is empty
    EXPECT_RAISES(copy.At(0), KrErrIndexError);
    // A moved-from list stays usable: it can be appended to again from empty.
    copy.Append(7);
    EXPECT_EQ(Contents(copy), std::vector<int>{7});
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Count(), 13);
}
