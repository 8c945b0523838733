// The chained maps, the prime-sized hash table and the node pool.

#include "core/CMyHashTable.h"
#include "core/CMyIntMap.h"
#include "core/CMyNodePool.h"
#include "core/CMyStrMap.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnknown.h"

#include <gtest/gtest.h>
#include <new>
#include <set>
#include <vector>

namespace
{

// The bucket is key / 16 modulo 17: key 16 gives 1, and 17 * 16 = 272 gives 17, which wraps to 0.
TEST(CMyIntMap, KeysZeroToFifteenShareABucket)
{
    CMyIntMap<int> map;
    for (std::uint32_t key = 0; key < 16; ++key)
        EXPECT_EQ(map.BucketOf(key), 0u);
    EXPECT_EQ(map.BucketOf(16), 1u);
    EXPECT_EQ(map.BucketOf(17 * 16), 0u);
    // All sixteen entries hang in one chain, so the lookups below succeed only by comparing keys
    // along it.
    for (std::uint32_t key = 0; key < 16; ++key)
        map[key] = static_cast<int>(key) * 10;
    EXPECT_EQ(map.GetCount(), 16u);
    for (std::uint32_t key = 0; key < 16; ++key)
    {
        int value = -1;
        EXPECT_EQ(map.Lookup(key, value), 1);
        EXPECT_EQ(value, static_cast<int>(key) * 10);
    }
    int untouched = 5;
    EXPECT_EQ(map.Lookup(99, untouched), 0);
    // A miss leaves the caller's variable as it was.
    EXPECT_EQ(untouched, 5);
}

TEST(CMyIntMap, NewValuesAreZeroAndNodesComeFromBlocks)
{
    CMyIntMap<double> map(17, 10);
    // Reading through the index operator inserts a missing key with a zero value; the later uses
    // of 42 find that same entry, so the count stays 1.
    EXPECT_EQ(map[42], 0.0);
    map[42] = 1.5;
    EXPECT_EQ(map[42], 1.5);
    EXPECT_EQ(map.GetCount(), 1u);
    for (std::uint32_t key = 0; key < 25; ++key)
        map[1000 + key] = key;
    EXPECT_EQ(map.GetCount(), 26u);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.FindValue(42), nullptr);
}

TEST(CMyIntMap, LookupOfAPairCountsTheCopy)
{
    // The faces are declared before the map and out, so they are destroyed last and the closing
    // releases reach live objects.
    CMyUnknownSmpl faceA;
    CMyUnknownSmpl faceB;
    int a = 1;
    int b = 2;
    CMyIntMap<CMyUnkPtr<int>> map;
    map[7] = CMyUnkPtr<int>(&faceA, &a);
    EXPECT_EQ(faceA.GetRefCount(), 1u);
    CMyUnkPtr<int> out(&faceB, &b);
    EXPECT_EQ(map.Lookup(7, out), 1);
    EXPECT_EQ(out.Get(), &a);
    // Lookup assigns as a pair does: it counts face A again and releases face B, which out held
    // before. A bitwise copy would leave both at 1.
    EXPECT_EQ(faceA.GetRefCount(), 2u);
    EXPECT_EQ(faceB.GetRefCount(), 0u);
    map.RemoveAll();
    // The map's count is gone; out still holds its own.
    EXPECT_EQ(faceA.GetRefCount(), 1u);
}

