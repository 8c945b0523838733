// Counted objects: faces, members with parents, wrapped objects and counted pairs.

#include "core/CMyUnkMember.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnkWrap.h"
#include "core/CMyUnknown.h"
#include "core/Ensure.h"
#include "core/ObjectBlocks.h"

#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

struct Tracker
{
    int destroyed = 0;
};

// A counted interface: GetUnknown is its last operation.
class CNodeI
{
  public:
    virtual int GetValue() const = 0;
    virtual CMyUnkPtr<CNodeI>& Next() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CNodeI() = default;
};

class CNodeIm : public CNodeI
{
  public:
    CNodeIm(int value, Tracker* tracker) : m_value(value), m_tracker(tracker) {}
    ~CNodeIm() override { ++m_tracker->destroyed; }
    int GetValue() const override { return m_value; }
    CMyUnkPtr<CNodeI>& Next() override { return m_next; }

  private:
    int m_value;
    Tracker* m_tracker;
    CMyUnkPtr<CNodeI> m_next;
};

CMyUnkPtr<CNodeI> MakeNode(int value, Tracker& tracker)
{
    return MakeMyUnk<CNodeIm>(value, &tracker);
}

// An owner whose face is its own count (it deletes itself at 0) and which embeds a static
// member: the member's face lives inside the owner's storage.
class COwner : public CMyUnknownImpl
{
  public:
    class CChild
    {
      public:
        int answer = 42;
    };

    explicit COwner(Tracker* tracker)
        : m_tracker(tracker), m_childFace(&m_child, this, /*isStatic=*/true)
    {
    }
    ~COwner() override { ++m_tracker->destroyed; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = CMyUnknownImpl::Release();
        if (left == 0)
            delete this;
        return left;
    }
    CMyUnkPtr<CChild> GetChild() { return CMyUnkPtr<CChild>(&m_childFace, &m_child); }
    CMyUnkMember<CChild>& ChildFace() { return m_childFace; }

  private:
    Tracker* m_tracker;
    CChild m_child;
    CMyUnkMember<CChild> m_childFace;
};

TEST(CMyUnkWrap, PairHoldsOneCountAndLastReleaseDeletesTheBlock)
{
    Tracker tracker;
    {
        CMyUnkPtr<CNodeI> a = MakeNode(7, tracker);
        EXPECT_EQ(a->GetUnknown()->GetRefCount(), 1u);
        {
            CMyUnkPtr<CNodeI> b = a; // NOLINT(performance-unnecessary-copy-initialization)
            EXPECT_EQ(a->GetUnknown()->GetRefCount(), 2u);
            CMyUnkPtr<CNodeI> c(a.Get()); // from the bare interface: face by GetUnknown
            EXPECT_EQ(a->GetUnknown()->GetRefCount(), 3u);
            EXPECT_EQ(c.GetUnk(), a.GetUnk());
        }
        EXPECT_EQ(a->GetUnknown()->GetRefCount(), 1u);
        EXPECT_EQ(tracker.destroyed, 0);
    }
    EXPECT_EQ(tracker.destroyed, 1);
}

// Kept blocks: objects of every size live whole, whether their block was kept or not, and one
// released on another thread than it was made on goes to that thread's blocks.
TEST(CMyUnkWrap, BlocksOfEverySizeAreWholeAndMayBeGivenBackOnAnotherThread)
{
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (int round = 0; round < 2; ++round)
    {
        for (std::size_t size = 1; size <= 600; size += 7)
        {
            auto* block = static_cast<unsigned char*>(rovadel::core::TakeObjectBlock(size));
            std::memset(block, static_cast<int>(size & 0xff), size);
            blocks.emplace_back(block, size);
        }
        for (const auto& [block, size] : blocks)
        {
            EXPECT_EQ(block[size - 1], static_cast<unsigned char>(size & 0xff));
            rovadel::core::GiveObjectBlock(block, size);
        }
        blocks.clear();
    }

    Tracker tracker;
    std::vector<CMyUnkPtr<CNodeI>> made;
    std::thread maker(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                made.push_back(MakeMyUnk<CNodeIm>(i, &tracker));
        });
    maker.join();
    int sum = 0;
    for (const CMyUnkPtr<CNodeI>& node : made)
        sum += node->GetValue();
    EXPECT_EQ(sum, 4950);
    made.clear();
    EXPECT_EQ(tracker.destroyed, 100);
    CMyUnkPtr<CNodeI> again = MakeMyUnk<CNodeIm>(7, &tracker);
    EXPECT_EQ(again->GetValue(), 7);
}

