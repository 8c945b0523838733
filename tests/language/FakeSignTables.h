/*
 * Answers table, record, browser and data source calls from lists held in memory, so a test
 * decides what a lookup by field name, id, extent or source name gives back. Values go in through
 * chained setters on the record reference that the table returns; the table keeps its records by
 * handle, and a selection copies the matching handles into a browser that walks them. Field
 * indexes are positions in the table's field list, which a record copies when it is added, so an
 * index found through the table also fits its records. A data source joins a name, a table and up
 * to two field indexes, and the collection finds it by name.
 */
#pragma once

// Stand-in tables of the tests of the signpost and enter-point tokens: a table of records with
// named fields and point shapes, selected by extent in units of its own, and a collection of data
// sources with field descriptions.
//
//   CMyUnkPtr<FakeSignTable> signs = MakeMyUnk<FakeSignTable>(
//       std::vector<std::u16string>{u"Toward1", u"Toward2"});
//   signs->AddRecord(7).Text(u"Toward1", u"Oakland").Text(u"Toward2", u" Berkeley ");

#include "core/CMyUnkWrap.h"
#include "core/CRDataTypeImpl.h"
#include "network/CCustomDataSourceI.h"
#include "network/CDataSourceCollection.h"
#include "network/CTableI.h"
#include "platform/com/HResult.h"
#include "route/CDirShapeIm.h"
#include "support/language/FakeLanguageConfig.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sign_tables_test
{

class FakeSignRecord : public CRecordI
{
  public:
    // The field list is copied, so the record does not depend on the caller's vector after
    // construction.
    FakeSignRecord(std::uint32_t id, const std::vector<std::u16string>& fields)
        : m_id(id), m_fields(fields)
    {
    }
    FakeSignRecord& Text(const std::u16string& field, const std::u16string& text)
    {
        CMyUnkPtr<CStringTypeImpl> value = MakeMyUnk<CStringTypeImpl>();
        value->SetValue(text.c_str());
        // Setting the same field again replaces its earlier value, whether the first was text or a
        // number.
        m_values[IndexOf(field)] = value;
        return *this;
    }
    FakeSignRecord& Number(const std::u16string& field, std::int32_t number)
    {
        CMyUnkPtr<CINT32TypeImpl> value = MakeMyUnk<CINT32TypeImpl>();
        value->SetValue(number);
        m_values[IndexOf(field)] = value;
        return *this;
    }
    // Places the record by a shape of one point. Without this call m_shape stays empty, GetShape
    // returns false and SelectInExtent passes the record over.
    FakeSignRecord& At(double x, double y)
    {
        const SPointF64 point{x, y};
        CreateDirShape(&point, nullptr, 1, m_shape);
        return *this;
    }
    const CMyUnkPtr<CDirShapeI>& Shape() const { return m_shape; }

    std::uint32_t GetFieldCount() override { return static_cast<std::uint32_t>(m_fields.size()); }
    // Fails only for an index past the field list. With two fields of which only the second is
    // set, index 0 gives Void and true, index 1 the stored value, and index 2 returns false and
    // leaves value as it was.
    bool GetValue(std::uint32_t index, CMyUnkPtr<CRDataType>& value) override
    {
        if (index >= m_fields.size())
            return false;
        const auto found = m_values.find(index);
        // A field without a value reads as Void.
        if (found == m_values.end())
            value = MakeMyUnk<CVoidTypeImpl>();
        else
            value = found->second;
        return true;
    }
    bool GetObjectId(std::uint32_t& id) override
    {
        id = m_id;
        return true;
    }
    // The caller's handle is overwritten in both cases; a record without a shape hands out an
    // empty one along with false.
    bool GetShape(CMyUnkPtr<CDirShapeI>& shape) override
    {
        shape = m_shape;
        return static_cast<bool>(m_shape);
    }

  private:
    // Compares exactly, case included, unlike FindField of the table, so setters need the spelling
    // used in the field list.
    std::uint32_t IndexOf(const std::u16string& field) const
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i] == field)
                return static_cast<std::uint32_t>(i);
        // A value stored under this key cannot be read back, because GetValue refuses indexes at
        // or beyond the field count.
        return 0xFFFFFFFFu;
    }

    std::uint32_t m_id;
    std::vector<std::u16string> m_fields;
    // Sparse, keyed by field index: a missing key is how a field without a value is represented.
    std::map<std::uint32_t, CMyUnkPtr<CRDataType>> m_values;
    CMyUnkPtr<CDirShapeI> m_shape;
};

