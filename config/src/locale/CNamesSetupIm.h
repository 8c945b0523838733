#pragma once

// The road-name field families, four texts per family in field order.

#include "config/CNamesSetupI.h"
#include "core/CMyArray.h"
#include "core/CMyString.h"

class CNamesSetupIm : public CNamesSetupI
{
  public:
    std::uint32_t GetCount() override;
    const CMyString& GetFieldName(std::uint32_t family, std::uint32_t field) override;

    // Appends the family's name, "BASE_" + name, name + "_TYPE" and name + "_DIRECTION".
    void AddFamily(const char16_t* name);

  private:
    CMyArray<CMyString> m_fields;
};
