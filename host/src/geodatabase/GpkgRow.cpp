#include "GpkgRow.h"

#include <algorithm>

namespace rovadel::host::gdb
{
Row::Row(ComPtr<GpkgTable> table, FeaturePtr feature, bool buffer)
    : TableRow(table.Get(), buffer), m_feature(std::move(feature)), m_buffer(buffer)
{
}

void Row::Refill(FeaturePtr feature)
{
    m_feature = std::move(feature);
    m_shapeLoaded = false;
    m_shape = nullptr;
}

std::int64_t Row::Oid() const
{
    return m_feature->GetFID() == OGRNullFID ? -1 : m_feature->GetFID();
}

void Row::PutGiven() const
{
    for (std::size_t i = 0; i < m_given.size(); ++i)
        if (m_given[i])
            Table()->ApplyValue(*m_feature, static_cast<std::int32_t>(i), *m_given[i]);
    m_given.clear();
}

void Row::ReadValue(std::int32_t index, VARIANT* value) const
{
    PutGiven();
    Table()->ReadValue(*m_feature, index, value);
}

void Row::WriteValue(std::int32_t index, const VARIANT& value)
{
    if (!m_buffer)
    {
        Table()->WriteValue(*m_feature, index, value);
        return;
    }
    CheckedValue checked = Table()->CheckValue(index, value);
    if (m_given.empty())
        m_given.resize(static_cast<std::size_t>(Table()->FieldCount()));
    m_given[static_cast<std::size_t>(index)] = std::move(checked);
}

ComPtr<IGeometry> Row::ReadShape() { return Table()->ShapeOf(*m_feature); }

std::int64_t Row::InsertAsNew()
{
    // The row's own feature is inserted, not a copy of it; its id is put back afterwards, also
    // when the insert fails.
    class KeepId
    {
      public:
        explicit KeepId(OGRFeature& feature) : m_feature(feature), m_id(feature.GetFID()) {}
        ~KeepId() { m_feature.SetFID(m_id); }
        KeepId(const KeepId&) = delete;
        KeepId& operator=(const KeepId&) = delete;

      private:
        OGRFeature& m_feature;
        GIntBig m_id;
    };
    if (const auto id = Table()->InsertGiven(*m_feature, m_given, m_shapeLoaded, m_shape.Get()))
        return *id;
    PutGiven();
    const KeepId keep(*m_feature);
    if (m_shapeLoaded)
        Table()->SetShape(*m_feature, m_shape.Get());
    return Table()->Write(*m_feature, true);
}

void Row::StoreRow(bool shapePut)
{
    if (shapePut)
        Table()->SetShape(*m_feature, m_shape.Get());
    Table()->Write(*m_feature, m_feature->GetFID() == OGRNullFID);
}

// ---- rows for the cursors -----------------------------------------------------------------------

namespace
{
// Reads the rows of the ids a batch at a time, each batch by one statement, and a batch again from
// the next id when the table has been written since, so that a row is read as stored when the
// cursor reaches it. Batches grow from one row, so that a cursor read for its first rows only, or
// one whose rows are written as it goes, reads no more than one row at a time would.
class GpkgRowReader final : public RowReader
{
  public:
    // A reader whose first batch is rows, read for all the ids while the table was at generation
    // (no rows: the first batch is read from the first id).
    GpkgRowReader(ComPtr<GpkgTable> table,
                  std::vector<std::int64_t> ids,
                  std::vector<FeaturePtr> rows = {},
                  std::uint64_t generation = 0)
        : RowReader(std::move(ids)), m_table(std::move(table)), m_batch(std::move(rows)),
          m_batchSize(m_batch.size()), m_generation(generation)
    {
    }

  protected:
    ComPtr<TableRow> ReadAt(std::size_t at, TableRow* recycled) override
    {
        FeaturePtr f = StoredAt(at);
        if (!f)
            return nullptr; // deleted since the search
        if (recycled == nullptr)
            return ComPtr<TableRow>(m_table->MakeRow(std::move(f), false).Get());
        static_cast<Row*>(recycled)->Refill(std::move(f));
        return ComPtr<TableRow>(recycled);
    }

  private:
    FeaturePtr StoredAt(std::size_t at)
    {
        const std::uint64_t generation = m_table->Generation();
        if (at >= m_batchStart + m_batch.size() || generation != m_generation)
        {
            m_batchSize =
                generation != m_generation ? 1 : std::clamp<std::size_t>(2 * m_batchSize, 1, 256);
            const std::size_t size = std::min(Ids().size() - at, m_batchSize);
            m_batch = m_table->FetchMany(Ids().data() + at, size);
            m_batchStart = at;
            m_generation = generation;
        }
        return std::move(m_batch[at - m_batchStart]);
    }

    ComPtr<GpkgTable> m_table;
    std::vector<FeaturePtr> m_batch; // the rows of the ids from m_batchStart on
    std::size_t m_batchStart = 0;
    std::size_t m_batchSize = 0;
    std::uint64_t m_generation = 0;
};
} // namespace

std::unique_ptr<RowReader> GpkgTable::ReadRows(std::vector<std::int64_t> ids)
{
    std::optional<SelectedRows> selected = std::move(m_selected);
    m_selected.reset();
    if (selected && selected->generation == Generation() && selected->ids == ids)
        return std::make_unique<GpkgRowReader>(ComPtr<GpkgTable>(this), std::move(ids),
                                               std::move(selected->rows), selected->generation);
    return std::make_unique<GpkgRowReader>(ComPtr<GpkgTable>(this), std::move(ids));
}

std::int64_t GpkgTable::InsertBuffer(IRowBuffer* buffer)
{
    auto* own = dynamic_cast<Row*>(buffer);
    if (own != nullptr && own->Of(this))
        return own->InsertAsNew();
    // A buffer of another kind: its values copied by position.
    FeaturePtr f = NewFeature();
    ReadForeignBuffer(
        buffer, [&](std::int32_t i, const VARIANT& v) { WriteValue(*f, i, v); },
        [&](IGeometry* g) { SetShape(*f, g); });
    return Write(*f, true);
}
} // namespace rovadel::host::gdb
