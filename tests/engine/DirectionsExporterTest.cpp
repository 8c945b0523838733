// The directions exporter on hand-made "Direction Points", "Direction Lines", route and stop
// classes in a GeoPackage: its parameters, the "Directions" rows of the routes and the JSON list of
// each row's blob, parsed with nlohmann's parser.

#include "OutputTablesFixture.h"
#include "RVDirectionsExporter.h"
#include "com/ClassIds.h"
#include "com/IClassID.h"
#include "com/ObjectMap.h"
#include "engine/DirectionsExport.h"
#include "engine/EngineClasses.h"
#include "engine/RVDirectionsClass.h"
#include "host/GeometryIds.h"
#include "host/XmlSerialization.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/solver/CancelTracker.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverTestSupport.h"
#include "platform/com/ClassFactory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <ogr_spatialref.h>
#include <utility>
#include <vector>

namespace rovadel::engine::test
{
namespace
{
using host::IFeatureClass;

// An OLE date: 2026-03-02 00:00.
constexpr double kDay = 46083.0;

// Describes one field that MakeClass adds behind ObjectID and Shape. The name is a bare pointer,
// so it has to outlive the table it stands in; the string literals used here do.
struct Column
{
    const char16_t* name;
    std::int32_t type;
};

// One value of a hand-made row, by field name.
struct Cell
{
    const char16_t* name;
    // Held by plain copy: a Cell neither clears nor duplicates the value. A text therefore still
    // belongs to the BstrOwner it came from, which has to live until the row is stored.
    VARIANT value;
};

// The plain VARIANT makers are made to be used inside braces in a Cell list. Numbers own no
// memory, so nobody has to call VariantClear on the result.
VARIANT Int(std::int32_t v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}
VARIANT Dbl(double v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
}
// A date shares the double storage of the VARIANT with VT_R8, so changing the tag is enough.
// Date(kDay + 0.25) is 06:00 on that day.
VARIANT Date(double v)
{
    VARIANT x = Dbl(v);
    x.vt = VT_DATE;
    return x;
}
// The text is owned by the caller's BstrOwner.
VARIANT Text(const BstrOwner& v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    // The pointer is borrowed. Clearing this VARIANT would free a string that the BstrOwner frees
    // again, so it must not be put into a VariantOwner.
    x.bstrVal = v.Get();
    return x;
}

// RouteID and StopID take the object ids that AddRow returned for the route and the stop, which is
// how a point is tied to the other classes.
constexpr Column kPointColumns[] = {
    {u"RouteID", host::kFieldInteger},
    {u"Sequence", host::kFieldInteger},
    {u"DirectionPointType", host::kFieldInteger},
    {u"DisplayText", host::kFieldString},
    {u"ArrivalTime", host::kFieldDate},
    {u"ArrivalUTCOffset", host::kFieldDouble},
    {u"StopID", host::kFieldInteger},
};
// The tests leave RouteID null here and fill DirectionPointID, so the lengths and times of a line
// reach an item through the object id of its point.
constexpr Column kLineColumns[] = {
    {u"RouteID", host::kFieldInteger},
    {u"DirectionPointID", host::kFieldInteger},
    {u"Meters", host::kFieldDouble},
    {u"Minutes", host::kFieldDouble},
};
// The endings Minutes and Meters equal the default attribute names of the parameters. The tests
// change the units but not those names, so a field called Total_Minutes can hold hours or days.
constexpr Column kRouteColumns[] = {
    {u"Name", host::kFieldString},
    {u"StartTime", host::kFieldDate},
    {u"StartTimeUTC", host::kFieldDate},
    {u"EndTime", host::kFieldDate},
    {u"EndTimeUTC", host::kFieldDate},
    {u"Total_Minutes", host::kFieldDouble},
    {u"TotalWait_Minutes", host::kFieldDouble},
    {u"Total_Meters", host::kFieldDouble},
};
// The Attr_, Wait_ and Violation_ names end like the route fields, with the default attribute
// names. The same columns also serve for the Incidents class of the parameter test.
constexpr Column kStopColumns[] = {
    {u"Attr_Minutes", host::kFieldDouble},  {u"Attr_Meters", host::kFieldDouble},
    {u"Wait_Minutes", host::kFieldDouble},  {u"Violation_Minutes", host::kFieldDouble},
    {u"TimeWindowStart", host::kFieldDate}, {u"TimeWindowEnd", host::kFieldDate},
};

// A test makes its input classes, fills them with AddRow, takes HandParams, calls Export and reads
// the result back with Rows. The input classes are not made in SetUp because some tests need other
// columns or another spatial reference.
class DirectionsExporter : public ::testing::Test, protected OutputTablesFixture
{
  protected:
    void SetUp() override
    {
        MakeWorkspace(false);
        ASSERT_EQ(S_OK, CreateDirectionsExporter(m_exporter.Put()));
    }

    // A class of the columns in the workspace (or the feature dataset), shapes of the geometry
    // type in the reference (the fixture's when null).
    ComPtr<IFeatureClass> MakeClass(const char16_t* name,
                                    std::span<const Column> columns,
                                    std::int32_t geometryType = host::kGeometryPoint,
                                    host::ISpatialReference* reference = nullptr)
    {
        // Builds the field list by hand in the order ObjectID, Shape, then the given columns.
        // Callers look fields up by name, so the order of the columns does not matter to them.
        ComPtr<host::IFieldsEdit> fields = CreateHostFields();
        ComPtr<host::IFieldEdit> oid;
        host::CreateFieldObject(oid.Put());
        oid->put_Name(BstrOwner(u"ObjectID"));
        oid->put_Type(host::kFieldObjectId);
        fields->AddField(oid.As<host::IField>().Get());
        ComPtr<host::IGeometryDefEdit> def;
        host::CreateGeometryDef(def.Put());
        def->put_GeometryType(geometryType);
        def->putref_SpatialReference(reference != nullptr ? reference : m_reference.Get());
        ComPtr<host::IFieldEdit> shape;
        host::CreateFieldObject(shape.Put());
        shape->put_Name(BstrOwner(u"Shape"));
        shape->put_Type(host::kFieldGeometry);
        shape->putref_GeometryDef(def.As<host::IGeometryDef>().Get());
        fields->AddField(shape.As<host::IField>().Get());
        for (const Column& column : columns)
        {
            ComPtr<host::IFieldEdit> field;
            host::CreateFieldObject(field.Put());
            field->put_Name(BstrOwner(column.name));
            field->put_Type(column.type);
            fields->AddField(field.As<host::IField>().Get());
        }
        ComPtr<IFeatureClass> made;
        // The shape field name given here must match the name set on the geometry field above. The
        // check is an EXPECT because gtest's ASSERT macros return without a value and so cannot
        // stand in a function that returns one; after a failure the caller may get a null class.
        EXPECT_EQ(S_OK, Features()->CreateFeatureClass(
                            BstrOwner(name), fields.As<host::IFields>().Get(), nullptr, nullptr, 1,
                            BstrOwner(u"Shape"), nullptr, made.Put()))
            << host::LastGeodatabaseError();
        return made;
    }

