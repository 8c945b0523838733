/*
 * Checks a vector that keeps up to N elements inside the object itself and goes to the heap for
 * more. The edit tests run one list of operations on it and on a std::vector and compare the two
 * after each step, while the others compare with known contents. Sizes are chosen on both sides of
 * N, because growing, moving and swapping take different paths for inline and heap elements. The
 * last test uses a value type whose copy can be made to throw, to see that a failed append or
 * insert changes nothing.
 */
#include "InlineVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::host::detail::InlineVector;

// Texts too long for the string's own small buffer, so that a wrong move shows as a wrong text.
std::string Text(int i) { return "element number " + std::to_string(i) + " of the vector"; }

// Copies the elements out through the iterators, so that vectors of different N compare with one
// expected std::vector.
template <std::size_t N> std::vector<std::string> Contents(const InlineVector<std::string, N>& v)
{
    return std::vector<std::string>(v.begin(), v.end());
}

// One edit applied to the vector and to a std::vector alike.
struct Edit
{
    enum Kind
    {
        kPushBack,
        kInsert,
        kErase,
        kResize,
        kClear
    } kind;
    // The index for an insert or erase and the new size for a resize; push back and clear ignore
    // it. Nothing checks it, so each edit must fit the size that the edits before it leave.
    std::size_t at;
};

template <std::size_t N> void ApplyAndCompare(const std::vector<Edit>& edits)
{
    InlineVector<std::string, N> v;
    std::vector<std::string> expected;
    // Numbers the texts. It advances in the second use of each case, so both vectors get the same
    // text and no two added elements share one.
    int next = 0;
    for (std::size_t step = 0; step < edits.size(); ++step)
    {
        SCOPED_TRACE(step);
        const Edit& e = edits[step];
        switch (e.kind)
        {
        case Edit::kPushBack:
            v.push_back(Text(next));
            expected.push_back(Text(next++));
            break;
        case Edit::kInsert:
            // The returned iterator must point at the new element, also when the insert moved all
            // elements to new storage.
            EXPECT_EQ(*v.insert(v.begin() + e.at, Text(next)), Text(next));
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(e.at), Text(next++));
            break;
        case Edit::kErase:
            v.erase(v.begin() + e.at);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(e.at));
            break;
        case Edit::kResize:
            v.resize(e.at);
            expected.resize(e.at);
            break;
        case Edit::kClear:
            v.clear();
            expected.clear();
            break;
        }
        // Stops at the first difference, since later steps would only build on it. The return
        // leaves this helper alone, so the caller still tries the other values of N.
        ASSERT_EQ(Contents(v), expected);
        // The inline part counts as capacity even when the vector is empty, so capacity stays at N
        // or more after a clear.
        EXPECT_GE(v.capacity(), std::max(v.size(), N));
    }
}

TEST(InlineVectorTest, EditsAcrossTheInlinePartKeepEveryElementInOrder)
{
    // The sizes after each edit are 1, 2, 3, 4, 5, 4, 3, 2, 6, 1, 2, 0, 1, 2, 1, 0. The inline
    // part of 1, 2 or 4 is therefore first outgrown at the second, third or fifth edit.
    const std::vector<Edit> edits = {
        {Edit::kPushBack, 0}, {Edit::kInsert, 0}, {Edit::kInsert, 1}, {Edit::kPushBack, 0},
        {Edit::kInsert, 4},   {Edit::kErase, 0},  {Edit::kErase, 2},  {Edit::kErase, 2},
        {Edit::kResize, 6},   {Edit::kResize, 1}, {Edit::kInsert, 0}, {Edit::kClear, 0},
        {Edit::kPushBack, 0}, {Edit::kInsert, 0}, {Edit::kErase, 1},  {Edit::kErase, 0},
    };
    ApplyAndCompare<1>(edits);
    ApplyAndCompare<2>(edits);
    ApplyAndCompare<4>(edits);
}

TEST(InlineVectorTest, AListMakesTheVectorOfItsElementsInOrderInlineOrOnTheHeap)
{
    const InlineVector<std::string, 2> inside{Text(1), Text(2)};
    const InlineVector<std::string, 2> beyond{Text(1), Text(2), Text(3)};
    EXPECT_EQ(Contents(inside), (std::vector<std::string>{Text(1), Text(2)}));
    EXPECT_EQ(Contents(beyond), (std::vector<std::string>{Text(1), Text(2), Text(3)}));
    EXPECT_EQ(inside.capacity(), 2u);
}