// Blocks cut from slabs: many live at once, across several slabs and every size, never overlap;
// those of a thread that has ended, live or given back, serve the threads that run on.
TEST(CMyUnkWrap, LiveBlocksNeverOverlapAndOutliveTheThreadTheyWereTakenOn)
{
    struct SLive
    {
        unsigned char* block;
        std::size_t size;
        unsigned char mark;
    };
    const auto takeMany = [](std::vector<SLive>& live, int rounds)
    {
        for (int round = 0; round < rounds; ++round)
            for (std::size_t size = 1; size <= 520; size += 13)
            {
                auto* block = static_cast<unsigned char*>(rovadel::core::TakeObjectBlock(size));
                const auto mark = static_cast<unsigned char>(live.size() * 31 + 7);
                std::memset(block, mark, size);
                live.push_back({block, size, mark});
            }
    };
    const auto intact = [](const std::vector<SLive>& live)
    {
        for (const SLive& l : live)
            for (std::size_t i = 0; i < l.size; ++i)
                if (l.block[i] != l.mark)
                    return false;
        return true;
    };

    std::vector<SLive> live;
    std::thread maker(
        [&]
        {
            std::vector<SLive> dropped;
            takeMany(dropped, 10);
            takeMany(live, 20);
            for (const SLive& l : dropped)
                rovadel::core::GiveObjectBlock(l.block, l.size);
        });
    maker.join();
    EXPECT_TRUE(intact(live));

    // The ended thread's given-back blocks and the rest of its slab go to the next thread.
    std::vector<SLive> later;
    std::thread taker([&] { takeMany(later, 40); });
    taker.join();
    EXPECT_TRUE(intact(live));
    EXPECT_TRUE(intact(later));
    for (const SLive& l : live)
        rovadel::core::GiveObjectBlock(l.block, l.size);
    live.clear();
    takeMany(live, 10);
    EXPECT_TRUE(intact(later));
    EXPECT_TRUE(intact(live));
    for (const std::vector<SLive>* all : {&live, &later})
        for (const SLive& l : *all)
            rovadel::core::GiveObjectBlock(l.block, l.size);
}

TEST(CMyUnkPtr, SelfAssignmentKeepsTheCount)
{
    Tracker tracker;
    CMyUnkPtr<CNodeI> a = MakeNode(1, tracker);
    CMyUnkPtr<CNodeI>& alias = a;
    a = alias;
    a.Assign(alias);
    EXPECT_EQ(a->GetUnknown()->GetRefCount(), 1u);
    EXPECT_EQ(tracker.destroyed, 0);
}

// The source of Assign lives in the object that only the target keeps alive.
TEST(CMyUnkPtr, AssignFromPairOwnedByTheReleasedObjectStaysValid)
{
    Tracker tracker;
    CMyUnkPtr<CNodeI> head = MakeNode(1, tracker);
    head->Next() = MakeNode(2, tracker);
    head.Assign(head->Next());
    ASSERT_TRUE(head);
    EXPECT_EQ(tracker.destroyed, 1);
    EXPECT_EQ(head->GetValue(), 2);
    EXPECT_EQ(head->GetUnknown()->GetRefCount(), 1u);
    head.Reset();
    EXPECT_EQ(tracker.destroyed, 2);
}

TEST(CMyUnkPtr, OperatorAssignFromPairOwnedByTheReleasedObjectStaysValid)
{
    Tracker tracker;
    CMyUnkPtr<CNodeI> head = MakeNode(1, tracker);
    head->Next() = MakeNode(2, tracker);
    head = head->Next();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->GetValue(), 2);
    EXPECT_EQ(head->GetUnknown()->GetRefCount(), 1u);
    EXPECT_EQ(tracker.destroyed, 1);
}

TEST(CMyUnkPtr, AssignOfAnEmptyPairEmptiesAndReleases)
{
    Tracker tracker;
    CMyUnkPtr<CNodeI> a = MakeNode(1, tracker);
    CMyUnkPtr<CNodeI> empty;
    a.Assign(empty);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(a.GetUnk(), nullptr);
    EXPECT_EQ(tracker.destroyed, 1);
}

TEST(CMyUnkPtr, ReleaseOfAPairInsideTheReleasedObjectDoesNotTouchIt)
{
    // The last reference to a node lives in the node itself (a cycle broken by hand).
    Tracker tracker;
    CMyUnkPtr<CNodeI> a = MakeNode(1, tracker);
    CNodeI* raw = a.Get();
    raw->Next() = a;
    a.Reset();
    EXPECT_EQ(tracker.destroyed, 0);
    raw->Next().Release();
    EXPECT_EQ(tracker.destroyed, 1);
}

TEST(CMyUnkPtr, ConvertsToABaseInterfaceSharingTheFace)
{
    Tracker tracker;
    CMyUnkPtr<CNodeIm> impl = MakeMyUnk<CNodeIm>(5, &tracker);
    CMyUnkPtr<CNodeI> base = impl;
    EXPECT_EQ(base.GetUnk(), impl.GetUnk());
    EXPECT_EQ(impl.GetUnk()->GetRefCount(), 2u);
    CMyUnkPtr<CNodeI> moved = std::move(impl);
    EXPECT_EQ(moved.GetUnk()->GetRefCount(), 2u);
    EXPECT_FALSE(impl); // NOLINT(bugprone-use-after-move): moved-from pairs are empty
}