    // Inserts a row of the cells, with a point at (x, y) when the class takes points.
    static std::int32_t AddRow(IFeatureClass* features,
                               std::initializer_list<Cell> cells,
                               double x = 0.0,
                               double y = 0.0)
    {
        ComPtr<host::IFeature> row;
        EXPECT_EQ(S_OK, features->CreateFeature(row.Put()));
        for (const Cell& cell : cells)
        {
            std::int32_t index = -1;
            features->FindField(BstrOwner(cell.name), &index);
            // A misspelt field name is reported with its text here, since the failing put_Value on
            // index -1 would not say which cell was meant.
            EXPECT_GE(index, 0) << Utf8(BstrOwner(cell.name).Get());
            EXPECT_EQ(S_OK, row->put_Value(index, cell.value)) << host::LastGeodatabaseError();
        }
        std::int32_t type = 0;
        features->get_ShapeType(&type);
        // Rows of the polyline classes are stored without a shape. The lengths these tests expect
        // therefore come from the Meters fields and not from any geometry.
        if (type == host::kGeometryPoint)
        {
            ComPtr<host::IPoint> point = host::NewPoint();
            point->PutCoords(x, y);
            row->putref_Shape(point.As<host::IGeometry>().Get());
        }
        // Values and shape are set on the row object first and reach the table with Store, so a
        // change after this line would need another Store.
        EXPECT_EQ(S_OK, row->Store()) << host::LastGeodatabaseError();
        std::int32_t oid = 0;
        row->get_OID(&oid);
        return oid;
    }

    // The four classes every export needs, and the Directions class in the feature dataset.
    void MakeInputs(host::ISpatialReference* pointsReference = nullptr)
    {
        // Stops and points are point classes, routes and lines are polyline classes; AddRow
        // decides by this type whether to give a row a shape.
        m_points = MakeClass(u"Points", kPointColumns, host::kGeometryPoint, pointsReference);
        m_lines = MakeClass(u"Lines", kLineColumns, host::kGeometryPolyline);
        m_routes = MakeClass(u"Routes", kRouteColumns, host::kGeometryPolyline);
        m_stops = MakeClass(u"Stops", kStopColumns);
        // The null name leaves naming the class to the exporter. An ASSERT that fails here leaves
        // this helper but not the calling test, which then goes on with a null m_directions.
        ASSERT_EQ(S_OK, m_exporter->CreateDirectionsClass(
                            Dataset().Get(), nullptr, ShapeTemplate().Get(), m_directions.Put()));
    }

    // Parameters over the hand-made classes.
    ComPtr<IRVDirectionsExporterParams> HandParams() const
    {
        // Gives a new object on each call, so one test case can change its parameters without
        // touching the next. The members are read at the time of the call: a test that swaps
        // m_points or m_lines has to do so first. Incidents and facilities stay unset.
        ComPtr<IRVDirectionsExporterParams> params = NewParams();
        params->putref_Stops(m_stops.Get());
        params->putref_Routes(m_routes.Get());
        params->putref_DirectionPointsClass(m_points.Get());
        params->putref_DirectionLinesClass(m_lines.Get());
        params->putref_DirectionsClass(m_directions.Get());
        return params;
    }

    // A parameter object with its defaults, as CreateExporterParams makes it before filling.
    static ComPtr<IRVDirectionsExporterParams> NewParams()
    {
        // Made directly from the class, so no solver context is needed and the values seen are
        // those of the constructor.
        return ComPtr<IRVDirectionsExporterParams>::Attach(
            com::AllocOrThrow<RVDirectionsExporterParams>()->FirstFace());
    }

