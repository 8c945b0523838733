/*
 * Reads one route of a traversal result back as a list of junctions, turns and edges, and writes
 * such a list as one line of text. The three element tables are first loaded whole into maps of
 * numbers keyed by row id. The walk then steps from junction to junction over two indexes made
 * from those maps: the edge that leaves a junction, and the turn onto an edge. Nothing is kept
 * between calls. A failed read is reported through gtest and ends the walk, so the caller gets the
 * elements gathered up to then.
 */
#include "support/solver/TraversalDump.h"

#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/ComPtr.h"
#include "support/platform/BstrText.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace rovadel::test
{
namespace
{
using namespace rovadel::host;

// Each UTF-16 unit above ASCII becomes one '?', so a character stored as a surrogate pair shows as
// two.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Ids, positions and costs all pass through double, which holds any 32-bit integer exactly, so the
// later casts back to int32 lose nothing. Null, text and other types give -1.
double Number(const VARIANT& v)
{
    switch (v.vt)
    {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    default:
        return -1.0;
    }
}

// All rows of one element table, by traversal-result id.
struct Table
{
    // By field index with the geometry field included, so that one index fits this list, the types
    // and the row's values.
    std::vector<std::u16string> names;
    // Iterates in ascending row id, which decides the choice wherever several rows would qualify.
    std::map<std::int32_t, std::map<std::u16string, double>> rows;
};

// Fails only when the fields or the cursor cannot be had; a NextRow that answers anything but S_OK
// simply ends the rows.
bool Load(ITable* table, Table* out)
{
    ComPtr<IFields> fields;
    if (FAILED(table->get_Fields(fields.Put())))
        return false;
    std::int32_t count = 0;
    fields->get_FieldCount(&count);
    std::vector<std::int32_t> types;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IField> field;
        fields->get_Field(i, field.Put());
        BSTR name = nullptr;
        field->get_Name(&name);
        out->names.push_back(TakeText(name));
        std::int32_t type = 0;
        field->get_Type(&type);
        types.push_back(type);
    }
    ComPtr<ICursor> cursor;
    if (FAILED(table->Search(nullptr, VARIANT_FALSE, cursor.Put())))
        return false;
    for (;;)
    {
        ComPtr<IRow> row;
        if (cursor->NextRow(row.Put()) != S_OK || !row)
            break;
        std::int32_t oid = 0;
        row->get_OID(&oid);
        auto& values = out->rows[oid];
        for (std::int32_t i = 0; i < count; ++i)
        {
            // Geometry gets no key in the row, so at() with its name would throw.
            if (types[static_cast<std::size_t>(i)] == kFieldGeometry)
                continue;
            VARIANT v;
            VariantInit(&v);
            row->get_Value(i, &v);
            values[out->names[static_cast<std::size_t>(i)]] = Number(v);
            // Frees a string or object the value may hold, since Number only looks at it.
            VariantClear(&v);
        }
    }
    return true;
}

// Only a prefix at position 0 counts: "Cumul_Length" is kept as "Length", its first six characters
// cut off.
std::map<std::u16string, double> Cumul(const std::map<std::u16string, double>& row)
{
    std::map<std::u16string, double> out;
    for (const auto& [name, value] : row)
        if (name.rfind(u"Cumul_", 0) == 0)
            out[name.substr(6)] = value;
    return out;
}
} // namespace