TEST(CMyStrMap, HashesByTimesThirtyThreeAndComparesExactly)
{
    CMyStrMap<std::uint32_t> map;
    // "ab": (97 * 33 + 98) mod 17
    EXPECT_EQ(map.BucketOf(u"ab"), (97u * 33u + 98u) % 17u);
    // With no characters the hash stays 0.
    EXPECT_EQ(map.BucketOf(u""), 0u);
    // Keys differing only in case are separate entries, and the empty text is a key like the
    // others.
    map[u"NAME"] = 1;
    map[u"name"] = 2;
    map[u""] = 3;
    EXPECT_EQ(map.GetCount(), 3u);
    std::uint32_t value = 0;
    EXPECT_EQ(map.Lookup(u"NAME", value), 1);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(map.Lookup(u"name", value), 1);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(map.Lookup(nullptr, value), 1); // null is the empty key
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(map.Lookup(u"Name", value), 0);
    // 99 is outside the 17 buckets, so the check below shows that Find reports the bucket even
    // when the key is absent.
    std::uint32_t bucket = 99;
    EXPECT_EQ(map.Find(u"absent", bucket), nullptr);
    EXPECT_EQ(bucket, map.BucketOf(u"absent"));
}

TEST(CMyStrMap, KeysAreCopiesOfTheText)
{
    CMyStrMap<int> map;
    {
        CMyString key(u"temporary");
        map[key.GetText()] = 4;
        // The source text is changed and then destroyed before the lookup, so a map that kept only
        // the pointer would fail here.
        key = u"changed";
    }
    int value = 0;
    EXPECT_EQ(map.Lookup(u"temporary", value), 1);
    EXPECT_EQ(value, 4);
}

TEST(CMyStrMap, RemovingTheLastKeyClearsTheMap)
{
    CMyStrMap<int> map;
    map[u"a"] = 1;
    map[u"b"] = 2;
    EXPECT_EQ(map.RemoveKey(u"a"), 1);
    EXPECT_EQ(map.RemoveKey(u"a"), 0);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.RemoveKey(u"b"), 1);
    EXPECT_EQ(map.GetCount(), 0u);
    map[u"c"] = 3; // usable again after the clear
    int value = 0;
    EXPECT_EQ(map.Lookup(u"c", value), 1);
    EXPECT_EQ(value, 3);
    int seen = 0;
    map.ForEach(
        [&](const CMyString& key, int& v)
        {
            EXPECT_EQ(key, u"c");
            seen += v;
        });
    // Only c is visited; a or b left over from before the clear would raise the sum.
    EXPECT_EQ(seen, 3);
}

TEST(CMyHashTable, FirstInsertionMakesFiveBuckets)
{
    CMyHashTable<int> table;
    // No buckets exist before the first insertion, and index -1 stands for no prime chosen yet.
    EXPECT_EQ(table.GetPrimeIndex(), -1);
    EXPECT_EQ(table.GetBucketCount(), 0u);
    auto result = table.Insert(12);
    EXPECT_TRUE(result.inserted);
    EXPECT_EQ(result.node->key, 12u);
    EXPECT_EQ(result.node->value, 0);
    result.node->value = 5;
    EXPECT_EQ(table.GetBucketCount(), 5u);
    EXPECT_EQ(table.GetPrimeIndex(), 0);
    auto again = table.Insert(12);
    EXPECT_FALSE(again.inserted);
    // Inserting a present key hands back its node and leaves the value alone, so the 5 survives.
    EXPECT_EQ(again.node, result.node);
    EXPECT_EQ(again.node->value, 5);
}

// The bucket count after each insertion, load 0.9: it moves on when count / prime exceeds 0.9.
TEST(CMyHashTable, WalksThePrimeTableAsTheLoadGrows)
{
    CMyHashTable<int> table(10, 0.9);
    struct Step
    {
        std::uint32_t count;
        std::uint32_t buckets;
    };
    // Counts sit on either side of each limit: 4 / 5 = 0.8 stays but 5 / 5 moves to 11; 9 / 11 =
    // 0.82 stays but 10 / 11 = 0.91 moves to 17. They must ascend, because the one table is filled
    // further at each step.
    const Step steps[] = {{1, 5},   {4, 5},   {5, 11},  {9, 11},  {10, 17}, {15, 17},
                          {16, 29}, {26, 29}, {27, 47}, {42, 47}, {43, 71}};
    std::uint32_t inserted = 0;
    for (const Step& step : steps)
    {
        while (inserted < step.count)
            table.Insert(inserted++ * 7);
        SCOPED_TRACE(step.count);
        EXPECT_EQ(table.GetBucketCount(), step.buckets);
    }
    // Every key must still be found after the rehashes. The keys are multiples of 7, so 1 was
    // never inserted.
    for (std::uint32_t i = 0; i < inserted; ++i)
        EXPECT_NE(table.Find(i * 7), nullptr);
    EXPECT_EQ(table.Find(1), nullptr);
    // 43 entries need five blocks.
    EXPECT_EQ(table.GetNodeCapacity(), 50u); // blocks of 10 nodes
}

