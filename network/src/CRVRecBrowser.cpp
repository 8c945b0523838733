#include "CRVRecBrowser.h"

#include "CRVRecord.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"

#include <utility>

using rovadel::host::ICursor;
using rovadel::host::IFeature;
using rovadel::host::IFeatureCursor;
using rovadel::host::IRow;

CRVRecBrowser::CRVRecBrowser(ICursor* rows,
                             IFeatureCursor* features,
                             const CMyUnkPtr<CTableI>& table,
                             const CMyUnkPtr<CRDataTypeCache>& typeCache)
    : m_rows(rows), m_features(features), m_table(table), m_typeCache(typeCache)
{
}

CRVRecBrowser::~CRVRecBrowser() = default;

HRESULT CRVRecBrowser::Fetch()
{
    m_current.Reset();
    HRESULT hr = E_POINTER;
    if (m_features)
    {
        ComPtr<IFeature> feature;
        hr = m_features->NextFeature(feature.Put());
        if (hr == S_OK)
            m_current = feature.Get();
    }
    else if (m_rows)
        hr = m_rows->NextRow(m_current.Put());
    if (FAILED(hr))
        EndAfterFailure(hr);
    else if (hr != S_OK)
        m_current.Reset();
    return hr;
}

HRESULT CRVRecBrowser::ReadCurrentId(std::uint32_t& id)
{
    std::int32_t oid = 0;
    const HRESULT hr = m_current->get_OID(&oid);
    if (SUCCEEDED(hr))
        id = static_cast<std::uint32_t>(oid);
    return hr;
}

void CRVRecBrowser::EndAfterFailure(HRESULT hr)
{
    m_current.Reset();
    if (m_status == S_OK)
        m_status = hr;
}

void CRVRecBrowser::MakeRecord(CMyUnkPtr<CRecordI>& record, std::uint32_t id)
{
    record = MakeMyUnk<CRVRecord>(m_current.Get(), m_table, id, m_typeCache);
}

bool CRVRecBrowser::Reset()
{
    if (m_opened != 0)
        return false;
    m_opened = 1;
    return Fetch() == S_OK;
}

bool CRVRecBrowser::Next(CMyUnkPtr<CRecordI>& record)
{
    if (!m_current)
        return false;
    std::uint32_t id = 0;
    const HRESULT hr = ReadCurrentId(id);
    if (FAILED(hr))
    {
        // A row without a readable id can be neither handed out nor stepped over: the browser
        // ends here rather than stay on it, and the failure shows through GetFetchStatus.
        EndAfterFailure(hr);
        return false;
    }
    CMyUnkPtr<CRecordI> made;
    MakeRecord(made, id);
    // The record was read whole: it is handed out even when the fetch after it fails; that failure
    // ends the browser and stays visible through GetFetchStatus.
    Fetch();
    record = std::move(made);
    return true;
}

bool CRVRecBrowser::AtEnd() { return !m_current; }

bool CRVRecBrowser::MoveTo(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record)
{
    while (m_current)
    {
        std::uint32_t current = 0;
        Ensure(SUCCEEDED(ReadCurrentId(current)));
        if (current >= id)
        {
            MakeRecord(record, current);
            return true;
        }
        Ensure(SUCCEEDED(Fetch()));
    }
    return false;
}

HRESULT CRVRecBrowser::GetFetchStatus() { return m_status; }
