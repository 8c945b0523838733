#pragma once

// The table over a host table or feature class. Its field list is built on first use and kept
// until Reset; a failed build is not tried again before Reset. The field list lives in a counted
// block of its own, so a field handed out stays valid while it is held, across Reset too.

#include "CRDataTypeCache.h"
#include "core/CAttFieldImpl.h"
#include "core/CMyUnkPtr.h"
#include "host/geodatabase/Tables.h"
#include "network/CTableI.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CFieldList;

class CRVFeatureTable : public CTableI
{
  public:
    CRVFeatureTable(rovadel::host::ITable* table, std::uint32_t id);
    ~CRVFeatureTable() override;
    CRVFeatureTable(const CRVFeatureTable&) = delete;
    CRVFeatureTable& operator=(const CRVFeatureTable&) = delete;

    std::uint32_t GetFieldCount() override;
    bool GetField(std::uint32_t index, CMyUnkPtr<CAttFieldI>& field) override;
    // The field of index without a reference to it, valid until the next Reset: null where
    // GetField answers false. For the table's own records, which read a field per value.
    const CAttFieldImpl* PeekField(std::uint32_t index) noexcept;
    // The host position of field index and whether it is a String field, as PeekField's field
    // tells them, without taking its type: false where GetField answers false.
    bool PeekFieldKind(std::uint32_t index, std::uint32_t& hostIndex, bool& text) noexcept;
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

    // The network source tables search through the feature class instead of the table face.
    void SetFeatureClass(rovadel::host::IFeatureClass* featureClass);
    // Builds the field list when it is not built, even after a failed build: false when it
    // cannot be built.
    bool BuildFieldListRetrying() noexcept;

  private:
    // Builds the field list once; false when it is not (or could not be) built.
    bool EnsureFieldList() noexcept;
    void BuildFieldList();
    bool SelectInExtentCore(const SEnvelopeF64& extent,
                            double distance,
                            CMyUnkPtr<CRecBrowserI>& browser);

    ComPtr<rovadel::host::ITable> m_table;
    ComPtr<rovadel::host::IFeatureClass> m_featureClass;
    std::uint32_t m_id;
    std::uint32_t m_ready = 0;
    std::uint32_t m_mayBuild = 1;
    CMyUnkPtr<CFieldList> m_fields;
    std::uint32_t m_lastFound = 0;
    CMyUnkPtr<CRDataTypeCache> m_typeCache;
};
