#pragma once

// The priority queues of the solver's least-cost searches.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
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

// A queue of labels for a search whose costs never fall: every label pushed costs at least the
// last one taken (a radix heap over the bits of the costs, which order non-negative doubles as
// they order as numbers). It takes the least cost first, as LabelHeap does, but pops labels of
// equal cost in an order of its own, so it serves only searches where that order decides nothing.
// Labels are filed by the highest bit where their cost differs from the last least cost; taking
// the next least refiles only the labels of its bucket, each into a lower one, so a label moves a
// few times at most while a binary heap moves it at every level.
class SteadyLabelQueue
{
  public:
    bool Empty() const noexcept { return m_size == 0; }

    void Push(const Label& label)
    {
        assert(Bits(label.cost) >= m_least);
        File(label);
        ++m_size;
    }

    // The least cost; of several, any.
    const Label& Top()
    {
        if (m_buckets[0].empty())
            Refill();
        return m_buckets[0].back();
    }

    void Pop()
    {
        if (m_buckets[0].empty())
            Refill();
        m_buckets[0].pop_back();
        --m_size;
    }

  private:
    // A cost's bits (-0 taken as 0): for costs of no sign, ordered as the costs.
    static std::uint64_t Bits(double cost) { return std::bit_cast<std::uint64_t>(cost + 0.0); }
    std::size_t BucketOf(std::uint64_t bits) const
    {
        return bits == m_least ? 0
                               : 64 - static_cast<std::size_t>(std::countl_zero(bits ^ m_least));
    }
    void File(const Label& label)
    {
        const std::size_t b = BucketOf(Bits(label.cost));
        m_buckets[b].push_back(label);
        if (b > 0)
            m_filled |= std::uint64_t{1} << (b - 1);
    }
    // Bucket 0 is empty: the least of the first bucket that is not becomes the least, and that
    // bucket's labels go to lower ones (the least's into bucket 0).
    void Refill()
    {
        const auto b = static_cast<std::size_t>(std::countr_zero(m_filled)) + 1;
        std::vector<Label>& from = m_buckets[b];
        std::uint64_t least = Bits(from.front().cost);
        for (const Label& label : from)
            least = std::min(least, Bits(label.cost));
        m_least = least;
        m_filled &= ~(std::uint64_t{1} << (b - 1));
        for (const Label& label : from)
            File(label);
        from.clear();
    }

    std::array<std::vector<Label>, 65> m_buckets;
    std::uint64_t m_filled = 0; // bit b - 1: bucket b holds labels
    std::uint64_t m_least = 0;
    std::size_t m_size = 0;
};

// A queue of labels for a search whose every step adds at least `least` and at most `most` to the
// cost (Dial's buckets): labels are filed in buckets of costs `least / 2` wide, kept in a ring, and
// those of one bucket are taken last pushed first. A label is so taken only while every label
// still queued, and so every label still to come, costs more than it less `least`: none can reach
// its slot as cheaply, so a search settles what it takes as it does taking labels in cost order,
// though labels less than `least` apart may come out of that order. The ring holds the buckets
// between a cost and that cost plus `most`: the queue fits steps that vary little (Fits), as on a
// city grid of like blocks.
class WindowLabelQueue
{
  public:
    static constexpr std::size_t kRing = 64;
    static bool Fits(double least, double most)
    {
        return least > 0.0 && most >= least && most / least <= (kRing - 8) / 2.0;
    }
    WindowLabelQueue(double least, double most)
        : m_width(least / 2), m_perBucket(2 / least)
    {
        assert(Fits(least, most));
    }

    bool Empty() const noexcept { return m_size == 0; }

    void Push(const Label& label)
    {
        const std::uint64_t b = std::max(Bucket(label.cost), m_current);
        assert(b - m_current < kRing);
        m_ring[b % kRing].push_back(label);
        m_filled |= std::uint64_t{1} << (b % kRing);
        ++m_size;
    }

    // A label of the first bucket that holds any.
    const Label& Top()
    {
        if (m_ring[m_current % kRing].empty())
            Advance();
        return m_ring[m_current % kRing].back();
    }

    void Pop()
    {
        if (m_ring[m_current % kRing].empty())
            Advance();
        std::vector<Label>& bucket = m_ring[m_current % kRing];
        bucket.pop_back();
        if (bucket.empty())
            m_filled &= ~(std::uint64_t{1} << (m_current % kRing));
        --m_size;
    }

    // No label queued costs less: the start of the bucket labels are taken from, less a margin
    // over the rounding of the buckets' bounds.
    double Floor() const noexcept
    {
        return static_cast<double>(m_current) * m_width * (1.0 - 1e-12);
    }

  private:
    std::uint64_t Bucket(double cost) const
    {
        return static_cast<std::uint64_t>(cost * m_perBucket);
    }
    // The current bucket is empty: the next that is not becomes the current one.
    void Advance()
    {
        const auto at = static_cast<int>(m_current % kRing);
        m_current += static_cast<std::uint64_t>(std::countr_zero(std::rotr(m_filled, at)));
    }

    std::array<std::vector<Label>, kRing> m_ring;
    std::uint64_t m_filled = 0;  // bit b: ring bucket b holds labels
    std::uint64_t m_current = 0; // the bucket labels are taken from, counted from cost 0
    double m_width;
    double m_perBucket;
    std::size_t m_size = 0;
};
} // namespace rovadel::host::solver
