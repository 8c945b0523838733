// The solve result and traversal result read through the host interfaces, the classes' schemas,
// route times, avoided restrictions and turns.

#include "host/ComObject.h"
#include "host/geometry/PointCollection.h"
#include "host/network/NetworkStore.h"
#include "host/solver/Agents.h"
#include "host/solver/TraversalValues.h"
#include "platform/com/OutParams.h"
#include "solver/SolverTestSupport.h"

namespace rovadel::host::solvertest
{
namespace
{
// Tests over a solved context. A test lays out a network with Grid or its own map, calls Open,
// adds stops and solves; the helpers then read the schemas and the element tables of the result.
// The network has to be complete before Open, since Open takes no later ways. Stops have to be in
// place before Solve, and their object ids run from 1 in the order they were added, which is why
// the tests can name stop 1 or stop 2 directly.
class TraversalResultTest : public SolverFixture
{
  protected:
    // Two squares; with a zone, every way lies in that time zone of the network.
    void Grid(std::int32_t zone = -1)
    {
        // A character is 10 m, so a-b, b-c, d-e and e-f are 80 m each, and the two rows between
        // the streets make a-d, b-e and c-f 20 m.
        m_net.Map(R"(
            a-------b-------c
            |       |       |
            d-------e-------f
        )",
                  10.0);
        // The order of the ways counts: "abc" comes first and so becomes feature 1, the row the
        // avoided-restriction test edits. It is one feature of 160 m carrying two edges, so
        // positions on a-b run from 0 to 0.5 of the feature, and the middle of a-b is at 40 / 160
        // = 0.25.
        for (const char* way : {"abc", "def", "ad", "be", "cf"})
            m_net.Way(way, test::Tags().TimeZone(zone));
    }

    // Gives a route with known numbers: 40 m east to b, 20 m down to e and 40 m east again, 100 m
    // in all. The way round by a and d would be 40 + 20 + 120 = 180 m, so the shortest path is
    // unambiguous.
    void TwoStops()
    {
        Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"From"}});
        Add(u"Stops", Between('e', 'f', 0.5), {{u"Name", u"To"}});
    }

    // Looks a field up by name and answers its type, or -1 when the class lacks it. A missing
    // field therefore shows up in the caller as a wrong type and the test goes on to the next one.
    std::int32_t FieldType(IClass* cls, const std::u16string& name)
    {
        // Starting from -1 keeps a failed lookup recognisable, as the result of FindField itself
        // is not looked at.
        std::int32_t index = -1;
        cls->FindField(Text(name), &index);
        if (index < 0)
            return -1;
        ComPtr<IFields> fields;
        cls->get_Fields(fields.Put());
        ComPtr<IField> field;
        fields->get_Field(index, field.Put());
        std::int32_t type = -1;
        field->get_Type(&type);
        return type;
    }

    // Fetches the table from the result anew on each call, so a test can ask again after a solve
    // or an edit without holding an old pointer.
    ComPtr<ITable> ElementTable(std::int32_t kind)
    {
        ComPtr<ITable> table;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that answers a table.
        EXPECT_EQ(S_OK, Result().As<ITraversalResultQuery>()->get_ElementTable(kind, table.Put()));
        return table;
    }
};

// One expected field: the class it belongs to, its name and its type. The class is null in lists
// that are checked against element tables, which are picked by kind instead of by name.
struct FieldCase
{
    const char16_t* cls;
    const char16_t* field;
    std::int32_t type;
};

// Checks the schema field by field rather than as a whole list, so a class may gain further fields
// without failing here, while a renamed or retyped one is caught.
TEST_F(TraversalResultTest, ClassesHaveTheirFieldsWithTheirTypes)
{
    Grid();
    Open();
    TwoStops();
    ASSERT_EQ(S_OK, Solve());
    const FieldCase cases[] = {
        {u"Stops", u"ObjectID", kFieldObjectId},
        {u"Stops", u"Shape", kFieldGeometry},
        {u"Stops", u"Name", kFieldString},
        {u"Stops", u"RouteName", kFieldString},
        {u"Stops", u"Sequence", kFieldInteger},
        {u"Stops", u"LocationType", kFieldInteger},
        {u"Stops", u"SourceID", kFieldInteger},
        {u"Stops", u"SourceOID", kFieldInteger},
        {u"Stops", u"PosAlong", kFieldDouble},
        {u"Stops", u"SideOfEdge", kFieldInteger},
        {u"Stops", u"ArriveCurbApproach", kFieldInteger},
        {u"Stops", u"DepartCurbApproach", kFieldInteger},
        {u"Stops", u"TimeWindowStart", kFieldDate},
        {u"Stops", u"TimeWindowEnd", kFieldDate},
        {u"Stops", u"ArriveTime", kFieldDate},
        {u"Stops", u"ArriveTimeUTC", kFieldDate},
        {u"Stops", u"DepartTime", kFieldDate},
        {u"Stops", u"Attr_Minutes", kFieldDouble},
        {u"Stops", u"Wait_Minutes", kFieldDouble},
        {u"Stops", u"Violation_Length", kFieldDouble},
        {u"Routes", u"ObjectID", kFieldObjectId},
        {u"Routes", u"Name", kFieldString},
        {u"Routes", u"StartTime", kFieldDate},
        {u"Routes", u"StartTimeUTC", kFieldDate},
        {u"Routes", u"EndTime", kFieldDate},
        {u"Routes", u"EndTimeUTC", kFieldDate},
        {u"Routes", u"Total_Length", kFieldDouble},
        {u"Routes", u"Total_Minutes", kFieldDouble},
        {u"Routes", u"TotalWait_Minutes", kFieldDouble},
        {u"Routes", u"TotalViolation_Minutes", kFieldDouble},
        {u"Routes", u"Shape", kFieldGeometry},
    };
    for (const FieldCase& c : cases)
    {
        // The field names are plain ASCII, so narrowing them character by character gives a
        // readable trace. Without it a failure would show two type numbers and not say which field
        // they belong to.
        SCOPED_TRACE(std::string(c.field, c.field + std::char_traits<char16_t>::length(c.field)));
        auto cls = Class(c.cls);
        EXPECT_EQ(c.type, FieldType(cls.Get(), c.field));
    }
    // A class with a Shape field of the right type could still hold the wrong kind of geometry, so
    // the shape type is asked for separately.
    std::int32_t shape = 0;
    Class(u"Stops")->get_ShapeType(&shape);
    EXPECT_EQ(kGeometryPoint, shape);
    Class(u"Routes")->get_ShapeType(&shape);
    EXPECT_EQ(kGeometryPolyline, shape);

    // Fields shared by the three kinds of element table. The cumulative columns follow the
    // network's cost attributes, here Length and Minutes.
    const FieldCase elements[] = {
        {nullptr, u"SourceID", kFieldInteger},    {nullptr, u"SourceOID", kFieldInteger},
        {nullptr, u"EID", kFieldInteger},         {nullptr, u"RouteID", kFieldInteger},
        {nullptr, u"Cumul_Length", kFieldDouble}, {nullptr, u"Cumul_Minutes", kFieldDouble},
    };
    // Counting through the kinds relies on their constants being consecutive whole numbers. The
    // kind is streamed into the message because the field list is the same for each of them.
    for (std::int32_t kind = kTraversalJunctions; kind <= kTraversalTurns; ++kind)
        for (const FieldCase& c : elements)
            EXPECT_EQ(c.type, FieldType(ElementTable(kind).Get(), c.field)) << kind;
    // Positions along a feature are fractions and so doubles, while the junction ids at the two
    // ends refer to rows and are integers.
    auto edges = ElementTable(kTraversalEdges);
    for (const char16_t* f : {u"FromPosition", u"ToPosition"})
        EXPECT_EQ(kFieldDouble, FieldType(edges.Get(), f));
    for (const char16_t* f : {u"FromJunctionID", u"ToJunctionID"})
        EXPECT_EQ(kFieldInteger, FieldType(edges.Get(), f));
    // A turn joins two edges, so its table refers to edges where the edge table refers to
    // junctions.
    auto turns = ElementTable(kTraversalTurns);
    for (const char16_t* f : {u"FromEdgeID", u"ToEdgeID"})
        EXPECT_EQ(kFieldInteger, FieldType(turns.Get(), f));
}

