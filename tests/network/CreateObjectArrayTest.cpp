// Creating the host's generic object array for the result objects.

#include "network/CreateObjectArray.h"

#include "host/ComObject.h"
#include "platform/com/ClassFactory.h"

#include <gtest/gtest.h>

namespace
{
using rovadel::host::IObjectArray;
using rovadel::host::ScopedClassRefusal;
namespace ids = rovadel::host::ids;

TEST(CreateObjectArray, ReplacesWhatTheHolderHeldByANewEmptyArray)
{
    ComPtr<IObjectArray> holder;
    ASSERT_EQ(CreateObjectArray(holder), S_OK);
    ASSERT_TRUE(holder);
    // The second reference keeps the first array alive after the holder lets go of it. Its address
    // therefore cannot be reused for the new array, and its count can still be read.
    ComPtr<IObjectArray> first = holder;
    // One element makes the arrays distinguishable: the old one must still count 1 and the new one
    // 0.
    ASSERT_EQ(first->Add(rovadel::host::NewObjectArray().Get()), S_OK);

    ASSERT_EQ(CreateObjectArray(holder), S_OK);
    ASSERT_TRUE(holder);
    EXPECT_NE(holder.Get(), first.Get());
    // No array has this count, so a get_Count that wrote nothing would be noticed.
    std::int32_t count = -1;
    ASSERT_EQ(holder->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(first->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST(CreateObjectArray, AnArrayWithoutItsInterfaceFailsAndEmptiesTheHolder)
{
    ComPtr<IObjectArray> holder;
    ASSERT_EQ(CreateObjectArray(holder), S_OK);
    // The refusal lasts as long as this object, so it needs a name. The holder was filled before
    // it, which makes the emptying visible.
    ScopedClassRefusal refusal(ids::CLSID_ObjectArray, IidOf<IObjectArray>());
    EXPECT_EQ(CreateObjectArray(holder), E_NOINTERFACE);
    EXPECT_FALSE(holder);
}

TEST(CreateObjectArray, AClassThatCannotBeCreatedFailsAndEmptiesTheHolder)
{
    ComPtr<IObjectArray> holder;
    ASSERT_EQ(CreateObjectArray(holder), S_OK);
    {
        // Takes the place of the host's class until the inner block ends.
        rovadel::com::ScopedClassRegistration failing(ids::CLSID_ObjectArray, u"",
                                                      [](IUnknown*, REFIID, void** ppv)
                                                      {
                                                          *ppv = nullptr;
                                                          // CreateObjectArray must hand this code on
                                                          // unchanged.
                                                          return E_OUTOFMEMORY;
                                                      });
        EXPECT_EQ(CreateObjectArray(holder), E_OUTOFMEMORY);
        EXPECT_FALSE(holder);
    }
    // The host's own class is back once the scoped one ends.
    EXPECT_EQ(CreateObjectArray(holder), S_OK);
}
} // namespace