    // The Directions rows: the object's values by field name and the blob parsed.
    struct ExportedRow
    {
        std::int32_t routeId = 0;
        ComPtr<host::IFeature> feature;
        // Stays a JSON null when the row has no blob. An exported route without any points gives
        // an empty array instead, and the tests tell the two apart with is_array.
        nlohmann::json items;
    };
    std::vector<ExportedRow> Rows() const
    {
        std::vector<ExportedRow> rows;
        ComPtr<host::IFeatureCursor> cursor;
        // The rows keep their features after the cursor has moved on, so the cursor must not
        // recycle. With VARIANT_TRUE the kept features could all end up showing the values of a
        // later row.
        EXPECT_EQ(S_OK, m_directions->Search(nullptr, VARIANT_FALSE, cursor.Put()));
        std::int32_t blobField = -1;
        std::int32_t routeField = -1;
        m_directions->FindField(BstrOwner(u"Directions"), &blobField);
        m_directions->FindField(BstrOwner(u"RouteID"), &routeField);
        ComPtr<host::IFeature> feature;
        // The loop stops at the first answer other than S_OK, so a failing cursor looks like the
        // end of the table. The tests notice it by the number of rows.
        while (cursor->NextFeature(feature.Put()) == S_OK)
        {
            ExportedRow row;
            row.feature = feature;
            VariantOwner id;
            feature->get_Value(routeField, id.Put());
            // Reads the integer member without looking at the type, which holds as long as RouteID
            // is a long integer field with a value in each exported row.
            row.routeId = id->lVal;
            VariantOwner blob;
            feature->get_Value(blobField, blob.Put());
            if (blob->vt == VT_UNKNOWN)
            {
                ComPtr<host::IMemoryBlobStream> stream;
                blob->punkVal->QueryInterface(IidOf<host::IMemoryBlobStream>(), stream.PutVoid());
                // The size is asked first because the caller provides the buffer that
                // ExportToMemory fills. The stream holds bytes and no text object, so the length
                // comes from here and not from a terminator.
                std::uint32_t size = 0;
                stream->get_Size(&size);
                std::string bytes(size, '\0');
                std::uint32_t copied = 0;
                stream->ExportToMemory(reinterpret_cast<std::uint8_t*>(bytes.data()), size,
                                       &copied);
                // The parser takes the whole buffer and throws on malformed text or on bytes left
                // behind the array. gtest reports that exception as a failure of the test, so each
                // call of Rows also checks that the blobs are well formed.
                row.items = nlohmann::json::parse(bytes);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Hands the value out through a parameter because ASSERT_GE needs a function returning void.
    // If the field is not there the value stays as it came in, and the caller carries on after the
    // reported failure.
    static void ValueOf(host::IFeature* feature, const char16_t* name, VariantOwner& value)
    {
        ComPtr<host::IFields> fields;
        feature->get_Fields(fields.Put());
        std::int32_t index = -1;
        fields->FindField(BstrOwner(name), &index);
        ASSERT_GE(index, 0);
        feature->get_Value(index, value.Put());
    }

    ComPtr<IRVDirectionsExporter> m_exporter;
    ComPtr<IFeatureClass> m_points;
    ComPtr<IFeatureClass> m_lines;
    ComPtr<IFeatureClass> m_routes;
    ComPtr<IFeatureClass> m_stops;
    // The class that HandParams writes to and Rows reads from. A test that exports into a second
    // class has to put that class here before it calls Rows again.
    ComPtr<IFeatureClass> m_directions;
};

// A points class that names a shape field it does not have.
class MisnamedShapeClass final : public host::ComObject<IFeatureClass>
{
  public:
    // Wraps a real class and passes the calls on to it, so apart from the shape field name a
    // reader sees the true fields, rows and shape type.
    explicit MisnamedShapeClass(IFeatureClass* inner) : m_inner(inner) {}
    HRESULT get_Fields(host::IFields** fields) override { return m_inner->get_Fields(fields); }
    HRESULT FindField(BSTR name, std::int32_t* index) override
    {
        return m_inner->FindField(name, index);
    }
    HRESULT get_HasOID(VARIANT_BOOL* has) override { return m_inner->get_HasOID(has); }
    HRESULT get_OIDFieldName(BSTR* name) override { return m_inner->get_OIDFieldName(name); }
    HRESULT AddIndex(host::IIndex* index) override { return m_inner->AddIndex(index); }
    HRESULT get_Indexes(host::IIndexes** indexes) override { return m_inner->get_Indexes(indexes); }
    HRESULT get_ShapeType(std::int32_t* type) override { return m_inner->get_ShapeType(type); }
    // This is the one answer that differs: the wrapped class calls the field Shape, so looking up
    // the name given here finds nothing. The string is newly allocated because the caller of a COM
    // getter frees the BSTR it receives.
    HRESULT get_ShapeFieldName(BSTR* name) override
    {
        *name = SysAllocString(u"Geometry");
        return S_OK;
    }
    HRESULT get_FeatureType(std::int32_t* type) override { return m_inner->get_FeatureType(type); }
    HRESULT get_FeatureDataset(host::IFeatureDataset** dataset) override
    {
        return m_inner->get_FeatureDataset(dataset);
    }
    HRESULT GetFeature(std::int32_t oid, host::IFeature** feature) override
    {
        return m_inner->GetFeature(oid, feature);
    }
    HRESULT
    GetFeatures(VARIANT oids, VARIANT_BOOL recycling, host::IFeatureCursor** cursor) override
    {
        return m_inner->GetFeatures(oids, recycling, cursor);
    }
    HRESULT FeatureCount(host::IQueryFilter* filter, std::int32_t* count) override
    {
        return m_inner->FeatureCount(filter, count);
    }
    HRESULT Search(host::IQueryFilter* filter,
                   VARIANT_BOOL recycling,
                   host::IFeatureCursor** cursor) override
    {
        return m_inner->Search(filter, recycling, cursor);
    }
    HRESULT CreateFeature(host::IFeature** feature) override
    {
        return m_inner->CreateFeature(feature);
    }
    HRESULT CreateFeatureBuffer(host::IFeatureBuffer** buffer) override
    {
        return m_inner->CreateFeatureBuffer(buffer);
    }
    HRESULT Insert(VARIANT_BOOL useBuffering, host::IFeatureCursor** cursor) override
    {
        return m_inner->Insert(useBuffering, cursor);
    }

  private:
    ComPtr<IFeatureClass> m_inner;
};

// A tracker that, before its n-th route, takes a class out of the class registry (and always
// answers "go on").
class RevokingTracker final : public host::ComObject<host::ICancelTracker>
{
  public:
    RevokingTracker(int revokeAt, const CLSID& clsid) : m_revokeAt(revokeAt), m_clsid(clsid) {}
    // Cancelling has no effect on this tracker. When an export with it ends early, the reason is
    // therefore the class that could not be created and not a cancelled run.
    HRESULT Cancel() override { return S_OK; }
    HRESULT Reset() override { return S_OK; }
    HRESULT put_CancelOnClick(VARIANT_BOOL) override { return S_OK; }
    // Offers no progressor, so the export under test has to manage without one.
    HRESULT get_Progressor(host::IProgressor** progressor) override
    {
        *progressor = nullptr;
        return S_OK;
    }
    HRESULT putref_Progressor(host::IProgressor*) override { return E_NOTIMPL; }
    HRESULT Continue(VARIANT_BOOL* proceed) override
    {
        // Counts first and compares for equality, so the class is unregistered exactly once. With
        // 2 as the limit the first call passes untouched and the second takes the class away, just
        // before the work on the second route.
        if (++m_calls == m_revokeAt)
            com::UnregisterClass(m_clsid);
        *proceed = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_CancelOnClick(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_CancelAfter(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_ContinueCount(std::int32_t* count) override
    {
        *count = m_calls;
        return S_OK;
    }

  private:
    int m_revokeAt;
    CLSID m_clsid;
    // Number of Continue calls so far. It is compared with m_revokeAt and also given out as the
    // continue count.
    int m_calls = 0;
};

// Milliseconds since 1970 of an OLE date, as the JSON writer writes dates.
double JsonDate(double oleDate) { return std::round((oleDate - 25569.0) * 86400000.0); }
} // namespace

TEST_F(DirectionsExporter, ParametersHaveTheirDefaultsAndAnswerGUIDNullAsClassId)
{
    ComPtr<IRVDirectionsExporterParams> params = NewParams();
    BstrOwner time;
    BstrOwner length;
    std::int32_t timeUnits = 0;
    std::int32_t lengthUnits = 0;
    // Starts at the opposite of the expected default, so the check further down fails if the
    // getter does not write its result. The two unit variables start at 0 for the same reason.
    VARIANT_BOOL utc = VARIANT_TRUE;
    ASSERT_EQ(S_OK, params->get_TimeAttributeName(time.Put()));
    ASSERT_EQ(S_OK, params->get_LengthAttributeName(length.Put()));
    ASSERT_EQ(S_OK, params->get_TimeAttributeUnits(&timeUnits));
    ASSERT_EQ(S_OK, params->get_LengthAttributeUnits(&lengthUnits));
    ASSERT_EQ(S_OK, params->get_UTCTimeWindows(&utc));
    EXPECT_EQ(Utf8(time.Get()), "Minutes");
    EXPECT_EQ(Utf8(length.Get()), "Meters");
    EXPECT_EQ(timeUnits, 21);
    EXPECT_EQ(lengthUnits, 9);
    EXPECT_EQ(utc, VARIANT_FALSE);
    EXPECT_EQ(params->get_Routes(nullptr), E_POINTER);
    EXPECT_EQ(params->get_TimeAttributeName(nullptr), E_POINTER);

    // The class stored again changes nothing, also not its count.
    ComPtr<IFeatureClass> routes = MakeClass(u"Routes", kRouteColumns, host::kGeometryPolyline);
    ASSERT_EQ(S_OK, params->putref_Routes(routes.Get()));
    // AddRef returns the count after adding, so this takes a reading and the Release puts it back.
    // If storing the same class again leaked a reference, the second reading would be one higher;
    // if it released one too many, one lower.
    const ULONG before = routes->AddRef();
    routes->Release();
    ASSERT_EQ(S_OK, params->putref_Routes(routes.Get()));
    EXPECT_EQ(routes->AddRef(), before);
    routes->Release();

    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(S_OK, params->QueryInterface(IidOf<ISupportErrorInfo>(), support.PutVoid()));
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsExporterParams>()), S_OK);
    // S_FALSE is the answer for an interface this object does not report errors for, here that of
    // the exporter itself.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsExporter>()), S_FALSE);
    ComPtr<IClassID> classId;
    ASSERT_EQ(S_OK, params->QueryInterface(IidOf<IClassID>(), classId.PutVoid()));
    // Preset to an id that is not null, so the GUID_NULL found afterwards must have been written
    // by the call.
    CLSID id = com::ParseGuid("11111111-2222-3333-4444-555555555555");
    ASSERT_EQ(S_OK, classId->get_CLSID(&id));
    EXPECT_EQ(id, GUID_NULL);
}

TEST_F(DirectionsExporter, ReadingTheParametersRefusesMissingClasses)
{
    MakeInputs();
    ComPtr<IFeatureClass> incidents = MakeClass(u"Incidents", kStopColumns);
    // Wraps the same points class that the complete case uses, so the shape field name is the only
    // difference between S_OK and E_UNEXPECTED.
    const auto misnamed = host::MakeObject<MisnamedShapeClass>(m_points.Get());
    const struct
    {
        const char* label;
        // A plain function pointer, to which lambdas without captures convert. That is why the
        // incidents class and the misnamed class are passed as arguments instead of being
        // captured.
        void (*change)(IRVDirectionsExporterParams*, IFeatureClass*, IFeatureClass*);
        HRESULT expected;
    } kCases[] = {
        {"complete", [](auto*, auto*, auto*) {}, S_OK},
        {"no Directions class",
         [](IRVDirectionsExporterParams* p, auto*, auto*) { p->putref_DirectionsClass(nullptr); },
         E_UNEXPECTED},
        {"no lines class",
         [](IRVDirectionsExporterParams* p, auto*, auto*)
         { p->putref_DirectionLinesClass(nullptr); },
         E_INVALIDARG},
        {"no routes",
         [](IRVDirectionsExporterParams* p, auto*, auto*) { p->putref_Routes(nullptr); },
         E_UNEXPECTED},
        {"only incidents",
         [](IRVDirectionsExporterParams* p, IFeatureClass* i, auto*)
         {
             // With the stops taken away, incidents have to come together with facilities. Alone
             // they are refused with E_INVALIDARG, while the next case, with both set, is
             // accepted.
             p->putref_Stops(nullptr);
             p->putref_Incidents(i);
         },
         E_INVALIDARG},
        {"incidents and facilities",
         [](IRVDirectionsExporterParams* p, IFeatureClass* i, auto*)
         {
             // One class plays both parts. Reading the parameters accepts that, so the case shows
             // that both need to be set and not that they must differ.
             p->putref_Stops(nullptr);
             p->putref_Incidents(i);
             p->putref_Facilities(i);
         },
         S_OK},
        {"shape field not found by its name",
         [](IRVDirectionsExporterParams* p, auto*, IFeatureClass* m)
         { p->putref_DirectionPointsClass(m); },
         E_UNEXPECTED},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        ComPtr<IRVDirectionsExporterParams> params = HandParams();
        c.change(params.Get(), incidents.Get(), misnamed.Get());
        ExportSettings settings;
        EXPECT_EQ(ReadExporterParams(params.Get(), settings), c.expected);
        // The reference of the points is filled exactly when the read succeeds, so callers must
        // look at the result before they use the settings.
        EXPECT_EQ(static_cast<bool>(settings.pointsReference), c.expected == S_OK);
    }
    ExportSettings settings;
    EXPECT_EQ(ReadExporterParams(nullptr, settings), E_INVALIDARG);
}

TEST_F(DirectionsExporter, RouteRowsCarryTimesOffsetsAndConvertedTotals)
{
    MakeInputs();
    // Declared outside the loop because the cell made by Text only borrows the string.
    const BstrOwner name(u"Route A");
    // In the first case the local start is 06:00 and the UTC start 00:00. The row gets the UTC
    // time, and the offset is the difference in minutes: 0.25 * 1440 = 360. Without a UTC start
    // the local time is written and the offset stays null. A total of 0, or one whose units do not
    // convert, becomes null as well.
    const struct
    {
        const char* label;
        std::int32_t timeUnits;
        std::int32_t lengthUnits;
        std::vector<Cell> cells;
        // Expected: NaN for null.
        double startTime, startOffset, totalMinutes, totalMeters;
    } kCases[] = {
        {"UTC start a quarter day before the local one",
         21,
         9,
         {{u"StartTime", Date(kDay + 0.25)},
          {u"StartTimeUTC", Date(kDay)},
          {u"Total_Minutes", Dbl(12.5)},
          {u"Total_Meters", Dbl(800.0)}},
         kDay,
         360.0,
         12.5,
         800.0},
        {"no UTC start", 21, 9, {{u"StartTime", Date(kDay + 0.25)}}, kDay + 0.25, NAN, NAN, NAN},
        {"a total time of 0", 21, 9, {{u"Total_Minutes", Dbl(0.0)}}, NAN, NAN, NAN, NAN},
        {"time units 0", 0, 9, {{u"Total_Minutes", Dbl(3.0)}}, NAN, NAN, NAN, NAN},
        {"hours", 22, 9, {{u"Total_Minutes", Dbl(0.5)}}, NAN, NAN, 30.0, NAN},
        {"yards", 21, 4, {{u"Total_Meters", Dbl(1.0936)}}, NAN, NAN, NAN, 1.0},
        {"decimetres", 21, 12, {{u"Total_Meters", Dbl(100.0)}}, NAN, NAN, NAN, 10.0},
        {"length units 2", 21, 2, {{u"Total_Meters", Dbl(100.0)}}, NAN, NAN, NAN, NAN},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        ComPtr<host::IFeatureCursor> rows;
        // Removes the route of the case before, so that one route is left for this export and the
        // check for a single row holds.
        ASSERT_EQ(S_OK, m_routes->Search(nullptr, VARIANT_FALSE, rows.Put()));
        ComPtr<host::IFeature> old;
        while (rows->NextFeature(old.Put()) == S_OK)
            old->Delete();
        // The rows written by the case before go as well, since the same Directions class is used
        // in each round.
        ComPtr<host::IFeatureCursor> exported;
        ASSERT_EQ(S_OK, m_directions->Search(nullptr, VARIANT_FALSE, exported.Put()));
        while (exported->NextFeature(old.Put()) == S_OK)
            old->Delete();

        // The row is inserted with its name first and completed below, because AddRow takes an
        // initializer_list and the cells of a case are held in a vector, which does not convert to
        // one.
        const std::int32_t routeId = AddRow(m_routes.Get(), {{u"Name", Text(name)}});
        ComPtr<host::IFeature> route;
        ASSERT_EQ(S_OK, m_routes->GetFeature(routeId, route.Put()));
        for (const Cell& cell : c.cells)
        {
            std::int32_t index = -1;
            m_routes->FindField(BstrOwner(cell.name), &index);
            ASSERT_EQ(S_OK, route->put_Value(index, cell.value));
        }
        ASSERT_EQ(S_OK, route->Store());

        ComPtr<IRVDirectionsExporterParams> params = HandParams();
        params->put_TimeAttributeUnits(c.timeUnits);
        params->put_LengthAttributeUnits(c.lengthUnits);
        ASSERT_EQ(S_OK, m_exporter->Export(params.Get(), nullptr));
        const auto out = Rows();
        ASSERT_EQ(out.size(), 1u);
        host::IFeature* row = out[0].feature.Get();
        EXPECT_EQ(out[0].routeId, routeId);
        VariantOwner routeName;
        ValueOf(row, u"Name", routeName);
        EXPECT_EQ(Utf8(routeName->bstrVal), "Route A");
        const auto expectValue = [&](const char16_t* field, double expected)
        {
            SCOPED_TRACE(Utf8(BstrOwner(field).Get()));
            VariantOwner value;
            ValueOf(row, field, value);
            // NaN compares unequal to itself, so it has to be recognised with isnan. It stands for
            // a field that must hold VT_NULL, which is not the same as holding 0.
            if (std::isnan(expected))
            {
                EXPECT_EQ(value->vt, VT_NULL);
                return;
            }
            VariantOwner number;
            // StartTime comes back as a date and the other fields as numbers. Converting to VT_R8
            // lets one comparison serve them all.
            ASSERT_EQ(S_OK, VariantChangeType(number.Get(), &*value, 0, VT_R8));
            // The tolerance is tight enough to fix the yard factor: 1.0936 yards must give 1.0
            // metre. With exactly 0.9144 metres to the yard the result would be 0.99998784, which
            // is off by about 1.2e-5 and would fail.
            EXPECT_NEAR(number->dblVal, expected, 1e-6);
        };
        expectValue(u"StartTime", c.startTime);
        expectValue(u"StartUTCOffset", c.startOffset);
        expectValue(u"TotalMinutes", c.totalMinutes);
        expectValue(u"TotalMeters", c.totalMeters);
        // The route has no direction points, yet its blob is written and holds an empty list.
        EXPECT_TRUE(out[0].items.is_array());
        EXPECT_TRUE(out[0].items.empty());
    }
}

TEST_F(DirectionsExporter, ItemsAreNumberedWithTheirParentsInSequenceOrder)
{
    MakeInputs();
    const std::int32_t routeId = AddRow(m_routes.Get(), {});
    // The types in sequence order. Items of type 1000 hang below the nearest earlier item of
    // another type; the other types here stand at the top level.
    const std::int32_t types[] = {51, 1000, 1000, 205, 1000, 50};
    const BstrOwner text(u"Go");
    // Stored out of order: the sequence orders them.
    for (std::int32_t i = 5; i >= 0; --i)
    {
        // Sequence runs from 6 down to 1 while the rows are inserted, so the order in the table is
        // the reverse of the order expected in the JSON. The x coordinate of 1000 * i marks each
        // point for the check of the shape below.
        const std::int32_t point = AddRow(m_points.Get(),
                                          {{u"RouteID", Int(routeId)},
                                           {u"Sequence", Int(i + 1)},
                                           {u"DirectionPointType", Int(types[i])},
                                           {u"DisplayText", Text(text)}},
                                          1000.0 * i, 2000.0);
        // The line needs the object id of its point, so it can be added only after that point. The
        // other five points stay without a line and show what an item looks like then.
        if (i == 0)
            AddRow(m_lines.Get(), {{u"DirectionPointID", Int(point)},
                                   {u"Meters", Dbl(120.0)},
                                   {u"Minutes", Dbl(0.5)}});
    }
    ASSERT_EQ(S_OK, m_exporter->Export(HandParams().Get(), nullptr));
    const auto out = Rows();
    ASSERT_EQ(out.size(), 1u);
    const nlohmann::json& items = out[0].items;
    ASSERT_EQ(items.size(), 6u);
    // The expected ParentID values, with 0 for none. They are item numbers counted from 1: items 2
    // and 3 belong to item 1, the 205 is item 4 and item 5 belongs to it, and the closing 50 has
    // no parent.
    const int parents[] = {0, 1, 1, 0, 4, 0};
    for (std::size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // The ID is the position in the sequence plus one and not the object id: the item numbered
        // 1 comes from the row that was stored last.
        EXPECT_EQ(items[i]["ID"], i + 1);
        EXPECT_EQ(items[i]["DirectionType"], types[i]);
        EXPECT_EQ(items[i]["DisplayText"], "Go");
        if (parents[i] == 0)
        {
            // An item without a parent leaves the member out; it is not written as 0.
            EXPECT_FALSE(items[i].contains("ParentID"));
        }
        else
        {
            EXPECT_EQ(items[i]["ParentID"], parents[i]);
        }
    }
    EXPECT_DOUBLE_EQ(items[0]["Meters"].get<double>(), 120.0);
    EXPECT_DOUBLE_EQ(items[0]["Minutes"].get<double>(), 0.5);
    EXPECT_FALSE(items[1].contains("Meters"));
    EXPECT_FALSE(items[1].contains("Minutes"));

    // The multipoint holds the points in the same order.
    ComPtr<host::IGeometry> shape;
    ASSERT_EQ(S_OK, out[0].feature->get_Shape(shape.Put()));
    const auto points = shape.As<host::IPointCollection>();
    std::int32_t count = 0;
    points->get_PointCount(&count);
    ASSERT_EQ(count, 6);
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<host::IPoint> point;
        points->get_Point(i, point.Put());
        double x = 0;
        double y = 0;
        point->QueryCoords(&x, &y);
        // The x values rise by 1000 in sequence order, so a multipoint filled in table order would
        // fail at the first point.
        EXPECT_NEAR(x, 1000.0 * i, 1e-6);
        EXPECT_NEAR(y, 2000.0, 1e-6);
    }
}

TEST_F(DirectionsExporter, StopMembersComeOnceWithConvertedTimesAndShiftedWindows)
{
    MakeInputs();
    const std::int32_t routeId = AddRow(m_routes.Get(), {});
    // The time unit set below counts in days, so 0.5 gives 0.5 * 1440 = 720 service minutes. The
    // wait of 0 is there to show that a zero wait leaves its member out. Attr_Meters is taken as
    // it is with the default length units.
    const std::int32_t stop = AddRow(m_stops.Get(), {{u"Attr_Minutes", Dbl(0.5)},
                                                     {u"Wait_Minutes", Dbl(0.0)},
                                                     {u"Attr_Meters", Dbl(30.0)},
                                                     {u"TimeWindowStart", Date(kDay + 0.5)},
                                                     {u"TimeWindowEnd", Date(kDay + 0.75)}});
    // Arrive and depart at the stop, then a turn, then the stop again.
    const std::int32_t kinds[] = {18, 1, 6, 18};
    for (std::int32_t i = 0; i < 4; ++i)
        AddRow(m_points.Get(), {{u"RouteID", Int(routeId)},
                                {u"Sequence", Int(i + 1)},
                                {u"DirectionPointType", Int(kinds[i])},
                                {u"StopID", Int(i == 2 ? 0 : stop)},
                                {u"ArrivalTime", Date(kDay + 0.5)},
                                {u"ArrivalUTCOffset", Dbl(-300.0)}});
    ComPtr<IRVDirectionsExporterParams> params = HandParams();
    params->put_TimeAttributeUnits(23);
    ASSERT_EQ(S_OK, m_exporter->Export(params.Get(), nullptr));
    const auto out = Rows();
    ASSERT_EQ(out.size(), 1u);
    const nlohmann::json& items = out[0].items;
    ASSERT_EQ(items.size(), 4u);
    // The windows are stored in local time and the offset is -300 minutes, so UTC is the local
    // time minus the offset: 12:00 becomes 17:00 and 18:00 becomes 23:00. ArrivalTime keeps its
    // stored value and has the offset beside it. The dates can be compared exactly because
    // JsonDate rounds to whole milliseconds.
    for (const std::size_t i : {0u, 3u})
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(items[i]["ServiceMinutes"].get<double>(), 720.0);
        EXPECT_FALSE(items[i].contains("WaitMinutes"));
        EXPECT_EQ(items[i]["TimeWindowStart"].get<double>(), JsonDate(kDay + 0.5 + 300.0 / 1440.0));
        EXPECT_EQ(items[i]["TimeWindowEnd"].get<double>(), JsonDate(kDay + 0.75 + 300.0 / 1440.0));
        EXPECT_DOUBLE_EQ(items[i]["Meters"].get<double>(), 30.0);
        EXPECT_EQ(items[i]["ArrivalTime"].get<double>(), JsonDate(kDay + 0.5));
        EXPECT_DOUBLE_EQ(items[i]["ArrivalUTCOffset"].get<double>(), -300.0);
    }
    // Item 1 names the stop but follows directly on item 0, and item 2 names no stop. Neither may
    // repeat the service time, the windows or the length.
    for (const std::size_t i : {1u, 2u})
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(items[i].contains("ServiceMinutes"));
        EXPECT_FALSE(items[i].contains("TimeWindowStart"));
        EXPECT_FALSE(items[i].contains("Meters"));
    }