// Reads the classes straight after opening, with no incidents or facilities added and no solve:
// the schema has to stand before there are any results.
TEST_F(TraversalResultTest, ClosestFacilityClassesHaveTheirFields)
{
    Grid();
    Open(true);
    const FieldCase cases[] = {
        {u"Incidents", u"IncidentOID", kFieldInteger},
        {u"Incidents", u"CurbApproach", kFieldInteger},
        {u"Facilities", u"FacilityOID", kFieldInteger},
        {u"Facilities", u"Attr_Length", kFieldDouble},
        {u"CFRoutes", u"IncidentID", kFieldInteger},
        {u"CFRoutes", u"FacilityID", kFieldInteger},
        {u"CFRoutes", u"FacilityRank", kFieldInteger},
        {u"CFRoutes", u"Total_Minutes", kFieldDouble},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(c.type, FieldType(Class(c.cls).Get(), c.field));
    // The count is asserted before the loop because it bounds the index into the three names
    // below; a larger count would read past their end.
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, m_context->get_ClassCount(&count));
    ASSERT_EQ(3, count);
    // The order is part of what is checked: the two input classes come first and the routes, which
    // the solver writes, last.
    const char16_t* names[] = {u"Incidents", u"Facilities", u"CFRoutes"};
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IUnknown> item;
        // The context hands a class out as a bare IUnknown, so each face the host needs is queried
        // from it: the class definition, the table and the dataset.
        ASSERT_EQ(S_OK, m_context->get_Class(i, item.Put()));
        ComPtr<ISolverClassDefinition> definition;
        ASSERT_EQ(S_OK, item.As<ISolverClass>()->get_ClassDefinition(definition.Put()));
        BSTR name = nullptr;
        definition->get_Name(&name);
        EXPECT_EQ(names[i], TakeText(name));
        VARIANT_BOOL input = VARIANT_FALSE;
        definition->get_IsInput(&input);
        // Index 0 and 1 are the incidents and facilities, expected as input; index 2, the routes,
        // is expected as output.
        EXPECT_EQ(i < 2 ? VARIANT_TRUE : VARIANT_FALSE, input);
        EXPECT_TRUE(item.As<ITable>());
        EXPECT_TRUE(item.As<IDataset>());
    }
}

