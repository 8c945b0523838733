// Growable arrays and vectors: growth figures, item lifetimes and relocation.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnknown.h"
#include "core/CMyVector.h"

#include <gtest/gtest.h>
#include <new>
#include <string>

namespace
{

// An item with its own default and a pointer to itself: a bitwise move would leave the pointer
// aimed at the old buffer.
struct SelfLinked
{
    // Each constructor aims self at the object being built, never at the source's address.
    SelfLinked() : self(this) {}
    SelfLinked(const SelfLinked& other) : self(this), value(other.value) {}
    SelfLinked(SelfLinked&& other) noexcept : self(this), value(other.value) {}
    // Assignment takes only the value; self must go on naming this object.
    SelfLinked& operator=(const SelfLinked& other) // NOLINT(bugprone-unhandled-self-assignment)
    {
        value = other.value;
        return *this;
    }
    ~SelfLinked() { ++destroyed; }
    SelfLinked* self;
    int value = -1;
    // Shared by every test that uses the type, so a test that reads it must reset it first.
    static inline int destroyed = 0;
};

// Defaults by member initialisers: the rest of the item is zeroed.
struct Record
{
    int index = -1;
    int other;
};

TEST(CMyArray, GrowthFollowsTheEighthRule)
{
    struct Case
    {
        const char* name;
        std::int32_t size;
        std::int32_t growBy;
        std::int32_t expectedCapacity;
    };
    // With no fixed step, the step is an eighth of the size held between 4 and 1024: 8 / 8 = 1
    // becomes 4, 80 / 8 = 10 stands, 10000 / 8 = 1250 becomes 1024.
    const Case cases[] = {
        {"8 items step 4", 8, 0, 12},
        {"80 items step 10", 80, 0, 90},
        {"10000 items step 1024", 10000, 0, 11024},
        {"1 item step 4", 1, 0, 5},
        {"fixed step 100", 8, 100, 108},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyArray<int> array;
        array.SetSize(c.size, c.growBy); // a first buffer holds exactly the request
        EXPECT_EQ(array.GetCapacity(), c.size);
        // The step is not passed again: the array keeps the one from the first call, so the last
        // case grows from 8 to 8 + 100 = 108.
        array.SetSize(c.size + 1);
        EXPECT_EQ(array.GetCapacity(), c.expectedCapacity);
        EXPECT_EQ(array.GetSize(), c.size + 1);
    }
    CMyArray<int> big;
    big.SetSize(4);
    // The step would give only 4 + 4 = 8, so the capacity becomes the request itself.
    big.SetSize(100); // the request is larger than capacity plus step
    EXPECT_EQ(big.GetCapacity(), 100);
}

TEST(CMyArray, SizeZeroFreesAndTheNextSizeIsExact)
{
    CMyArray<int> array;
    array.SetSize(10);
    // Growth leaves spare room here, 10 + 4 = 14, which makes the later drop to 0 visible.
    array.SetSize(11);
    array.SetSize(0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    array.SetSize(3);
    EXPECT_EQ(array.GetCapacity(), 3);
}

TEST(CMyArray, NewItemsAreZeroedThenDefaulted)
{
    CMyArray<Record> array;
    array.SetSize(3);
    // Shrinking ends item 2 but keeps its place in the buffer; the next call builds items 2 to 19
    // anew, so both reused and fresh storage are checked.
    array.SetSize(2);
    array.SetSize(20);
    for (const Record& r : array)
    {
        EXPECT_EQ(r.index, -1);
        EXPECT_EQ(r.other, 0);
    }
}

TEST(CMyArray, ItemsAreMovedNotCopiedBitwiseWhenTheBufferMoves)
{
    SelfLinked::destroyed = 0;
    {
        CMyArray<SelfLinked> array;
        for (int i = 0; i < 50; ++i)
        {
            SelfLinked item;
            item.value = i;
            array.Add(item);
        }
        // Adding one at a time moved the buffer repeatedly, so self matches only if each item was
        // rebuilt by its constructor at the new address.
        for (int i = 0; i < 50; ++i)
        {
            EXPECT_EQ(array[i].self, &array[i]);
            EXPECT_EQ(array[i].value, i);
        }
        array.RemoveAt(0);
        EXPECT_EQ(array[0].value, 1);
        EXPECT_EQ(array.GetSize(), 49);
    }
    EXPECT_GT(SelfLinked::destroyed, 0);
}

TEST(CMyArray, AddOfItsOwnItemSurvivesGrowth)
{
    CMyArray<CMyString> array;
    array.Add(CMyString(u"first"));
    // The argument refers into the array's own buffer. When Add has to grow, the item must be
    // taken before the old buffer goes, or the reference dangles.
    for (int i = 0; i < 20; ++i)
        array.Add(array[0]);
    for (const CMyString& s : array)
        EXPECT_EQ(std::u16string(s.GetText()), u"first");
    // All 21 items, the first and 20 additions, share one text.
    EXPECT_EQ(array[0].GetRefs(), 21u);
}

TEST(CMyArray, PairsAreCountedAndReleased)
{
    CMyUnknownSmpl face;
    int object = 0;
    {
        CMyArray<CMyUnkPtr<int>> array;
        CMyUnkPtr<int> pair(&face, &object);
        array.Add(pair);
        array.Add(pair);
        // One count for the local pair and one for each of the two items.
        EXPECT_EQ(face.GetRefCount(), 3u);
        array.RemoveAt(0);
        EXPECT_EQ(face.GetRefCount(), 2u);
        CMyArray<CMyUnkPtr<int>> copy(array);
        EXPECT_EQ(face.GetRefCount(), 3u);
    }
    // The face outlives the pairs and does not delete itself at 0, so the count can still be read.
    EXPECT_EQ(face.GetRefCount(), 0u);
}

TEST(CMyArray, InsertAtMovesLaterItemsUp)
{
    CMyArray<int> array;
    array.Add(1);
    array.Add(3);
    array.InsertAt(1, 2);
    // The first insertion gives 1, 2, 3 and this one 0, 1, 2, 3, so each value equals its index.
    array.InsertAt(0, 0);
    ASSERT_EQ(array.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(array[i], i);
}

TEST(CMyArray, NegativeSizeThrowsBadAlloc)
{
    CMyArray<int> array;
    EXPECT_THROW(array.SetSize(-5), std::bad_alloc);
}

TEST(CMyVector, GrowthTakesHalfTheCapacityOrSixteen)
{
    struct Case
    {
        const char* name;
        std::int32_t capacity;
        std::int32_t growBy;
        std::int32_t request;
        std::int32_t expectedCapacity;
    };
    // The step is half the capacity, or the fixed step if given, but at least 16: 100 + 50 = 150,
    // 20 + 16 = 36, and a fixed step of 5 still gives 100 + 16 = 116. A request beyond that wins,
    // as 100 does over 16 + 16 = 32.
    const Case cases[] = {
        {"capacity 100 to 101", 100, 0, 101, 150}, {"capacity 0 to 1", 0, 0, 1, 16},
        {"shortfall wins", 16, 0, 100, 100},       {"step at least 16", 20, 0, 21, 36},
        {"fixed step", 100, 5, 101, 116},          {"fixed step above 16", 100, 40, 101, 140},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyVector<int> vector(c.growBy);
        if (c.capacity > 0)
            vector.Resize(c.capacity); // from empty: exactly the request when it is at least 16
        ASSERT_EQ(vector.GetCapacity(), c.capacity);
        vector.Resize(c.request);
        EXPECT_EQ(vector.GetCapacity(), c.expectedCapacity);
        EXPECT_EQ(vector.GetSize(), c.request);
    }
}

TEST(CMyVector, GrowthIsCappedAtTheMaximumCount)
{
    struct Big
    {
        char bytes[40];
    };
    // The limit is 0x7fffffff bytes divided by the item size, rounded down: 2147483647 / 40 gives
    // 53687091, and / 16 gives 0x7ffffff.
    EXPECT_EQ(CMyVector<Big>::kMaxCount, 53687091);
    struct Sixteen
    {
        char bytes[16];
    };
    EXPECT_EQ(CMyVector<Sixteen>::kMaxCount, 0x7ffffff);
    CMyVector<Big> vector;
    EXPECT_THROW(vector.Resize(CMyVector<Big>::kMaxCount + 1), std::bad_alloc);
    EXPECT_THROW(vector.Resize(-1), std::bad_alloc);
    // Both requests are refused before the size changes.
    EXPECT_EQ(vector.GetSize(), 0);
}

TEST(CMyVector, ResizeToZeroKeepsTheBuffer)
{
    CMyVector<Record> vector;
    vector.Resize(5);
    vector[2].index = 7;
    vector.Resize(0);
    // Five items got the minimum of 16, and unlike CMyArray a size of 0 does not free it.
    EXPECT_EQ(vector.GetCapacity(), 16);
    vector.Resize(3);
    EXPECT_EQ(vector[2].index, -1); // a new item, not the old one
    EXPECT_EQ(vector[2].other, 0);
}

TEST(CMyVector, ItemsAreMovedNotCopiedBitwiseWhenTheBufferMoves)
{
    CMyVector<SelfLinked> vector;
    for (int i = 0; i < 40; ++i)
    {
        SelfLinked item;
        item.value = i;
        vector.Add(item);
    }
    // Forty additions pass capacities 16 and 32, so the early items have moved twice.
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ(vector[i].self, &vector[i]);
        EXPECT_EQ(vector[i].value, i);
    }
}

TEST(CMyVector, StringsSurviveReallocation)
{
    CMyVector<CMyString> vector;
    CMyString shared(u"kept");
    for (int i = 0; i < 100; ++i)
        vector.Add(shared);
    EXPECT_EQ(shared.GetRefs(), 101u);
    vector.Resize(10);
    // Shrinking destroys the 90 items cut off, leaving ten and the local string.
    EXPECT_EQ(shared.GetRefs(), 11u);
    vector.Free();
    EXPECT_EQ(shared.GetRefs(), 1u);
}

} // namespace
