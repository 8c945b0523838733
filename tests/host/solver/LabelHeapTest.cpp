// The search's heap pops labels in the very order std::priority_queue over a cost-only comparison
// pops them with the GNU library, ties included: that order decides which of several equal-cost
// paths the solver reports, so a change of queue must not change it. The queue of searches whose
// costs never fall takes the least first too.

#include "solver/LabelHeap.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <queue>
#include <vector>

namespace rovadel::host::solver
{
namespace
{
struct CostOnlyGreater
{
    bool operator()(const Label& a, const Label& b) const { return a.cost > b.cost; }
};

TEST(LabelHeap, PopsEqualCostsInTheOrderOfTheStandardPriorityQueue)
{
    // Few distinct costs, so that most pops choose between ties; runs of pushes and pops of
    // varying length, a few more pushed than popped, so that the heap grows from empty to some
    // hundred labels (past the size where it changes how it picks a child) and then drains.
    for (const int distinctCosts : {1, 3, 50})
    {
        SCOPED_TRACE(distinctCosts);
        std::uint32_t seed = 2024u + static_cast<std::uint32_t>(distinctCosts);
        auto next = [&seed](std::uint32_t n)
        {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        LabelHeap heap;
        std::priority_queue<Label, std::vector<Label>, CostOnlyGreater> reference;
        std::int32_t slot = 0;
        for (int round = 0; round < 400; ++round)
        {
            const std::uint32_t pushes = next(12);
            for (std::uint32_t i = 0; i < pushes; ++i)
            {
                const Label label{
                    static_cast<double>(next(static_cast<std::uint32_t>(distinctCosts))), slot++};
                heap.Push(label);
                reference.push(label);
            }
            const std::uint32_t pops = next(10);
            for (std::uint32_t i = 0; i < pops && !reference.empty(); ++i)
            {
                ASSERT_FALSE(heap.Empty());
                ASSERT_EQ(heap.Top().slot, reference.top().slot) << "round " << round;
                ASSERT_EQ(heap.Top().cost, reference.top().cost);
                heap.Pop();
                reference.pop();
            }
            ASSERT_EQ(heap.Empty(), reference.empty());
        }
        while (!reference.empty())
        {
            ASSERT_EQ(heap.Top().slot, reference.top().slot);
            heap.Pop();
            reference.pop();
        }
        EXPECT_TRUE(heap.Empty());
    }
}
// The queue of searches whose costs never fall takes the least cost first, as the heap does, and
// gives back every label pushed: pushes no cheaper than the last label taken (as a search's are),
// ties, costs that differ in their last bits, zero (of either sign) and large costs.
TEST(SteadyLabelQueue, TakesTheLeastCostFirstAndEveryLabelOnce)
{
    std::uint32_t seed = 54u;
    auto next = [&seed](std::uint32_t n)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const double steps[] = {0.0, 0.0, 1e-12, 0.25, 1.0, 3.0, 1e6};
    SteadyLabelQueue queue;
    std::priority_queue<Label, std::vector<Label>, CostOnlyGreater> reference;
    std::vector<int> taken;
    std::vector<int> expected;
    double last = 0.0;
    std::int32_t slot = 0;
    queue.Push(Label{-0.0, slot});
    reference.push(Label{-0.0, slot++});
    for (int round = 0; round < 500; ++round)
    {
        const std::uint32_t pushes = next(8);
        for (std::uint32_t i = 0; i < pushes; ++i)
        {
            const double step = steps[next(static_cast<std::uint32_t>(std::size(steps)))];
            const Label label{last + step, slot++};
            queue.Push(label);
            reference.push(label);
        }
        const std::uint32_t pops = next(8);
        for (std::uint32_t i = 0; i < pops && !reference.empty(); ++i)
        {
            ASSERT_FALSE(queue.Empty());
            ASSERT_EQ(queue.Top().cost, reference.top().cost) << "round " << round;
            last = queue.Top().cost;
            taken.push_back(queue.Top().slot);
            expected.push_back(reference.top().slot);
            queue.Pop();
            reference.pop();
        }
        ASSERT_EQ(queue.Empty(), reference.empty());
    }
    while (!reference.empty())
    {
        ASSERT_EQ(queue.Top().cost, reference.top().cost);
        taken.push_back(queue.Top().slot);
        expected.push_back(reference.top().slot);
        queue.Pop();
        reference.pop();
    }
    EXPECT_TRUE(queue.Empty());
    // Ties may come in another order; every label comes once.
    std::sort(taken.begin(), taken.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(taken.size(), static_cast<std::size_t>(slot));
}
} // namespace
} // namespace rovadel::host::solver