// Walks the descriptive side of a result: its sources, its property set and the names of the
// fields that play a given role. Most of it is read after the solve, as the rows that the later
// checks fetch exist only then.
TEST_F(TraversalResultTest, SourcesPropertiesAndFieldRoles)
{
    Grid();
    Open();
    TwoStops();
    auto result = Result();
    // Starts as true, the opposite of what is expected, so that a call that answers S_OK without
    // writing the flag is noticed.
    VARIANT_BOOL flag = VARIANT_TRUE;
    ASSERT_EQ(S_OK, result.As<ITraversalResult>()->get_UseElementGeometry(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);
    ASSERT_EQ(S_OK, Solve());
    // The same flag turns true with the solve, once there are elements whose geometry can be used.
    ASSERT_EQ(S_OK, result.As<ITraversalResult>()->get_UseElementGeometry(&flag));
    EXPECT_EQ(VARIANT_TRUE, flag);
    // Asking for an update right after a solve succeeds, even with no third argument.
    EXPECT_EQ(S_OK, result.As<ITraversalResultUpdate>()->UpdateTraversalResult(0, 0, nullptr));

    // Sources: the stop class first, then every network source as "TR_" + its name.
    auto traversal = result.As<ITraversalResult>();
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, traversal->get_SourceCount(&count));
    // Fatal on a mismatch, since the loop below indexes the three expected entries by this count.
    ASSERT_EQ(3, count);
    struct Expected
    {
        const char16_t* name;
        std::int32_t kind;
        std::int32_t type;
        bool network;
    } expected[] = {{u"Stops", kTraversalSourceInputClass, kElementJunction, false},
                    {u"TR_Streets", kTraversalSourceNetwork, kElementEdge, true},
                    {u"TR_Junctions", kTraversalSourceNetwork, kElementJunction, true}};
    for (std::int32_t i = 0; i < count; ++i)
    {
        // A new pointer in each round, so that a source left over from the previous index cannot
        // pass for this one.
        ComPtr<ITraversalResultSource> source;
        ASSERT_EQ(S_OK, traversal->get_Source(i, source.Put()));
        BSTR name = nullptr;
        std::int32_t kind = -1;
        std::int32_t type = -1;
        std::int32_t id = -1;
        source->get_Name(&name);
        source->get_SourceKind(&kind);
        source->get_ElementType(&type);
        source->get_ID(&id);
        EXPECT_EQ(expected[i].name, TakeText(name));
        EXPECT_EQ(expected[i].kind, kind);
        EXPECT_EQ(expected[i].type, type);
        // Source ids start at 1 and follow the index, so the stop class is source 1, the streets 2
        // and the junctions 3.
        EXPECT_EQ(i + 1, id);
        ComPtr<INetworkSource> network;
        // S_FALSE, a success code, says that the source is valid but has no network source behind
        // it, as is the case for the stop class.
        EXPECT_EQ(expected[i].network ? S_OK : S_FALSE, source->get_NetworkSource(network.Put()));
        ComPtr<ITable> table;
        ASSERT_EQ(S_OK, source->get_Table(table.Put()));
        EXPECT_TRUE(table);
    }
    ComPtr<ITraversalResultSource> byName;
    EXPECT_EQ(S_OK, traversal->get_SourceByName(Text(u"Stops"), byName.Put()));
    // Source names are matched with their case, unlike the agent names of a context, which are
    // found in either case.
    EXPECT_EQ(S_FALSE, traversal->get_SourceByName(Text(u"stops"), byName.Put()));

    // The property says forward order and cannot be changed.
    ComPtr<IPropertySet> properties;
    ASSERT_EQ(S_OK, result.As<ISolveResult>()->get_Properties(properties.Put()));
    Variant set;
    // A 16-bit zero would read as false if it were accepted. The checks that follow look at both
    // type and value, so a property that took over the new type would fail as well.
    set.Get()->vt = VT_I2;
    set.Get()->iVal = 0;
    EXPECT_EQ(S_FALSE,
              properties->SetProperty(Text(u"FeaturesPopulatedInForwardTraversalOrder"), *set));
    Variant forward;
    ASSERT_EQ(S_OK, properties->GetProperty(Text(u"FeaturesPopulatedInForwardTraversalOrder"),
                                            forward.Get()));
    EXPECT_EQ(VT_BOOL, forward->vt);
    EXPECT_EQ(VARIANT_TRUE, forward->boolVal);

    // Every role names a field of its table; object ids run densely from 1.
    auto query = result.As<ITraversalResultQuery>();
    using Getter = HRESULT (ITraversalResultQuery::*)(BSTR*);
    // Each getter is paired with one table whose schema must hold the field it names. The getters
    // share one signature, which lets a table of member pointers replace ten copies of the same
    // lines.
    const std::pair<Getter, std::int32_t> roles[] = {
        {&ITraversalResultQuery::get_TraversalResultIDFieldName, kTraversalJunctions},
        {&ITraversalResultQuery::get_SourceIDFieldName, kTraversalTurns},
        {&ITraversalResultQuery::get_SourceOIDFieldName, kTraversalJunctions},
        {&ITraversalResultQuery::get_ElementIDFieldName, kTraversalEdges},
        {&ITraversalResultQuery::get_FromPositionFieldName, kTraversalEdges},
        {&ITraversalResultQuery::get_ToPositionFieldName, kTraversalEdges},
        {&ITraversalResultQuery::get_FromJunctionIDFieldName, kTraversalEdges},
        {&ITraversalResultQuery::get_ToJunctionIDFieldName, kTraversalEdges},
        {&ITraversalResultQuery::get_FromEdgeIDFieldName, kTraversalTurns},
        {&ITraversalResultQuery::get_ToEdgeIDFieldName, kTraversalTurns},
    };
    for (const auto& [getter, kind] : roles)
    {
        BSTR name = nullptr;
        // The member pointer is applied to the raw interface pointer, since ->* needs a plain
        // pointer on its left.
        ASSERT_EQ(S_OK, (query.Get()->*getter)(&name));
        const std::u16string text = TakeText(name);
        std::int32_t index = -1;
        // The name the result gives is looked up in the live table, so a role that names a field
        // under a different spelling than the schema's ends with index -1.
        ElementTable(kind)->FindField(Text(text), &index);
        EXPECT_GE(index, 0) << std::string(text.begin(), text.end());
    }
    for (std::int32_t kind = kTraversalJunctions; kind <= kTraversalEdges; ++kind)
    {
        auto table = ElementTable(kind);
        std::int32_t rows = 0;
        table->RowCount(nullptr, &rows);
        ComPtr<IRow> row;
        EXPECT_EQ(S_OK, table->GetRow(1, row.Put()));
        // With ids dense from 1, the last id equals the number of rows. Were an id skipped, the
        // row with id equal to the count would still have to exist, so the first and last rows
        // together pin both ends of the range.
        EXPECT_EQ(S_OK, table->GetRow(rows, row.Put()));
        EXPECT_TRUE(table.As<IRandomAccessTable>());
    }
    // Kind 0 is the route class; the same IID answers the network's element geometry.
    ComPtr<ITable> routes;
    // Fetched through the query itself and not through the class list, to show that the routes are
    // reachable by kind too.
    ASSERT_EQ(S_OK, query->get_ElementTable(kTraversalRoutes, routes.Put()));
    std::int32_t routeRows = 0;
    routes->RowCount(nullptr, &routeRows);
    // Neither stop carries a RouteName, so both belong to a single route.
    EXPECT_EQ(1, routeRows);
    ComPtr<IGeometry> shape;
    EXPECT_EQ(S_OK, result.As<ITraversalResultElementTables>()->get_ElementGeometry(kElementEdge, 1,
                                                                                    shape.Put()));
    EXPECT_TRUE(shape);
}

// Checks geometry at both levels: the point of the first junction row and the line of the route.
TEST_F(TraversalResultTest, JunctionAndEdgeShapesFollowTheRoute)
{
    Grid();
    Open();
    TwoStops();
    ASSERT_EQ(S_OK, Solve());
    auto junctions = ElementTable(kTraversalJunctions).As<IFeatureClass>();
    ComPtr<IFeature> first;
    ASSERT_EQ(S_OK, junctions->GetFeature(1, first.Put()));
    ComPtr<IGeometry> shape;
    first->get_Shape(shape.Put());
    double x = 0.0;
    double y = 0.0;
    shape.As<IPoint>()->QueryCoords(&x, &y);
    // The stop snapped onto a-b: 40 m east of a, on the street.
    EXPECT_DOUBLE_EQ(m_net.Point('a').first + 40.0, x);
    // The y must be that of the street itself, not that of the point the stop was added at.
    EXPECT_DOUBLE_EQ(m_net.Point('a').second, y);

    auto routes = Class(u"Routes");
    ComPtr<IFeature> route;
    ASSERT_EQ(S_OK, routes->GetFeature(1, route.Put()));
    ComPtr<IGeometry> line;
    route->get_Shape(line.Put());
    auto points = line.As<IPointCollection>();
    std::int32_t n = 0;
    points->get_PointCount(&n);
    // Stop, b, e, stop.
    EXPECT_EQ(4, n);
}