    // With the windows in UTC already they are written as stored.
    params->put_UTCTimeWindows(VARIANT_TRUE);
    ComPtr<IFeatureClass> directions;
    // The first Directions class already holds the row of the export above. Writing into a second
    // one, which needs a name of its own in the same dataset, keeps the two results apart.
    ASSERT_EQ(S_OK, m_exporter->CreateDirectionsClass(Dataset().Get(), BstrOwner(u"Directions2"),
                                                      ShapeTemplate().Get(), directions.Put()));
    params->putref_DirectionsClass(directions.Get());
    ASSERT_EQ(S_OK, m_exporter->Export(params.Get(), nullptr));
    // Export took its target from the parameters; this assignment is for Rows, which reads
    // m_directions.
    m_directions = directions;
    const auto utc = Rows();
    ASSERT_EQ(utc.size(), 1u);
    EXPECT_EQ(utc[0].items[0]["TimeWindowStart"].get<double>(), JsonDate(kDay + 0.5));

    // A stop time in units that do not convert ends the export.
    params->put_TimeAttributeUnits(30);
    // Compare the route totals, where time units of 0 give a null field and the export still
    // succeeds. A stop's service time has no such way out, so the caller gets an error.
    EXPECT_EQ(m_exporter->Export(params.Get(), nullptr), E_UNEXPECTED);
}

TEST_F(DirectionsExporter, ValuesOfAnotherTypeEndTheExportInsteadOfBeingGuessed)
{
    // Differs from kPointColumns in the type of DirectionPointType, and has just the fields this
    // test fills.
    const Column textType[] = {{u"RouteID", host::kFieldInteger},
                               {u"Sequence", host::kFieldInteger},
                               {u"DirectionPointType", host::kFieldString}};
    const Column textMeters[] = {{u"DirectionPointID", host::kFieldInteger},
                                 {u"Meters", host::kFieldString}};
    const BstrOwner word(u"depart");
    for (const bool typeIsText : {true, false})
    {
        SCOPED_TRACE(typeIsText ? "text DirectionPointType" : "text Meters");
        // The dataset kept by the fixture belongs to the workspace of the round before. It is
        // dropped first so that the new Directions class is made in the new workspace.
        m_dataset = nullptr;
        MakeWorkspace(false);
        MakeInputs();
        // One class is swapped after MakeInputs and before HandParams, so each round has a single
        // field of the wrong type and the rest as usual.
        if (typeIsText)
            m_points = MakeClass(u"TextPoints", textType);
        else
            m_lines = MakeClass(u"TextLines", textMeters, host::kGeometryPolyline);
        const std::int32_t routeId = AddRow(m_routes.Get(), {});
        // A second route without points, which could be exported by itself. That no row exists
        // afterwards shows that the error ends the whole export and not just the route it occurred
        // in.
        AddRow(m_routes.Get(), {});
        const std::int32_t point =
            AddRow(m_points.Get(), {{u"RouteID", Int(routeId)},
                                    {u"Sequence", Int(1)},
                                    {u"DirectionPointType", typeIsText ? Text(word) : Int(51)}});
        if (!typeIsText)
            AddRow(m_lines.Get(), {{u"DirectionPointID", Int(point)}, {u"Meters", Text(word)}});
        EXPECT_EQ(m_exporter->Export(HandParams().Get(), nullptr), DISP_E_TYPEMISMATCH);
        // The failing route leaves no half-filled row behind either.
        EXPECT_TRUE(Rows().empty());
    }
}

TEST_F(DirectionsExporter, NullValuesCountAsAbsent)
{
    MakeInputs();
    const std::int32_t routeId = AddRow(m_routes.Get(), {});
    // The point has no type, text or arrival time. Type and text are then written as 0 and an
    // empty string, whereas the arrival time is left out of the item.
    const std::int32_t point =
        AddRow(m_points.Get(), {{u"RouteID", Int(routeId)}, {u"Sequence", Int(1)}});
    // Meters stays null while Minutes has a value. The two are judged separately, so the item gets
    // Minutes alone.
    AddRow(m_lines.Get(), {{u"DirectionPointID", Int(point)}, {u"Minutes", Dbl(2.0)}});
    ASSERT_EQ(S_OK, m_exporter->Export(HandParams().Get(), nullptr));
    const auto out = Rows();
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].items.size(), 1u);
    const nlohmann::json& item = out[0].items[0];
    EXPECT_EQ(item["DirectionType"], 0);
    EXPECT_EQ(item["DisplayText"], "");
    EXPECT_FALSE(item.contains("ArrivalTime"));
    EXPECT_FALSE(item.contains("Meters"));
    EXPECT_DOUBLE_EQ(item["Minutes"].get<double>(), 2.0);
}

