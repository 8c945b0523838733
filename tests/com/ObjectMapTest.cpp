// The object map, the class lookup, the class factories and the module's live-object count.

#include "com/ObjectMap.h"

#include "TestObjects.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/ClassLookup.h"
#include "com/Module.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace comtest;
using namespace rovadel::com;

namespace
{
// Follows a CLSID from the fixed class map, through the lookup that finds its row, to the factory
// handed out for it and the creator plugged into that row. The factory tests share one row and the
// module's single object count, so each test has to empty the row and release its objects before
// the next one runs. The lookup tests use hand-made maps or an altered copy of the module's map,
// so that it is known beforehand which entries collide. Output pointers that start as 0x1 show
// that a refused call writes null and does not merely leave the argument alone.
constexpr CLSID kUnknownClsid = ParseGuid("01234567-89AB-CDEF-0123-456789ABCDEF");
// The row the factory tests plug their test class into.
constexpr const CLSID& kTestRow = CLSID_RVDirectionsExporter;

// Plugs a creator into a row for the scope of a test.
class ScopedPlug
{
  public:
    ScopedPlug(const CLSID& clsid, ObjectCreator creator) : m_clsid(clsid)
    {
        // A fatal ASSERT returns from the function and cannot be used in a constructor, so a
        // refused plug is recorded as a failure and the test runs on.
        EXPECT_EQ(PlugClassCreator(clsid, creator), S_OK);
    }
    // A null creator empties the row again. ClassNotBuiltYetAnswersClassNotAvailableFromItsFactory
    // asserts that this same row has no creator, so a row left plugged would make it fail whenever
    // it ran later.
    ~ScopedPlug() { PlugClassCreator(m_clsid, nullptr); }
    // A copy would empty the row when it is destroyed, while the first object still counts on its
    // creator being there.
    ScopedPlug(const ScopedPlug&) = delete;
    ScopedPlug& operator=(const ScopedPlug&) = delete;

  private:
    // Held by value, so the destructor does not depend on the caller's CLSID still existing.
    CLSID m_clsid;
};

// A failed lookup is only recorded, because ASSERT cannot be used in a function that returns a
// value. The caller may then hold a null pointer, which is why some tests assert on the result
// before they use it.
ComPtr<IClassFactory> FactoryOf(const CLSID& clsid)
{
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(GetModuleClassObject(clsid, IidOf<IClassFactory>(), factory.PutVoid()), S_OK);
    return factory;
}

struct Expected
{
    const char16_t* name;
    CLSID clsid;
    // True when the entry's first category slot must hold the agents' category; otherwise that
    // slot must be null.
    bool agentCategory;
};

// The CLSIDs are spelled out here and not taken from ClassIds.h, so a changed constant there shows
// up as a failure. The order matters too: rows are compared index by index, and other tests count
// on RVStreetDirectionsAgent being at index 7.
const Expected kExpectedMap[] = {
    {u"RVStreetDirections", ParseGuid("A0EEC634-8477-46AC-A5E9-510FF650FDAF"), false},
    {u"RVStreetDirection", ParseGuid("B786BF83-B8F6-438E-9502-517D9FF39445"), false},
    {u"RVStreetDirectionsContainer", ParseGuid("682566D2-EAF4-4904-9F7A-47CE497BB20A"), false},
    {u"RVStreetDirectionArray", ParseGuid("2CAFB614-4822-4D8B-A7E3-B965B6A58C4D"), false},
    {u"RVStreetDirectionEventArray", ParseGuid("513C4C25-8508-4E5A-92E2-1128C54EA107"), false},
    {u"RVStreetDirectionEvent", ParseGuid("A94F133B-8095-4E99-BC6C-091E53A6363C"), false},
    {u"RVDirectionsStringTypeArray", ParseGuid("CD452BF5-69D4-4BE1-B3EA-829ADF325A92"), false},
    {u"RVStreetDirectionsAgent", ParseGuid("C21BC9A1-B784-48F1-8FE7-DF7F12F77D72"), true},
    {u"RVCompactStreetDirectionsAgent", ParseGuid("F2AB0A09-43C3-4BE3-BB74-1B60E04B3DD0"), true},
    {u"RVCompactStreetDirectionsContainer", ParseGuid("794347A0-6747-4354-97D9-291B10A8A7F2"),
     false},
    {u"RVCompactStreetDirectionSummary", ParseGuid("53E79870-C4B9-4D8F-967E-FDEF95699723"), false},
    {u"RVCompactStreetDirections", ParseGuid("FEDE26F0-EB78-49DB-B939-EDE35AF150B6"), false},
    {u"RVCompactStreetDirection", ParseGuid("890D789F-1322-4B34-B559-F35C916149CB"), false},
    {u"RVCompactStreetDirectionArray", ParseGuid("ECFD85AD-8191-47F4-986F-C7439FA86B2C"), false},
    {u"RVDirectionsEngineInitializedData", ParseGuid("15318681-33E0-4343-B4BC-D931080FE9FD"),
     false},
    {u"RVDirectionsEngine", ParseGuid("F6441B6E-603E-411E-9113-9A1B37BC8982"), false},
    {u"RVDirectionsExporter", ParseGuid("FCCE1126-5017-4AB5-B5AF-4876021C9DA6"), false},
};

// The entry keeps the address of clsid, so the argument must outlive the entry; a temporary would
// bind to the parameter and leave a dangling pointer. The callers pass static constants. A
// category other than 0 makes an entry that Find passes over.
ObjectMapEntry MakeEntry(const CLSID& clsid, std::uint32_t category = 0)
{
    ObjectMapEntry entry;
    entry.clsid = &clsid;
    entry.className = u"X";
    entry.categoryEntry = category;
    return entry;
}
} // namespace

