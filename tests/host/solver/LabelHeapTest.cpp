// The search's heap pops labels in the very order std::priority_queue over a cost-only comparison
// pops them with the GNU library, ties included: that order decides which of several equal-cost
// paths the solver reports, so a change of queue must not change it. The queue of searches whose
// costs never fall takes the least first too; Dial's buckets take a label only while nothing
// queued is cheaper by the least step.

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
// Dial's buckets, fed as a search feeds them (each label taken pushes labels dearer by a step
// between the least and the most): every label comes out once, and none comes out while a label
// still queued costs the least step less than it or more; steps of either end of their range,
// costs on bucket bounds, and steps that fit the ring or not.
TEST(WindowLabelQueue, TakesNoLabelThatAQueuedOneCouldReachAndEveryLabelOnce)
{
    EXPECT_TRUE(WindowLabelQueue::Fits(1.0, 1.0));
    EXPECT_TRUE(WindowLabelQueue::Fits(0.5, 14.0));
    EXPECT_FALSE(WindowLabelQueue::Fits(0.5, 14.5));
    EXPECT_FALSE(WindowLabelQueue::Fits(0.0, 1.0));
    EXPECT_FALSE(WindowLabelQueue::Fits(1.0, 0.5));
    std::uint32_t seed = 541u;
    auto next = [&seed](std::uint32_t n)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (const double least : {0.0857, 0.25, 1.0})
        for (const double spread : {1.0, 1.4, 27.5})
        {
            SCOPED_TRACE(testing::Message() << "least " << least << " spread " << spread);
            const double most = least * spread;
            WindowLabelQueue queue(least, most);
            std::vector<Label> queued; // what the queue holds, in no order
            std::vector<int> taken;
            std::int32_t slot = 0;
            auto push = [&](double cost)
            {
                queue.Push(Label{cost, slot});
                queued.push_back(Label{cost, slot++});
            };
            push(most * 0.5);
            push(0.0);
            while (!queue.Empty() && slot < 5000)
            {
                const Label top = queue.Top();
                queue.Pop();
                const auto at =
                    std::find_if(queued.begin(), queued.end(),
                                 [&top](const Label& label) { return label.slot == top.slot; });
                ASSERT_NE(at, queued.end());
                queued.erase(at);
                for (const Label& other : queued)
                    ASSERT_LT(top.cost, other.cost + least) << "slot " << top.slot;
                EXPECT_LE(queue.Floor(), top.cost);
                taken.push_back(top.slot);
                // A front of some tens to hundreds of labels, as a search keeps.
                const std::uint32_t pushes = queued.size() < 50 ? 2 : queued.size() > 200 ? 0 : next(3);
                for (std::uint32_t i = 0; i < pushes; ++i)
                {
                    const std::uint32_t kind = next(4);
                    const double step = kind == 0   ? least
                                        : kind == 1 ? most
                                                    : least + (most - least) * next(1000) / 1000.0;
                    push(top.cost + step);
                }
            }
            while (!queue.Empty())
            {
                taken.push_back(queue.Top().slot);
                queue.Pop();
            }
            std::sort(taken.begin(), taken.end());
            ASSERT_EQ(taken.size(), static_cast<std::size_t>(slot));
            for (std::int32_t s = 0; s < slot; ++s)
                ASSERT_EQ(taken[static_cast<std::size_t>(s)], s);
        }
}
} // namespace
} // namespace rovadel::host::solver
