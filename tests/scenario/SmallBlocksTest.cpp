// The small blocks of the rovadel program's route (SmallBlocks.h): a kept block serves only sizes
// it holds and is handed out once, blocks cut from slabs never overlap and are known as cut, and
// nothing is kept or cut before the program asks, nor for large sizes. The heap's growth is made
// present (PresentHeap.h).

#include "PresentHeap.h"
#include "SmallBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <random>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
using rovadel::tool::Slabs;
using rovadel::tool::SmallBlocks;

class SmallBlocksTest : public testing::Test
{
  protected:
    void TearDown() override
    {
        TearDownBlocks();
        for (std::size_t i = 0; i < m_slabs.Count(); ++i)
            std::free(m_slabs.Slab(i));
    }

    void* FromMalloc(std::size_t size)
    {
        void* block = std::malloc(SmallBlocks::AskedBytes(size));
        m_fromMalloc.insert(block);
        return block;
    }

    // What RouteHeap.cpp does with a block given back: kept, else freed unless cut.
    void GiveBack(SmallBlocks& blocks, void* block, std::size_t size)
    {
        if (!blocks.Keep(block, size) && !m_slabs.Hold(block))
        {
            m_fromMalloc.erase(block);
            std::free(block);
        }
    }

    Slabs m_slabs;
    std::set<void*> m_fromMalloc; // not yet freed: in use or kept

  private:
    void TearDownBlocks()
    {
        for (void* block : m_fromMalloc)
            std::free(block);
    }
};

bool Aligned(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t) == 0;
}

TEST_F(SmallBlocksTest, EverySizeOfAClassIsAskedWithTheSameBytesAndNoFewerThanItNeeds)
{
    for (std::size_t size = 0; size <= SmallBlocks::kLargest + 64; ++size)
    {
        const std::size_t asked = SmallBlocks::AskedBytes(size);
        EXPECT_GE(asked, size) << size;
        if (size > SmallBlocks::kLargest)
        {
            EXPECT_EQ(asked, size);
            continue;
        }
        EXPECT_LT(asked, std::max<std::size_t>(size, 16) + 16) << size;
        EXPECT_EQ(asked % alignof(std::max_align_t), 0u) << size;
        if (size == 0)
            continue;
        // The next class begins 16 bytes on.
        const bool sameClass = SmallBlocks::ClassOf(size - 1) == SmallBlocks::ClassOf(size);
        EXPECT_EQ(SmallBlocks::AskedBytes(size - 1) + (sameClass ? 0 : 16), asked) << size;
    }
}

TEST_F(SmallBlocksTest, AKeptBlockServesTheSizesOfItsClassOnceAndNothingElse)
{
    SmallBlocks blocks(m_slabs);
    EXPECT_EQ(blocks.Take(40), nullptr) << "cut before KeepFromNowOn";
    void* early = std::malloc(SmallBlocks::AskedBytes(40));
    EXPECT_FALSE(blocks.Keep(early, 40)) << "kept before KeepFromNowOn";
    std::free(early);

    blocks.KeepFromNowOn();
    void* block = blocks.Take(40);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(m_slabs.Hold(block));
    ASSERT_TRUE(blocks.Keep(block, 40));
    void* larger = blocks.Take(49);
    EXPECT_NE(larger, block);
    EXPECT_EQ(blocks.Take(33), block);
    void* again = blocks.Take(48);
    EXPECT_NE(again, block);
    EXPECT_NE(again, larger);

    void* large = std::malloc(SmallBlocks::kLargest + 1);
    EXPECT_EQ(blocks.Take(SmallBlocks::kLargest + 1), nullptr);
    EXPECT_FALSE(blocks.Keep(large, SmallBlocks::kLargest + 1));
    EXPECT_FALSE(m_slabs.Hold(large));
    std::free(large);

    // A block malloc gave (before the keeping began) is kept and handed out like a cut one.
    void* given = std::malloc(SmallBlocks::AskedBytes(100));
    ASSERT_TRUE(blocks.Keep(given, 100));
    EXPECT_EQ(blocks.Take(97), given);
    std::free(given);
}

TEST_F(SmallBlocksTest, CutBlocksFillSlabsWithoutOverlapUntilThereAreNoMoreSlabs)
{
    SmallBlocks blocks(m_slabs);
    blocks.KeepFromNowOn();
    std::vector<char*> cut;
    while (char* block = static_cast<char*>(blocks.Take(1000)))
    {
        EXPECT_TRUE(Aligned(block));
        EXPECT_TRUE(m_slabs.Hold(block) && m_slabs.Hold(block + 999));
        cut.push_back(block);
    }
    EXPECT_EQ(m_slabs.Count(), Slabs::kMost);
    EXPECT_EQ(cut.size(), Slabs::kMost * (Slabs::kBytes / SmallBlocks::AskedBytes(1000)));
    std::sort(cut.begin(), cut.end());
    for (std::size_t i = 1; i < cut.size(); ++i)
        EXPECT_GE(cut[i] - cut[i - 1], 1000) << i;
    // With every slab in use a size that does not fit what is left goes to malloc; a kept block
    // still serves its class.
    EXPECT_EQ(blocks.Take(SmallBlocks::kLargest), nullptr);
    ASSERT_TRUE(blocks.Keep(cut.back(), 1000));
    EXPECT_EQ(blocks.Take(1000), cut.back());
}