// The element tables' numbers and junction points read in place are those their cursors' rows
// give, row by row; what is no number, too many rows for the room given, and a row deleted since
// the solve are kept to.
TEST_F(TraversalResultTest, ValuesReadInPlaceAreThoseOfTheCursorsRows)
{
    Grid();
    Open();
    TwoStops();
    // Taken before the solve, and used after it as well: the same result object is filled by the
    // solve, so the values interface stays good.
    auto result = Result();
    auto values = result.As<ITraversalResultValues>();
    ASSERT_TRUE(values);
    std::int32_t rows = -1;
    const std::int32_t first = 0;
    VARIANT one;
    // Before a solve there is nothing to read, and the call says so with an error instead of
    // answering zero rows.
    EXPECT_EQ(E_UNEXPECTED, values->ReadNumbers(kTraversalEdges, &first, 1, 1, &one, &rows));
    ASSERT_EQ(S_OK, Solve());

    // Every field but the shape, through the cursor and in place.
    auto readAll = [&](std::int32_t kind, std::vector<std::int32_t>& positions, std::int32_t& shape)
    {
        // Reads a whole table twice, in place and through its cursor, and compares cell by cell.
        // The field positions and the shape's position are handed back to the caller, which needs
        // those of the edge table later.
        auto table = ElementTable(kind);
        auto cls = table.As<IFeatureClass>();
        Text shapeName;
        cls->get_ShapeFieldName(shapeName.Put());
        // Reset for each table, so that one without a shape field leaves -1 here and none of its
        // fields is skipped.
        shape = -1;
        table->FindField(shapeName, &shape);
        ComPtr<IFields> fields;
        table->get_Fields(fields.Put());
        std::int32_t count = 0;
        fields->get_FieldCount(&count);
        positions.clear();
        for (std::int32_t i = 0; i < count; ++i)
            if (i != shape)
                positions.push_back(i);
        // The row count is taken first because the caller has to supply the room: the call fills
        // an array of rows times fields and does not grow it.
        std::int32_t stored = 0;
        table->RowCount(nullptr, &stored);
        std::vector<VARIANT> read(static_cast<std::size_t>(stored) * positions.size());
        std::int32_t got = -1;
        EXPECT_EQ(S_OK, values->ReadNumbers(kind, positions.data(),
                                            static_cast<std::int32_t>(positions.size()), stored,
                                            read.data(), &got));
        EXPECT_EQ(stored, got);
        ComPtr<ICursor> cursor;
        table->Search(nullptr, VARIANT_FALSE, cursor.Put());
        ComPtr<IRow> row;
        std::size_t r = 0;
        while (cursor->NextRow(row.Put()) == S_OK)
        {
            for (std::size_t k = 0; k < positions.size(); ++k)
            {
                SCOPED_TRACE("kind " + std::to_string(kind) + " row " + std::to_string(r) +
                             " field " + std::to_string(positions[k]));
                Variant expected;
                // A fatal failure here leaves just the lambda, not the test; the lambda returns
                // nothing, as ASSERT requires.
                ASSERT_EQ(S_OK, row->get_Value(positions[k], expected.Get()));
                // The array is laid out row by row: with 10 fields, field 3 of row 2 is at 2 * 10
                // + 3 = 23.
                const VARIANT& actual = read[r * positions.size() + k];
                // The types have to agree before the values are compared, as they pick the member
                // of the variant to read. A number is VT_I4 or VT_R8, and anything else has to be
                // VT_NULL.
                ASSERT_EQ(expected->vt, actual.vt);
                if (actual.vt == VT_I4)
                    EXPECT_EQ(expected->lVal, actual.lVal);
                else if (actual.vt == VT_R8)
                    EXPECT_EQ(expected->dblVal, actual.dblVal);
                else
                    EXPECT_EQ(VT_NULL, actual.vt);
            }
            ++r;
        }
        // Guards against a cursor that ends early, which would leave the remaining rows uncompared
        // without a failure.
        EXPECT_EQ(static_cast<std::size_t>(stored), r);
    };
    std::vector<std::int32_t> positions;
    std::int32_t edgeShape = -1;
    // The edges come last on purpose: the lambda overwrites both outputs, and the checks further
    // down use the edge table's shape position and field count.
    for (std::int32_t kind : {kTraversalJunctions, kTraversalTurns, kTraversalEdges})
        readAll(kind, positions, edgeShape);

    // The junctions' points are those of their features' shapes.
    auto junctions = ElementTable(kTraversalJunctions).As<IFeatureClass>();
    std::int32_t count = 0;
    junctions->FeatureCount(nullptr, &count);
    ASSERT_GT(count, 2);
    // Two doubles to a junction, x then y. The filler values, -1 here and 9 for the flags, are
    // there so that an entry the call leaves untouched does not pass as a result.
    std::vector<double> xy(2 * static_cast<std::size_t>(count), -1.0);
    std::vector<std::uint8_t> has(static_cast<std::size_t>(count), 9);
    ASSERT_EQ(S_OK, values->ReadJunctionPoints(count, xy.data(), has.data(), &rows));
    ASSERT_EQ(count, rows);
    // Junction ids are dense from 1, so the junction with id n is entry n - 1 of the flags and has
    // its point at 2 * (n - 1).
    for (std::int32_t oid = 1; oid <= count; ++oid)
    {
        ComPtr<IFeature> feature;
        ASSERT_EQ(S_OK, junctions->GetFeature(oid, feature.Put()));
        ComPtr<IGeometry> shape;
        feature->get_Shape(shape.Put());
        double x = 0.0;
        double y = 0.0;
        ASSERT_EQ(S_OK, shape.As<IPoint>()->QueryCoords(&x, &y));
        const auto at = static_cast<std::size_t>(oid - 1);
        EXPECT_EQ(1, has[at]);
        EXPECT_EQ(x, xy[2 * at]);
        EXPECT_EQ(y, xy[2 * at + 1]);
    }
    // Room for one junction too few. Nothing is cut short: the call answers S_FALSE and reports 0
    // rows, although the previous call had left the full count in the variable.
    EXPECT_EQ(S_FALSE, values->ReadJunctionPoints(count - 1, xy.data(), has.data(), &rows));
    EXPECT_EQ(0, rows);

    // The shape is no number; neither kind 0 (the routes) nor a position past the fields is read;
    // a table of more rows than room is left to its cursor.
    auto edges = ElementTable(kTraversalEdges);
    std::int32_t edgeRows = 0;
    edges->RowCount(nullptr, &edgeRows);
    // Three rows are needed by the last part, which deletes row 1 and then looks at the rows with
    // ids 2 and 3.
    ASSERT_GE(edgeRows, 3);
    // Two variants to a row, enough for the largest request made with this array, the id together
    // with the cumulative length.
    std::vector<VARIANT> read(static_cast<std::size_t>(edgeRows) * 2);
    // A shape field is a valid position without a number in it, hence S_FALSE. An error is kept
    // for requests that make no sense, such as a wrong kind or position.
    EXPECT_EQ(S_FALSE, values->ReadNumbers(kTraversalEdges, &edgeShape, 1, edgeRows, read.data(),
                                           &rows));
    EXPECT_EQ(0, rows);
    EXPECT_EQ(E_INVALIDARG,
              values->ReadNumbers(kTraversalRoutes, &first, 1, edgeRows, read.data(), &rows));
    // The list of positions leaves out the shape, so the table has one field more than the list.
    // With 9 positions there are 10 fields, numbered 0 to 9, and 10 is the first position past
    // them.
    const std::int32_t past = static_cast<std::int32_t>(positions.size()) + 1;
    EXPECT_EQ(E_INVALIDARG,
              values->ReadNumbers(kTraversalEdges, &past, 1, edgeRows, read.data(), &rows));
    EXPECT_EQ(S_FALSE,
              values->ReadNumbers(kTraversalEdges, &first, 1, edgeRows - 1, read.data(), &rows));

    // A value cleared and a row deleted since the solve: read as the cursor reads them.
    std::int32_t cumul = -1;
    edges->FindField(Text(u"Cumul_Length"), &cumul);
    // Above 0 and not merely found, because position 0 is the object id, which is read alongside
    // it below.
    ASSERT_GT(cumul, 0);
    ComPtr<IRow> row;
    ASSERT_EQ(S_OK, edges->GetRow(2, row.Put()));
    Variant null;
    null.Get()->vt = VT_NULL;
    ASSERT_EQ(S_OK, row->put_Value(cumul, *null));
    // The cleared value reaches the table with Store; put_Value alone changes the row object.
    ASSERT_EQ(S_OK, row->Store());
    // The same pointer is reused for row 1, which is possible since row 2 has been stored by then.
    ASSERT_EQ(S_OK, edges->GetRow(1, row.Put()));
    ASSERT_EQ(S_OK, row->Delete());
    const std::int32_t idAndCumul[] = {0, cumul};
    // The room is still that for all the rows before the deletion, one more than needed, which is
    // allowed: the number of rows answered tells how much was filled.
    ASSERT_EQ(S_OK, values->ReadNumbers(kTraversalEdges, idAndCumul, 2, edgeRows, read.data(),
                                        &rows));
    ASSERT_EQ(edgeRows - 1, rows);
    EXPECT_EQ(VT_I4, read[0].vt);
    // The rows close up after the deletion but keep their ids, so the first row read has id 2,
    // with the cleared value as null, and the second has id 3 with its number intact.
    EXPECT_EQ(2, read[0].lVal);
    EXPECT_EQ(VT_NULL, read[1].vt);
    EXPECT_EQ(3, read[2].lVal);
    EXPECT_EQ(VT_R8, read[3].vt);
    // Repeats the full comparison on the edited table, so the null and the missing row are checked
    // in all of the number fields and not just in these two.
    readAll(kTraversalEdges, positions, edgeShape);
}

