// The COM base: identity, counting, the shared interfaces and their tear-offs, aggregation.

#include "TestObjects.h"
#include "com/ClassFactory.h"
#include "com/IClassID.h"
#include "com/Module.h"
#include "platform/com/Automation.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>
#include <string>

using namespace comtest;
using rovadel::com::ClassFactory;
using rovadel::com::ModuleObjectCount;

namespace
{
// Checks the COM base with the small classes of TestObjects.h: what QueryInterface answers, how
// tear-offs keep their owner alive, what the last release does, and how an aggregated object hands
// identity and counting to its outer object. NewThing creates objects through ClassFactory, and
// Outer plays the controlling object in the aggregation tests. Lifetimes are observed through
// ModuleObjectCount and the global release counter, which carry over from test to test, so the
// tests note the values first and compare differences.
ComPtr<ITestThing> NewThing()
{
    ComPtr<ITestThing> thing;
    EXPECT_EQ(
        ClassFactory<TestThing>::CreateInstance(nullptr, IidOf<ITestThing>(), thing.PutVoid()),
        S_OK);
    return thing;
}

// COM defines identity by the pointer answered for IUnknown. Other interface pointers of one
// object may differ in address, so comparing them directly proves nothing.
ComPtr<IUnknown> IdentityOf(IUnknown* p)
{
    ComPtr<IUnknown> identity;
    EXPECT_EQ(p->QueryInterface(IidOf<IUnknown>(), identity.PutVoid()), S_OK);
    return identity;
}

// A hand-written outer object that aggregates a TestThing and exposes its ITestThing.
class Outer final : public IUnknown
{
  public:
    HRESULT Aggregate(REFIID riid)
    {
        // Passing this object as the outer one makes the inner faces delegate to it. The pointer
        // kept in m_inner is the inner object's own IUnknown, which does not delegate; otherwise
        // it would add to this object's own count.
        return ClassFactory<TestThing>::CreateInstance(this, riid, m_inner.PutVoid());
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown is answered here and not forwarded, or clients would see the inner object's
        // identity instead of this one.
        if (riid == IidOf<IUnknown>())
        {
            AddRef();
            *ppv = static_cast<IUnknown*>(this);
            return S_OK;
        }
        return m_inner ? m_inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        return --m_count; // lives on the test's stack
    }
    ULONG Count() const { return m_count; }
    // Lets a test end the inner object's life while the outer one still exists, so the live count
    // can be checked. Interfaces obtained from the inner object must be released first.
    void DropInner() { m_inner.Reset(); }
    IUnknown* Inner() const { return m_inner.Get(); }

  private:
    // The first count stands for the test itself, so a count of 2 means exactly one interface is
    // held.
    ULONG m_count = 1;
    ComPtr<IUnknown> m_inner;
};
} // namespace

TEST(Unknown, EveryInterfaceAnswersTheSameIdentity)
{
    ComPtr<ITestThing> thing = NewThing();
    ComPtr<ITestOther> other = thing.As<ITestOther>();
    ASSERT_TRUE(other);
    ComPtr<IClassID> classId = thing.As<IClassID>();
    ASSERT_TRUE(classId);
    EXPECT_EQ(IdentityOf(thing.Get()), IdentityOf(other.Get()));
    EXPECT_EQ(IdentityOf(thing.Get()), IdentityOf(classId.Get()));
    std::int32_t doubled = 0;
    ASSERT_EQ(other->Twice(21, &doubled), S_OK);
    EXPECT_EQ(doubled, 42);
}