std::vector<TraversedElement> ReadTraversedRoute(IUnknown* result, std::int32_t routeId)
{
    std::vector<TraversedElement> route;
    ComPtr<ITraversalResultQuery> query;
    ComPtr<ITraversalResult> traversal;
    // The null test comes first because the other two call through the pointer.
    if (result == nullptr ||
        FAILED(result->QueryInterface(IidOf<ITraversalResultQuery>(), query.PutVoid())) ||
        FAILED(result->QueryInterface(IidOf<ITraversalResult>(), traversal.PutVoid())))
    {
        ADD_FAILURE() << "the result is no traversal result";
        return route;
    }
    // Junctions, edges and turns at 0, 1 and 2; the index kind - 1 relies on the kind constants
    // being 1 to 3 in that order.
    Table tables[3];
    for (std::int32_t kind = kTraversalJunctions; kind <= kTraversalTurns; ++kind)
    {
        ComPtr<ITable> table;
        if (FAILED(query->get_ElementTable(kind, table.Put())) || !table ||
            !Load(table.Get(), &tables[kind - 1]))
        {
            ADD_FAILURE() << "element table " << kind << " cannot be read";
            return route;
        }
    }
    // An id that resolves to no source gives an empty name and no failure.
    auto sourceName = [&](double id)
    {
        ComPtr<ITraversalResultSource> source;
        if (traversal->get_SourceByID(static_cast<std::int32_t>(id), source.Put()) != S_OK ||
            !source)
            return std::u16string();
        BSTR name = nullptr;
        source->get_Name(&name);
        return TakeText(name);
    };
    auto inputSource = [&](double id)
    {
        ComPtr<ITraversalResultSource> source;
        std::int32_t kind = -1;
        return traversal->get_SourceByID(static_cast<std::int32_t>(id), source.Put()) == S_OK &&
               source && SUCCEEDED(source->get_SourceKind(&kind)) &&
               kind == kTraversalSourceInputClass;
    };
    // The route's first stop: the stop junction no edge of the route arrives at.
    std::map<std::int32_t, std::int32_t> leaving; // junction id -> edge id
    std::map<std::int32_t, bool> arrived;
    for (const auto& [id, row] : tables[1].rows)
        if (static_cast<std::int32_t>(row.at(u"RouteID")) == routeId)
        {
            // emplace keeps the first entry, so of several edges leaving one junction the one with
            // the lowest id is followed.
            leaving.emplace(static_cast<std::int32_t>(row.at(u"FromJunctionID")), id);
            arrived[static_cast<std::int32_t>(row.at(u"ToJunctionID"))] = true;
        }
    // Filled by the same rule: the turn with the lowest id wins for an edge.
    std::map<std::int32_t, std::int32_t> turnOnto; // edge id -> turn id
    for (const auto& [id, row] : tables[2].rows)
        if (static_cast<std::int32_t>(row.at(u"RouteID")) == routeId)
            turnOnto.emplace(static_cast<std::int32_t>(row.at(u"ToEdgeID")), id);
    // 0 stands for "none found", so a junction row must have another id to start a route.
    std::int32_t junction = 0;
    // A stop that no edge touches qualifies too and gives a route of a single junction.
    for (const auto& [id, row] : tables[0].rows)
        if (static_cast<std::int32_t>(row.at(u"RouteID")) == routeId &&
            inputSource(row.at(u"SourceID")) && !arrived[id])
        {
            junction = id;
            break;
        }
    if (junction == 0)
    {
        ADD_FAILURE() << "route " << routeId << " has no first stop";
        return route;
    }
    // Each pass uses up one edge, so n edges need at most n + 1 passes, the last adding just the
    // final junction.
    for (std::size_t guard = 0; guard <= tables[1].rows.size(); ++guard)
    {
        const auto& j = tables[0].rows.at(junction);
        TraversedElement element;
        element.kind = 'J';
        element.id = junction;
        element.source = sourceName(j.at(u"SourceID"));
        element.sourceOid = static_cast<std::int32_t>(j.at(u"SourceOID"));
        element.eid = static_cast<std::int32_t>(j.at(u"EID"));
        element.cumul = Cumul(j);
        route.push_back(element);
        const auto next = leaving.find(junction);
        if (next == leaving.end())
            return route;
        // Looked up before the edge is added, so that the turn stands ahead of the edge it leads
        // onto.
        const auto turn = turnOnto.find(next->second);
        if (turn != turnOnto.end())
        {
            const auto& t = tables[2].rows.at(turn->second);
            TraversedElement te;
            te.kind = 'T';
            te.id = turn->second;
            te.source = sourceName(t.at(u"SourceID"));
            te.sourceOid = static_cast<std::int32_t>(t.at(u"SourceOID"));
            te.eid = static_cast<std::int32_t>(t.at(u"EID"));
            te.fromJunction = static_cast<std::int32_t>(t.at(u"FromEdgeID"));
            te.toJunction = static_cast<std::int32_t>(t.at(u"ToEdgeID"));
            te.cumul = Cumul(t);
            route.push_back(te);
        }
        const auto& e = tables[1].rows.at(next->second);
        TraversedElement ee;
        ee.kind = 'E';
        ee.id = next->second;
        ee.source = sourceName(e.at(u"SourceID"));
        ee.sourceOid = static_cast<std::int32_t>(e.at(u"SourceOID"));
        ee.eid = static_cast<std::int32_t>(e.at(u"EID"));
        ee.from = e.at(u"FromPosition");
        ee.to = e.at(u"ToPosition");
        ee.fromJunction = static_cast<std::int32_t>(e.at(u"FromJunctionID"));
        ee.toJunction = static_cast<std::int32_t>(e.at(u"ToJunctionID"));
        ee.cumul = Cumul(e);
        route.push_back(ee);
        // Without this a route that returns to a junction would circle; now it ends at the second
        // visit.
        leaving.erase(next);
        junction = ee.toJunction;
        // Tested here because at() in the next pass would throw for a missing row.
        if (tables[0].rows.count(junction) == 0)
        {
            ADD_FAILURE() << "edge " << ee.id << " ends at no junction row";
            return route;
        }
    }
    ADD_FAILURE() << "route " << routeId << " does not end";
    return route;
}

// With the attribute Length and no name function, a route may read "Stops:1 (0.00) | E7
// 0.500-1.000 (50.00) | j12 (50.00)".
std::string FormatTraversedRoute(const std::vector<TraversedElement>& route,
                                 const std::vector<std::u16string>& attributes,
                                 const std::function<std::string(std::int32_t)>& junctionName)
{
    std::string out;
    char buffer[64];
    for (const TraversedElement& e : route)
    {
        if (!out.empty())
            out += " | ";
        if (e.kind == 'J')
        {
            // A negative eid marks a junction to be named by its source and object id; an EID read
            // as null arrives here as -1 and is shown the same way.
            if (e.eid < 0)
                out += Narrow(e.source) + ":" + std::to_string(e.sourceOid);
            else
            {
                std::string name = junctionName ? junctionName(e.eid) : std::string();
                out += name.empty() ? "j" + std::to_string(e.eid) : name;
            }
        }
        else if (e.kind == 'E')
        {
            std::snprintf(buffer, sizeof buffer, "E%d %.3f-%.3f", e.eid, e.from, e.to);
            out += buffer;
        }
        else
        {
            out += "T" + std::to_string(e.eid);
        }
        if (!attributes.empty())
        {
            out += " (";
            for (std::size_t i = 0; i < attributes.size(); ++i)
            {
                const auto found = e.cumul.find(attributes[i]);
                // An attribute the element lacks prints as -1.00, which keeps it apart from a cost
                // of zero.
                std::snprintf(buffer, sizeof buffer, "%.2f",
                              found == e.cumul.end() ? -1.0 : found->second);
                out += (i > 0 ? "/" : "") + std::string(buffer);
            }
            out += ")";
        }
    }
    return out;
}
} // namespace rovadel::test