TEST_F(TraversalResultTest, StartTimeGivesArrivalTimes)
{
    Grid();
    Open();
    // Attr_Minutes is the service time at the stop. The first edge takes 40 m / 833.33 m per
    // minute = 0.048 minutes, so the running total after it is 2.048, which the route text shows
    // as 2.05.
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"From"}, {u"Attr_Minutes", 2.0}});
    Add(u"Stops", Between('e', 'f', 0.5), {{u"Name", u"To"}});
    const double noon = 45000.5;
    ASSERT_EQ(S_OK,
              m_solver.As<ISolverStartTime>()->SetStartTime(kStartTimeStart, noon, VARIANT_FALSE));
    ASSERT_EQ(S_OK, Solve());
    // 40 + 20 + 40 m at 50 km/h, after two minutes of service at the first stop.
    const double drive = 100.0 / (50000.0 / 60.0);
    // The route starts when the first stop is reached, not when it is left: its start stays at
    // noon although the service delays the departure.
    EXPECT_DOUBLE_EQ(noon, Number(u"Routes", 1, u"StartTime"));
    // Dates count in days, so minutes are divided by 1440. The drive of 100 m takes 0.12 minutes,
    // and the route ends 2.12 minutes after noon.
    EXPECT_NEAR(noon + (2.0 + drive) / 1440.0, Number(u"Routes", 1, u"EndTime"), 1e-9);
    EXPECT_NEAR(noon + 2.0 / 1440.0, Number(u"Stops", 1, u"DepartTime"), 1e-9);
    EXPECT_NEAR(noon + (2.0 + drive) / 1440.0, Number(u"Stops", 2, u"ArriveTime"), 1e-9);
    EXPECT_NEAR(2.0 + drive, Number(u"Routes", 1, u"Total_Minutes"), 1e-12);
    // The service time counts into the running totals from the first edge on.
    EXPECT_NE(std::string::npos, Route(1, {u"Minutes"}).find("(2.05)"));
}

// One stop is reached too early and the next too late, so that a wait and a violation arise in one
// route and the effect of the first on the second can be seen.
TEST_F(TraversalResultTest, TimeWindowsGiveWaitsAndViolations)
{
    Grid();
    Open();
    const double noon = 45000.5;
    const double minute = 1.0 / 1440.0;
    // A millisecond is 1.67e-5 minutes, and rounding to it errs by at most half of that, 0.83e-5,
    // which this tolerance just covers.
    const double kMs = 1e-5; // dates are stored to the millisecond (in minutes)
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"From"}});
    // Reached 0.058 minutes after noon (48 m): opens two minutes after noon.
    Add(u"Stops", Between('b', 'c', 0.1),
        {{u"Name", u"Early"},
         {u"TimeWindowStart", noon + 2 * minute},
         {u"TimeWindowEnd", noon + 10 * minute}});
    // Reached after the wait: closed a minute before noon.
    Add(u"Stops", Between('b', 'c', 0.5),
        {{u"Name", u"Late"},
         {u"TimeWindowStart", noon - 10 * minute},
         {u"TimeWindowEnd", noon - minute}});
    ASSERT_EQ(S_OK,
              m_solver.As<ISolverStartTime>()->SetStartTime(kStartTimeStart, noon, VARIANT_FALSE));
    // Time windows are off in a new route solver, so without this call the windows on the stops
    // would have no effect on the result.
    ASSERT_EQ(
        S_OK,
        ComPtr<IUnknown>(m_solver.Get()).As<IRouteSolver>()->put_UseTimeWindows(VARIANT_TRUE));
    ASSERT_EQ(S_OK, Solve());
    // From the middle of a-b it is 40 m to b and 8 m on to the early stop, 0.0576 minutes. The
    // late stop lies 0.4 of b-c further, 32 m or 0.0384 minutes.
    const double toEarly = 48.0 / (50000.0 / 60.0);
    const double toLate = 32.0 / (50000.0 / 60.0);
    // Reached at 0.0576 minutes past noon and open from 2, the stop costs a wait of 1.9424
    // minutes, and it is left at the moment its window opens.
    EXPECT_NEAR(2.0 - toEarly, Number(u"Stops", 2, u"Wait_Minutes"), kMs);
    EXPECT_NEAR(noon + 2 * minute, Number(u"Stops", 2, u"DepartTime"), kMs);
    // The late stop is reached 2.0384 minutes after noon, while its window closed one minute
    // before noon: 3.0384 minutes late. Had the wait not been carried forward, this would be
    // 1.096.
    EXPECT_NEAR(1.0 + 2.0 + toLate, Number(u"Stops", 3, u"Violation_Minutes"), kMs);
    EXPECT_NEAR(2.0 - toEarly, Number(u"Routes", 1, u"TotalWait_Minutes"), kMs);
    EXPECT_NEAR(3.0 + toLate, Number(u"Routes", 1, u"TotalViolation_Minutes"), kMs);
    // A wait is time, so the total for the length attribute stays exactly 0.
    EXPECT_EQ(0.0, Number(u"Routes", 1, u"TotalWait_Length"));
    // The wait counts into the running time.
    EXPECT_NEAR(2.0 + toLate, Number(u"Stops", 3, u"Cumul_Minutes"), kMs);
}

// The start is given in UTC and the columns without the UTC suffix have to show local time. The
// date is in January, when New York is 5 hours behind UTC, with no daylight saving time to
// consider.
TEST_F(TraversalResultTest, UtcStartIsShownInTheLocalTimeOfTheStops)
{
    // Zone 0 is a number the ways refer to; the next line gives that number its name. Both have to
    // be set before the network is opened.
    Grid(0);
    m_net.TimeZone(0, u"America/New_York");
    Open();
    TwoStops();
    const double newYear = 44927.5; // 2023-01-01 12:00 UTC, 07:00 in New York
    ASSERT_EQ(S_OK, m_solver.As<ISolverStartTime>()->SetStartTime(kStartTimeStart, newYear,
                                                                  VARIANT_TRUE));
    ASSERT_EQ(S_OK, Solve());
    EXPECT_DOUBLE_EQ(newYear, Number(u"Routes", 1, u"StartTimeUTC"));
    EXPECT_NEAR(newYear - 5.0 / 24.0, Number(u"Routes", 1, u"StartTime"), 1e-9);
    // The offset is checked on a stop's arrival too, compared with its own UTC column, so the
    // drive time need not be worked out here.
    EXPECT_NEAR(Number(u"Stops", 2, u"ArriveTimeUTC") - 5.0 / 24.0,
                Number(u"Stops", 2, u"ArriveTime"), 1e-9);
}

