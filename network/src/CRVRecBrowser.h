#pragma once

// A forward cursor over the rows of a host search, as records. It reads through the row cursor or
// the feature cursor the search handed out, and keeps its table and type cache alive.

#include "CRDataTypeCache.h"
#include "host/geodatabase/Tables.h"
#include "network/CRecBrowserI.h"
#include "network/CTableI.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CRVRecBrowser : public CRecBrowserI
{
  public:
    CRVRecBrowser(rovadel::host::ICursor* rows,
                  rovadel::host::IFeatureCursor* features,
                  const CMyUnkPtr<CTableI>& table,
                  const CMyUnkPtr<CRDataTypeCache>& typeCache);
    ~CRVRecBrowser() override;
    CRVRecBrowser(const CRVRecBrowser&) = delete;
    CRVRecBrowser& operator=(const CRVRecBrowser&) = delete;

    bool Reset() override;
    bool Next(CMyUnkPtr<CRecordI>& record) override;
    bool AtEnd() override;
    bool MoveTo(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record) override;
    HRESULT GetFetchStatus() override;

  private:
    // Fetches the next row into the current row (none at the end or on failure); the host's answer.
    HRESULT Fetch();
    // The current row's object id; the host's answer.
    HRESULT ReadCurrentId(std::uint32_t& id);
    // Ends the browser after a failed host read, keeping the first failure as the status.
    void EndAfterFailure(HRESULT hr);
    void MakeRecord(CMyUnkPtr<CRecordI>& record, std::uint32_t id);

    ComPtr<rovadel::host::ICursor> m_rows;
    ComPtr<rovadel::host::IFeatureCursor> m_features;
    CMyUnkPtr<CTableI> m_table;
    ComPtr<rovadel::host::IRow> m_current;
    std::uint32_t m_opened = 0;
    CMyUnkPtr<CRDataTypeCache> m_typeCache;
    HRESULT m_status = S_OK;
};
