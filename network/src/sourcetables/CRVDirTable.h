#pragma once

// The source table over a feature class without random access (see network/CRVDirTableI.h).

#include "../CRDataTypeCache.h"
#include "../CRVFeatureTable.h"
#include "../CRVRecord.h"
#include "core/CMyArray.h"
#include "host/geodatabase/Tables.h"
#include "network/CRVDirTableI.h"
#include "platform/com/ComPtr.h"
#include "route/CRouteI.h"

#include <cstdint>

class CRVDirTable : public CRVDirTableI
{
  public:
    CRVDirTable(rovadel::host::IFeatureClass* featureClass,
                std::uint32_t sourceId,
                std::uint32_t classId);
    ~CRVDirTable() override;
    CRVDirTable(const CRVDirTable&) = delete;
    CRVDirTable& operator=(const CRVDirTable&) = delete;

    std::uint32_t GetFieldCount() override;
    bool GetField(std::uint32_t index, CMyUnkPtr<CAttFieldI>& field) override;
    bool FindField(const char16_t* name, std::uint32_t& index) override;
    std::uint32_t GetRecordCount() override;
    bool CountRecords(std::uint32_t& count) override;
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
    // Fetches the route's rows of this source once: false when that failed (until Reset) or no
    // route is set yet (the fetch then waits for one).
    bool LoadRows();
    bool FetchRows();
    bool FindRecord(std::uint32_t id, CMyUnkPtr<CRVRecord>& record);
    CMyUnkPtr<CRVRecord> MakeRecord(rovadel::host::IRow* row, std::uint32_t id);

    ComPtr<rovadel::host::IFeatureClass> m_featureClass;
    std::uint32_t m_sourceId;
    std::uint32_t m_classId;
    CMyUnkPtr<CRouteI> m_route;
    std::uint32_t m_rowsLoaded = 0;
    std::uint32_t m_mayLoad = 1;
    std::uint32_t m_ring = 0;
    CMyArray<CMyUnkPtr<CRVRecord>> m_records;
    // The field list, and the table the records read their fields through (it does not count this
    // table, which holds the records).
    CMyUnkPtr<CRVFeatureTable> m_inner;
    CMyUnkPtr<CRDataTypeCache> m_typeCache;
};
