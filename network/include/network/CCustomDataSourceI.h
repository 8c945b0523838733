#pragma once

// A named data source: a name, a table and the description of two optional field indices.

#include "core/CMyUnkPtr.h"
#include "network/CTableI.h"

#include <cstdint>

class CDataSourceFieldsDescI
{
  public:
    virtual ~CDataSourceFieldsDescI() = default;

    // The first and second field index: true when set; false when not (every source of the
    // system leaves both unset).
    virtual bool GetFirstFieldIndex(std::uint32_t& index) = 0;
    virtual bool GetSecondFieldIndex(std::uint32_t& index) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDataSourceFieldsDescI() = default;
    CDataSourceFieldsDescI(const CDataSourceFieldsDescI&) = default;
    CDataSourceFieldsDescI& operator=(const CDataSourceFieldsDescI&) = default;
};

class CCustomDataSourceI
{
  public:
    virtual ~CCustomDataSourceI() = default;

    // The name; "" when it has none.
    virtual const char16_t* GetName() = 0;
    // The table (counted into table); true.
    virtual bool GetTable(CMyUnkPtr<CTableI>& table) = 0;
    // The field description; true.
    virtual bool GetFieldsDesc(CMyUnkPtr<CDataSourceFieldsDescI>& description) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CCustomDataSourceI() = default;
    CCustomDataSourceI(const CCustomDataSourceI&) = default;
    CCustomDataSourceI& operator=(const CCustomDataSourceI&) = default;
};

// A data source called name over table, with a field description whose indices are both unset.
// Throws std::bad_alloc only.
CMyUnkPtr<CCustomDataSourceI> CreateCustomDataSource(const char16_t* name,
                                                     const CMyUnkPtr<CTableI>& table);