TEST(InlineVectorTest, MovesAndSwapsCarryInlineAndHeapElementsAndLeaveTheSourceEmpty)
{
    // With N = 2, zero to two elements fit inline and five do not, so the pairs swap inline with
    // inline and inline with heap.
    for (std::size_t small : {0, 1, 2})
        for (std::size_t large : {0, 2, 5})
        {
            SCOPED_TRACE(std::to_string(small) + " and " + std::to_string(large));
            InlineVector<std::string, 2> a;
            InlineVector<std::string, 2> b;
            for (std::size_t i = 0; i < small; ++i)
                a.push_back(Text(static_cast<int>(i)));
            // Texts start at 10 here, so an element that ends up in the wrong vector cannot pass
            // for one of a's.
            for (std::size_t i = 0; i < large; ++i)
                b.push_back(Text(static_cast<int>(10 + i)));
            const auto wasA = Contents(a);
            const auto wasB = Contents(b);
            a.swap(b);
            EXPECT_EQ(Contents(a), wasB);
            EXPECT_EQ(Contents(b), wasA);

            InlineVector<std::string, 2> moved(std::move(a));
            EXPECT_EQ(Contents(moved), wasB);
            EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move): a moved-from vector is empty
            a.push_back(Text(99)); // and still usable
            EXPECT_EQ(Contents(a), std::vector<std::string>{Text(99)});

            // The copy is taken before moved is overwritten, so it must still hold the old texts
            // after the assignment.
            InlineVector<std::string, 2> copy(moved);
            moved = std::move(b);
            EXPECT_EQ(Contents(copy), wasB);
            EXPECT_EQ(Contents(moved), wasA);
        }
}

TEST(InlineVectorTest, AnElementOfTheVectorAppendedWhileItGrowsIsCopiedWhole)
{
    InlineVector<std::string, 1> v;
    v.push_back(Text(1));
    // The argument refers into the storage that growth replaces, so the vector must take its value
    // before it gives the old elements up.
    v.push_back(v[0]); // grows out of the inline part
    v.push_back(v[1]); // grows on the heap
    // Inserting at the front shifts the very element that the argument refers to.
    v.insert(v.begin(), v[2]);
    EXPECT_EQ(Contents(v), std::vector<std::string>(4, Text(1)));
}

// A value whose copy throws while armed.
struct Fragile
{
    // One switch for all Fragile values. It must be off again before any copy that is meant to
    // work.
    static inline bool armed = false;
    int value = 0;
    explicit Fragile(int v) : value(v) {}
    Fragile(const Fragile& other) : value(other.value)
    {
        if (armed)
            throw std::runtime_error("copy refused");
    }
    // Moves do not look at armed and cannot throw, so only copying the new element can fail while
    // the vector grows.
    Fragile(Fragile&&) noexcept = default;
    Fragile& operator=(const Fragile&) = default;
    Fragile& operator=(Fragile&&) noexcept = default;
    ~Fragile() = default;
};

TEST(InlineVectorTest, AGrowingAppendThatThrowsLeavesTheVectorAsItWas)
{
    // Two elements fill the inline part and four fill the heap storage, so the failing growth is
    // tried from both.
    for (std::size_t count : {2, 4})
    {
        SCOPED_TRACE(count);
        InlineVector<Fragile, 2> v;
        for (std::size_t i = 0; i < count; ++i)
            v.emplace_back(static_cast<int>(i));
        ASSERT_EQ(v.size(), v.capacity()) << "full: the next append grows";
        const Fragile extra(7);
        // Armed only around the two calls, after extra is built. EXPECT does not return on
        // failure, so the line that disarms it is still reached.
        Fragile::armed = true;
        EXPECT_THROW(v.push_back(extra), std::runtime_error);
        EXPECT_THROW(v.insert(v.begin(), extra), std::runtime_error);
        Fragile::armed = false;
        ASSERT_EQ(v.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(v[i].value, static_cast<int>(i));
    }
}
} // namespace