TEST(ObjectMap, HoldsTheSeventeenClassesInMapOrderThenATerminator)
{
    const auto map = ObjectMap();
    // Fatal, because the loop indexes kExpectedMap with the map's size and would read past its end
    // if the map were longer.
    ASSERT_EQ(map.size(), std::size(kExpectedMap));
    for (std::size_t i = 0; i < map.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(map[i].className), kExpectedMap[i].name);
        EXPECT_EQ(*map[i].clsid, kExpectedMap[i].clsid);
        EXPECT_EQ(map[i].threadingModel, kThreadingApartment);
        EXPECT_EQ(map[i].categoryEntry, 0u);
        EXPECT_EQ(map[i].extendedErrorClass, nullptr);
        // An agent has one category, in slot 0, and the loop below requires slots 1 to 4 to be
        // null for every class.
        if (kExpectedMap[i].agentCategory)
            EXPECT_EQ(*map[i].categories[0], ParseGuid("14A4B9CF-BEFA-475A-BAB2-11403ACF37A6"));
        else
            EXPECT_EQ(map[i].categories[0], nullptr);
        for (int c = 1; c < 5; ++c)
            EXPECT_EQ(map[i].categories[c], nullptr);
    }
    // This reads one element past the span. It is valid only because the map's storage holds a
    // terminator row that size() does not count.
    const ObjectMapEntry& terminator = map.data()[map.size()];
    EXPECT_EQ(terminator.clsid, nullptr);
    EXPECT_EQ(terminator.className, nullptr);
}

TEST(ObjectMap, ProgIdsAreFormedFromTheClassName)
{
    EXPECT_EQ(VersionIndependentProgId(u"RVStreetDirectionsAgent"),
              u"tovuRovadel.RVStreetDirectionsAgent");
    EXPECT_EQ(VersionedProgId(u"RVStreetDirectionsAgent"),
              u"tovuRovadel.RVStreetDirectionsAgent.1");
}

TEST(ObjectMap, EveryClassResolvesToItsOwnFactory)
{
    // The set holds bare addresses without references. Seventeen distinct ones come out only if a
    // factory stays allocated after the loop's pointer lets go of it, since a reused address would
    // merge two classes into one.
    std::set<IClassFactory*> factories;
    for (const Expected& expected : kExpectedMap)
    {
        SCOPED_TRACE(GuidToNarrowText(expected.clsid));
        ComPtr<IClassFactory> factory = FactoryOf(expected.clsid);
        ASSERT_TRUE(factory);
        factories.insert(factory.Get());
        // The same row is asked again through IUnknown, the other interface a factory has to
        // answer.
        ComPtr<IUnknown> asUnknown;
        EXPECT_EQ(GetModuleClassObject(expected.clsid, IidOf<IUnknown>(), asUnknown.PutVoid()),
                  S_OK);
    }
    EXPECT_EQ(factories.size(), std::size(kExpectedMap));
}

