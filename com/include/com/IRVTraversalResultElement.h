#pragma once

// IRVTraversalResultElement: one network element a direction item covers, as the host reads it.
// Value 1 and value 2 are fixed at creation; the rest can be changed. The street-directions builders
// put in the element's row id in the traversal result, its kind (1 junction, 2 edge, 3 turn), its
// source id and source object id, and the from and to positions along it as fractions.

#include "platform/com/IUnknown.h"

#include <cstdint>

struct IRVTraversalResultElement : IUnknown
{
    ROVADEL_INTERFACE(IRVTraversalResultElement, "98F08B4A-9310-4691-B5B1-5511AF450EB7");

    // Every getter answers E_POINTER for a null out pointer; everything else answers S_OK.
    virtual HRESULT get_Value1(std::int32_t* value) = 0;
    virtual HRESULT get_Value2(std::int32_t* value) = 0;
    virtual HRESULT put_Value3(std::int32_t value) = 0;
    virtual HRESULT get_Value3(std::int32_t* value) = 0;
    virtual HRESULT put_Value4(std::int32_t value) = 0;
    virtual HRESULT get_Value4(std::int32_t* value) = 0;
    virtual HRESULT put_Fraction1(double value) = 0;
    virtual HRESULT get_Fraction1(double* value) = 0;
    virtual HRESULT put_Fraction2(double value) = 0;
    virtual HRESULT get_Fraction2(double* value) = 0;
};
