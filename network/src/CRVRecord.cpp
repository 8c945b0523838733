/*
 * Reads one host row as a record, with two routes to its content. Where the row offers its
 * in-place face, texts and line vertices are taken straight from the row; otherwise they come
 * through get_Value and get_Shape. The table turns a field index into a host position and a type,
 * and that type picks the conversion for the value read. What is learned of a row, namely its
 * faces and built shape, lasts until Rebind or Unbind.
 */
#include "CRVRecord.h"

#include "BuildDirShape.h"
#include "CVariant2RDataType.h"
#include "HostCalls.h"
#include "host/geometry/Geometry.h"

#include <string>

using rovadel::host::IFeature;
using rovadel::host::IGeometry;
using rovadel::host::IRow;

CRVRecord::CRVRecord(IRow* row,
                     const CMyUnkPtr<CTableI>& table,
                     std::uint32_t id,
                     const CMyUnkPtr<CRDataTypeCache>& typeCache,
                     CRVFeatureTable* fields)
    : m_table(table), m_fields(fields), m_id(id), m_typeCache(typeCache)
{
    Rebind(row, id);
}

void CRVRecord::Rebind(IRow* row, std::uint32_t id)
{
    // The old row is let go before the new one is taken, so the caller must hold its own reference
    // to row, above all when it is the one already bound.
    Unbind();
    m_row = row;
    m_id = id;
    if (row != nullptr && FAILED(row->QueryInterface(IidOf<IFeature>(), m_feature.PutVoid())))
        m_feature.Reset();
}

void CRVRecord::Unbind() noexcept
{
    m_shape.Release();
    m_text.Reset();
    // The in-place face belongs to one row, so the next row must be asked anew. The id stays:
    // GetObjectId still gives the last one after Unbind.
    m_textAsked = false;
    m_feature.Reset();
    m_row.Reset();
}

CRVRecord::~CRVRecord() = default;

std::uint32_t CRVRecord::GetFieldCount() { return m_table ? m_table->GetFieldCount() : 0u; }

bool CRVRecord::FieldOf(std::uint32_t index,
                        std::uint32_t& hostIndex,
                        CMyUnkPtr<CDFieldType>& type)
{
    // Callers check m_table first. PeekField spares the reference counting of the slower path
    // through GetField.
    if (m_fields != nullptr)
    {
        const CAttFieldImpl* field = m_fields->PeekField(index);
        return field != nullptr && field->GetProperty(hostIndex) != 0 &&
               field->GetFieldType(type) != 0;
    }
    CMyUnkPtr<CAttFieldI> field;
    return m_table->GetField(index, field) && field->GetProperty(hostIndex) != 0 &&
           field->GetFieldType(type) != 0;
}

// False sends the caller to GetValue, while true with a null text is a finished answer, the null
// String.
bool CRVRecord::PeekText(std::uint32_t index, const char16_t*& text)
{
    text = nullptr;
    if (!m_table || !m_row || !m_typeCache || RowText() == nullptr)
        return false;
    std::uint32_t hostIndex = 0;
    bool isText = false;
    // The call fills isText before the right side of && reads it.
    if (m_fields != nullptr)
        isText = m_fields->PeekFieldKind(index, hostIndex, isText) && isText;
    else
    {
        CMyUnkPtr<CDFieldType> type;
        isText = FieldOf(index, hostIndex, type) && type->GetTypeCode() == kDFieldString;
    }
    if (!isText)
        return false;
    const char16_t* stored = nullptr;
    if (m_text->QueryText(static_cast<std::int32_t>(hostIndex), &stored) != S_OK)
        return false;
    // As the type cache stores it: none or an empty text is the null String, and a text that
    // ends in anything but printable ASCII is trimmed first (left to GetValue).
    if (stored == nullptr || stored[0] == 0)
        return true;
    // The empty text is gone by now, so the index cannot fall below 0. "Main St" passes; "Main St
    // " and "Café" are left to GetValue.
    const char16_t last = stored[std::char_traits<char16_t>::length(stored) - 1];
    if (last <= u' ' || last > u'~')
        return false;
    text = stored;
    return true;
}