TEST(Unknown, QueryInterfaceRefusesUnknownIidsAndNullOut)
{
    ComPtr<ITestThing> thing = NewThing();
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(thing->QueryInterface(IidOf<INotImplemented>(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The interface asked for is one the object has, so the refusal can only be due to the null
    // out pointer.
    EXPECT_EQ(thing->QueryInterface(IidOf<ITestOther>(), nullptr), E_POINTER);
}

TEST(Unknown, SupportErrorInfoOnlyForClassesWithAnErrorSource)
{
    ComPtr<ITestThing> plain;
    ASSERT_EQ(
        ClassFactory<PlainThing>::CreateInstance(nullptr, IidOf<ITestThing>(), plain.PutVoid()),
        S_OK);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(plain->QueryInterface(IidOf<ISupportErrorInfo>(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    ComPtr<ITestThing> thing = NewThing();
    ComPtr<ISupportErrorInfo> support = thing.As<ISupportErrorInfo>();
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IidOf<ITestThing>()), S_OK);
    // Even an interface the object lacks is answered with S_OK: the answer covers the whole class
    // and does not depend on the interface asked about.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IidOf<INotImplemented>()), S_OK);
    EXPECT_EQ(IdentityOf(support.Get()), IdentityOf(thing.Get()));
}

TEST(Unknown, EachClassIdQueryGivesANewTearOffThatKeepsTheOwnerAlive)
{
    const std::int32_t before = ModuleObjectCount();
    const int releasedBefore = g_finalReleases;
    ComPtr<ITestThing> thing = NewThing();
    ComPtr<IClassID> first = thing.As<IClassID>();
    ComPtr<IClassID> second = thing.As<IClassID>();
    ASSERT_TRUE(first && second);
    // Each query makes a separate tear-off, so the pointers differ although both belong to one
    // object.
    EXPECT_NE(first.Get(), second.Get());

    thing.Reset();
    first.Reset();
    // Only the second tear-off is still held, yet the count is one above the start: the owner is
    // alive, and the tear-off is not counted as an object of its own.
    EXPECT_EQ(ModuleObjectCount(), before + 1);
    CLSID classId{};
    ASSERT_EQ(second->get_CLSID(&classId), S_OK);
    EXPECT_EQ(classId, kClsidTestThing);
    EXPECT_EQ(g_finalReleases, releasedBefore);

    // Dropping the last tear-off releases the owner, and its final-release hook runs exactly once.
    second.Reset();
    EXPECT_EQ(ModuleObjectCount(), before);
    EXPECT_EQ(g_finalReleases, releasedBefore + 1);
}

TEST(Unknown, ClassWithoutClassIdFailsGetClsidInsteadOfAnsweringGarbage)
{
    ComPtr<ITestThing> plain;
    ASSERT_EQ(
        ClassFactory<PlainThing>::CreateInstance(nullptr, IidOf<ITestThing>(), plain.PutVoid()),
        S_OK);
    ComPtr<IClassID> classId = plain.As<IClassID>();
    ASSERT_TRUE(classId);
    // Starting from a real class id shows that the failing call overwrites it with the null GUID.
    CLSID out = kClsidTestThing;
    EXPECT_EQ(classId->get_CLSID(&out), E_NOTIMPL);
    EXPECT_EQ(out, GUID_NULL);
    EXPECT_EQ(classId->get_CLSID(nullptr), E_POINTER);
    BSTR progId = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(classId->get_ProgID(&progId), E_FAIL);
    EXPECT_EQ(progId, nullptr);
}

TEST(Unknown, GetProgIdAnswersTheRegisteredProgId)
{
    // The registration lasts only for this test's scope. The next test relies on the class being
    // unregistered again.
    rovadel::com::ScopedClassRegistration registration(kClsidTestThing, u"tovuRovadel.TestThing.1",
                                                       &ClassFactory<TestThing>::CreateInstance);
    ComPtr<IClassID> classId = NewThing().As<IClassID>();
    ASSERT_TRUE(classId);
    EXPECT_EQ(classId->get_ProgID(nullptr), E_POINTER);
    BSTR progId = nullptr;
    ASSERT_EQ(classId->get_ProgID(&progId), S_OK);
    EXPECT_EQ(std::u16string(progId, SysStringLen(progId)), u"tovuRovadel.TestThing.1");
    SysFreeString(progId);
}

TEST(Unknown, GetProgIdOfAnUnregisteredClassAnswersTheRegistryFailure)
{
    ComPtr<IClassID> classId = NewThing().As<IClassID>();
    BSTR progId = nullptr;
    EXPECT_EQ(classId->get_ProgID(&progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
}

TEST(Unknown, LastReleaseRunsFinalReleaseThenDestroysAndLowersTheLiveCount)
{
    const std::int32_t before = ModuleObjectCount();
    const int releasedBefore = g_finalReleases;
    // Earlier tests may have left the flag true. The destructor copies in whether the hook had
    // already run, so true below proves the order.
    g_finalReleaseBeforeDestruction = false;
    ComPtr<ITestThing> thing = NewThing();
    EXPECT_EQ(ModuleObjectCount(), before + 1);
    thing.Reset();
    EXPECT_EQ(g_finalReleases, releasedBefore + 1);
    EXPECT_TRUE(g_finalReleaseBeforeDestruction);
    EXPECT_EQ(ModuleObjectCount(), before);
}

TEST(Unknown, BaseClassNameIsUnknown)
{
    ComPtr<IUnknown> plain;
    ASSERT_EQ(ClassFactory<PlainThing>::CreateInstance(nullptr, IidOf<IUnknown>(), plain.PutVoid()),
              S_OK);
    // IUnknown of an object that is not aggregated is its own face.
    auto* internal = static_cast<rovadel::com::ITOVUInternalUnknown*>(plain.Get());
    EXPECT_EQ(std::u16string(internal->GetClassName()), u"Unknown");
}

TEST(Aggregation, InnerInterfacesRouteToTheOuterObject)
{
    const std::int32_t before = ModuleObjectCount();
    Outer outer;
    ASSERT_EQ(outer.Aggregate(IidOf<IUnknown>()), S_OK);
    ASSERT_NE(outer.Inner(), nullptr);
    EXPECT_EQ(ModuleObjectCount(), before + 1);

    ComPtr<ITestThing> thing;
    ASSERT_EQ(outer.QueryInterface(IidOf<ITestThing>(), thing.PutVoid()), S_OK);
    EXPECT_EQ(outer.Count(), 2u); // the inner face's AddRef reached the outer object
    ComPtr<IUnknown> identity;
    // Asking an inner face for IUnknown has to lead to the outer object, as a client must not
    // notice that two objects are involved.
    ASSERT_EQ(thing->QueryInterface(IidOf<IUnknown>(), identity.PutVoid()), S_OK);
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    identity.Reset();

    // The error-info tear-off of an aggregated object keeps the outer identity too.
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(thing->QueryInterface(IidOf<ISupportErrorInfo>(), support.PutVoid()), S_OK);
    ASSERT_EQ(support->QueryInterface(IidOf<IUnknown>(), identity.PutVoid()), S_OK);
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    identity.Reset();
    support.Reset();
    thing.Reset();
    // Every interface taken from the inner object held a count on the outer one. Back at 1, none
    // was leaked, and the inner object can be dropped.
    EXPECT_EQ(outer.Count(), 1u);

    outer.DropInner();
    EXPECT_EQ(ModuleObjectCount(), before);
}

TEST(Aggregation, NonIUnknownIidIsRefused)
{
    const std::int32_t before = ModuleObjectCount();
    Outer outer;
    EXPECT_EQ(outer.Aggregate(IidOf<IClassFactory>()), CLASS_E_NOAGGREGATION);
    // TestThing does have ITestThing, so the refusal comes from the aggregation rule: an outer
    // object may ask only for IUnknown at creation, as it needs the pointer that does not
    // delegate.
    EXPECT_EQ(outer.Aggregate(IidOf<ITestThing>()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(outer.Inner(), nullptr);
    // An unchanged count shows that the refused attempts left no half-made object behind.
    EXPECT_EQ(ModuleObjectCount(), before);
}