TEST_F(DirectionsExporter, MultipointOfPointsInAnotherReferenceIsProjectedIntoTheDirectionsClass)
{
    // Points in the network's UTM zone, the Directions class in a feature dataset in WGS 84.
    ComPtr<host::ISpatialReference> wgs84;
    ASSERT_EQ(S_OK, host::CreateSpatialReferenceFromEpsg(4326, wgs84.Put()));
    // The classes are made here and not by MakeInputs, which would put the Directions class into
    // the fixture's own dataset with the same reference as the points, and then nothing would need
    // projecting.
    m_points = MakeClass(u"Points", kPointColumns);
    m_lines = MakeClass(u"Lines", kLineColumns, host::kGeometryPolyline);
    m_routes = MakeClass(u"Routes", kRouteColumns, host::kGeometryPolyline);
    m_stops = MakeClass(u"Stops", kStopColumns);
    ComPtr<host::IFeatureDataset> geographic;
    ASSERT_EQ(S_OK, Features()->CreateFeatureDataset(BstrOwner(u"Geographic"), wgs84.Get(),
                                                     geographic.Put()));
    ASSERT_EQ(S_OK, m_exporter->CreateDirectionsClass(geographic.Get(), nullptr,
                                                      ShapeTemplate().Get(), m_directions.Put()));
    const std::int32_t routeId = AddRow(m_routes.Get(), {});
    // Eastings and northings in metres. The second pair has decimals, so a result rounded to whole
    // metres on the way would be noticed.
    const std::pair<double, double> utm[] = {{563400.0, 4184100.0}, {564150.5, 4183020.25}};
    for (std::int32_t i = 0; i < 2; ++i)
        AddRow(m_points.Get(), {{u"RouteID", Int(routeId)}, {u"Sequence", Int(i + 1)}},
               utm[i].first, utm[i].second);
    ASSERT_EQ(S_OK, m_exporter->Export(HandParams().Get(), nullptr));
    const auto out = Rows();
    ASSERT_EQ(out.size(), 1u);
    ComPtr<host::IGeometry> shape;
    ASSERT_EQ(S_OK, out[0].feature->get_Shape(shape.Put()));
    const auto points = shape.As<host::IPointCollection>();

    // The expected positions are computed with OGR directly, independently of the exporter. This
    // relies on EPSG 32610 being the reference the points class was made in.
    OGRSpatialReference from;
    OGRSpatialReference to;
    from.importFromEPSG(32610);
    to.importFromEPSG(4326);
    // EPSG 4326 is defined with latitude first. The traditional order makes x the longitude on
    // both sides, as in the stored points; otherwise the two coordinates would come out exchanged.
    // It is set before the transformation is made from the two references.
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> transform(
        OGRCreateCoordinateTransformation(&from, &to));
    ASSERT_TRUE(transform);
    std::int32_t count = 0;
    points->get_PointCount(&count);
    ASSERT_EQ(count, 2);
    for (std::int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Transform overwrites its arguments, so it works on copies of the table's values.
        double x = utm[i].first;
        double y = utm[i].second;
        ASSERT_TRUE(transform->Transform(1, &x, &y));
        ComPtr<host::IPoint> point;
        points->get_Point(i, point.Put());
        double px = 0;
        double py = 0;
        point->QueryCoords(&px, &py);
        // 1e-7 degrees is about a centimetre on the ground, which leaves room for rounding in
        // storage but not for a different projection.
        EXPECT_NEAR(px, x, 1e-7);
        EXPECT_NEAR(py, y, 1e-7);
    }
}

