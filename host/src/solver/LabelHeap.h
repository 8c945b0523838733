#pragma once

// The priority queue of the solver's least-cost search.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rovadel::host::solver
{
// A search label: the cost at the head of a directed edge, named by the edge's search slot.
struct Label
{
    double cost;
    std::int32_t slot;
};

// A binary min-heap of labels ordered by cost alone. Among labels of equal cost the one popped
// first is decided by the heap's layout: push and pop move the labels exactly as
// std::priority_queue over std::greater<Label> does with the GNU library (pop: the hole left at
// the top sinks to a leaf along the cheaper children, the last label then rises from there).
// The path a search keeps among equal-cost paths follows its own rule (SolverGraph::Search)
// except across steps that cost nothing, where the order of this heap decides as it always did.
class LabelHeap
{
  public:
    bool Empty() const noexcept { return m_labels.empty(); }
    const Label& Top() const { return m_labels.front(); }

    void Push(const Label& label)
    {
        m_labels.push_back(label);
        SiftUp(static_cast<std::ptrdiff_t>(m_labels.size()) - 1, label);
    }

    void Pop()
    {
        const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(m_labels.size()) - 1;
        const Label last = m_labels.back();
        Label* const a = m_labels.data();
        std::ptrdiff_t hole = 0;
        std::ptrdiff_t child = 0;
        if (len < kBranchFree)
        {
            while (child < (len - 1) / 2)
            {
                child = 2 * (child + 1);
                if (a[child].cost > a[child - 1].cost)
                    --child;
                a[hole] = a[child];
                hole = child;
            }
        }
        else
        {
            while (child < (len - 1) / 2)
            {
                child = 2 * (child + 1);
                child -= a[child].cost > a[child - 1].cost ? 1 : 0;
                a[hole] = a[child];
                hole = child;
            }
        }
        if ((len & 1) == 0 && child == (len - 2) / 2)
        {
            child = 2 * (child + 1);
            a[hole] = a[child - 1];
            hole = child - 1;
        }
        SiftUp(hole, last);
        m_labels.pop_back();
    }

  private:
    // From this many labels on, the child is chosen without a branch: in a short heap the branch
    // predictor learns the search's pattern and a predicted branch is quicker; in a deep one a
    // mispredicted branch at every level costs more than the comparison it saves (measured on
    // city networks and on a grid of equal-cost blocks).
    static constexpr std::ptrdiff_t kBranchFree = 64;

    void SiftUp(std::ptrdiff_t hole, const Label& label)
    {
        Label* const a = m_labels.data();
        std::ptrdiff_t parent = (hole - 1) / 2;
        while (hole > 0 && a[parent].cost > label.cost)
        {
            a[hole] = a[parent];
            hole = parent;
            parent = (hole - 1) / 2;
        }
        a[hole] = label;
    }

    std::vector<Label> m_labels;
};
} // namespace rovadel::host::solver