// Blocks taken and given back in a random order, as a route's allocations go: every block handed
// out holds its size (inside a slab, or as malloc says) and is aligned, and none is handed out
// while it is still in use, which the bytes written into each live block would show.
TEST_F(SmallBlocksTest, HandsOutNoBlockInUseAndNoneTooSmall)
{
    struct Live
    {
        unsigned char* bytes;
        std::size_t size;
        unsigned char mark;
    };
    SmallBlocks blocks(m_slabs);
    blocks.KeepFromNowOn();
    std::mt19937 random(54);
    std::vector<Live> live;
    const auto intact = [](const Live& block) {
        for (std::size_t i = 0; i < block.size; ++i)
            if (block.bytes[i] != block.mark)
                return false;
        return true;
    };
    for (int step = 0; step < 20000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            const std::size_t size = random() % (random() % 2 ? 100 : SmallBlocks::kLargest + 200);
            void* block = blocks.Take(size);
            if (block == nullptr)
                block = FromMalloc(size);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(Aligned(block));
            if (m_slabs.Hold(block))
            {
                ASSERT_TRUE(size == 0 || m_slabs.Hold(static_cast<char*>(block) + size - 1));
            }
            else
            {
                ASSERT_GE(malloc_usable_size(block), size);
            }
            const auto mark = static_cast<unsigned char>(step);
            std::memset(block, mark, size);
            live.push_back({static_cast<unsigned char*>(block), size, mark});
        }
        else
        {
            const std::size_t at = random() % live.size();
            const Live block = live[at];
            ASSERT_TRUE(intact(block)) << "a block in use was handed out again";
            live[at] = live.back();
            live.pop_back();
            GiveBack(blocks, block.bytes, block.size);
        }
    }
    for (const Live& block : live)
        EXPECT_TRUE(intact(block));
}
// Each slab asked of malloc is told, once, as the program follows the heap's growth after it;
// none is told once there are no more slabs.
TEST(SlabsTest, TellEachSlabAskedOfMalloc)
{
    static std::size_t told = 0;
    Slabs slabs([]() noexcept { ++told; });
    for (std::size_t i = 0; i < Slabs::kMost; ++i)
        ASSERT_NE(slabs.Add(), nullptr);
    EXPECT_EQ(slabs.Add(), nullptr);
    EXPECT_EQ(told, Slabs::kMost);
    for (std::size_t i = 0; i < slabs.Count(); ++i)
        std::free(slabs.Slab(i));
}

// The pages a heap grows by are present once it is followed, before anything touches them
// (mincore), and a heap that has not grown is followed without a call; growth before Start is not
// followed.
TEST(PresentHeapTest, PagesTheHeapGrowsByArePresentBeforeTheyAreTouched)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    ASSERT_EQ(page, 4096);
    constexpr std::size_t kPages = 64;
    std::vector<unsigned char> resident(kPages);
    const auto Resident = [&](char* from)
    {
        std::size_t count = 0;
        if (::mincore(from, kPages * page, resident.data()) != 0)
            return std::size_t{0};
        for (unsigned char r : resident)
            count += r & 1;
        return count;
    };
    const auto Grow = []
    {
        // The heap's top is page-aligned after a growth of whole pages from an aligned top.
        char* top = static_cast<char*>(::sbrk(0));
        const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(top) % 4096;
        if (misaligned != 0 && ::sbrk(static_cast<intptr_t>(4096 - misaligned)) == (void*)-1)
            return static_cast<char*>(nullptr);
        char* from = static_cast<char*>(::sbrk(kPages * 4096));
        return from == (void*)-1 ? nullptr : from;
    };

    rovadel::tool::PresentHeap unfollowed;
    char* from = Grow();
    ASSERT_NE(from, nullptr);
    unfollowed.Follow();
    EXPECT_FALSE(unfollowed.Following());
    EXPECT_EQ(Resident(from), 0U);
    ASSERT_NE(::sbrk(-static_cast<intptr_t>(kPages * page)), (void*)-1);

    rovadel::tool::PresentHeap heap;
    heap.Start();
    heap.Follow();
    EXPECT_TRUE(heap.Following());
    from = Grow();
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(Resident(from), 0U);
    heap.Follow();
    if (heap.Following()) // not before Linux 5.14
    {
        EXPECT_EQ(Resident(from), kPages);
    }
    ASSERT_NE(::sbrk(-static_cast<intptr_t>(kPages * page)), (void*)-1);
}
} // namespace