TEST_F(DirectionsExporter, CancellingBeforeTheFirstRouteWritesNoRow)
{
    MakeInputs();
    AddRow(m_routes.Get(), {});
    ComPtr<host::ICancelTracker> tracker;
    ASSERT_EQ(S_OK, host::CreateCancelTracker(tracker.Put()));
    // Cancelled before the export starts, so the first question to the tracker already answers no.
    // The one route in the table shows that the export asks before it writes.
    tracker->Cancel();
    EXPECT_EQ(m_exporter->Export(HandParams().Get(), tracker.Get()), E_ABORT);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(DirectionsExporter, AStreamOrWriterThatCannotBeMadeEndsTheExportKeepingTheRowsBefore)
{
    const struct
    {
        const char* label;
        CLSID clsid;
        // Registers the revoked class again, together with the others of its group. The class
        // registry is shared by the tests of the process, so it must not stay changed.
        HRESULT (*restore)();
    } kCases[] = {
        {"memory blob stream", host::ids::CLSID_MemoryBlobStream,
         &host::RegisterGeodatabaseClasses},
        {"JSON writer", host::ids::CLSID_JsonWriter, &host::RegisterSerializationClasses},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // Each round starts in an empty workspace, so object ids begin at 1 again and the rows of
        // the first round are not counted in the second.
        m_dataset = nullptr;
        MakeWorkspace(false);
        MakeInputs();
        // Three routes for three situations: the first is written, the second finds the class
        // gone, and the third would show up if the export went on after the error.
        for (int i = 0; i < 3; ++i)
            AddRow(m_routes.Get(), {});
        const auto tracker = host::MakeObject<RevokingTracker>(2, c.clsid);
        const HRESULT hr = m_exporter->Export(HandParams().Get(), tracker.Get());
        // The class is put back before anything else is checked, because a failed ASSERT leaves
        // the test and would otherwise let later tests run without it.
        ASSERT_EQ(S_OK, c.restore());
        // Just the failure is asked for, not a certain code, since the two classes may fail
        // differently.
        EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
        const auto out = Rows();
        ASSERT_EQ(out.size(), 1u);
        // Rows finished before the error stay in the table; the export does not take them back.
        EXPECT_EQ(out[0].routeId, 1);
    }
}

TEST_F(DirectionsExporter, CreatingTheDirectionsClassNeedsAFeatureDatasetAndACopyableTemplate)
{
    ComPtr<IFeatureClass> made;
    EXPECT_EQ(
        m_exporter->CreateDirectionsClass(Dataset().Get(), nullptr, ShapeTemplate().Get(), nullptr),
        E_POINTER);
    // Four wrong arguments with their own answers: a workspace is recognised but not supported, no
    // container and an object of another kind are both unexpected, and a null shape template is an
    // invalid argument.
    EXPECT_EQ(m_exporter->CreateDirectionsClass(Features().Get(), nullptr, ShapeTemplate().Get(),
                                                made.Put()),
              E_NOTIMPL);
    EXPECT_EQ(
        m_exporter->CreateDirectionsClass(nullptr, nullptr, ShapeTemplate().Get(), made.Put()),
        E_UNEXPECTED);
    EXPECT_EQ(m_exporter->CreateDirectionsClass(m_reference.Get(), nullptr, ShapeTemplate().Get(),
                                                made.Put()),
              E_UNEXPECTED);
    EXPECT_EQ(m_exporter->CreateDirectionsClass(Dataset().Get(), nullptr, nullptr, made.Put()),
              E_INVALIDARG);
    // None of the refused calls may have left a class in the out parameter.
    EXPECT_FALSE(made);
    ASSERT_EQ(S_OK, m_exporter->CreateDirectionsClass(Dataset().Get(), BstrOwner(u"Totals"),
                                                      ShapeTemplate().Get(), made.Put()));
    // The class has to take multipoints because Export stores the points of a route as one shape.
    std::int32_t type = 0;
    made->get_ShapeType(&type);
    EXPECT_EQ(type, host::kGeometryMultipoint);
    // Opening the new class with the engine's own wrapper checks that the created fields are those
    // the wrapper looks for.
    RVDirectionsClass schema(nullptr);
    EXPECT_EQ(S_OK, schema.Open(made.Get()));
}

TEST_F(DirectionsExporter, ClassOfTheObjectMapAnswersItsIdentity)
{
    // The classes have to be plugged in before the lookup by class id can find a factory.
    ASSERT_EQ(S_OK, PlugEngineClasses());
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, com::GetModuleClassObject(com::CLSID_RVDirectionsExporter,
                                              IidOf<IClassFactory>(), factory.PutVoid()));
    ComPtr<IRVDirectionsExporter> exporter;
    ASSERT_EQ(S_OK,
              factory->CreateInstance(nullptr, IidOf<IRVDirectionsExporter>(), exporter.PutVoid()));
    // The exporter and its parameters are separate objects, so asking one for the interface of the
    // other gives null.
    EXPECT_FALSE(exporter.As<IRVDirectionsExporterParams>());
    // The cast is valid because the factory has just made this very class. It would not be for an
    // exporter that came from elsewhere.
    EXPECT_EQ(std::u16string(static_cast<RVDirectionsExporter*>(exporter.Get())->GetClassName()),
              u"RVDirectionsExporter");
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(S_OK, exporter->QueryInterface(IidOf<ISupportErrorInfo>(), support.PutVoid()));
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsExporter>()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsExporterParams>()), S_FALSE);
    ComPtr<IClassID> classId;
    ASSERT_EQ(S_OK, exporter->QueryInterface(IidOf<IClassID>(), classId.PutVoid()));
    CLSID id = GUID_NULL;
    ASSERT_EQ(S_OK, classId->get_CLSID(&id));
    // Compared with a literal and not with the constant used for the lookup, so a changed id makes
    // the test fail. The parameter object, in contrast, answers GUID_NULL.
    EXPECT_EQ(id, com::ParseGuid("FCCE1126-5017-4AB5-B5AF-4876021C9DA6"));
}