// Walks a list of records fixed at construction, so records added to the table later do not appear
// in a browser already handed out.
class FakeRecBrowser : public CRecBrowserI
{
  public:
    explicit FakeRecBrowser(std::vector<CMyUnkPtr<CRecordI>> records)
        : m_records(std::move(records))
    {
    }
    // The result tells whether there is anything to read, so an empty selection gives false even
    // though rewinding has no way to fail.
    bool Reset() override
    {
        m_next = 0;
        return !m_records.empty();
    }
    bool Next(CMyUnkPtr<CRecordI>& record) override
    {
        if (m_next >= m_records.size())
            return false;
        // m_next always names the record to hand out next. With two records it goes 0, 1, 2, and
        // the third call fails without touching the caller's handle.
        record = m_records[m_next++];
        return true;
    }
    bool AtEnd() override { return m_next >= m_records.size(); }
    bool MoveTo(const std::uint32_t&, CMyUnkPtr<CRecordI>&) override { return false; }
    HRESULT GetFetchStatus() override { return S_OK; }

  private:
    std::vector<CMyUnkPtr<CRecordI>> m_records;
    std::size_t m_next = 0;
};

// Field names compared ignoring ASCII case; shapes in coordinate units of which unitsPerMile make
// one mile (1609.33 for a network in metres).
class FakeSignTable : public CTableI
{
  public:
    explicit FakeSignTable(std::vector<std::u16string> fields, double unitsPerMile = 1.0)
        : m_fields(std::move(fields)), m_unitsPerMile(unitsPerMile)
    {
    }
    // The reference stays usable while the table holds the record: growing m_records moves
    // handles, not the records behind them.
    FakeSignRecord& AddRecord(std::uint32_t id)
    {
        CMyUnkPtr<FakeSignRecord> record = MakeMyUnk<FakeSignRecord>(id, m_fields);
        m_records.emplace_back(id, record);
        return *record;
    }

    std::uint32_t GetFieldCount() override { return static_cast<std::uint32_t>(m_fields.size()); }
    bool GetField(std::uint32_t, CMyUnkPtr<CAttFieldI>&) override { return false; }
    bool FindField(const char16_t* name, std::uint32_t& index) override
    {
        // Counted before the search, so misses are included.
        ++findFieldCalls;
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (rovadel::test::EqualIgnoringAsciiCase(m_fields[i].c_str(), name))
            {
                index = static_cast<std::uint32_t>(i);
                return true;
            }
        return false;
    }
    std::uint32_t GetRecordCount() override { return static_cast<std::uint32_t>(m_records.size()); }
    bool Reserved1() override { return false; }
    bool Reserved2() override { return false; }
    // Searches by record id, not by position. Ids are not checked for duplicates when added; the
    // first record added with an id is the one returned.
    bool GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record) override
    {
        for (const auto& [key, value] : m_records)
            if (key == id)
            {
                record = value;
                return true;
            }
        return false;
    }
    // The records whose point lies in the extent enlarged by distance miles, in the order added.
    bool SelectInExtent(std::uint32_t,
                        const SEnvelopeF64& extent,
                        double distance,
                        CMyUnkPtr<CRecBrowserI>& browser) override
    {
        // Converts miles to coordinate units: 0.5 miles at 1609.33 units per mile widens the
        // extent by 804.665 units on each side.
        const double margin = distance * m_unitsPerMile;
        std::vector<CMyUnkPtr<CRecordI>> found;
        for (const auto& entry : m_records)
        {
            SPointF64 point;
            std::uint32_t copied = 0;
            // The shape is tested first, so a record without one is never asked for points. Bounds
            // are inclusive and the enlarged extent keeps square corners: with an extent ending at
            // (10, 10) and a margin of 1, a point at (11, 11) is still selected.
            if (entry.second->Shape() && entry.second->Shape()->QueryPoints(0, &point, 1, copied) &&
                point.x >= extent.left - margin && point.x <= extent.right + margin &&
                point.y >= extent.bottom - margin && point.y <= extent.top + margin)
                found.push_back(entry.second);
        }
        // An empty selection is still a success with a valid browser; callers learn of it from
        // Reset or AtEnd.
        browser = MakeMyUnk<FakeRecBrowser>(std::move(found));
        return true;
    }
    bool Select(const char16_t*, CMyUnkPtr<CRecBrowserI>&) override { return false; }
    bool GetValueColumn(std::uint32_t, CMyUnknownIPtr&) override { return false; }
    void Reset() override {}
    std::uint32_t GetClassId() override { return 1000; }
    std::uint32_t GetSourceId() override { return kNoTableId; }

    int findFieldCalls = 0;

  private:
    std::vector<std::u16string> m_fields;
    double m_unitsPerMile;
    std::vector<std::pair<std::uint32_t, CMyUnkPtr<FakeSignRecord>>> m_records;
};