TEST(ObjectMap, UnknownClsidIsNotAvailableAndWrongIidIsRefused)
{
    // Any non-null value would do, as the pointer is never dereferenced; it only makes the null
    // written by the call visible.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(GetModuleClassObject(kUnknownClsid, IidOf<IClassFactory>(), &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(0x1);
    // Here the CLSID is known and the interface is what fails, so the result differs from the
    // unknown class above.
    EXPECT_EQ(GetModuleClassObject(CLSID_RVStreetDirections, IidOf<ITestThing>(), &out),
              E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // With no place to store the result, the call must report that and not write through null.
    EXPECT_EQ(GetModuleClassObject(CLSID_RVStreetDirections, IidOf<IClassFactory>(), nullptr),
              E_POINTER);
}

TEST(ObjectMap, ClassNotBuiltYetAnswersClassNotAvailableFromItsFactory)
{
    ComPtr<IClassFactory> factory = FactoryOf(kTestRow);
    ASSERT_TRUE(factory);
    // States the precondition: the row exists but has no creator. The factory is still handed out,
    // and the refusal comes only when an object is asked for.
    ASSERT_EQ(FindClassCreator(kTestRow), nullptr);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IidOf<IUnknown>(), &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
}

TEST(ObjectMap, PluggingIsRefusedForAClassOutsideTheMap)
{
    EXPECT_EQ(PlugClass<TestThing>(kUnknownClsid), CLASS_E_CLASSNOTAVAILABLE);
    ComPtr<IClassFactory> factory;
    // Asks again after the refused plug, to show that plugging did not add a row for the unknown
    // CLSID.
    EXPECT_EQ(GetModuleClassObject(kUnknownClsid, IidOf<IClassFactory>(), factory.PutVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
}

TEST(ClassFactory, PluggedClassIsCreatedThroughItsFactory)
{
    // Declared first so that it is destroyed last: the object and the factory are released before
    // the row is emptied.
    ScopedPlug plug(kTestRow, &ClassFactory<TestThing>::CreateInstance);
    ComPtr<IClassFactory> factory = FactoryOf(kTestRow);
    ComPtr<ITestOther> other;
    ASSERT_EQ(factory->CreateInstance(nullptr, IidOf<ITestOther>(), other.PutVoid()), S_OK);
    std::int32_t doubled = 0;
    EXPECT_EQ(other->Twice(4, &doubled), S_OK);
    EXPECT_EQ(doubled, 8);
    // The caller holds the only reference.
    EXPECT_EQ(other->AddRef(), 2u);
    // Balances the AddRef above and leaves the last reference to the smart pointer. Without it the
    // object would stay alive and the zero count that LockServerKeepsTheModuleLoaded starts from
    // would be wrong.
    EXPECT_EQ(other->Release(), 1u);
}

TEST(ClassFactory, UnsupportedIidLeavesTheLiveCountWhereItWas)
{
    ScopedPlug plug(kTestRow, &ClassFactory<TestThing>::CreateInstance);
    ComPtr<IClassFactory> factory = FactoryOf(kTestRow);
    // Read after the factory has been fetched, so that only the failed creation lies between the
    // two readings.
    const std::int32_t before = ModuleObjectCount();
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IidOf<INotImplemented>(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ModuleObjectCount(), before);
}

TEST(ClassFactory, AggregationNeedsIUnknown)
{
    ScopedPlug plug(kTestRow, &ClassFactory<TestThing>::CreateInstance);
    ComPtr<IClassFactory> factory = FactoryOf(kTestRow);
    // The outer object only has to exist, so it is made directly by its creator, without a map
    // row.
    ComPtr<ITestThing> outerObject;
    ASSERT_EQ(ClassFactory<PlainThing>::CreateInstance(nullptr, IidOf<ITestThing>(),
                                                       outerObject.PutVoid()),
              S_OK);
    // Taken once the outer object is alive, so that object is in both readings and cancels out.
    const std::int32_t before = ModuleObjectCount();
    void* out = reinterpret_cast<void*>(0x1);
    // COM lets an aggregated object be requested only as IUnknown, because the outer object needs
    // the inner one's own IUnknown to control its lifetime. Any other interface together with an
    // outer object is refused.
    EXPECT_EQ(factory->CreateInstance(outerObject.Get(), IidOf<IClassFactory>(), &out),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ModuleObjectCount(), before);
}

TEST(ClassFactory, ConstructorFailuresBecomeHResultsWithoutLeakingACount)
{
    struct Case
    {
        const char* name;
        ObjectCreator creator;
        HRESULT expected;
    };
    const Case cases[] = {
        {"bad_alloc", &ClassFactory<ThrowsBadAlloc>::CreateInstance, E_OUTOFMEMORY},
        {"runtime_error", &ClassFactory<ThrowsRuntimeError>::CreateInstance, E_FAIL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::int32_t before = ModuleObjectCount();
        void* out = reinterpret_cast<void*>(0x1);
        // The creator is called directly, with no plug or factory between. A C++ exception must
        // not cross a COM call, so it has to arrive here as an HRESULT: bad_alloc as
        // E_OUTOFMEMORY, runtime_error as E_FAIL.
        EXPECT_EQ(c.creator(nullptr, IidOf<ITestThing>(), &out), c.expected);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(ModuleObjectCount(), before);
    }
}

TEST(ClassFactory, FactoryAnswersOnlyIUnknownAndIClassFactory)
{
    ComPtr<IClassFactory> factory = FactoryOf(CLSID_RVStreetDirections);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(factory->QueryInterface(IidOf<IUnknown>(), unknown.PutVoid()), S_OK);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->QueryInterface(IidOf<ITestThing>(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(Module, LockServerKeepsTheModuleLoaded)
{
    // CanUnloadModule answers for the whole module, so this test needs an absolute zero and not a
    // difference. An object leaked by any test that ran earlier in the process would spoil each
    // answer below.
    ASSERT_EQ(ModuleObjectCount(), 0) << "an earlier test leaked an object";
    EXPECT_EQ(CanUnloadModule(), S_OK);
    ComPtr<IClassFactory> factory = FactoryOf(CLSID_RVStreetDirections);
    ASSERT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(CanUnloadModule(), S_FALSE);
    // Locks are counted, so each LockServer(1) needs its LockServer(0). The factory is still held
    // when the next line expects S_OK, so holding a factory does not by itself keep the module
    // loaded.
    ASSERT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(CanUnloadModule(), S_OK);

    ComPtr<ITestThing> thing;
    ASSERT_EQ(
        ClassFactory<TestThing>::CreateInstance(nullptr, IidOf<ITestThing>(), thing.PutVoid()),
        S_OK);
    EXPECT_EQ(CanUnloadModule(), S_FALSE);
    // Drops the only reference, which destroys the object and takes it out of the count.
    thing.Reset();
    EXPECT_EQ(CanUnloadModule(), S_OK);
}

TEST(Module, EmptyVariantIsEmpty)
{
    ASSERT_NE(EmptyVariant(), nullptr);
    EXPECT_EQ(EmptyVariant()->vt, VT_EMPTY);
}

TEST(Module, AttachRegistersTheClassesWithTheProcessRegistry)
{
    ASSERT_EQ(AttachModule(), S_OK);
    ScopedPlug plug(kTestRow, &ClassFactory<TestThing>::CreateInstance);
    ComPtr<ITestThing> thing;
    // Goes by CLSID through the process registry, which knows the class only because AttachModule
    // put it there.
    ASSERT_EQ(QmCreateInstance(kTestRow, nullptr, CLSCTX_ALL, IidOf<ITestThing>(), thing.PutVoid()),
              S_OK);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_RVStreetDirectionsAgent, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"tovuRovadel.RVStreetDirectionsAgent.1");
    // ProgIDFromCLSID allocates the string with the COM task allocator, and the caller has to free
    // it.
    CoTaskMemFree(progId);
    void* out = nullptr;
    // This class is registered, but its row has no creator plugged, so the answer comes from its
    // factory.
    EXPECT_EQ(
        QmCreateInstance(CLSID_RVDirectionsEngine, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), &out),
        CLASS_E_CLASSNOTAVAILABLE);
    // The object is released before the module that made it is detached. The plug itself goes
    // later, at the end of the scope.
    thing.Reset();
    DetachModule();
    EXPECT_FALSE(IsClassRegistered(CLSID_RVStreetDirectionsAgent));
}

// --- the hash index ---

TEST(ClassLookup, SeventeenEntriesGetSixtyFourBuckets)
{
    // With a power of two, a bucket number is just the low bits of Data1; for 64 buckets that is
    // Data1 & 63, which the test with the twin CLSID uses.
    EXPECT_EQ(ClassLookup(ObjectMap()).BucketCount(), 64u);
}

TEST(ClassLookup, EqualData1ModuloTheBucketCountResolveByProbing)
{
    // Six entries (the smallest hashed map: 16 buckets). Three share bucket 5; the last two share
    // bucket 15, the last bucket, so their probing wraps to the start of the table.
    static constexpr CLSID ids[] = {
        ParseGuid("00000005-0000-0000-0000-000000000001"),
        ParseGuid("00000015-0000-0000-0000-000000000002"),
        ParseGuid("10000005-0000-0000-0000-000000000003"),
        ParseGuid("0000000F-0000-0000-0000-000000000004"),
        ParseGuid("0000001F-0000-0000-0000-000000000005"),
        ParseGuid("0000002F-0000-0000-0000-000000000006"),
    };
    // Each entry points into the static ids array, so the pointers stay valid however the vector
    // grows.
    std::vector<ObjectMapEntry> entries;
    for (const CLSID& id : ids)
        entries.push_back(MakeEntry(id));
    ClassLookup lookup(entries);
    // The collisions exist only with 16 buckets: 0x05, 0x15 and 0x10000005 all give 5 under & 15,
    // and 0x0F, 0x1F and 0x2F all give 15. With another size the test would pass without probing.
    ASSERT_EQ(lookup.BucketCount(), 16u);
    for (std::size_t i = 0; i < std::size(ids); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(lookup.Find(ids[i]), i);
    }
    // Same Data1 as an entry, other bytes: not found.
    EXPECT_EQ(lookup.Find(ParseGuid("00000005-0000-0000-0000-000000000009")), ClassLookup::npos);
}

TEST(ClassLookup, TwoClassesOfTheModuleMapSharingABucketBothResolve)
{
    // A copy of the module map with one CLSID replaced by another that lands in the same bucket of
    // 64 as the agent's (C21BC9A1 & 63 = 33).
    std::vector<ObjectMapEntry> entries(ObjectMap().begin(), ObjectMap().end());
    static constexpr CLSID twin = ParseGuid("000000E1-0000-0000-0000-000000000000");
    // Worked out: 0xE1 is 225 = 3 * 64 + 33, and the agent's low byte 0xA1 is 161 = 2 * 64 + 33.
    // The check stops the build if a changed CLSID ends the collision.
    static_assert((twin.Data1 & 63) == (CLSID_RVStreetDirectionsAgent.Data1 & 63));
    // Only the copied entry is redirected; the module's own map keeps its CLSID.
    entries[0].clsid = &twin;
    ClassLookup lookup(entries);
    EXPECT_EQ(lookup.Find(twin), 0u);
    EXPECT_EQ(lookup.Find(CLSID_RVStreetDirectionsAgent), 7u);
}

TEST(ClassLookup, SmallMapsAreScannedAndCategoryEntriesNeverFound)
{
    static constexpr CLSID a = ParseGuid("00000001-0000-0000-0000-000000000001");
    static constexpr CLSID b = ParseGuid("00000002-0000-0000-0000-000000000002");
    // Entries 0 and 2 have the same CLSID, but entry 0 is a category entry. Find(a) must therefore
    // give 2, which shows that the scan skips entry 0 and goes on.
    std::vector<ObjectMapEntry> entries{MakeEntry(a, 1), MakeEntry(b), MakeEntry(a)};
    ClassLookup lookup(entries);
    // Zero buckets means that no table was built, and Find walks through the entries.
    EXPECT_EQ(lookup.BucketCount(), 0u);
    EXPECT_EQ(lookup.Find(a), 2u);
    EXPECT_EQ(lookup.Find(b), 1u);
    EXPECT_EQ(lookup.Find(kUnknownClsid), ClassLookup::npos);
}