// Parameters filled from the contexts of host solves on an ASCII map.
class ExporterParamsFromContext : public rovadel::host::solvertest::SolverFixture
{
};

TEST_F(ExporterParamsFromContext, RouteAndClosestFacilityContextsGiveTheirClasses)
{
    DrawMainStreetWithSideStreet();
    // The flag chooses the solver: false opens a route context, which has stops and routes, and
    // the next test passes true for a closest facility context.
    Open(false);
    ComPtr<IRVDirectionsExporterParams> params;
    ASSERT_EQ(S_OK, CreateExporterParams(m_context.Get(), params.Put()));
    ComPtr<IFeatureClass> found;
    params->get_Stops(found.Put());
    EXPECT_TRUE(found);
    params->get_Routes(found.Put());
    EXPECT_TRUE(found);
    // The same pointer is used for each getter and still held the routes here. It comes back
    // empty, so a getter must write null for a class that is not set.
    params->get_Incidents(found.Put());
    EXPECT_FALSE(found);
    params->get_Facilities(found.Put());
    EXPECT_FALSE(found);
    VARIANT_BOOL utc = VARIANT_TRUE;
    params->get_UTCTimeWindows(&utc);
    EXPECT_EQ(utc, VARIANT_FALSE);

    // The solver's setting of UTC time windows is taken.
    m_solver.As<rovadel::host::ISolverTimeWindowsUtc>()->put_TimeWindowsInUTC(VARIANT_TRUE);
    // Made anew after the solver was changed, because the parameters are filled from the context
    // when they are created.
    ASSERT_EQ(S_OK, CreateExporterParams(m_context.Get(), params.Put()));
    params->get_UTCTimeWindows(&utc);
    EXPECT_EQ(utc, VARIANT_TRUE);
    EXPECT_EQ(CreateExporterParams(nullptr, params.Put()), E_UNEXPECTED);
    // The pointer held the parameters from before, so a failed creation must also clear its out
    // parameter.
    EXPECT_FALSE(params);
}