// The given time is that of arrival, so the solver works back from it: the start is 0.12 minutes,
// the drive of 100 m, before the end.
TEST_F(TraversalResultTest, EndTimeSolvePopulatesBackward)
{
    Grid();
    Open();
    TwoStops();
    const double end = 45000.5;
    ASSERT_EQ(S_OK,
              m_solver.As<ISolverStartTime>()->SetStartTime(kStartTimeEnd, end, VARIANT_FALSE));
    ASSERT_EQ(S_OK, Solve());
    const double drive = 100.0 / (50000.0 / 60.0);
    EXPECT_NEAR(end - drive / 1440.0, Number(u"Routes", 1, u"StartTime"), 1e-9);
    EXPECT_NEAR(end, Number(u"Routes", 1, u"EndTime"), 1e-9);

    ComPtr<IPropertySet> properties;
    Result().As<ISolveResult>()->get_Properties(properties.Put());
    Variant forward;
    properties->GetProperty(Text(u"FeaturesPopulatedInForwardTraversalOrder"), forward.Get());
    // The tables are filled from the last stop backwards, and a reader learns that from this
    // property alone. The rows themselves look the same in either direction.
    EXPECT_EQ(VARIANT_FALSE, forward->boolVal);
    // The first junction row is the route's last stop, with the route's total.
    auto junctions = ElementTable(kTraversalJunctions);
    ComPtr<IRow> row;
    ASSERT_EQ(S_OK, junctions->GetRow(1, row.Put()));
    std::int32_t index = -1;
    junctions->FindField(Text(u"SourceOID"), &index);
    Variant oid;
    row->get_Value(index, oid.Get());
    // Object id 2 is the second stop added, the destination. Its cumulative length in the first
    // row is the whole 100 m, so the totals still count from the start of the route.
    EXPECT_EQ(2, oid->lVal);
    junctions->FindField(Text(u"Cumul_Length"), &index);
    Variant total;
    row->get_Value(index, total.Get());
    EXPECT_DOUBLE_EQ(100.0, total->dblVal);
    // Read back in travel order all the same.
    EXPECT_EQ("Stops:1 (0.00) | E" + std::to_string(EdgeOf('a', 'b')) + " 0.250-0.500 (40.00)",
              Route(1, {u"Length"}).substr(0, 39));
}

TEST_F(TraversalResultTest, AvoidedRestrictionScalesTheImpedanceAndIsListed)
{
    Grid();
    // The one-way restriction of the builder, made avoided (usage 3) instead of prohibited.
    auto description = m_net.Description();
    // The setting is changed in the description, before the network is written, so it is stored
    // with the dataset and becomes the solver's default rather than an option of this solve.
    for (auto& attribute : description.attributes)
        if (attribute.name == u"Oneway")
            attribute.parameters[0].value = 3.0;
    // Clears the one-way value of each street first, so that the one set next is the only
    // restriction in the network and the count of restricted edges at the end is meaningful.
    for (auto& cls : description.classes)
        for (auto& row : cls.rows)
            for (auto& [name, value] : row.values)
                if (name == u"Oneway" && cls.name == u"Streets")
                    value = std::u16string(u"");
    // a-b-c (feature 1) may only be driven westward without penalty.
    for (auto& cls : description.classes)
        if (cls.name == u"Streets")
            for (auto& [name, value] : cls.rows[0].values)
                if (name == u"Oneway")
                    value = std::u16string(u"TF");
    // The edited description has to be written and opened by hand, and the steps set the fixture's
    // members in turn: dataset, lookup, context and solver. The helpers used afterwards read these
    // members.
    ComPtr<IWorkspace> workspace;
    ASSERT_EQ(S_OK,
              CreateGeoPackageWorkspace("/vsimem/rovadel_solver_avoid.gpkg", workspace.Put()));
    ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), description));
    ASSERT_EQ(S_OK, OpenNetworkDataset(workspace.Get(), m_dataset.Put()));
    m_lookup.emplace(m_dataset.Get(), m_net);
    ASSERT_EQ(S_OK, CreateRouteSolverContext(m_dataset.Get(), m_context.Put()));
    ComPtr<IUnknown> solver;
    m_context->get_Solver(solver.Put());
    m_solver = solver.As<ISolver>();
    auto settings = m_solver.As<ISolverSettings>();
    // With length as the impedance the costs can be worked out in metres; a new route solver would
    // use minutes.
    ASSERT_EQ(S_OK, settings->put_ImpedanceAttributeName(Text(u"Length")));
    // Different route names split the four stops into two routes within one solve. The long route
    // starts 20 m east of a and ends 20 m west of c.
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"West"}, {u"RouteName", u"Long"}});
    Add(u"Stops", Between('b', 'c', 0.75), {{u"Name", u"East"}, {u"RouteName", u"Long"}});
    Add(u"Stops", Between('a', 'b', 0.4), {{u"Name", u"Here"}, {u"RouteName", u"Short"}});
    Add(u"Stops", Between('a', 'b', 0.6), {{u"Name", u"There"}, {u"RouteName", u"Short"}});
    ASSERT_EQ(S_OK, Solve());
    // Long: eastward on North Street would cost three times its 120 m; round by South Street
    // (20 + 20 + 160 + 20 + 20 m, arriving westward) is cheaper.
    EXPECT_NE(std::string::npos, Route(1).find("E" + std::to_string(EdgeOf('d', 'e'))));
    // Eastward all the way would cost 3 * 120 = 360. Changing to the southern street at b, or
    // coming back up there, costs 3 * 60 + 140 = 320, and the full way round costs 240, so it
    // wins.
    EXPECT_DOUBLE_EQ(240.0, Number(u"Routes", 1, u"Total_Length"));
    // Short: 16 m eastward, even at three times the cost, beats any way round.
    EXPECT_EQ(Route(2),
              "Stops:3 | E" + std::to_string(EdgeOf('a', 'b')) + " 0.200-0.300 | Stops:4");
    // The factor weighs the choice of path but not the totals: the 16 m cost 48 in the search and
    // are still reported as 16. The way round would be 32 + 20 + 80 + 20 + 32 = 184 m.
    EXPECT_DOUBLE_EQ(16.0, Number(u"Routes", 2, u"Total_Length"));
    // The avoided restriction is a column of every element table: 1 where travelled restricted.
    std::int32_t index = -1;
    ElementTable(kTraversalJunctions)->FindField(Text(u"Avoid_Oneway"), &index);
    EXPECT_GE(index, 0);
    ElementTable(kTraversalTurns)->FindField(Text(u"Avoid_Oneway"), &index);
    EXPECT_GE(index, 0);
    // The filter is a plain object whose clause is replaced between the two counts.
    ComPtr<IQueryFilter> filter;
    CreateQueryFilter(filter.Put());
    filter->put_WhereClause(Text(u"Avoid_Oneway = 1"));
    std::int32_t restricted = -1;
    ElementTable(kTraversalEdges)->RowCount(filter.Get(), &restricted);
    // The long route drives a-b-c westward, where the restriction does not apply, so the one row
    // over both routes has to be the short route's edge. The second count, limited to route 2,
    // confirms that.
    EXPECT_EQ(1, restricted);
    filter->put_WhereClause(Text(u"Avoid_Oneway = 1 AND RouteID = 2"));
    ElementTable(kTraversalEdges)->RowCount(filter.Get(), &restricted);
    EXPECT_EQ(1, restricted);
}

