/*
 * Keeps four integers and two fractions behind a COM interface, with a factory function that hands
 * out new elements. The first two integers are fixed at construction, while the other four values
 * can be replaced one at a time. Setters store what they are given and answer S_OK; getters go
 * through one helper and fail only on a null out pointer.
 */
#include "RVStreetDirectionsResultElement.h"

#include "com/ResultElement.h"

#include <new>

namespace rovadel::com
{
namespace
{
// T is deduced from both arguments, so the member and the out pointer must have the same type: a
// double cannot be read through an int32 pointer by mistake.
template <class T> HRESULT Answer(T value, T* out) noexcept
{
    if (out == nullptr)
        return E_POINTER;
    *out = value;
    return S_OK;
}
} // namespace

RVStreetDirectionsResultElement::RVStreetDirectionsResultElement(std::int32_t value1,
                                                                 std::int32_t value2,
                                                                 std::int32_t value3,
                                                                 std::int32_t value4) noexcept
    : m_value1(value1), m_value2(value2), m_value3(value3), m_value4(value4)
{
}

const char16_t* RVStreetDirectionsResultElement::GetClassName()
{
    return u"RVStreetDirectionsResultElement";
}

const char16_t* RVStreetDirectionsResultElement::GetErrorSource()
{
    return u"\"tovuRovadel.RVStreetDirectionsResultElement\"";
}

HRESULT RVStreetDirectionsResultElement::get_Value1(std::int32_t* value)
{
    return Answer(m_value1, value);
}

HRESULT RVStreetDirectionsResultElement::get_Value2(std::int32_t* value)
{
    return Answer(m_value2, value);
}

HRESULT RVStreetDirectionsResultElement::put_Value3(std::int32_t value)
{
    m_value3 = value;
    return S_OK;
}

HRESULT RVStreetDirectionsResultElement::get_Value3(std::int32_t* value)
{
    return Answer(m_value3, value);
}

HRESULT RVStreetDirectionsResultElement::put_Value4(std::int32_t value)
{
    m_value4 = value;
    return S_OK;
}

HRESULT RVStreetDirectionsResultElement::get_Value4(std::int32_t* value)
{
    return Answer(m_value4, value);
}

HRESULT RVStreetDirectionsResultElement::put_Fraction1(double value)
{
    // No range is enforced: 1.5 is stored and read back as 1.5.
    m_fraction1 = value;
    return S_OK;
}

HRESULT RVStreetDirectionsResultElement::get_Fraction1(double* value)
{
    return Answer(m_fraction1, value);
}

HRESULT RVStreetDirectionsResultElement::put_Fraction2(double value)
{
    m_fraction2 = value;
    return S_OK;
}

HRESULT RVStreetDirectionsResultElement::get_Fraction2(double* value)
{
    return Answer(m_fraction2, value);
}

// Clears the out pointer before allocating, so a caller that gets E_OUTOFMEMORY reads null there.
// The bad_alloc is caught here because an exception leaving a noexcept function would end the
// process.
HRESULT CreateResultElement(std::int32_t value1,
                            std::int32_t value2,
                            std::int32_t value3,
                            std::int32_t value4,
                            IRVTraversalResultElement** element) noexcept
{
    if (element == nullptr)
        return E_POINTER;
    *element = nullptr;
    try
    {
        auto* object =
            AllocOrThrow<RVStreetDirectionsResultElement>(value1, value2, value3, value4);
        *element = object->FirstFace(); // the creation reference
        return S_OK;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}
} // namespace rovadel::com
