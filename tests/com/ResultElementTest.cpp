// The traversal result element a direction item lists.

#include "com/ResultElement.h"

#include "com/IClassID.h"
#include "com/Module.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

using rovadel::com::CreateResultElement;

namespace
{
ComPtr<IRVTraversalResultElement>
Make(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    IRVTraversalResultElement* raw = nullptr;
    EXPECT_EQ(CreateResultElement(a, b, c, d, &raw), S_OK);
    // Attach takes over the reference CreateResultElement returned without adding another, which
    // the object count test below relies on to get back to its starting value.
    return ComPtr<IRVTraversalResultElement>::Attach(raw);
}
} // namespace

TEST(ResultElement, NewElementHoldsItsValuesAndTheWholeElementAsFractions)
{
    ComPtr<IRVTraversalResultElement> element = Make(11, 2, 7, 42);
    std::int32_t v = 0;
    // Starts at a value no check expects, so the 0.0 below has to come from the getter.
    double f = -1;
    ASSERT_EQ(element->get_Value1(&v), S_OK);
    EXPECT_EQ(v, 11);
    ASSERT_EQ(element->get_Value2(&v), S_OK);
    EXPECT_EQ(v, 2);
    ASSERT_EQ(element->get_Value3(&v), S_OK);
    EXPECT_EQ(v, 7);
    ASSERT_EQ(element->get_Value4(&v), S_OK);
    EXPECT_EQ(v, 42);
    ASSERT_EQ(element->get_Fraction1(&f), S_OK);
    EXPECT_EQ(f, 0.0);
    ASSERT_EQ(element->get_Fraction2(&f), S_OK);
    EXPECT_EQ(f, 1.0);
}

TEST(ResultElement, SettersChangeOnlyTheirOwnField)
{
    ComPtr<IRVTraversalResultElement> element = Make(11, 2, 7, 42);
    ASSERT_EQ(element->put_Value3(-5), S_OK);
    ASSERT_EQ(element->put_Value4(99), S_OK);
    // 0.25 and 0.75 are exact in binary, so they can be compared for plain equality when read
    // back.
    ASSERT_EQ(element->put_Fraction1(0.25), S_OK);
    ASSERT_EQ(element->put_Fraction2(0.75), S_OK);
    std::int32_t v = 0;
    double f = 0;
    element->get_Value1(&v);
    EXPECT_EQ(v, 11);
    element->get_Value2(&v);
    EXPECT_EQ(v, 2);
    element->get_Value3(&v);
    EXPECT_EQ(v, -5);
    element->get_Value4(&v);
    EXPECT_EQ(v, 99);
    element->get_Fraction1(&f);
    EXPECT_EQ(f, 0.25);
    element->get_Fraction2(&f);
    EXPECT_EQ(f, 0.75);
}

TEST(ResultElement, GettersRefuseNullOutPointers)
{
    ComPtr<IRVTraversalResultElement> element = Make(1, 2, 3, 4);
    EXPECT_EQ(element->get_Value1(nullptr), E_POINTER);
    EXPECT_EQ(element->get_Value2(nullptr), E_POINTER);
    EXPECT_EQ(element->get_Value3(nullptr), E_POINTER);
    EXPECT_EQ(element->get_Value4(nullptr), E_POINTER);
    EXPECT_EQ(element->get_Fraction1(nullptr), E_POINTER);
    EXPECT_EQ(element->get_Fraction2(nullptr), E_POINTER);
    // The factory follows the same rule as the getters: a null output gives E_POINTER.
    EXPECT_EQ(CreateResultElement(1, 2, 3, 4, nullptr), E_POINTER);
}

TEST(ResultElement, AnswersTheBaseInterfacesAndHasNoClassId)
{
    // The count covers the whole module, so the test compares against its value before creation
    // and not against zero.
    const std::int32_t before = rovadel::com::ModuleObjectCount();
    ComPtr<IRVTraversalResultElement> element = Make(1, 2, 3, 4);
    EXPECT_EQ(rovadel::com::ModuleObjectCount(), before + 1);
    EXPECT_TRUE(element.As<ISupportErrorInfo>());
    ComPtr<IClassID> classId = element.As<IClassID>();
    ASSERT_TRUE(classId);
    CLSID out{};
    // Answering IClassID does not promise a class id: the interface is there, but the call reports
    // E_NOTIMPL, so callers must check the result.
    EXPECT_EQ(classId->get_CLSID(&out), E_NOTIMPL);
    // Both pointers hold the same object, so the count drops only after both are released. The
    // temporary ISupportErrorInfo pointer above was already gone at the end of its statement.
    element.Reset();
    classId.Reset();
    EXPECT_EQ(rovadel::com::ModuleObjectCount(), before);
}
