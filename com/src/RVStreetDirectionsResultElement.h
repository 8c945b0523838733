/*
 * Declares a value record served through IRVTraversalResultElement, whose getters copy members out
 * and whose setters each replace one member without touching the rest.
 */
#pragma once

// RVStreetDirectionsResultElement: four integers and two fractions describing one network element
// of a direction item.

#include "com/IRVTraversalResultElement.h"
#include "com/Unknown.h"

namespace rovadel::com
{
class RVStreetDirectionsResultElement final : public UnknownObject<IRVTraversalResultElement>
{
  public:
    RVStreetDirectionsResultElement(std::int32_t value1,
                                    std::int32_t value2,
                                    std::int32_t value3,
                                    std::int32_t value4) noexcept;

    const char16_t* GetClassName() override;
    const char16_t* GetErrorSource() override;

    HRESULT get_Value1(std::int32_t* value) override;
    HRESULT get_Value2(std::int32_t* value) override;
    HRESULT put_Value3(std::int32_t value) override;
    HRESULT get_Value3(std::int32_t* value) override;
    HRESULT put_Value4(std::int32_t value) override;
    HRESULT get_Value4(std::int32_t* value) override;
    HRESULT put_Fraction1(double value) override;
    HRESULT get_Fraction1(double* value) override;
    HRESULT put_Fraction2(double value) override;
    HRESULT get_Fraction2(double* value) override;

  private:
    // Const because these two have getters but no setters; they also make the type unassignable.
    const std::int32_t m_value1;
    const std::int32_t m_value2;
    std::int32_t m_value3;
    std::int32_t m_value4;
    // The constructor takes no fractions, so a new element reads 0.0 and 1.0 until put_Fraction1
    // and put_Fraction2 replace them.
    double m_fraction1 = 0.0;
    double m_fraction2 = 1.0;
};
} // namespace rovadel::com
