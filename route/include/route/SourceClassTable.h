#pragma once

// CSourceClassTable: which class id the table of each network source has, so that an element
// (which knows its network source) can be compared with rows that name a feature class
// ("EdgeFCID"). Built from the network's source tables; parallel lists in the tables' order.

#include "core/CMyVector.h"

#include <cstdint>

class CSourceClassTable
{
  public:
    // Appends an entry.
    void Add(std::uint32_t sourceId, std::uint32_t classId);
    // The class id of sourceId: first the entry at position sourceId when it holds that id, else
    // the first entry of that id. False when there is none.
    bool Find(std::uint32_t sourceId, std::uint32_t& classId) const noexcept;
    std::int32_t GetCount() const noexcept { return m_sourceIds.GetSize(); }
    void Clear() noexcept;

  private:
    CMyVector<std::uint32_t> m_sourceIds;
    CMyVector<std::uint32_t> m_classIds;
};

class CTablesCollI;

// The source class table of the network's source tables, in their order: each entry's source id
// and the class id of its table. An entry that cannot be read, or has no table, throws
// std::runtime_error "Not implemented".
CSourceClassTable BuildSourceClassTable(CTablesCollI& tables);
