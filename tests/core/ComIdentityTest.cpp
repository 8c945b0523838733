// COM identity and query-assignment at the host boundary.

#include "core/ComIdentity.h"

#include <gtest/gtest.h>

namespace
{

struct ITable : IUnknown
{
    ROVADEL_INTERFACE(ITable, "FCB01CB5-9F0B-11D0-BEC7-00805F7C4268");
};

struct IOther : IUnknown
{
    ROVADEL_INTERFACE(IOther, "2D463633-4EE1-4A38-99BF-C62E2F7E3F74");
};

// One object with two interfaces; it can be told to refuse ITable or every query.
class CTwoFaced final : public ITable, public IOther
{
  public:
    bool refuseTable = false;
    bool refuseAll = false;
    ULONG refs = 1;

    // Queries for IUnknown and ITable both answer with the ITable base, so an IUnknown query gives
    // one address whichever interface it is made through. Identity comparison rests on that. The
    // out pointer is cleared first, so a refused query leaves null and adds no count.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (refuseAll)
            return E_NOINTERFACE;
        // refuseTable turns away ITable alone; IUnknown and IOther still answer.
        if (riid == IidOf<IUnknown>() || (riid == IidOf<ITable>() && !refuseTable))
            *ppv = static_cast<ITable*>(this);
        else if (riid == IidOf<IOther>())
            *ppv = static_cast<IOther*>(this);
        else
            return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching 0 deletes nothing, so the objects can live on the stack and their counts stay
    // readable.
    ULONG Release() override { return --refs; }
};

TEST(IsSameComObject, AnswersByIdentity)
{
    CTwoFaced one;
    CTwoFaced two;
    // Each interface base has its own IUnknown at its own address, so oneTable and oneOther differ
    // as raw pointers although the object is one.
    IUnknown* oneTable = static_cast<ITable*>(&one);
    IUnknown* oneOther = static_cast<IOther*>(&one);
    IUnknown* twoTable = static_cast<ITable*>(&two);
    struct Case
    {
        const char* name;
        IUnknown* a;
        IUnknown* b;
        bool same;
    };
    const Case cases[] = {
        {"two interfaces of one object", oneTable, oneOther, true},
        {"null and null", nullptr, nullptr, true},
        {"null and an object", nullptr, oneOther, false},
        {"an object and null", oneTable, nullptr, false},
        {"two objects", oneTable, twoTable, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSameComObject(c.a, c.b), c.same);
    }
    EXPECT_EQ(one.refs, 1u); // every obtained pointer was released
    EXPECT_EQ(two.refs, 1u);
}

TEST(IsSameComObject, TwoObjectsThatRefuseTheQueryAreNotTheSame)
{
    CTwoFaced one;
    CTwoFaced two;
    one.refuseAll = two.refuseAll = true;
    // Neither object yields an identity pointer here, and two failed queries must not pass for two
    // equal answers.
    EXPECT_FALSE(IsSameComObject(static_cast<ITable*>(&one), static_cast<ITable*>(&two)));
}

TEST(QueryInterfaceAssign, EmptySourceAnswersNoInterfaceAndEmptiesTarget)
{
    CTwoFaced old;
    ComPtr<ITable> target(static_cast<ITable*>(&old));
    ComPtr<IOther> source;
    EXPECT_EQ(QueryInterfaceAssign(target, source), E_NOINTERFACE);
    EXPECT_FALSE(target);
    // Constructing target raised the count from 1 to 2; emptying it brings it back.
    EXPECT_EQ(old.refs, 1u);
}

TEST(QueryInterfaceAssign, QueriesTheSourceAndEmptiesIt)
{
    CTwoFaced object;
    ComPtr<ITable> target;
    ComPtr<IOther> source(static_cast<IOther*>(&object));
    EXPECT_EQ(QueryInterfaceAssign(target, source), S_OK);
    EXPECT_EQ(target.Get(), static_cast<ITable*>(&object));
    EXPECT_FALSE(source);
    // The source made it 2, the query 3, and emptying the source leaves 2.
    EXPECT_EQ(object.refs, 2u); // the original plus the target's
}

TEST(QueryInterfaceAssign, FailedQueryLeavesTargetEmpty)
{
    CTwoFaced old;
    CTwoFaced object;
    object.refuseTable = true;
    ComPtr<ITable> target(static_cast<ITable*>(&old));
    ComPtr<IOther> source(static_cast<IOther*>(&object));
    EXPECT_EQ(QueryInterfaceAssign(target, source), E_NOINTERFACE);
    EXPECT_FALSE(target);
    EXPECT_FALSE(source);
    EXPECT_EQ(old.refs, 1u);
    // The source gives up its reference even though the query failed: 2 back to 1.
    EXPECT_EQ(object.refs, 1u);
}

} // namespace
