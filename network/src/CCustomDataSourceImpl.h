/*
 * Holds a source's name, table and field description as public members behind read-only style
 * getters, so code that knows the concrete class can set them while others see the interface.
 */
#pragma once

// A named data source and its static field description, filled directly by their creators.

#include "core/CMyString.h"
#include "network/CCustomDataSourceI.h"

#include <cstdint>

class CFieldsDescStaticImpl : public CDataSourceFieldsDescI
{
  public:
    bool GetFirstFieldIndex(std::uint32_t& index) override;
    bool GetSecondFieldIndex(std::uint32_t& index) override;

    // An index below counts only while its flag is nonzero; setting the index alone has no effect.
    std::uint32_t hasFirst = 0;
    std::uint32_t hasSecond = 0;
    std::uint32_t first = 0xFFFFFFFFu;
    std::uint32_t second = 0xFFFFFFFFu;
};

class CCustomDataSourceImpl : public CCustomDataSourceI
{
  public:
    const char16_t* GetName() override;
    bool GetTable(CMyUnkPtr<CTableI>& table) override;
    bool GetFieldsDesc(CMyUnkPtr<CDataSourceFieldsDescI>& description) override;

    CMyString name;
    CMyUnkPtr<CTableI> table;
    CMyUnkPtr<CDataSourceFieldsDescI> fieldsDesc;
};
