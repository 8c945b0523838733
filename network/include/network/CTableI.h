#pragma once

// A table of the host as the generator reads it: a field list, records by object id, and
// selections by where clause or extent.
//
// Field-list positions are not host field positions: fields of types the system does not read
// (dates, blobs, ...) are left out. A field handed out by GetField stays valid as long as it is
// held, across Reset too; records and browsers keep their table alive while they are held.

#include "core/CAttFieldImpl.h"
#include "core/CMyUnkPtr.h"
#include "network/CRecBrowserI.h"
#include "network/CRecordI.h"
#include "route/CShapeF64I.h"

#include <cstdint>

// Table ids that no creator has set.
inline constexpr std::uint32_t kNoTableId = 0xFFFFFFFFu;

class CTableI
{
  public:
    virtual ~CTableI() = default;

    // The number of fields in the field list (0 when the list cannot be built).
    virtual std::uint32_t GetFieldCount() = 0;
    // Field index of the list: true; false when index is not below the count.
    virtual bool GetField(std::uint32_t index, CMyUnkPtr<CAttFieldI>& field) = 0;
    // The list position of the field called name, ignoring case: true; false when none.
    virtual bool FindField(const char16_t* name, std::uint32_t& index) = 0;
    // The number of rows; 0 when the host cannot count them.
    virtual std::uint32_t GetRecordCount() = 0;
    // The number of rows, and whether the host counted them: a table that cannot tell a count of
    // 0 from a failed count answers false (the default).
    virtual bool CountRecords(std::uint32_t& count)
    {
        count = GetRecordCount();
        return false;
    }
    // Kept for the interface's layout: false.
    virtual bool Reserved1() = 0;
    virtual bool Reserved2() = 0;
    // The record of object id: true; false when the host has no such row.
    virtual bool GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record) = 0;
    // The records whose shapes meet extent enlarged by distance miles on every side. field is not
    // read. False when the table's spatial reference or a host request fails.
    virtual bool SelectInExtent(std::uint32_t field,
                                const SEnvelopeF64& extent,
                                double distance,
                                CMyUnkPtr<CRecBrowserI>& browser) = 0;
    // The records the where clause selects (the host's where-clause grammar: names bare or in
    // double quotes, text values in single quotes). False when the host refuses the clause.
    virtual bool Select(const char16_t* where, CMyUnkPtr<CRecBrowserI>& browser) = 0;
    // Ready-made value columns: no table offers them, so false (callers read records instead).
    virtual bool GetValueColumn(std::uint32_t field, CMyUnknownIPtr& column) = 0;
    // Drops the field list, which is built again on next use (also after a failed build).
    virtual void Reset() = 0;
    virtual std::uint32_t GetClassId() = 0;
    virtual std::uint32_t GetSourceId() = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CTableI() = default;
    CTableI(const CTableI&) = default;
    CTableI& operator=(const CTableI&) = default;
};
