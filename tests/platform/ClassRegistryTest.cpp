/*
 * Tests the class registry through the COM activation calls: a class id and a programmatic id are
 * bound to a creator function, and then instances, factories and id lookups are asked for by id.
 * The tests share one small reference-counted object and register it under the same id, so they
 * depend on each registration being gone when its scope ends. One test writes its keys to the
 * registry store instead and deletes them by hand. The last one registers without a scope, checks
 * how nested scopes replace and put back the entry, and ends with the id unregistered.
 */
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/RegString.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{
// Ids of the test's own: a library the test program loads may register its classes on load (the
// host's object array, whose ids these were, is registered whenever the host library is mapped).
constexpr CLSID kThing = rovadel::com::ParseGuid("5E0C7A12-93D4-4B61-A8F0-2C6B1D9E4F37");
// Gets no creator in any test, so the failing lookups can rely on it; the registry store test uses
// it to prove that an answer came from the stored keys.
constexpr CLSID kNobody = rovadel::com::ParseGuid("00000000-1111-2222-3333-444444444444");

struct IThing : IUnknown
{
    ROVADEL_INTERFACE(IThing, "7A3D2E91-0B6C-4F58-9E14-D5C8A0B2F663");
    virtual int Value() = 0;
};

// Lives on the heap only: the count starts at one, and the last Release deletes the object.
class Thing final : public IThing
{
  public:
    // One pointer serves both ids because IThing derives singly from IUnknown. Success adds a
    // reference that the caller must release; any other id nulls the output, so the caller never
    // keeps a stale pointer.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IidOf<IUnknown>() || riid == IidOf<IThing>())
        {
            *ppv = static_cast<IThing*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        // The result of the decrement is kept and tested rather than m_count read again: once the
        // count is lowered, another thread may drop the last reference and the object be gone.
        const ULONG n = --m_count;
        if (n == 0)
            delete this;
        return n;
    }
    int Value() override { return 42; }

  private:
    // Private, so that only Release can destroy the object; a local variable or an outside delete
    // does not compile.
    ~Thing() override = default;
    std::atomic<ULONG> m_count{1};
};

// The count goes 1 from new, 2 after a successful query, 1 after Release, which leaves the caller
// the only owner. If the query fails, the same Release takes it from 1 to 0 and frees the object.
// The outer object is ignored, so a refusal to aggregate cannot come from here.
HRESULT CreateThing(IUnknown*, REFIID riid, void** ppv)
{
    auto* thing = new Thing();
    const HRESULT hr = thing->QueryInterface(riid, ppv);
    thing->Release();
    return hr;
}

TEST(ClassRegistry, CreatesARegisteredClass)
{
    rovadel::com::ScopedClassRegistration registration(kThing, u"tovuRovadel.Thing.1", CreateThing);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(QmCreateInstance(kThing, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), unknown.PutVoid()),
              S_OK);
    // The object answers E_NOINTERFACE for everything but its two ids, so OleRun has to accept an
    // object that has no running state of its own.
    ASSERT_EQ(OleRun(unknown.Get()), S_OK);
    ComPtr<IThing> thing = unknown.As<IThing>();
    ASSERT_TRUE(thing);
    EXPECT_EQ(thing->Value(), 42);
}

TEST(ClassRegistry, UnknownClassIsNotAvailable)
{
    // Starts as a non-null value that is never dereferenced, so the null check below proves that
    // the failing call cleared it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kNobody, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), &p),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CoGetClassObject(kNobody, CLSCTX_ALL, nullptr, IidOf<IClassFactory>(), &p),
              CLASS_E_CLASSNOTAVAILABLE);
    {
        rovadel::com::ScopedClassRegistration registration(kThing, u"", CreateThing);
        EXPECT_TRUE(rovadel::com::IsClassRegistered(kThing));
    }
    EXPECT_FALSE(rovadel::com::IsClassRegistered(kThing));
    EXPECT_EQ(QmCreateInstance(kThing, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), &p),
              CLASS_E_CLASSNOTAVAILABLE);
}

