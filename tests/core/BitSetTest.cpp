// The bit set, its use as an id pool, and the per-element value cache built on it.

#include "core/CMyBitSet.h"
#include "core/CValueCache.h"

#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace
{

std::vector<std::uint32_t> TakeAll(CMyBitSet& pool, int n)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t id = 0;
        if (!pool.TakeLowestSetBit(id))
            break;
        ids.push_back(id);
    }
    return ids;
}

TEST(CMyBitSet, IdPoolHandsOutTheLowestFreeId)
{
    CMyBitSet pool;
    pool.Alloc(4096);
    pool.SetAll();
    EXPECT_EQ(pool.GetSetCount(), 4096u);
    EXPECT_EQ(TakeAll(pool, 3), (std::vector<std::uint32_t>{0, 1, 2}));
    pool.SetBit(1);
    EXPECT_EQ(TakeAll(pool, 2), (std::vector<std::uint32_t>{1, 3}));
}

TEST(CMyBitSet, GivenBackIdBehindTheCursorIsFoundAgain)
{
    CMyBitSet pool;
    pool.Alloc(64);
    pool.SetAll();
    const auto first = TakeAll(pool, 20); // the cursor is now in byte 2
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first.back(), 19u);
    pool.SetBit(5);
    pool.SetBit(2);
    EXPECT_EQ(TakeAll(pool, 3), (std::vector<std::uint32_t>{2, 5, 20}));
}

TEST(CMyBitSet, SetAllAfterTakingFreesEveryIdFromTheLowest)
{
    CMyBitSet pool;
    pool.Alloc(61);
    pool.SetAll();
    ASSERT_EQ(TakeAll(pool, 20).size(), 20u); // the cursor is now in byte 2
    pool.SetAll();
    EXPECT_EQ(pool.GetSetCount(), 61u);
    EXPECT_EQ(TakeAll(pool, 3), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(TakeAll(pool, 100).size(), 58u);
}

TEST(CMyBitSet, ExhaustedPoolAnswersZero)
{
    CMyBitSet pool;
    pool.Alloc(10);
    pool.SetAll();
    EXPECT_EQ(pool.GetSetCount(), 10u); // bits beyond the count stay clear
    EXPECT_EQ(TakeAll(pool, 20).size(), 10u);
    std::uint32_t id = 77;
    EXPECT_EQ(pool.TakeLowestSetBit(id), 0);
    EXPECT_EQ(id, 77u);
}

TEST(CMyBitSet, ResizeKeepsBitsAndClearsNewOnes)
{
    struct Case
    {
        const char* name;
        std::uint32_t from;
        std::uint32_t to;
        std::uint32_t usedBytes;
        std::uint32_t capacityBytes;
    };
    const Case cases[] = {
        {"same byte count", 20, 23, 3, 3},
        {"more bytes beyond the capacity", 20, 100, 13, 13},
        {"fewer bytes keep the memory", 100, 20, 3, 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyBitSet bits;
        bits.Alloc(c.from);
        bits.SetBit(0);
        bits.SetBit(c.from - 1);
        bits.Resize(c.to);
        EXPECT_EQ(bits.GetBitCount(), c.to);
        EXPECT_EQ(bits.GetUsedBytes(), c.usedBytes);
        EXPECT_EQ(bits.GetCapacityBytes(), c.capacityBytes);
        EXPECT_TRUE(bits.TestBit(0));
        EXPECT_EQ(bits.TestBit(c.from - 1), c.from <= c.to);
        for (std::uint32_t i = c.from; i < c.to; ++i)
            EXPECT_FALSE(bits.TestBit(i)) << i;
    }
}

TEST(CMyBitSet, BitsDroppedByShrinkingAreClearWhenRegrown)
{
    CMyBitSet bits;
    bits.Alloc(100);
    bits.SetBit(50);
    bits.SetBit(18);
    bits.Resize(17); // byte 2 is kept, bit 18 in it is dropped
    bits.Resize(16); // same rule within one byte
    bits.Resize(100);
    EXPECT_FALSE(bits.TestBit(18));
    EXPECT_FALSE(bits.TestBit(50));
    EXPECT_EQ(bits.GetSetCount(), 0u);
}

TEST(CMyBitSet, AllocOfAHugeCountThrowsBadAlloc)
{
    CMyBitSet bits;
    EXPECT_THROW(bits.Alloc(0xFFFFFFFFu), std::bad_alloc);
    bits.Alloc(0);
    EXPECT_EQ(bits.GetBits(), nullptr);
}

TEST(CValueCache, FirstValueSizesTheCacheToTheHint)
{
    CValueCache<std::int32_t> cache;
    cache.sizeHint = 12;
    IntValueCacheSet(cache, 3, 30);
    EXPECT_EQ(cache.values.GetSize(), 12);
    EXPECT_EQ(cache.values.GetGrowBy(), 12);
    EXPECT_EQ(cache.computed.GetBitCount(), 12u);
    EXPECT_TRUE(cache.IsCached(3));
    EXPECT_FALSE(cache.IsCached(2));
    EXPECT_EQ(*cache.Find(3), 30);
}

TEST(CValueCache, GrowsBeyondTheHint)
{
    CValueCache<std::int32_t> cache;
    cache.sizeHint = 4;
    IntValueCacheSet(cache, 1, 10);
    IntValueCacheSet(cache, 9, 90); // beyond both: bits to 9 + 1 + 4, values to 10
    EXPECT_EQ(cache.computed.GetBitCount(), 14u);
    EXPECT_EQ(cache.values.GetSize(), 10);
    EXPECT_EQ(*cache.Find(1), 10);
    EXPECT_EQ(*cache.Find(9), 90);
    EXPECT_FALSE(cache.IsCached(5));
    IntValueCacheSet(cache, 12, 120); // inside the bits, beyond the values
    EXPECT_EQ(cache.computed.GetBitCount(), 14u);
    EXPECT_EQ(cache.values.GetSize(), 13);
    EXPECT_TRUE(cache.IsCached(12));
    cache.Clear();
    EXPECT_FALSE(cache.IsCached(1));
}

TEST(CValueCache, WithoutHintSizesToTheIndex)
{
    CValueCache<std::int32_t> cache;
    IntValueCacheSet(cache, 0, -1);
    EXPECT_EQ(cache.values.GetSize(), 1);
    EXPECT_EQ(*cache.Find(0), -1);
}

} // namespace