// A turn feature has to appear as an element of its own, after the junction it passes and before
// the edge it leads to.
TEST_F(TraversalResultTest, TraversedTurnIsListedBetweenItsEdges)
{
    m_net.Map(R"(
        a-------b
                |
                c
    )",
              10.0);
    m_net.Way("ab");
    m_net.Way("bc");
    // The turn runs from a over b to c, the way the route goes. It needs both ways, so it is added
    // after them.
    m_net.Turn("abc");
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('b', 'c', 0.5));
    ASSERT_EQ(S_OK, Solve());
    // Here a-b and b-c are separate features, so the positions are fractions of the edge itself
    // and the first edge runs to 1.000, not to 0.500 as on the grid.
    EXPECT_EQ(Route(1), "Stops:1 | E" + std::to_string(EdgeOf('a', 'b')) +
                            " 0.500-1.000 | b | T1 | E" + std::to_string(EdgeOf('b', 'c')) +
                            " 0.000-0.500 | Stops:2");
}

// Covers two related interfaces of the solver: turning a distance into the units of a spatial
// reference, and the output precision, which is set through one interface and read back through
// the other.
TEST_F(TraversalResultTest, DistancesInTheUnitsOfASpatialReference)
{
    Grid();
    Open();
    ComPtr<IUnknown> solver(m_solver.Get());
    auto conversion = solver.As<ISolverDistanceConversion>();
    auto precision = solver.As<ISolverOutputPrecision>();
    ASSERT_TRUE(conversion && precision);
    Variant twoMetres;
    twoMetres.Get()->vt = VT_R8;
    // Two metres written in miles, so the conversion has to multiply by 1609.344 and come back to
    // 2.
    twoMetres.Get()->dblVal = 2.0 / 1609.344;
    double converted = 0.0;
    // The network's reference (EPSG:3857) is in metres.
    ASSERT_EQ(S_OK, conversion->ConvertDistance(*twoMetres, kUnitsMiles, nullptr, &converted));
    EXPECT_NEAR(2.0, converted, 1e-12);
    // Minutes are a unit the solver knows for time, but no distance, so they are refused as an
    // argument.
    EXPECT_EQ(E_INVALIDARG,
              conversion->ConvertDistance(*twoMetres, kUnitsMinutes, nullptr, &converted));

    Variant setting;
    ASSERT_EQ(S_OK, conversion->get_OutputPrecision(setting.Get()));
    // An unset precision is null when the setting is read but 0 when asked for as a number, so a
    // caller that needs a number does not have to handle null.
    EXPECT_EQ(VT_NULL, setting->vt);
    double d = -1.0;
    ASSERT_EQ(S_OK, precision->GetOutputPrecision(nullptr, &d));
    EXPECT_EQ(0.0, d);
    Variant half;
    half.Get()->vt = VT_R8;
    half.Get()->dblVal = 0.5;
    ASSERT_EQ(S_OK, conversion->put_OutputPrecision(*half));
    ASSERT_EQ(S_OK, precision->GetOutputPrecision(nullptr, &d));
    EXPECT_DOUBLE_EQ(0.5, d);
    half.Get()->dblVal = -1.0;
    // Negative values are refused; zero and above describe a precision.
    EXPECT_EQ(E_INVALIDARG, conversion->put_OutputPrecision(*half));
}

// Follows one tracker through its ways of stopping: a limit on the number of calls, a reset, and
// an explicit cancel.
TEST(CancelTrackerTest, ContinueAnswersUntilCancelled)
{
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
    VARIANT_BOOL proceed = VARIANT_FALSE;
    ASSERT_EQ(S_OK, tracker->Continue(&proceed));
    EXPECT_EQ(VARIANT_TRUE, proceed);
    // The limit counts from the tracker's creation, not from this call. One call has been made
    // already, so the next is number 2 and goes on, and the one after it is number 3 and stops.
    ASSERT_EQ(S_OK, tracker->put_CancelAfter(3));
    tracker->Continue(&proceed);
    EXPECT_EQ(VARIANT_TRUE, proceed);
    tracker->Continue(&proceed);
    EXPECT_EQ(VARIANT_FALSE, proceed);
    std::int32_t calls = 0;
    tracker->get_ContinueCount(&calls);
    EXPECT_EQ(3, calls);
    tracker->Reset();
    // A limit of 0 means none: if it were taken as a number of calls, the very next one would
    // stop.
    tracker->put_CancelAfter(0);
    tracker->Continue(&proceed);
    EXPECT_EQ(VARIANT_TRUE, proceed);
    tracker->Cancel();
    tracker->Continue(&proceed);
    EXPECT_EQ(VARIANT_FALSE, proceed);
    // The null check holds in the cancelled state as well, so a caller gets an error and not a
    // crash.
    EXPECT_EQ(E_POINTER, tracker->Continue(nullptr));

    ComPtr<IProgressor> none;
    // Having no progressor is no error: the call succeeds and hands out null.
    ASSERT_EQ(S_OK, tracker->get_Progressor(none.Put()));
    EXPECT_FALSE(none);
    tracker->put_CancelOnClick(VARIANT_FALSE);
    VARIANT_BOOL onClick = VARIANT_TRUE;
    tracker->get_CancelOnClick(&onClick);
    EXPECT_EQ(VARIANT_FALSE, onClick);
}

// Works on the progressor obtained back from the tracker, not on the one created, which shows that
// the tracker hands out an object that still answers the step interface.
TEST(CancelTrackerTest, StepProgressorKeepsRangeAndSteps)
{
    ComPtr<IStepProgressor> progressor;
    ASSERT_EQ(S_OK, CreateStepProgressor(progressor.Put()));
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
    ASSERT_EQ(S_OK, tracker->putref_Progressor(progressor.Get()));
    ComPtr<IProgressor> held;
    ASSERT_EQ(S_OK, tracker->get_Progressor(held.Put()));
    auto step = held.As<IStepProgressor>();
    ASSERT_TRUE(step);
    step->put_MinRange(0);
    step->put_MaxRange(3);
    // The step does not divide the range evenly, which is what brings out the cap: 0, then 2, then
    // 4 cut to 3.
    step->put_StepValue(2);
    step->put_Position(0);
    step->put_Message(Text(u"Working"));
    step->Show();
    step->Step();
    step->Step();
    std::int32_t position = 0;
    step->get_Position(&position);
    EXPECT_EQ(3, position); // capped at the maximum
    std::int32_t steps = 0;
    step->get_StepCount(&steps);
    // A step counts even when the cap shortens it, so the count cannot be derived from the
    // position.
    EXPECT_EQ(2, steps);
    VARIANT_BOOL visible = VARIANT_FALSE;
    step->get_IsVisible(&visible);
    EXPECT_EQ(VARIANT_TRUE, visible);
    BSTR message = nullptr;
    step->get_Message(&message);
    EXPECT_EQ(u"Working", TakeText(message));
}

