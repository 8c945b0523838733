// The host set of objects: enumeration from the start, its end, the count, and what it refuses.

#include "host/geodatabase/Set.h"

#include "host/ObjectArray.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>
#include <vector>

namespace rovadel::host
{
namespace
{
TEST(HostSet, EnumeratesInAddOrderToItsEndAndAgainAfterReset)
{
    // Made through the class registry, as a caller outside the host makes it.
    ComPtr<ISet> set;
    ASSERT_EQ(S_OK, com::CreateRunningObject(ids::CLSID_Set, set));
    std::int32_t count = -1;
    EXPECT_EQ(S_OK, set->get_Count(&count));
    EXPECT_EQ(0, count);
    ComPtr<IUnknown> element;
    EXPECT_EQ(S_FALSE, set->Next(element.Put()));
    EXPECT_FALSE(element);

    // Any objects will do as elements; the same one may be added twice.
    const std::vector<ComPtr<IUnknown>> objects = {NewObjectArray().As<IUnknown>(),
                                                   NewObjectArray().As<IUnknown>()};
    ASSERT_EQ(S_OK, set->Add(objects[0].Get()));
    ASSERT_EQ(S_OK, set->Add(objects[1].Get()));
    ASSERT_EQ(S_OK, set->Add(objects[0].Get()));
    EXPECT_EQ(S_OK, set->get_Count(&count));
    EXPECT_EQ(3, count);

    const IUnknown* expected[] = {objects[0].Get(), objects[1].Get(), objects[0].Get()};
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ASSERT_EQ(S_OK, set->Reset());
        for (const IUnknown* e : expected)
        {
            ASSERT_EQ(S_OK, set->Next(element.Put()));
            EXPECT_EQ(e, element.Get());
        }
        EXPECT_EQ(S_FALSE, set->Next(element.Put()));
        EXPECT_FALSE(element);
        EXPECT_EQ(S_FALSE, set->Next(element.Put())) << "the end stays the end";
    }
}

TEST(HostSet, RefusesNullElementsAndNullOutPointers)
{
    ComPtr<ISet> set;
    ASSERT_EQ(S_OK, CreateSetObject(set.Put()));
    EXPECT_EQ(E_POINTER, set->Add(nullptr));
    std::int32_t count = -1;
    EXPECT_EQ(S_OK, set->get_Count(&count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(E_POINTER, set->Next(nullptr));
    EXPECT_EQ(E_POINTER, set->get_Count(nullptr));
    EXPECT_EQ(E_POINTER, CreateSetObject(nullptr));
}
} // namespace
} // namespace rovadel::host
