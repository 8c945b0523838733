#pragma once

// CNetworkAttributeIm: the description of a directions attribute: name, usage kind and value
// type. Create it with MakeMyUnk<CNetworkAttributeIm>(name, usage kind, value type).

#include "core/CMyString.h"
#include "route/CNetworkAttributeI.h"

#include <cstdint>

class CNetworkAttributeIm : public CNetworkAttributeI
{
  public:
    // A null name counts as "". Allocation failure throws std::bad_alloc.
    CNetworkAttributeIm(const char16_t* name, std::uint32_t usageKind, std::uint32_t valueType);

    const char16_t* GetName() const override;
    std::uint32_t GetUsageKind() const override;
    std::uint32_t GetValueType() const override;

  protected:
    ~CNetworkAttributeIm() override = default;

  private:
    CMyString m_name;
    std::uint32_t m_usageKind;
    std::uint32_t m_valueType;
};