bool CRVRecord::GetValue(std::uint32_t index, CMyUnkPtr<CRDataType>& value)
{
    if (!m_table || !m_row || !m_typeCache)
        return false;
    std::uint32_t hostIndex = 0;
    CMyUnkPtr<CDFieldType> type;
    if (!FieldOf(index, hostIndex, type))
        return false;
    // A text is converted where the row keeps it: the VARIANT get_Value would give, borrowed.
    const char16_t* text = nullptr;
    if (RowText() != nullptr && m_text->QueryText(static_cast<std::int32_t>(hostIndex), &text) == S_OK)
    {
        // Never cleared: the string belongs to the row, and VariantClear would free it.
        VARIANT borrowed;
        VariantInit(&borrowed);
        borrowed.vt = text != nullptr ? VT_BSTR : VT_NULL;
        borrowed.bstrVal = const_cast<BSTR>(text);
        CVariant2RDataType conversion(borrowed, value, *m_typeCache);
        type->Accept(&conversion);
        return conversion.GetResult() == 1;
    }
    rovadel::com::VariantOwner host;
    if (FAILED(m_row->get_Value(static_cast<std::int32_t>(hostIndex), host.Put())))
        return false;
    CVariant2RDataType conversion(*host, value, *m_typeCache);
    type->Accept(&conversion);
    return conversion.GetResult() == 1;
}

bool CRVRecord::GetObjectId(std::uint32_t& id)
{
    id = m_id;
    return true;
}

bool CRVRecord::GetShape(CMyUnkPtr<CDirShapeI>& shape)
{
    if (!m_shape)
    {
        if (!m_feature)
            return false;
        ComPtr<IGeometry> geometry;
        if (FAILED(m_feature->get_Shape(geometry.Put())) || !geometry)
            return false;
        BuildDirShape(geometry.Get(), m_shape);
    }
    shape = m_shape;
    return true;
}

rovadel::host::IRowText* CRVRecord::RowText()
{
    if (!m_textAsked && m_row)
    {
        // Set before the answer is known, so a row that refuses is not asked at every read.
        m_textAsked = true;
        if (FAILED(m_row->QueryInterface(IidOf<rovadel::host::IRowText>(), m_text.PutVoid())))
            m_text.Reset();
    }
    return m_text.Get();
}

bool CRVRecord::ReadLineVertices(CMyVector<SPointF64>& points, CMyVector<double>& values)
{
    if (m_shape || !m_feature)
        return false;
    // The line where the row keeps it: the vertices get_Shape's copy would hold.
    const rovadel::host::Vertex* line = nullptr;
    std::int32_t n = 0;
    VARIANT_BOOL zAware = VARIANT_FALSE;
    // The limit on n keeps the points' size in bytes within a signed 32-bit number. An empty line
    // takes the slower way below.
    if (RowText() != nullptr && m_text->QueryLine(&line, &n, &zAware) == S_OK && line != nullptr &&
        n > 0 && static_cast<std::uint32_t>(n) <= 0x7fffffffu / sizeof(SPointF64))
    {
        points.Resize(n);
        SPointF64* xy = points.GetData();
        for (std::int32_t i = 0; i < n; ++i)
            xy[i] = SPointF64{line[i].x, line[i].y};
        if (zAware != VARIANT_TRUE)
        {
            values.Resize(0);
            return true;
        }
        values.Resize(n);
        double* z = values.GetData();
        for (std::int32_t i = 0; i < n; ++i)
            z[i] = line[i].z;
        return true;
    }
    // The :: is needed: the member of the same name would hide the free function.
    ComPtr<IGeometry> geometry;
    return SUCCEEDED(m_feature->get_Shape(geometry.Put())) && geometry &&
           ::ReadLineVertices(geometry.Get(), points, values);
}
