#pragma once

// The source table over a feature class with random access by object id (see
// network/CRVDirTableI.h).

#include "../CRDataTypeCache.h"
#include "../CRVFeatureTable.h"
#include "../CRVRecord.h"
#include "core/CMyIntMap.h"
#include "host/geodatabase/Tables.h"
#include "network/CRVDirTableI.h"
#include "platform/com/ComPtr.h"
#include "route/CRouteI.h"

#include <cstdint>
#include <vector>

class CRVRandomAccessDirTable : public CRVDirTableI
{
  public:
    CRVRandomAccessDirTable(rovadel::host::IFeatureClass* featureClass,
                            std::uint32_t sourceId,
                            std::uint32_t classId);
    ~CRVRandomAccessDirTable() override;
    CRVRandomAccessDirTable(const CRVRandomAccessDirTable&) = delete;
    CRVRandomAccessDirTable& operator=(const CRVRandomAccessDirTable&) = delete;

    std::uint32_t GetFieldCount() override;
    bool GetField(std::uint32_t index, CMyUnkPtr<CAttFieldI>& field) override;
    bool FindField(const char16_t* name, std::uint32_t& index) override;
    std::uint32_t GetRecordCount() override;
    bool Reserved1() override;
    bool Reserved2() override;
    bool GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record) override;
    bool SelectInExtent(std::uint32_t field,
                        const SEnvelopeF64& extent,
                        double distance,
                        CMyUnkPtr<CRecBrowserI>& browser) override;
    bool Select(const char16_t* where, CMyUnkPtr<CRecBrowserI>& browser) override;
    bool GetValueColumn(std::uint32_t field, CMyUnknownIPtr& column) override;
    void Reset() override;
    std::uint32_t GetClassId() override;
    std::uint32_t GetSourceId() override;
    bool SetRoute(const CMyUnkPtr<CRouteI>& route) override;
    bool GetFeatureShape(const std::uint32_t& id, rovadel::host::IGeometry** shape) override;

  private:
    // The field list and the route's rows: false when either cannot be had (both are tried again
    // on the next call).
    bool EnsureReady();
    void BuildFieldList();
    void LoadRows();
    bool FindRecord(std::uint32_t id, CMyUnkPtr<CRVRecord>& record);
    CMyUnkPtr<CRVRecord> MakeRecord(rovadel::host::IRow* row, std::uint32_t id);

    ComPtr<rovadel::host::IFeatureClass> m_featureClass;
    std::uint32_t m_sourceId;
    std::uint32_t m_classId;
    ComPtr<rovadel::host::IRandomAccessReader> m_reader;
    CMyUnkPtr<CRDataTypeCache> m_typeCache;
    // The field list, and the table the records read their fields through (it does not count this
    // table, which holds the records).
    CMyUnkPtr<CRVFeatureTable> m_fields;
    CMyUnkPtr<CRouteI> m_route;
    CMyIntMap<CMyUnkPtr<CRVRecord>> m_records;
    // Records of the rows a reset let go of, that nobody else held: the next rows' records.
    std::vector<CMyUnkPtr<CRVRecord>> m_spare;
    std::uint32_t m_ready = 0;
    std::uint32_t m_rowsLoaded = 0;
};