TEST(CMyUnkMember, StaticMemberSurvivesAtCountZero)
{
    int parentReleases = 0;
    struct CountingParent : CMyUnknownSmpl
    {
        int* releases;
        explicit CountingParent(int* r) : releases(r) {}
        std::uint32_t Release() override
        {
            ++*releases;
            return CMyUnknownSmpl::Release();
        }
    } parent(&parentReleases);
    int object = 3;
    CMyUnkMember<int> face(&object, &parent, /*isStatic=*/true);
    face.AddRef();
    face.AddRef();
    EXPECT_EQ(parent.GetRefCount(), 1u); // only the first reference reaches the parent
    face.Release();
    EXPECT_EQ(parentReleases, 0);
    face.Release();
    EXPECT_EQ(parentReleases, 1);
    EXPECT_EQ(face.GetRefCount(), 0u);
    EXPECT_EQ(face.GetObject(), &object);
    EXPECT_EQ(parent.GetRefCount(), 0u);
}

TEST(CMyUnkMember, LastReleaseOfOwnedMemberReleasesParentOnceThenDeletes)
{
    Tracker tracker;
    CMyUnkPtr<CNodeI> owner = MakeNode(1, tracker);
    auto* child = new CMyUnkWrap<CNodeIm>(2, &tracker);
    child->GetMember().SetParent(owner.GetUnk());
    {
        CMyUnkPtr<CNodeI> held(child);
        CMyUnkPtr<CNodeI> second = held; // NOLINT(performance-unnecessary-copy-initialization)
        EXPECT_EQ(owner.GetUnk()->GetRefCount(), 2u);
    }
    EXPECT_EQ(tracker.destroyed, 1); // the member, not the owner
    EXPECT_EQ(owner.GetUnk()->GetRefCount(), 1u);
}

// The member's face is inside its owner; the member's last release releases the owner's last
// reference, which frees the face's storage. Nothing of the face may be read afterwards.
TEST(CMyUnkMember, ReleaseDoesNotReadTheFaceAfterTheParentFreedIt)
{
    Tracker tracker;
    auto* owner = new COwner(&tracker);
    owner->AddRef();
    CMyUnkPtr<COwner::CChild> child = owner->GetChild();
    EXPECT_EQ(owner->GetRefCount(), 2u);
    owner->Release(); // the child keeps the owner alive now
    EXPECT_EQ(tracker.destroyed, 0);
    EXPECT_EQ(child->answer, 42);
    child.Reset();
    EXPECT_EQ(tracker.destroyed, 1);
}

TEST(CMyUnknownSmpl, CountsWithoutDeleting)
{
    CMyUnknownSmpl face;
    EXPECT_EQ(face.AddRef(), 1u);
    EXPECT_EQ(face.AddRef(), 2u);
    face.Release();
    face.Release();
    EXPECT_EQ(face.GetRefCount(), 0u);
    CMyUnknownSmpl copy(face);
    face.AddRef();
    CMyUnknownSmpl copy2(face);
    EXPECT_EQ(copy2.GetRefCount(), 0u); // a copied object starts without references
}

TEST(CMyUnknownIPtr, CountsItsFaceAndIgnoresSelfAssignment)
{
    CMyUnknownSmpl a;
    CMyUnknownSmpl b;
    {
        CMyUnknownIPtr p(&a);
        EXPECT_EQ(a.GetRefCount(), 1u);
        const CMyUnknownIPtr& alias = p;
        p = alias;
        EXPECT_EQ(a.GetRefCount(), 1u);
        p = &b;
        EXPECT_EQ(a.GetRefCount(), 0u);
        EXPECT_EQ(b.GetRefCount(), 1u);
    }
    EXPECT_EQ(b.GetRefCount(), 0u);
}

struct EnsureCase
{
    const char* name;
    void (*call)(bool);
    const char* message; // null: std::bad_alloc
};

TEST(Ensure, FalseConditionsThrowTheFrameworkExceptions)
{
    const EnsureCase cases[] = {
        {"Ensure", &Ensure, "Generic exception"},
        {"EnsureImplemented", &EnsureImplemented, "Not implemented"},
        {"EnsureAllocated", &EnsureAllocated, nullptr},
    };
    for (const EnsureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW(c.call(true));
        if (c.message == nullptr)
            EXPECT_THROW(c.call(false), std::bad_alloc);
        else
        {
            try
            {
                c.call(false);
                ADD_FAILURE() << "no exception";
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
    }
    EXPECT_THROW(ThrowNotImplemented(), std::runtime_error);
}

} // namespace