TEST(CMyHashTable, RehashMovesToTheFirstPrimeNotBelowTheRequest)
{
    struct Case
    {
        std::uint32_t request;
        std::uint32_t buckets;
    };
    // A request that is itself in the prime table is taken as it stands, so 1289 stays 1289 while
    // 1290 goes on to 1949.
    const Case cases[] = {{5, 5}, {6, 11}, {100, 107}, {1289, 1289}, {1290, 1949}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        CMyHashTable<int> table;
        table.Insert(1);
        table.Rehash(c.request);
        EXPECT_EQ(table.GetBucketCount(), c.buckets);
        EXPECT_NE(table.Find(1), nullptr);
    }
}

TEST(CMyHashTable, MoreThanTheBucketLimitThrowsBadAlloc)
{
    CMyHashTable<int> table;
    table.Insert(3);
    // The refusal must come before the buckets are touched, so that the table keeps its five
    // buckets and its entry.
    EXPECT_THROW(table.Rehash(0x7ffffff + 1), std::bad_alloc);
    EXPECT_EQ(table.GetBucketCount(), 5u); // unchanged
    EXPECT_NE(table.Find(3), nullptr);
}

TEST(CMyHashTable, RemoveAllReleasesValuesAndStartsAfresh)
{
    CMyUnknownSmpl face;
    int object = 0;
    CMyHashTable<CMyUnkPtr<int>> table;
    for (std::uint32_t key = 0; key < 12; ++key)
        table.Insert(key).node->value = CMyUnkPtr<int>(&face, &object);
    EXPECT_EQ(face.GetRefCount(), 12u);
    EXPECT_TRUE(table.Remove(3));
    EXPECT_FALSE(table.Remove(3));
    EXPECT_EQ(face.GetRefCount(), 11u);
    table.RemoveAll();
    EXPECT_EQ(face.GetRefCount(), 0u);
    EXPECT_EQ(table.GetCount(), 0u);
    // The buckets go along with the nodes, so the next insertion starts again at the smallest
    // prime.
    EXPECT_EQ(table.GetBucketCount(), 0u);
    table.Insert(1);
    EXPECT_EQ(table.GetBucketCount(), 5u);
}

TEST(CMyNodePool, HandsOutTheFirstNodeOfABlockFirst)
{
    CMyNodePool pool;
    constexpr std::size_t kSize = 32;
    std::vector<unsigned char*> nodes;
    for (int i = 0; i < 4; ++i)
        nodes.push_back(static_cast<unsigned char*>(pool.Take(4, kSize)));
    EXPECT_EQ(pool.GetCapacity(), 4u);
    // One block serves all four nodes in rising address order, each 32 bytes after the last.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(nodes[i] - nodes[i - 1], static_cast<std::ptrdiff_t>(kSize));
    // The block is used up, so the returned node is the only free one and the next Take must reuse
    // it. The Take after that finds nothing free and adds a block of four, making 8.
    pool.Give(nodes[2]);
    EXPECT_EQ(pool.Take(4, kSize), nodes[2]);
    pool.Take(4, kSize); // a second block
    EXPECT_EQ(pool.GetCapacity(), 8u);
    // This ends the storage of every node handed out, so the pointers in nodes must not be used
    // afterwards.
    pool.FreeAll();
    EXPECT_EQ(pool.GetCapacity(), 0u);
}

} // namespace
