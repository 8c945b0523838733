// The host's generic object array: creation by class id, order of elements, index checks and the
// references it holds.

#include "host/ObjectArray.h"

#include "host/ComObject.h"
#include "platform/com/ClassFactory.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::host::test
{
namespace
{
// An element that reports when it goes away and can run something at that moment.
class Probe final : public ComObject<>
{
  public:
    // The counter is borrowed and must outlive the probe. The tests declare it before the array,
    // so it is still there when the array lets its last elements go.
    explicit Probe(int* destroyed, std::function<void()> onDestroy = {})
        : m_destroyed(destroyed), m_onDestroy(std::move(onDestroy))
    {
    }
    ~Probe() override
    {
        // Counts before running the callback, so a callback that read the counter would find this
        // probe already included.
        ++*m_destroyed;
        if (m_onDestroy)
            m_onDestroy();
    }
    IUnknown* Unknown() noexcept { return Identity(); }

  private:
    int* m_destroyed;
    std::function<void()> m_onDestroy;
};

ComPtr<IUnknown> NewProbe(int* destroyed, std::function<void()> onDestroy = {})
{
    // The temporary from MakeObject lives until the end of the full expression, so the probe is
    // still held while the returned pointer is made. After that the caller's pointer is the only
    // one, which the destruction counts depend on.
    return ComPtr<IUnknown>(MakeObject<Probe>(destroyed, std::move(onDestroy))->Unknown());
}

// Goes through class registration, unlike NewObjectArray, so it works only while the array class
// is registered. Failures are recorded without stopping, so callers check the returned pointer.
ComPtr<IObjectArray> CreateByClassId()
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(QmCreateInstance(ids::CLSID_ObjectArray, nullptr, CLSCTX_ALL, IidOf<IUnknown>(),
                               object.PutVoid()),
              S_OK);
    EXPECT_EQ(OleRun(object.Get()), S_OK);
    ComPtr<IObjectArray> array;
    EXPECT_EQ(object.As(array), S_OK);
    return array;
}

std::int32_t CountOf(IObjectArray* array)
{
    // Starts at a value that is no count, so a call that reports success without writing shows up.
    std::int32_t count = -1;
    EXPECT_EQ(array->get_Count(&count), S_OK);
    return count;
}

ComPtr<IUnknown> ElementOf(IObjectArray* array, std::int32_t index)
{
    ComPtr<IUnknown> element;
    EXPECT_EQ(array->get_Element(index, element.Put()), S_OK);
    return element;
}

// The elements as letters, by looking each one up among the named objects.
std::string Letters(IObjectArray* array, const std::vector<ComPtr<IUnknown>>& named)
{
    std::string letters;
    for (std::int32_t i = 0; i < CountOf(array); ++i)
    {
        const ComPtr<IUnknown> element = ElementOf(array, i);
        // Stays a question mark when the array returns an object that is not among the named ones;
        // index 0 gives a, index 1 gives b and so on. The comparison is by pointer, so the array
        // must hand back the same IUnknown it was given.
        char letter = '?';
        for (std::size_t k = 0; k < named.size(); ++k)
            if (named[k] == element)
                letter = static_cast<char>('a' + k);
        letters += letter;
    }
    return letters;
}

TEST(ObjectArray, TheLoadHookRegistersTheClassAndExplicitRegistrationRestoresIt)
{
    // Nothing in this test has registered the class yet, so success here comes from the
    // registration done at load.
    ComPtr<IObjectArray> array = CreateByClassId();
    ASSERT_TRUE(array);
    EXPECT_EQ(CountOf(array.Get()), 0);

    UnregisterArrayClasses();
    ComPtr<IUnknown> object;
    EXPECT_EQ(QmCreateInstance(ids::CLSID_ObjectArray, nullptr, CLSCTX_ALL, IidOf<IUnknown>(),
                               object.PutVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    // Registration is put back before the test ends, because other tests in the process may create
    // arrays by class id.
    ASSERT_EQ(RegisterArrayClasses(), S_OK);
    EXPECT_TRUE(CreateByClassId());
}

TEST(ObjectArray, RefusesAggregation)
{
    // Any live object will do as the outer one. IUnknown is the interface asked for, as COM
    // requires when aggregating, so the refusal is about aggregation and not about the interface.
    ComPtr<IUnknown> outer = NewObjectArray().As<IUnknown>();
    ComPtr<IUnknown> object;
    EXPECT_EQ(QmCreateInstance(ids::CLSID_ObjectArray, outer.Get(), CLSCTX_ALL, IidOf<IUnknown>(),
                               object.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(object);
}

TEST(ObjectArray, KeepsElementsInTheOrderOfAddInsertAndRemove)
{
    int destroyed = 0;
    std::vector<ComPtr<IUnknown>> named;
    for (int i = 0; i < 5; ++i)
        named.push_back(NewProbe(&destroyed));
    ComPtr<IObjectArray> array = NewObjectArray();

    struct Step
    {
        const char* what;
        std::function<HRESULT()> run;
        const char* letters;
    };
    IObjectArray* a = array.Get();
    // Each step works on the result of the one before, so their order matters. An insert at the
    // count is allowed and appends: index 3 on "cab" gives "cabd". The object a is added twice,
    // and removing index 4 from "aebda" takes only its second entry.
    const Step steps[] = {
        {"add a", [&] { return a->Add(named[0].Get()); }, "a"},
        {"add b", [&] { return a->Add(named[1].Get()); }, "ab"},
        {"insert c at the front", [&] { return a->Insert(0, named[2].Get()); }, "cab"},
        {"insert d at the end", [&] { return a->Insert(3, named[3].Get()); }, "cabd"},
        {"insert e in the middle", [&] { return a->Insert(2, named[4].Get()); }, "caebd"},
        {"add a again", [&] { return a->Add(named[0].Get()); }, "caebda"},
        {"remove the first", [&] { return a->Remove(0); }, "aebda"},
        {"remove the last", [&] { return a->Remove(4); }, "aebd"},
        {"remove in the middle", [&] { return a->Remove(1); }, "abd"},
        {"remove all", [&] { return a->RemoveAll(); }, ""},
        {"remove all when empty", [&] { return a->RemoveAll(); }, ""},
        {"add after remove all", [&] { return a->Add(named[1].Get()); }, "b"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.run(), S_OK);
        EXPECT_EQ(Letters(a, named), step.letters);
    }
    // The named pointers still hold every probe, so a count above zero would mean that the array
    // released more references than it took.
    EXPECT_EQ(destroyed, 0);
}

TEST(ObjectArray, RejectsIndicesOutsideTheElementsAndNullArgumentsWithoutChange)
{
    int destroyed = 0;
    std::vector<ComPtr<IUnknown>> named = {NewProbe(&destroyed), NewProbe(&destroyed),
                                           NewProbe(&destroyed)};
    ComPtr<IObjectArray> array = NewObjectArray();
    IObjectArray* a = array.Get();
    ASSERT_EQ(a->Add(named[0].Get()), S_OK);
    ASSERT_EQ(a->Add(named[1].Get()), S_OK);

    struct Case
    {
        const char* what;
        std::function<HRESULT()> run;
        HRESULT expected;
    };
    // With two elements, reading and removing accept 0 and 1, so 2 is the first index refused.
    // Inserting also accepts 2, the end, so its first refused index is 3.
    const Case cases[] = {
        {"element -1",
         [&]
         {
             ComPtr<IUnknown> e;
             return a->get_Element(-1, e.Put());
         },
         E_INVALIDARG},
        {"element at count",
         [&]
         {
             ComPtr<IUnknown> e;
             return a->get_Element(2, e.Put());
         },
         E_INVALIDARG},
        {"insert at -1", [&] { return a->Insert(-1, named[2].Get()); }, E_INVALIDARG},
        {"insert past count", [&] { return a->Insert(3, named[2].Get()); }, E_INVALIDARG},
        {"remove -1", [&] { return a->Remove(-1); }, E_INVALIDARG},
        {"remove at count", [&] { return a->Remove(2); }, E_INVALIDARG},
        {"add null", [&] { return a->Add(nullptr); }, E_POINTER},
        {"insert null", [&] { return a->Insert(0, nullptr); }, E_POINTER},
        {"count into null", [&] { return a->get_Count(nullptr); }, E_POINTER},
        {"element into null", [&] { return a->get_Element(0, nullptr); }, E_POINTER},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.expected);
        // Looks at the contents after each case, so a call that returns the right error but still
        // changes the array fails. The third probe would show up as c.
        EXPECT_EQ(Letters(a, named), "ab");
    }
}

TEST(ObjectArray, ABadIndexLeavesTheOutPointerNull)
{
    int destroyed = 0;
    ComPtr<IUnknown> probe = NewProbe(&destroyed);
    ComPtr<IObjectArray> array = NewObjectArray();
    IUnknown* element = probe.Get(); // stale value the call must overwrite
    // The array is empty, so even index 0 is outside. The raw pointer owns no reference, so
    // overwriting it loses nothing; probe still holds the object.
    EXPECT_EQ(array->get_Element(0, &element), E_INVALIDARG);
    EXPECT_EQ(element, nullptr);
}

TEST(ObjectArray, HoldsOneReferencePerEntryAndReleasesEachWhenRemoved)
{
    int destroyed = 0;
    ComPtr<IObjectArray> array = NewObjectArray();
    {
        // These pointers end with the block, which leaves the array's references as the only ones
        // that keep the probes alive.
        ComPtr<IUnknown> first = NewProbe(&destroyed);
        ComPtr<IUnknown> second = NewProbe(&destroyed);
        ComPtr<IUnknown> third = NewProbe(&destroyed);
        ASSERT_EQ(array->Add(first.Get()), S_OK);
        ASSERT_EQ(array->Add(first.Get()), S_OK);
        ASSERT_EQ(array->Add(second.Get()), S_OK);
        ASSERT_EQ(array->Add(third.Get()), S_OK);
    }
    EXPECT_EQ(destroyed, 0);
    // The entries are first, first, second, third. One of the two references to first goes here
    // and the other with the next removal, which is when the count reaches 1.
    ASSERT_EQ(array->Remove(0), S_OK); // first is still entry 0
    EXPECT_EQ(destroyed, 0);
    ASSERT_EQ(array->Remove(0), S_OK);
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(array->RemoveAll(), S_OK);
    EXPECT_EQ(destroyed, 3);

    // The temporary pointer is gone after this statement, so the array alone holds the fourth
    // probe and releasing the array destroys it.
    ASSERT_EQ(array->Add(NewProbe(&destroyed).Get()), S_OK);
    array.Reset();
    EXPECT_EQ(destroyed, 4);
}

// An element whose destruction looks at the array it was removed from sees the array without it.
TEST(ObjectArray, AnElementReleasedByRemoveSeesTheArrayAlreadyWithoutIt)
{
    int destroyed = 0;
    ComPtr<IObjectArray> array = NewObjectArray();
    std::vector<std::int32_t> seen;
    IObjectArray* a = array.Get();
    // Captures the plain pointer. A counted one would let the probes hold the array that holds
    // them, and neither would ever go away.
    auto look = [&seen, a]
    {
        std::int32_t count = -1;
        a->get_Count(&count);
        seen.push_back(count);
    };
    ASSERT_EQ(array->Add(NewProbe(&destroyed, look).Get()), S_OK);
    ASSERT_EQ(array->Add(NewProbe(&destroyed, look).Get()), S_OK);
    ASSERT_EQ(array->Add(NewProbe(&destroyed, look).Get()), S_OK);
    ASSERT_EQ(array->Remove(1), S_OK);
    ASSERT_EQ(array->RemoveAll(), S_OK);
    // Removing one of three shows 2 to the element that goes. RemoveAll shows 0 to both others, so
    // the array must be empty before it releases the first of them, not shrink one by one.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 0, 0}));
}

TEST(ObjectArray, AClassRefusalCoversArraysMadeAnyWay)
{
    ScopedClassRefusal refusal(ids::CLSID_ObjectArray, IidOf<IObjectArray>());
    // Made without the class id, so no factory is involved. Creation and IUnknown still work under
    // the refusal; only the query for IObjectArray is turned down.
    ComPtr<IUnknown> made = NewObjectArray().As<IUnknown>();
    ASSERT_TRUE(made);
    ComPtr<IObjectArray> array;
    EXPECT_EQ(made.As(array), E_NOINTERFACE);
}
} // namespace
} // namespace rovadel::host::test
