#pragma once

// One row of a host table as a record. The record keeps its table and the table's type cache
// alive, and builds its shape once.

#include "CRDataTypeCache.h"
#include "CRVFeatureTable.h"
#include "host/geodatabase/RowText.h"
#include "host/geodatabase/Tables.h"
#include "network/CRecordI.h"
#include "network/CTableI.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CRVRecord : public CRecordI
{
  public:
    // fields, when given, is table itself, whose fields the record then reads without counting
    // them.
    CRVRecord(rovadel::host::IRow* row,
              const CMyUnkPtr<CTableI>& table,
              std::uint32_t id,
              const CMyUnkPtr<CRDataTypeCache>& typeCache,
              CRVFeatureTable* fields = nullptr);
    ~CRVRecord() override;
    CRVRecord(const CRVRecord&) = delete;
    CRVRecord& operator=(const CRVRecord&) = delete;

    std::uint32_t GetFieldCount() override;
    bool GetValue(std::uint32_t index, CMyUnkPtr<CRDataType>& value) override;
    bool GetObjectId(std::uint32_t& id) override;
    bool GetShape(CMyUnkPtr<CDirShapeI>& shape) override;
    // Reads the host geometry's vertices without building the shape (a shape built already
    // answers through GetShape).
    bool ReadLineVertices(CMyVector<SPointF64>& points, CMyVector<double>& values) override;
    bool PeekText(std::uint32_t index, const char16_t*& text) override;

    // Makes the record one of row under id, as a new record would be: the row's values and shape
    // are read anew (the built shape is dropped).
    void Rebind(rovadel::host::IRow* row, std::uint32_t id);
    // Lets go of the row and the built shape (a record kept for another row).
    void Unbind() noexcept;

    // The row's feature face; null when the row is no feature.
    rovadel::host::IFeature* GetFeature() const noexcept { return m_feature.Get(); }

  private:
    // The row's in-place face, asked for once; null when the row does not offer it.
    rovadel::host::IRowText* RowText();
    // The host position and the type of field index: false when the table has no such field.
    bool FieldOf(std::uint32_t index, std::uint32_t& hostIndex, CMyUnkPtr<CDFieldType>& type);

    ComPtr<rovadel::host::IFeature> m_feature;
    ComPtr<rovadel::host::IRow> m_row;
    // The row's texts and line read in place, when the row offers it; asked for at the first read.
    ComPtr<rovadel::host::IRowText> m_text;
    bool m_textAsked = false;
    CMyUnkPtr<CTableI> m_table;
    CRVFeatureTable* m_fields;
    std::uint32_t m_id;
    CMyUnkPtr<CRDataTypeCache> m_typeCache;
    CMyUnkPtr<CDirShapeI> m_shape;
};