class FakeFieldsDesc : public CDataSourceFieldsDescI
{
  public:
    FakeFieldsDesc(std::optional<std::uint32_t> first, std::optional<std::uint32_t> second)
        : m_first(first), m_second(second)
    {
    }
    bool GetFirstFieldIndex(std::uint32_t& index) override { return Answer(m_first, index); }
    bool GetSecondFieldIndex(std::uint32_t& index) override { return Answer(m_second, index); }

  private:
    // Writes index only when there is a value, so a caller's preset index survives a failed call.
    static bool Answer(const std::optional<std::uint32_t>& value, std::uint32_t& index)
    {
        if (value)
            index = *value;
        return value.has_value();
    }
    std::optional<std::uint32_t> m_first;
    std::optional<std::uint32_t> m_second;
};

// The fields description is always created, so GetFieldsDesc succeeds even for a source given no
// indexes; their absence shows only when the description's own getters return false.
class FakeDataSource : public CCustomDataSourceI
{
  public:
    FakeDataSource(std::u16string name,
                   CMyUnkPtr<CTableI> table,
                   std::optional<std::uint32_t> first = std::nullopt,
                   std::optional<std::uint32_t> second = std::nullopt)
        : m_name(std::move(name)), m_table(std::move(table)),
          m_fields(MakeMyUnk<FakeFieldsDesc>(first, second))
    {
    }
    const char16_t* GetName() override { return m_name.c_str(); }
    bool GetTable(CMyUnkPtr<CTableI>& table) override
    {
        // A source built with an empty table handle also empties the caller's handle and returns
        // false.
        table = m_table;
        return static_cast<bool>(m_table);
    }
    bool GetFieldsDesc(CMyUnkPtr<CDataSourceFieldsDescI>& description) override
    {
        description = m_fields;
        return true;
    }

  private:
    std::u16string m_name;
    CMyUnkPtr<CTableI> m_table;
    CMyUnkPtr<FakeFieldsDesc> m_fields;
};

class FakeDataSources : public CDataSourceCollection
{
  public:
    FakeDataSources& Add(CMyUnkPtr<CCustomDataSourceI> source)
    {
        m_sources.push_back(std::move(source));
        return *this;
    }
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_sources.size()); }
    // The index found here is the one GetItem takes. Sources sharing a name are not rejected; the
    // first added wins.
    bool Find(const char16_t* name, std::uint32_t& index) override
    {
        for (std::size_t i = 0; i < m_sources.size(); ++i)
            if (rovadel::test::EqualIgnoringAsciiCase(m_sources[i]->GetName(), name))
            {
                index = static_cast<std::uint32_t>(i);
                return true;
            }
        return false;
    }
    bool GetItem(std::uint32_t index, CMyUnkPtr<CCustomDataSourceI>& source) override
    {
        if (index >= m_sources.size())
            return false;
        source = m_sources[index];
        return true;
    }

  private:
    std::vector<CMyUnkPtr<CCustomDataSourceI>> m_sources;
};

} // namespace sign_tables_test
