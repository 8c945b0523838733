/*
 * Reads the rows found by a search, or inserts new ones, over one GpkgTable and for rows and
 * features alike. The constructor fixes which of the two a cursor does, and the methods of the
 * other kind answer E_UNEXPECTED. Reading goes through Next, which takes stored features from the
 * batches that NextFeatureRead fetches and wraps them in Row objects. Inserting goes through
 * InsertFrom, which turns a buffer into a feature and writes it before returning. A search cursor
 * only moves forward, and skips ids whose rows are gone.
 */
#include "GpkgCursor.h"

#include <algorithm>

namespace rovadel::host::gdb
{
namespace
{
const IID& kCursorIid = IidOf<ICursor>();
} // namespace

Cursor::Cursor(ComPtr<GpkgTable> table, std::vector<std::int64_t> ids, bool recycling)
    : m_table(std::move(table)), m_insert(false), m_ids(std::move(ids)), m_recycling(recycling)
{
}

Cursor::Cursor(ComPtr<GpkgTable> table) : m_table(std::move(table)), m_insert(true) {}

void* Cursor::FindInterface(REFIID iid) noexcept
{
    // The class lists IFeatureCursor for every cursor, so without this test a table without shapes
    // would offer the feature methods too.
    if (iid == IidOf<IFeatureCursor>() && !m_table->IsFeatureClass())
        return nullptr;
    return ComObject::FindInterface(iid);
}

// Needs m_next below m_ids.size(), which Next checks: at the end the batch would be empty and
// still be indexed. FetchMany must give one entry for each id, in order and null for a missing
// row, as entries are found by position.
FeaturePtr Cursor::NextFeatureRead()
{
    // A row is read as stored when the cursor reaches it: a batch read before a write to the
    // table is read again.
    const std::uint64_t generation = m_table->Generation();
    if (m_next >= m_batchStart + m_batch.size() || generation != m_generation)
    {
        // Batches grow from one row, so that a cursor read for its first rows only, or one whose
        // rows are written as it goes, reads no more than it did one row at a time.
        m_batchSize =
            generation != m_generation ? 1 : std::clamp<std::size_t>(2 * m_batchSize, 1, 256);
        // The last batch is cut to the ids that are left: for 10 ids and a table not written
        // meanwhile, the batches hold 1, 2, 4 and 3 rows.
        const std::size_t size = std::min(m_ids.size() - m_next, m_batchSize);
        m_batch = m_table->FetchMany(m_ids.data() + m_next, size);
        m_batchStart = m_next;
        m_generation = generation;
    }
    // m_next only grows, so a slot is read once and its feature can be moved out.
    return std::move(m_batch[m_next++ - m_batchStart]);
}

ComPtr<Row> Cursor::Next()
{
    while (m_next < m_ids.size())
    {
        FeaturePtr f = NextFeatureRead();
        if (!f)
            continue; // deleted since the search
        if (m_recycling && m_recycled)
        {
            // The caller gets the same Row object again, so a row kept from an earlier call now
            // shows the new content.
            m_recycled->Refill(std::move(f));
            return m_recycled;
        }
        auto row = m_table->MakeRow(std::move(f), false);
        if (m_recycling)
            m_recycled = row;
        return row;
    }
    return nullptr;
}

HRESULT Cursor::NextRow(IRow** row)
{
    return Guard(kCursorIid,
                 [&]
                 {
                     if (row == nullptr)
                         return E_POINTER;
                     *row = nullptr;
                     if (m_insert)
                         return E_UNEXPECTED;
                     auto r = Next();
                     // S_FALSE is a success code: a caller's loop must test for S_OK or a null row
                     // to notice the end.
                     if (!r)
                         return S_FALSE;
                     *row = static_cast<IRow*>(static_cast<IFeature*>(r.Detach()));
                     return S_OK;
                 });
}

HRESULT Cursor::NextFeature(IFeature** feature)
{
    return Guard(IidOf<IFeatureCursor>(),
                 [&]
                 {
                     if (feature == nullptr)
                         return E_POINTER;
                     *feature = nullptr;
                     if (m_insert)
                         return E_UNEXPECTED;
                     auto r = Next();
                     if (!r)
                         return S_FALSE;
                     *feature = static_cast<IFeature*>(r.Detach());
                     return S_OK;
                 });
}

HRESULT Cursor::InsertFrom(IRowBuffer* buffer, VARIANT* oid)
{
    if (buffer == nullptr)
        return E_POINTER;
    if (!m_insert)
        return E_UNEXPECTED;
    FeaturePtr f;
    if (auto* own = dynamic_cast<Row*>(buffer))
        f = own->FeatureToInsert();
    else
    {
        // A buffer of another kind: copy its values by position.
        f = m_table->NewFeature();
        for (std::int32_t i = 0; i < m_table->FieldCount(); ++i)
        {
            // Position 0 is left out because the new row's id is the one Write answers below.
            if (i == 0)
                continue;
            VariantHolder v;
            // Write comes after the loop, so a value that cannot be read stops the insert before
            // anything is stored.
            if (FAILED(buffer->get_Value(i, v.Get())))
                Fail(E_INVALIDARG, "the buffer's values cannot be read");
            if (i == m_table->ShapePosition())
            {
                ComPtr<IGeometry> g;
                if ((*v).vt == VT_UNKNOWN && (*v).punkVal != nullptr)
                    (*v).punkVal->QueryInterface(IidOf<IGeometry>(), g.PutVoid());
                m_table->SetShape(*f, g.Get());
            }
            else
                m_table->WriteValue(*f, i, *v);
        }
    }
    const std::int64_t id = m_table->Write(*f, true);
    if (oid != nullptr)
    {
        // Releases what the variant held before it is overwritten, so the caller must pass an
        // initialised one, or null when the id is not wanted.
        VariantClear(oid);
        oid->vt = VT_I4;
        oid->lVal = static_cast<std::int32_t>(id);
    }
    return S_OK;
}

HRESULT Cursor::InsertRow(IRowBuffer* buffer, VARIANT* oid)
{
    return Guard(kCursorIid, [&] { return InsertFrom(buffer, oid); });
}

HRESULT Cursor::InsertFeature(IFeatureBuffer* buffer, VARIANT* oid)
{
    return Guard(IidOf<IFeatureCursor>(),
                 [&] {
                     return InsertFrom(
                         buffer == nullptr ? nullptr : static_cast<IRowBuffer*>(buffer), oid);
                 });
}

// InsertFrom holds no rows back, so nothing is left to write here.
HRESULT Cursor::Flush() { return S_OK; }

HRESULT Cursor::get_Fields(IFields** fields)
{
    if (fields == nullptr)
        return E_POINTER;
    *fields = m_table->FieldsObject().Detach();
    return S_OK;
}

HRESULT Cursor::FindField(BSTR name, std::int32_t* index)
{
    return m_table->FindField(name, index);
}
} // namespace rovadel::host::gdb