// Checks a fresh context: its set of agents, its references to itself and the network, and the
// defaults of the route solver it creates.
TEST(SolverContextTest, AgentsByName)
{
    test::NetworkBuilder net;
    net.Map("a--b", 10.0);
    net.Way("ab");
    auto dataset = net.Build();
    ComPtr<ISolverContext> context;
    ASSERT_EQ(S_OK, CreateRouteSolverContext(dataset.Get(), context.Put()));
    ComPtr<IAgentSet> agents;
    ASSERT_EQ(S_OK, context.As<IAgentContext>()->get_Agents(agents.Put()));
    ComPtr<IUnknown> agent;
    // A name that is not in the set answers S_FALSE, which passes a plain check for failure;
    // callers have to compare with S_OK or test the pointer.
    EXPECT_EQ(S_FALSE, agents->get_ItemByName(Text(u"StreetDirectionsAgent"), agent.Put()));
    ComPtr<ICancelTracker> something;
    // The set takes any COM object, so a cancel tracker can play the agent here and no agent has
    // to be built.
    CreateCancelTracker(something.Put());
    ASSERT_EQ(S_OK, agents->Add(Text(u"StreetDirectionsAgent"), something.Get()));
    // Added with capitals and found without them: agent names are compared regardless of case.
    EXPECT_EQ(S_OK, agents->get_ItemByName(Text(u"streetdirectionsagent"), agent.Put()));
    EXPECT_TRUE(agent);
    ComPtr<IUnknown> attachment;
    EXPECT_EQ(S_FALSE, context.As<IAgentContext>()->get_Attachment(attachment.Put()));
    ComPtr<ISolverContext> same;
    ASSERT_EQ(S_OK, context.As<ISolverContextReference>()->get_Context(same.Put()));
    // The same interface pointer has to come back, not a wrapper around the context, and likewise
    // for the network below.
    EXPECT_EQ(context.Get(), same.Get());
    ComPtr<INetworkDataset> network;
    ASSERT_EQ(S_OK, context.As<INetworkContext>()->get_NetworkDataset(network.Put()));
    EXPECT_EQ(dataset.Get(), network.Get());
    // The route solver and its settings: time impedance by default, every restriction obeyed.
    ComPtr<IUnknown> solver;
    context->get_Solver(solver.Put());
    BSTR impedance = nullptr;
    solver.As<ISolverSettings>()->get_ImpedanceAttributeName(&impedance);
    EXPECT_EQ(u"Minutes", TakeText(impedance));
    std::int32_t restrictions = 0;
    solver.As<ISolverRestrictions>()->get_RestrictionAttributeCount(&restrictions);
    // The one restriction is the builder's one-way attribute, in use without being asked for.
    EXPECT_EQ(1, restrictions);
    // A route solver must not answer the closest-facility interface, as a host can tell the kinds
    // of solver apart by the faces they offer.
    EXPECT_FALSE(solver.As<IClosestFacilitySolver>());
    VARIANT_BOOL windows = VARIANT_TRUE;
    solver.As<IRouteSolver>()->get_UseTimeWindows(&windows);
    EXPECT_EQ(VARIANT_FALSE, windows);
}

// An agent that keeps the context reference Initialize gives it, as the directions agents do, and
// tells when it is freed.
class KeepingAgent final : public ComObject<IRVAgent>
{
  public:
    // The flag belongs to the test and the agent keeps a reference to it, so that it can be read
    // after the agent is gone.
    explicit KeepingAgent(bool& freed) : m_freed(freed) {}
    // Runs when the last reference to the agent is released, which makes the flag a witness of the
    // whole chain of owners being freed.
    ~KeepingAgent() override { m_freed = true; }
    HRESULT get_Name(BSTR* name) override { return com::PutText(name, u"KeepingAgent"); }
    HRESULT IsValidFor(INetworkDataset*, ISolverContextReference*, VARIANT_BOOL* valid) override
    {
        *valid = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT Initialize(INetworkDataset*, ISolverContextReference* context) override
    {
        // This holds the reference object strongly, for as long as the agent lives. Context, agent
        // set, agent and reference would form a ring that is never freed if the reference in turn
        // held the context.
        m_context = context;
        return S_OK;
    }
    HRESULT InvalidateSolveData() override { return S_OK; }
    HRESULT ApplyNetworkDefaults() override { return S_OK; }

  private:
    bool& m_freed;
    ComPtr<ISolverContextReference> m_context;
};

// The reference reaches the context without holding it: a context whose agent set holds an agent
// that keeps the reference goes with its last outside reference, and the agent with it.
TEST(SolverContextTest, AnAgentKeepingTheReferenceDoesNotKeepTheContext)
{
    test::NetworkBuilder net;
    net.Map("a--b", 10.0);
    net.Way("ab");
    auto dataset = net.Build();
    ComPtr<ISolverContext> context;
    ASSERT_EQ(S_OK, CreateRouteSolverContext(dataset.Get(), context.Put()));
    bool freed = false;
    ComPtr<KeepingAgent> agent = MakeObject<KeepingAgent>(freed);
    ComPtr<IAgentSet> agents;
    ASSERT_EQ(S_OK, context->get_Agents(agents.Put()));
    // From here the agent has two owners, the set and the test's own pointer.
    ASSERT_EQ(S_OK, agents->Add(Text(u"KeepingAgent"), static_cast<IRVAgent*>(agent.Get())));
    const ComPtr<ISolverContextReference> reference = context.As<ISolverContextReference>();
    ASSERT_TRUE(reference);
    // Asking twice gives the same reference object, so what the agent keeps and what the test
    // holds are one and the same.
    EXPECT_EQ(reference.Get(), context.As<ISolverContextReference>().Get());
    ASSERT_EQ(S_OK, agent->Initialize(dataset.Get(), reference.Get()));
    ComPtr<ISolverContext> same;
    ASSERT_EQ(S_OK, reference->get_Context(same.Put()));
    EXPECT_EQ(context.Get(), same.Get());
    // This pointer holds the context strongly and has to go, or releasing the context below would
    // not free it.
    same = nullptr;

    // The test gives up its own hold on the set and on the agent, which leaves the context as the
    // owner of both. Keeping either one would leave the agent alive after the context has gone.
    agents = nullptr;
    agent = nullptr;
    EXPECT_FALSE(freed) << "the agent set holds the agent";
    context = nullptr;
    EXPECT_TRUE(freed) << "the context and its agent set are gone";
    // The reference outlives the context, as the test still holds it, and has to notice that its
    // target is gone: it answers an error and null instead of a dangling pointer.
    EXPECT_EQ(E_UNEXPECTED, reference->get_Context(same.Put()));
    EXPECT_FALSE(same);

    // A refused face stays refused.
    ASSERT_EQ(S_OK, CreateRouteSolverContext(dataset.Get(), context.Put()));
    // Done on a new context, as the first one is gone. The refusal has to win even though the
    // context otherwise creates its reference when asked for one.
    ASSERT_EQ(S_OK, RefuseInterface<ISolverContextReference>(context.Get()));
    EXPECT_FALSE(context.As<ISolverContextReference>());
}
} // namespace
} // namespace rovadel::host::solvertest
