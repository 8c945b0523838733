#pragma once

// Traversal results built by hand, for what the host solver never writes (ids out of edge order,
// gaps, nulls, odd field names): the three element tables in a /vsimem/ GeoPackage, served by a
// solve-result object that answers the traversal-result query, the solve result and its property
// set as the host's does.

#include "TableFixture.h"
#include "core/CMyUnkWrap.h"
#include "host/solver/TraversalResult.h"
#include "network/CRVResultWrap.h"
#include "network/SRestrictionAttributeList.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::host::tables_test
{
// The solve result: its element tables by kind and the host's field names; the property
// "FeaturesPopulatedInForwardTraversalOrder" reads `forward`.
class HandBuiltResult final : public ComObject<ITraversalResultQuery, ISolveResult, IPropertySet>
{
  public:
    ComPtr<ITable> tables[4];
    bool forward = true;

    HRESULT get_ElementTable(std::int32_t kind, ITable** table) override
    {
        if (kind < 0 || kind > 3)
            return E_INVALIDARG;
        return tables[kind].CopyTo(table);
    }
    HRESULT get_TraversalResultIDFieldName(BSTR* name) override { return Put(name, u"ObjectID"); }
    HRESULT get_SourceIDFieldName(BSTR* name) override { return Put(name, u"SourceID"); }
    HRESULT get_SourceOIDFieldName(BSTR* name) override { return Put(name, u"SourceOID"); }
    HRESULT get_ElementIDFieldName(BSTR* name) override { return Put(name, u"EID"); }
    HRESULT get_FromPositionFieldName(BSTR* name) override { return Put(name, u"FromPosition"); }
    HRESULT get_ToPositionFieldName(BSTR* name) override { return Put(name, u"ToPosition"); }
    HRESULT get_FromJunctionIDFieldName(BSTR* name) override
    {
        return Put(name, u"FromJunctionID");
    }
    HRESULT get_ToJunctionIDFieldName(BSTR* name) override { return Put(name, u"ToJunctionID"); }
    HRESULT get_FromEdgeIDFieldName(BSTR* name) override { return Put(name, u"FromEdgeID"); }
    HRESULT get_ToEdgeIDFieldName(BSTR* name) override { return Put(name, u"ToEdgeID"); }

    HRESULT get_Properties(IPropertySet** properties) override
    {
        AddRef();
        *properties = this;
        return S_OK;
    }
    HRESULT get_Count(std::int32_t* count) override
    {
        *count = 1;
        return S_OK;
    }
    HRESULT GetProperty(BSTR name, VARIANT* value) override
    {
        VariantInit(value);
        if (std::u16string_view(name) != u"FeaturesPopulatedInForwardTraversalOrder")
            return S_FALSE;
        value->vt = VT_BOOL;
        value->boolVal = forward ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Read-only, as the host's.
    HRESULT SetProperty(BSTR, VARIANT) override { return S_FALSE; }

  private:
    static HRESULT Put(BSTR* out, const char16_t* text)
    {
        *out = SysAllocString(text);
        return S_OK;
    }
};

// A named value of a row: an integer, a double, a text or null.
struct Cell
{
    std::u16string field;
    Variant value;
    Cell(std::u16string f, std::int32_t i) : field(std::move(f)), value(i) {}
    Cell(std::u16string f, double d) : field(std::move(f)), value(d) {}
    Cell(std::u16string f, const char16_t* text) : field(std::move(f)), value(text) {}
    // A null value.
    explicit Cell(std::u16string f) : field(std::move(f)) { value.v.vt = VT_NULL; }
};

class HandBuiltTraversalFixture : public GeodatabaseFixture
{
  protected:
    void SetUp() override
    {
        GeodatabaseFixture::SetUp();
        m_result = MakeObject<HandBuiltResult>();
    }

    // The three tables with the role fields (and "RouteID" when routeIds), then the extra fields
    // of each kind (integers unless named in doubles).
    void MakeTables(bool routeIds,
                    const std::vector<ComPtr<IField>>& junctionExtra = {},
                    const std::vector<ComPtr<IField>>& edgeExtra = {},
                    const std::vector<ComPtr<IField>>& turnExtra = {})
    {
        auto common = [&]()
        {
            std::vector<ComPtr<IField>> fields = {MakeField(u"SourceID", kFieldInteger),
                                                  MakeField(u"SourceOID", kFieldInteger),
                                                  MakeField(u"EID", kFieldInteger)};
            if (routeIds)
                fields.push_back(MakeField(u"RouteID", kFieldInteger));
            return fields;
        };
        auto junctions = common();
        junctions.insert(junctions.end(), junctionExtra.begin(), junctionExtra.end());
        m_reference = Epsg(3857);
        m_junctions =
            CreateFeatureClass(u"TR_Junctions", kGeometryPoint, m_reference.Get(), junctions);
        m_result->tables[kTraversalJunctions] = m_junctions.As<ITable>();
        auto edges = common();
        for (const char16_t* name : {u"FromPosition", u"ToPosition"})
            edges.push_back(MakeField(name, kFieldDouble));
        for (const char16_t* name : {u"FromJunctionID", u"ToJunctionID"})
            edges.push_back(MakeField(name, kFieldInteger));
        edges.insert(edges.end(), edgeExtra.begin(), edgeExtra.end());
        m_result->tables[kTraversalEdges] = CreateTable(u"TR_Edges", edges);
        auto turns = common();
        for (const char16_t* name : {u"FromEdgeID", u"ToEdgeID"})
            turns.push_back(MakeField(name, kFieldInteger));
        turns.insert(turns.end(), turnExtra.begin(), turnExtra.end());
        m_result->tables[kTraversalTurns] = CreateTable(u"TR_Turns", turns);
    }

    // A junction row {source id, source oid, eid, cells...} at a point; answers its object id.
    std::int32_t AddJunction(std::int32_t sourceId,
                             std::int32_t sourceOid,
                             std::int32_t eid,
                             std::vector<Cell> cells = {},
                             std::pair<double, double> at = {0.0, 0.0})
    {
        cells.emplace_back(u"SourceID", sourceId);
        cells.emplace_back(u"SourceOID", sourceOid);
        cells.emplace_back(u"EID", eid);
        auto point = PointAt(at.first, at.second, m_reference.Get());
        return Insert(m_junctions.Get(), point.Get(), Positions(m_junctions.As<IClass>(), cells));
    }

    // An edge row from junction id `from` to `to`, with positions and cells.
    std::int32_t AddEdge(std::int32_t eid,
                         std::int32_t from,
                         std::int32_t to,
                         std::vector<Cell> cells = {},
                         double fromPosition = 0.0,
                         double toPosition = 1.0)
    {
        cells.emplace_back(u"SourceID", 2);
        cells.emplace_back(u"SourceOID", eid);
        cells.emplace_back(u"EID", eid);
        cells.emplace_back(u"FromPosition", fromPosition);
        cells.emplace_back(u"ToPosition", toPosition);
        cells.emplace_back(u"FromJunctionID", from);
        cells.emplace_back(u"ToJunctionID", to);
        return InsertRow(kTraversalEdges, cells);
    }

    // A turn row from edge id `from` into `to`.
    std::int32_t
    AddTurn(std::int32_t eid, std::int32_t from, std::int32_t to, std::vector<Cell> cells = {})
    {
        cells.emplace_back(u"SourceID", 4);
        cells.emplace_back(u"SourceOID", eid);
        cells.emplace_back(u"EID", eid);
        cells.emplace_back(u"FromEdgeID", from);
        cells.emplace_back(u"ToEdgeID", to);
        return InsertRow(kTraversalTurns, cells);
    }

    // Removes the row of object id oid from the table of kind.
    void DeleteRow(std::int32_t kind, std::int32_t oid)
    {
        ComPtr<IRow> row;
        ASSERT_EQ(S_OK, m_result->tables[kind]->GetRow(oid, row.Put()));
        ASSERT_EQ(S_OK, row->Delete());
    }

    HRESULT InitWrap(const SRestrictionAttributeList& restrictions = {})
    {
        m_wrap = MakeMyUnk<CRVResultWrap>();
        return m_wrap->Init(static_cast<ITraversalResultQuery*>(m_result.Get()), restrictions);
    }

    // One route with an avoided "Toll": junctions 1 (Toll 0), 2 (Toll 1) and 3 (Toll 0), edges 1
    // (1 to 2) and 2 (2 to 3), turn 1 (element 70, Toll 1) from edge 1 into edge 2; the wrap
    // initialised over them.
    void BuildTollTraversal()
    {
        MakeTables(true, {MakeField(u"Avoid_Toll", kFieldInteger)}, {},
                   {MakeField(u"Avoid_Toll", kFieldInteger)});
        AddJunction(1, 1, -1, {{u"RouteID", 1}, {u"Avoid_Toll", 0}});
        AddJunction(0, -1, 8, {{u"RouteID", 1}, {u"Avoid_Toll", 1}});
        AddJunction(1, 2, -1, {{u"RouteID", 1}, {u"Avoid_Toll", 0}});
        AddEdge(10, 1, 2, {{u"RouteID", 1}});
        AddEdge(11, 2, 3, {{u"RouteID", 1}});
        AddTurn(70, 1, 2, {{u"RouteID", 1}, {u"Avoid_Toll", 1}});
        ASSERT_EQ(S_OK, InitWrap(Avoided({u"Toll"})));
    }

    // A key with a traversal-result id and an element id.
    static SRVElementKey Key(std::int32_t traversalId, std::int32_t elementId)
    {
        SRVElementKey key;
        key.traversalId = traversalId;
        key.elementId = elementId;
        return key;
    }

    // A list of avoided restriction names.
    static SRestrictionAttributeList Avoided(std::initializer_list<const char16_t*> names)
    {
        SRestrictionAttributeList list;
        for (const char16_t* name : names)
            list.entries.Add(SRestrictionAttribute{name, 1, 0});
        list.loaded = 1;
        return list;
    }

    ComPtr<HandBuiltResult> m_result;
    ComPtr<ISpatialReference> m_reference;
    ComPtr<IFeatureClass> m_junctions;
    CMyUnkPtr<CRVResultWrap> m_wrap;

  private:
    static std::vector<std::pair<std::int32_t, Variant>> Positions(const ComPtr<IClass>& cls,
                                                                   const std::vector<Cell>& cells)
    {
        std::vector<std::pair<std::int32_t, Variant>> values;
        for (const Cell& cell : cells)
        {
            std::int32_t index = -1;
            Bstr name(cell.field.c_str());
            EXPECT_EQ(S_OK, cls->FindField(name.Get(), &index));
            EXPECT_GE(index, 0) << std::string(cell.field.begin(), cell.field.end());
            values.emplace_back(index, cell.value);
        }
        return values;
    }

    std::int32_t InsertRow(std::int32_t kind, const std::vector<Cell>& cells)
    {
        ITable* table = m_result->tables[kind].Get();
        ComPtr<IRowBuffer> buffer;
        EXPECT_EQ(S_OK, table->CreateRowBuffer(buffer.Put()));
        for (const auto& [position, value] : Positions(m_result->tables[kind].As<IClass>(), cells))
            EXPECT_EQ(S_OK, buffer->put_Value(position, value.v)) << LastGeodatabaseError();
        ComPtr<ICursor> cursor;
        EXPECT_EQ(S_OK, table->Insert(VARIANT_FALSE, cursor.Put()));
        Variant id;
        EXPECT_EQ(S_OK, cursor->InsertRow(buffer.Get(), &id.v)) << LastGeodatabaseError();
        return id.v.lVal;
    }
};
} // namespace rovadel::host::tables_test
