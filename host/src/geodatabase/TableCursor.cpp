/*
 * Reads a table's selected rows or adds new ones, through either the row or the feature interface.
 * A search cursor holds a RowReader over its ids, which NextRow and NextFeature share by way of
 * HandNext. An insert cursor has no reader, and its two insert methods meet in InsertFrom. The
 * null reader is what tells the modes apart: each answers the other's calls with E_UNEXPECTED.
 */
#include "TableCursor.h"

namespace rovadel::host::gdb
{
ComPtr<TableRow> RowReader::Next(TableRow* recycled)
{
    // m_next moves on before the row is looked at, so an id for which ReadAt gives null is passed
    // over and not tried again.
    while (m_next < m_ids.size())
        if (ComPtr<TableRow> row = ReadAt(m_next++, recycled))
            return row;
    return nullptr;
}

TableCursor::TableCursor(ComPtr<TableFace> table, std::vector<std::int64_t> ids, bool recycling)
    : m_table(std::move(table)), m_reader(m_table->ReadRows(std::move(ids))), m_recycling(recycling)
{
}

TableCursor::TableCursor(ComPtr<TableFace> table) : m_table(std::move(table)) {}

void* TableCursor::FindInterface(REFIID iid) noexcept
{
    // A table that is no feature class does not offer the feature cursor interface.
    if (iid == IidOf<IFeatureCursor>() && !m_table->IsFeatureClass())
        return nullptr;
    return ComObject::FindInterface(iid);
}

template <class RowFace> HRESULT TableCursor::HandNext(const IID& iid, RowFace** row)
{
    return GuardOut(m_table->CallsGdal(), iid, row,
                    [&]
                    {
                        if (!m_reader)
                            return E_UNEXPECTED;
                        ComPtr<TableRow> next =
                            m_reader->Next(m_recycling ? m_recycled.Get() : nullptr);
                        if (!next)
                            return S_FALSE;
                        // Keeps a second reference beside the one Detach hands to the caller, so
                        // that the next call can offer this row to the reader for reuse.
                        if (m_recycling)
                            m_recycled = next;
                        *row = static_cast<RowFace*>(static_cast<IFeature*>(next.Detach()));
                        return S_OK;
                    });
}

HRESULT TableCursor::NextRow(IRow** row) { return HandNext(IidOf<ICursor>(), row); }

HRESULT TableCursor::NextFeature(IFeature** feature)
{
    return HandNext(IidOf<IFeatureCursor>(), feature);
}

HRESULT TableCursor::InsertFrom(IRowBuffer* buffer, VARIANT* oid)
{
    if (buffer == nullptr)
        return E_POINTER;
    if (m_reader)
        return E_UNEXPECTED;
    const std::int64_t id = m_table->InsertBuffer(buffer);
    if (oid != nullptr)
    {
        // Frees what the variant held before it is overwritten, so the caller must pass an
        // initialised one.
        VariantClear(oid);
        oid->vt = VT_I4;
        oid->lVal = static_cast<std::int32_t>(id);
    }
    return S_OK;
}

HRESULT TableCursor::InsertRow(IRowBuffer* buffer, VARIANT* oid)
{
    return GuardFor(m_table->CallsGdal(), IidOf<ICursor>(),
                    [&] { return InsertFrom(buffer, oid); });
}

HRESULT TableCursor::InsertFeature(IFeatureBuffer* buffer, VARIANT* oid)
{
    return GuardFor(m_table->CallsGdal(), IidOf<IFeatureCursor>(),
                    [&] {
                        return InsertFrom(
                            buffer == nullptr ? nullptr : static_cast<IRowBuffer*>(buffer), oid);
                    });
}

HRESULT TableCursor::Flush() { return S_OK; }

HRESULT TableCursor::get_Fields(IFields** fields) { return m_table->FieldsObject().CopyTo(fields); }

HRESULT TableCursor::FindField(BSTR name, std::int32_t* index)
{
    return m_table->FindField(name, index);
}
} // namespace rovadel::host::gdb
