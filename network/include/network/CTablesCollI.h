#pragma once

// The network's source tables, by source id.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CRVDirTableI;
class CTableI;

// Element types of CTablesCollI::GetSourceInfo.
inline constexpr std::uint32_t kSourceElementEdge = 0;
inline constexpr std::uint32_t kSourceElementJunction = 1;
inline constexpr std::uint32_t kSourceElementTurn = 2;

class CTablesCollI
{
  public:
    // The number of source tables.
    virtual std::uint32_t GetCount() = 0;
    // The source id and element type (kSourceElement...) of table i: false when i is not below
    // the count.
    virtual bool
    GetSourceInfo(std::uint32_t i, std::uint32_t& sourceId, std::uint32_t& elementType) = 0;
    // The table of the first entry of that source id: false when none.
    virtual bool GetTable(std::uint32_t sourceId, CMyUnkPtr<CTableI>& table) = 0;
    virtual bool GetDirTable(std::uint32_t sourceId, CMyUnkPtr<CRVDirTableI>& table) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CTablesCollI() = default;
    CTablesCollI(const CTablesCollI&) = default;
    CTablesCollI& operator=(const CTablesCollI&) = default;
    virtual ~CTablesCollI() = default;
};