TEST_F(ExporterParamsFromContext, ClosestFacilityContextGivesCFRoutesAsRoutes)
{
    DrawMainStreetWithSideStreet();
    Open(true);
    ComPtr<IRVDirectionsExporterParams> params;
    ASSERT_EQ(S_OK, CreateExporterParams(m_context.Get(), params.Put()));
    ComPtr<IFeatureClass> routes;
    ComPtr<IFeatureClass> found;
    params->get_Routes(routes.Put());
    ComPtr<IUnknown> cfRoutes;
    // The class is fetched by its name from the context, to compare it with what the parameters
    // call their routes.
    m_context->get_ClassByName(BstrOwner(u"CFRoutes"), cfRoutes.Put());
    ASSERT_TRUE(routes);
    // Compared through IUnknown, since COM guarantees one identity pointer per object there, while
    // pointers to two other interfaces of the same object may differ.
    EXPECT_EQ(routes.As<IUnknown>().Get(), cfRoutes.As<IUnknown>().Get());
    // Incidents and facilities take the place of the stops here, the combination that reading the
    // parameters accepts when no stops are set.
    params->get_Stops(found.Put());
    EXPECT_FALSE(found);
    params->get_Incidents(found.Put());
    EXPECT_TRUE(found);
    params->get_Facilities(found.Put());
    EXPECT_TRUE(found);
}
} // namespace rovadel::engine::test