TEST(ClassRegistry, AggregationNeedsIUnknown)
{
    rovadel::com::ScopedClassRegistration registration(kThing, u"", CreateThing);
    ComPtr<IUnknown> probe;
    // Created directly and used only as a non-null outer object for the call below.
    ASSERT_EQ(CreateThing(nullptr, IidOf<IUnknown>(), probe.PutVoid()), S_OK);
    void* p = nullptr;
    // COM lets an aggregated object be created only through IUnknown, so asking for IThing
    // together with an outer object must fail.
    EXPECT_EQ(CoCreateInstance(kThing, probe.Get(), CLSCTX_ALL, IidOf<IThing>(), &p),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
}

TEST(ClassRegistry, ProgIdBothWays)
{
    rovadel::com::ScopedClassRegistration registration(kThing, u"tovuRovadel.Thing.1", CreateThing);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kThing, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"tovuRovadel.Thing.1");
    // The text was allocated for the caller, who frees it with the COM task allocator once it has
    // been compared.
    CoTaskMemFree(progId);
    CLSID clsid{};
    // The case differs from the registered text on purpose: the lookup must ignore it.
    ASSERT_EQ(CLSIDFromProgID(u"TOVUROVADEL.thing.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kThing);
    EXPECT_EQ(CLSIDFromProgID(u"tovuRovadel.Nothing", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(ProgIDFromCLSID(kNobody, &progId), REGDB_E_CLASSNOTREG);
}

TEST(ClassRegistry, ProgIdOfAClassRegisteredOnlyInTheRegistryStore)
{
    // Self-registration writes CLSID\{G}\ProgID and <ProgID>\CLSID; the answers come from there
    // for a class that is not in the process's class registry.
    const std::u16string guid = rovadel::com::GuidToText(kNobody);
    ASSERT_TRUE(qm::SetRegString(HKEY_CLASSES_ROOT, u"CLSID\\" + guid + u"\\ProgID", u"",
                                 u"tovuRovadel.Stored.1"));
    ASSERT_TRUE(qm::SetRegString(HKEY_CLASSES_ROOT, u"tovuRovadel.Stored.1\\CLSID", u"", guid));
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kNobody, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"tovuRovadel.Stored.1");
    CoTaskMemFree(progId);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"tovuRovadel.Stored.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kNobody);
    HKEY classes = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_WRITE, &classes), ERROR_SUCCESS);
    // RegDeleteKeyW refuses a key that still has subkeys, so each child is deleted before its
    // parent.
    RegDeleteKeyW(classes, (u"CLSID\\" + guid + u"\\ProgID").c_str());
    RegDeleteKeyW(classes, (u"CLSID\\" + guid).c_str());
    RegDeleteKeyW(classes, u"tovuRovadel.Stored.1\\CLSID");
    RegDeleteKeyW(classes, u"tovuRovadel.Stored.1");
    RegCloseKey(classes);
    // Confirms that the cleanup worked and that the id is unknown again for the other tests.
    EXPECT_EQ(ProgIDFromCLSID(kNobody, &progId), REGDB_E_CLASSNOTREG);
}

TEST(ClassRegistry, FactoryIsHandedOutAndCounted)
{
    rovadel::com::ScopedClassRegistration registration(kThing, u"", CreateThing);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(kThing, CLSCTX_INPROC_SERVER, nullptr, IidOf<IClassFactory>(),
                               factory.PutVoid()),
              S_OK);
    ComPtr<IThing> thing;
    ASSERT_EQ(factory->CreateInstance(nullptr, IidOf<IThing>(), thing.PutVoid()), S_OK);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(thing->Value(), 42);
}

// A scoped registration over a class registered before (as a test's stand-in over a module's
// class) put nothing back, so the class was gone for the rest of the process.
TEST(ClassRegistry, AScopedRegistrationPutsBackTheClassItReplacedAndRemovesOnlyItsOwn)
{
    using rovadel::com::ScopedClassRegistration;
    int own = 0;
    int scoped = 0;
    // Wraps CreateThing so that each registration raises the counter it was given, which shows
    // whose creator ran. The counter is captured by reference and must outlive the registration.
    const auto counting = [](int& made)
    {
        return [&made](IUnknown* outer, REFIID riid, void** ppv)
        {
            ++made;
            return CreateThing(outer, riid, ppv);
        };
    };
    // The new object is released on return; only the result and the raised counter remain.
    const auto create = []
    {
        ComPtr<IUnknown> unknown;
        return QmCreateInstance(kThing, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), unknown.PutVoid());
    };
    const auto progId = []
    {
        LPOLESTR text = nullptr;
        if (ProgIDFromCLSID(kThing, &text) != S_OK)
            return std::u16string();
        std::u16string out(text);
        CoTaskMemFree(text);
        return out;
    };
    ASSERT_EQ(rovadel::com::RegisterClassCreator(kThing, u"tovuRovadel.Thing.1", counting(own)),
              S_OK);
    {
        ScopedClassRegistration outer(kThing, u"Test.Outer", counting(scoped));
        {
            ScopedClassRegistration inner(kThing, u"Test.Inner", counting(scoped));
            EXPECT_EQ(progId(), u"Test.Inner");
        }
        // The inner scope has ended and must have put back the outer entry, not the one registered
        // first.
        EXPECT_EQ(progId(), u"Test.Outer");
        EXPECT_EQ(create(), S_OK);
    }
    EXPECT_EQ(progId(), u"tovuRovadel.Thing.1");
    EXPECT_EQ(create(), S_OK);
    // One creation ran while the outer scope was active and one after it ended, hence one count
    // each; the inner creator was never asked.
    EXPECT_EQ(1, own);
    EXPECT_EQ(1, scoped);

    // A class registered anew or removed inside the scope stays as it was made then.
    {
        ScopedClassRegistration replaced(kThing, u"Test.Replaced", counting(scoped));
        // Replaces the entry while the scope is still open. The scope's end must notice that the
        // entry is no longer its own and leave it alone.
        ASSERT_EQ(rovadel::com::RegisterClassCreator(kThing, u"Test.Later", counting(own)), S_OK);
    }
    EXPECT_EQ(progId(), u"Test.Later");
    {
        ScopedClassRegistration removed(kThing, u"Test.Removed", counting(scoped));
        // Here nothing is left for the scope to remove, and it must not bring Test.Later back
        // either.
        EXPECT_EQ(rovadel::com::UnregisterClass(kThing), S_OK);
    }
    EXPECT_FALSE(rovadel::com::IsClassRegistered(kThing));
}
} // namespace
