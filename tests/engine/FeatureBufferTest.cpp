// Rows written through the buffers of the three output tables, in load mode as the writers write
// them, and read back with GDAL's own API: every value in its field, null where none was set.
// Also the rules of a single value's write and of the load-only switch.

#include "OutputTablesFixture.h"
#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "engine/RVDirectionsClass.h"
#include "host/Json.h"
#include "host/geometry/GeometryFactory.h"
#include "platform/com/ClassFactory.h"

#include <gtest/gtest.h>
#include <map>

namespace rovadel::engine::test
{
namespace
{
// Round-trips rows through the feature buffers of the points, lines and directions schemas. A
// round-trip test creates a schema's class in the workspace, fills a row object, writes it through
// an insert cursor, destroys the schema and then reads the layer back as GDAL features keyed by
// object id. The schema has to go before the reading, because it holds the class of the file that
// GDAL opens. The remaining tests work without a file or stop before the reading: a recording
// buffer shows the order of a write and where it ends, and a class's load interface shows how the
// load-only switch is set and taken back.
class FeatureBuffers : public OutputTablesFixture, public ::testing::Test
{
  protected:
    void SetUp() override { MakeWorkspace(false); }

    // Builds a point in the fixture's spatial reference. A failed build is recorded but does not
    // end the test, so the caller goes on with whatever the pointer then holds.
    ComPtr<host::IGeometry> Point(double x, double y)
    {
        ComPtr<host::IGeometry> g;
        EXPECT_EQ(S_OK, host::BuildGeometry(host::kGeometryPoint, {{host::Vertex{x, y}}}, false,
                                            false, m_reference.Get(), g.Put()));
        return g;
    }

    // Builds a polyline of one path with two vertices. The line test relies on this single path to
    // show that storage makes it a multi line string.
    ComPtr<host::IGeometry> Line(double x0, double y0, double x1, double y1)
    {
        ComPtr<host::IGeometry> g;
        EXPECT_EQ(S_OK, host::BuildGeometry(host::kGeometryPolyline,
                                            {{host::Vertex{x0, y0}, host::Vertex{x1, y1}}}, false,
                                            false, m_reference.Get(), g.Put()));
        return g;
    }

    // Writes the row into the schema's class through an insert cursor, as the writers do.
    static std::int32_t Insert(RVDirectionClass& schema, RVDirectionFeatureBuffer& row)
    {
        ComPtr<host::IFeatureCursor> cursor;
        EXPECT_EQ(S_OK, schema.BoundClass()->Insert(VARIANT_FALSE, cursor.Put()));
        ComPtr<host::IFeatureBuffer> buffer;
        EXPECT_EQ(S_OK, schema.BoundClass()->CreateFeatureBuffer(buffer.Put()));
        // A successful write also empties the row object, which is why a test can fill the same
        // one again for its next feature. On failure the geodatabase's error text goes into the
        // test output.
        EXPECT_EQ(S_OK, row.Write(buffer.Get())) << host::LastGeodatabaseError();
        VariantOwner oid;
        EXPECT_EQ(S_OK, cursor->InsertFeature(buffer.Get(), oid.Get()))
            << host::LastGeodatabaseError();
        // The returned id is the key under which ReadBack files the same feature, since the object
        // id column is GDAL's FID column.
        return oid->lVal;
    }

    // The features of a layer by object id, read with GDAL after the host let the file go.
    std::map<GIntBig, std::unique_ptr<OGRFeature>> ReadBack(const char* layerName)
    {
        std::map<GIntBig, std::unique_ptr<OGRFeature>> rows;
        // The dataset is kept in the fixture and not in a local, because GDAL requires features to
        // be destroyed before the dataset their definitions come from. The map returned here lives
        // in the test body and so goes first.
        m_gdal = ReopenWithGdal();
        if (!m_gdal)
            return rows;
        OGRLayer* layer = m_gdal->GetLayerByName(layerName);
        EXPECT_NE(layer, nullptr) << layerName;
        if (layer == nullptr)
            return rows;
        EXPECT_STREQ(layer->GetFIDColumn(), "ObjectID");
        EXPECT_STREQ(layer->GetGeometryColumn(), "Shape");
        layer->ResetReading();
        // GetNextFeature gives the feature to the caller, so each one goes straight into an owning
        // pointer. The loop ends at the null that follows the last feature.
        while (OGRFeature* f = layer->GetNextFeature())
            rows.emplace(f->GetFID(), std::unique_ptr<OGRFeature>(f));
        return rows;
    }

    // Counts a field as null both when it is unset and when it is explicitly null. A field missing
    // from the layer fails the expectation and also returns true, so GDAL is not asked about index
    // -1.
    static bool IsNull(const OGRFeature& f, const char* field)
    {
        const int i = f.GetFieldIndex(field);
        EXPECT_GE(i, 0) << field;
        return i < 0 || !f.IsFieldSetAndNotNull(i);
    }

    GdalDatasetPtr m_gdal;
};

TEST_F(FeatureBuffers, PointRowsHoldEveryValueInItsFieldAndNullElsewhere)
{
    // With these flags the schema has StopID and StopOID but no FacilityID, and the checks below
    // depend on that difference.
    auto schema = std::make_unique<RVDirectionPointsClass>(u"Direction Points", false, true, false);
    ASSERT_EQ(S_OK, Create(*schema, false));
    using V = RVDirectionPointsFeatureBuffer;
    std::int32_t full = 0;
    std::int32_t sparse = 0;
    {
        // The inner block ends the lives of the row, which was built on the schema, and of the
        // load interface before the schema is reset below.
        V row(*schema);
        ComPtr<host::IClassLoad> load;
        ASSERT_EQ(S_OK, BeginClassLoad(load, schema->BoundClass()));
        ASSERT_TRUE(load);

        // The geometry's owning pointer is a temporary that dies at the end of this statement, so
        // the row must hold a reference of its own until the write.
        row.SetShape(Point(550000.5, 4180000.25).Get());
        row.SetInteger(V::kDirectionPointType, tovuDPTDepart);
        row.SetInteger(V::kRouteID, 3);
        row.SetInteger(V::kSequence, 1);
        row.SetInteger(V::kStopID, 17);
        row.SetInteger(V::kStopOID, 170);
        row.SetInteger(V::kFacilityID, 99); // not in this schema: kept, never written
        row.SetDouble(V::kAzimuth, 87.5);
        row.SetDouble(V::kArrivalUTCOffset, -420.0);
        // The value counts days from 1899-12-30, with the time as a fraction of a day: 45000 is
        // 2023-03-15 and 0.25 of 24 hours is 06:00.
        row.SetDouble(V::kArrivalTime, 45000.25); // 2023-03-15 06:00
        row.SetText(V::kName, u"Seventh Street");
        row.SetText(V::kAlternateName, u"CA-61");
        row.SetText(V::kIntersectingName, u"Mandela Parkway");
        row.SetText(V::kExitName, u"Exit 4");
        row.SetText(V::kBranchName, u"I-880 South");
        row.SetText(V::kTowardName, u"San José");
        row.SetText(V::kDisplayText, u"Start at Stop 1");
        row.SetInteger(V::kLevel, -1);
        full = Insert(*schema, row);

        // Each written value is back to null after the insert. FacilityID has no field in this
        // schema, so its 99 was skipped and stays in the row as an integer.
        for (std::size_t i = 0; i < row.ValueCount(); ++i)
            EXPECT_EQ(row.Value(i).vt, i == V::kFacilityID ? VT_I4 : VT_NULL) << i;
        // The shape is let go as well, so a later row cannot take over the geometry of the one
        // before.
        EXPECT_EQ(row.Shape(), nullptr);

        // The second row sets only its shape and three integers on the same row object. Anything
        // left over from the first row, such as "Seventh Street", would show up in its null checks
        // further down.
        row.SetShape(Point(550100.0, 4180100.0).Get());
        row.SetInteger(V::kDirectionPointType, tovuDPTGeneralEvent);
        row.SetInteger(V::kRouteID, 3);
        row.SetInteger(V::kSequence, 2);
        sparse = Insert(*schema, row);
        // Load mode ends while the class is still bound. The call also clears the pointer it is
        // given, as the next line checks.
        EXPECT_EQ(S_OK, EndClassLoad(load));
        EXPECT_FALSE(load);
    }
    // Destroying the schema releases the bound class, which must happen before GDAL reopens the
    // file.
    schema.reset();

    const auto rows = ReadBack("Direction Points");
    ASSERT_EQ(rows.size(), 2u);
    const OGRFeature& a = *rows.at(full);
    // The field stores the number of the public enumeration: 51 for Depart here and 1000 for
    // GeneralEvent in the sparse row.
    EXPECT_EQ(a.GetFieldAsInteger("DirectionPointType"), 51);
    EXPECT_EQ(a.GetFieldAsInteger("RouteID"), 3);
    EXPECT_EQ(a.GetFieldAsInteger("Sequence"), 1);
    EXPECT_EQ(a.GetFieldAsInteger("StopID"), 17);
    EXPECT_EQ(a.GetFieldAsInteger("StopOID"), 170);
    // GDAL answers -1 for a name the layer lacks, so this shows that the field was left out of the
    // table and not merely left null.
    EXPECT_EQ(a.GetFieldIndex("FacilityID"), -1);
    EXPECT_DOUBLE_EQ(a.GetFieldAsDouble("Azimuth"), 87.5);
    EXPECT_DOUBLE_EQ(a.GetFieldAsDouble("ArrivalUTCOffset"), -420.0);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, tz = 0;
    float second = 0;
    ASSERT_TRUE(a.GetFieldAsDateTime(a.GetFieldIndex("ArrivalTime"), &year, &month, &day, &hour,
                                     &minute, &second, &tz));
    EXPECT_EQ((std::vector<int>{year, month, day, hour, minute}),
              (std::vector<int>{2023, 3, 15, 6, 0}));
    EXPECT_STREQ(a.GetFieldAsString("Name"), "Seventh Street");
    EXPECT_STREQ(a.GetFieldAsString("AlternateName"), "CA-61");
    EXPECT_STREQ(a.GetFieldAsString("IntersectingName"), "Mandela Parkway");
    EXPECT_STREQ(a.GetFieldAsString("ExitName"), "Exit 4");
    EXPECT_STREQ(a.GetFieldAsString("BranchName"), "I-880 South");
    // The name was set as UTF-16 and GDAL returns UTF-8, so the accented letter checks the
    // conversion along the way.
    EXPECT_STREQ(a.GetFieldAsString("TowardName"), "San José");
    EXPECT_STREQ(a.GetFieldAsString("DisplayText"), "Start at Stop 1");
    EXPECT_EQ(a.GetFieldAsInteger("Level"), -1);
    EXPECT_TRUE(IsNull(a, "ShortVoiceInstruction"));
    EXPECT_TRUE(IsNull(a, "VoiceInstruction"));
    // The geometry is tested for null before the cast, so a feature without a shape fails the
    // assertion below instead of calling a method on a null pointer.
    const auto* point = a.GetGeometryRef() != nullptr ? a.GetGeometryRef()->toPoint() : nullptr;
    ASSERT_NE(point, nullptr);
    EXPECT_DOUBLE_EQ(point->getX(), 550000.5);
    EXPECT_DOUBLE_EQ(point->getY(), 4180000.25);

    // In this row everything except the shape, the type, the route and the sequence must be null,
    // though the same row object held values for most of these fields before.
    const OGRFeature& b = *rows.at(sparse);
    EXPECT_EQ(b.GetFieldAsInteger("DirectionPointType"), 1000);
    EXPECT_EQ(b.GetFieldAsInteger("Sequence"), 2);
    for (const char* f :
         {"StopID", "StopOID", "Azimuth", "ArrivalTime", "ArrivalUTCOffset", "Name",
          "AlternateName", "IntersectingName", "ExitName", "BranchName", "TowardName",
          "DisplayText", "Level", "ShortVoiceInstruction", "VoiceInstruction"})
        EXPECT_TRUE(IsNull(b, f)) << f;
}

// Follows one line row from the buffer to the file with only one of its two level fields set.
// FromLevel must come back as 1 and ToLevel as null, so an unset level cannot be mistaken for
// level 0.
TEST_F(FeatureBuffers, LineRowsLeaveUnsetLevelsNull)
{
    auto schema = std::make_unique<RVDirectionLinesClass>(u"Direction Lines");
    ASSERT_EQ(S_OK, Create(*schema, false));
    using V = RVDirectionLineFeatureBuffer;
    std::int32_t id = 0;
    {
        V row(*schema);
        // The line runs from x = 0 to x = 120.5, so its length agrees with the Meters value set
        // below.
        row.SetShape(Line(0, 0, 120.5, 0).Get());
        row.SetInteger(V::kDirectionPointID, 4);
        row.SetInteger(V::kRouteID, 2);
        row.SetInteger(V::kDirectionLineType, tovuDLTManeuverSegment);
        row.SetDouble(V::kMeters, 120.5);
        row.SetDouble(V::kMinutes, 0.25);
        row.SetInteger(V::kFromLevel, 1);
        id = Insert(*schema, row);
    }
    schema.reset();
    const auto rows = ReadBack("Direction Lines");
    ASSERT_EQ(rows.size(), 1u);
    const OGRFeature& f = *rows.at(id);
    EXPECT_EQ(f.GetFieldAsInteger("DirectionPointID"), 4);
    EXPECT_EQ(f.GetFieldAsInteger("RouteID"), 2);
    EXPECT_EQ(f.GetFieldAsInteger("DirectionLineType"), 2);
    EXPECT_DOUBLE_EQ(f.GetFieldAsDouble("Meters"), 120.5);
    EXPECT_DOUBLE_EQ(f.GetFieldAsDouble("Minutes"), 0.25);
    EXPECT_EQ(f.GetFieldAsInteger("FromLevel"), 1);
    EXPECT_TRUE(IsNull(f, "ToLevel"));
    ASSERT_NE(f.GetGeometryRef(), nullptr);
    // Flattening removes any Z or M flag from the type, so only the basic kind counts. The single
    // path that was inserted is stored as a multi line string.
    EXPECT_EQ(wkbFlatten(f.GetGeometryRef()->getGeometryType()), wkbMultiLineString);
}

TEST_F(FeatureBuffers, DirectionsRowsCarryTheBlobSourcesBytesUnchanged)
{
    auto schema = std::make_unique<RVDirectionsClass>(u"Directions");
    ASSERT_EQ(S_OK, Create(*schema, false));
    using V = RVDirectionsFeatureBuffer;
    // The route's items as the exporter writes them: a JSON writer into a memory blob stream.
    ComPtr<host::IJSONWriter> writer;
    ASSERT_EQ(S_OK, QmCreateInstance(host::ids::CLSID_JsonWriter, nullptr, CLSCTX_ALL,
                                     IidOf<host::IJSONWriter>(), writer.PutVoid()));
    ComPtr<host::IMemoryBlobStream> stream;
    ASSERT_EQ(S_OK, host::CreateMemoryBlobStream(stream.Put()));
    // The writer gets its target stream before the first token, and what it writes is then
    // collected in that memory stream.
    ASSERT_EQ(S_OK, writer->WriteToStream(stream.Get()));
    writer->StartArray(nullptr);
    writer->StartObject(nullptr);
    const BstrOwner key(u"text");
    // The dash lies outside ASCII, so the comparison of bytes also covers text that takes more
    // than one byte per character.
    const BstrOwner text(u"Turn left onto Peralta Street – 200 m");
    writer->WriteString(key, text);
    writer->EndObject();
    writer->EndArray();
    std::string expected;
    {
        std::uint32_t size = 0;
        // The size is read first so that the string can be made large enough for the copy. These
        // bytes are taken before any row is written and serve as the reference for what the file
        // must hold.
        stream->get_Size(&size);
        expected.resize(size);
        std::uint32_t copied = 0;
        stream->ExportToMemory(reinterpret_cast<std::uint8_t*>(expected.data()), size, &copied);
    }
    // An empty reference could match an empty blob and prove nothing, so the test stops here in
    // that case.
    ASSERT_FALSE(expected.empty());

    std::int32_t withBlob = 0;
    std::int32_t withoutBlob = 0;
    {
        V row(*schema);
        ComPtr<host::IGeometry> multipoint = host::NewMultipoint();
        row.SetShape(multipoint.Get());
        row.SetInteger(V::kRouteID, 1);
        row.SetText(V::kName, u"Stop 1 - Stop 2");
        row.SetDouble(V::kTotalMinutes, 12.5);
        row.SetDouble(V::kTotalWaitMinutes, 0.0);
        row.SetDouble(V::kTotalViolationMinutes, 1.5);
        row.SetDouble(V::kTotalMeters, 4200.0);
        row.SetDouble(V::kStartTime, 45000.5);
        // Times are in days, so minutes are divided by 1440: 12.5 minutes are about 0.00868 of a
        // day, which puts the end at 12:12:30 after a start at noon.
        row.SetDouble(V::kEndTime, 45000.5 + 12.5 / 1440);
        row.SetDouble(V::kStartUTCOffset, -420.0);
        row.SetDouble(V::kEndUTCOffset, -420.0);
        // The row is given the JSON writer itself and not the bytes. The write must get the
        // content out of it, and the blob field is compared with the stream's bytes at the end.
        row.SetBlobSource(writer.Get());
        withBlob = Insert(*schema, row);
        EXPECT_EQ(row.BlobSource(), writer.Get()); // kept for the next row until replaced

        row.SetShape(host::NewMultipoint().Get());
        row.SetInteger(V::kRouteID, 2);
        // Unlike the other values, the blob source survives a write. Without this explicit null
        // the second row would carry the first route's items too.
        row.SetBlobSource(nullptr);
        withoutBlob = Insert(*schema, row);
    }
    schema.reset();
    writer = nullptr;
    stream = nullptr;

    const auto rows = ReadBack("Directions");
    ASSERT_EQ(rows.size(), 2u);
    const OGRFeature& a = *rows.at(withBlob);
    EXPECT_EQ(a.GetFieldAsInteger("RouteID"), 1);
    EXPECT_STREQ(a.GetFieldAsString("Name"), "Stop 1 - Stop 2");
    EXPECT_DOUBLE_EQ(a.GetFieldAsDouble("TotalMinutes"), 12.5);
    EXPECT_DOUBLE_EQ(a.GetFieldAsDouble("TotalWaitMinutes"), 0.0);
    EXPECT_DOUBLE_EQ(a.GetFieldAsDouble("TotalViolationMinutes"), 1.5);
    EXPECT_DOUBLE_EQ(a.GetFieldAsDouble("TotalMeters"), 4200.0);
    EXPECT_DOUBLE_EQ(a.GetFieldAsDouble("StartUTCOffset"), -420.0);
    EXPECT_DOUBLE_EQ(a.GetFieldAsDouble("EndUTCOffset"), -420.0);
    // The two times are checked only for being present; the points test compares a converted date
    // part by part.
    EXPECT_FALSE(IsNull(a, "StartTime"));
    EXPECT_FALSE(IsNull(a, "EndTime"));
    int bytes = 0;
    const GByte* blob = a.GetFieldAsBinary(a.GetFieldIndex("Directions"), &bytes);
    // The string is built from pointer and length, so the comparison covers the whole blob and
    // does not stop at a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob), static_cast<std::size_t>(bytes)),
              expected);

    const OGRFeature& b = *rows.at(withoutBlob);
    EXPECT_EQ(b.GetFieldAsInteger("RouteID"), 2);
    EXPECT_TRUE(IsNull(b, "Directions"));
    // The name was set only for the first row. It is null here because the first write emptied it.
    EXPECT_TRUE(IsNull(b, "Name"));
}

TEST_F(FeatureBuffers, FieldOfAnotherTypeIsNeverWritten)
{
    // "Meters" stored as text by another tool: the lines still bind, without that field.
    RVDirectionLinesClass made(u"Made");
    // Builds the normal field collection of a lines class first, so that the class created below
    // differs from a usual one in a single field type.
    ComPtr<host::IFieldsEdit> fields;
    ASSERT_EQ(S_OK, BuildDirectionClassFields(made, m_workspace.As<host::IWorkspaceDomains>().Get(),
                                              ShapeTemplate(host::kGeometryPolyline).Get(), nullptr,
                                              fields));
    ComPtr<host::IField> meters;
    // After the build the schema knows the position of each field, and that position finds the
    // field object to change. The type has to be changed before the class is created from the
    // collection.
    fields->get_Field(made.Field(RVDirectionLinesClass::kMeters).Index(), meters.Put());
    meters.As<host::IFieldEdit>()->put_Type(host::kFieldString);
    const BstrOwner name(u"Made");
    const BstrOwner shape(u"Shape");
    ComPtr<host::IFeatureClass> fc;
    ASSERT_EQ(S_OK,
              Features()->CreateFeatureClass(name, fields.Get(), nullptr, nullptr,
                                             host::kFeatureTypeSimple, shape, nullptr, fc.Put()))
        << host::LastGeodatabaseError();

    auto schema = std::make_unique<RVDirectionLinesClass>(nullptr);
    // Opening binds the schema to a class that already exists, and it succeeds even though one
    // field does not fit.
    ASSERT_EQ(S_OK, schema->Open(fc.Get()));
    // A field with the right name but the wrong type is treated as absent and gets index -1.
    EXPECT_EQ(schema->Field(RVDirectionLinesClass::kMeters).Index(), -1);
    // Positions are those in the class, not a count of the bound fields: with ObjectID and Shape
    // at 0 and 1, DirectionPointID to Minutes take 2 to 6, and the unbound Meters still occupies
    // 5.
    EXPECT_EQ(schema->Field(RVDirectionLinesClass::kMinutes).Index(), 6);
    // Drops the test's own reference to the class, so that resetting the schema later can let the
    // file go.
    fc = nullptr;
    using V = RVDirectionLineFeatureBuffer;
    {
        V row(*schema);
        row.SetShape(Line(0, 0, 10, 0).Get());
        row.SetInteger(V::kDirectionPointID, 1);
        row.SetInteger(V::kRouteID, 1);
        row.SetInteger(V::kDirectionLineType, tovuDLTSegment);
        row.SetDouble(V::kMeters, 10.0);
        row.SetDouble(V::kMinutes, 0.5);
        Insert(*schema, row);
        EXPECT_EQ(row.Value(V::kMeters).vt, VT_R8); // kept, as for an absent field
        // Minutes has a bound field, so it was written and emptied, in contrast to the value
        // before it.
        EXPECT_EQ(row.Value(V::kMinutes).vt, VT_NULL);
    }
    schema.reset();
    const auto rows = ReadBack("Made");
    ASSERT_EQ(rows.size(), 1u);
    // The text column exists in the file but was not touched by the insert, so it reads as null
    // and not as "10".
    EXPECT_TRUE(IsNull(*rows.begin()->second, "Meters"));
    EXPECT_DOUBLE_EQ(rows.begin()->second->GetFieldAsDouble("Minutes"), 0.5);
}

// A host buffer that records which positions were set, in order.
class RecordingBuffer final : public host::ComObject<host::IFeatureBuffer>
{
  public:
    HRESULT get_Value(std::int32_t, VARIANT*) override { return E_NOTIMPL; }
    // Notes the position before deciding on failure, so a refused position is still the last entry
    // of the list.
    HRESULT put_Value(std::int32_t index, VARIANT) override
    {
        positions.push_back(index);
        return index == failAt ? DISP_E_TYPEMISMATCH : S_OK;
    }
    HRESULT get_Fields(host::IFields**) override { return E_NOTIMPL; }
    HRESULT get_Shape(host::IGeometry**) override { return E_NOTIMPL; }
    HRESULT putref_Shape(host::IGeometry*) override
    {
        ++shapes;
        return S_OK;
    }

    std::vector<std::int32_t> positions;
    // The position whose write is refused. The default of -1 refuses nothing in these tests,
    // because the fields that get written have positive positions.
    std::int32_t failAt = -1;
    // Counts the shapes apart from the positions, since a shape is set through its own call and
    // has no index here.
    int shapes = 0;
};

TEST_F(FeatureBuffers, ValuesAreWrittenInEachTablesOrderUntilTheFirstFailure)
{
    // Every field at its own position: the order of positions is the order of the values.
    RVDirectionPointsClass points(nullptr, false, false, false);
    RVDirectionLinesClass lines(nullptr);
    for (RVDirectionClass* schema : std::initializer_list<RVDirectionClass*>{&points, &lines})
        for (std::size_t i = 0; i < schema->Descriptors().size(); ++i)
            schema->Descriptors()[i]->SetIndex(static_cast<std::int32_t>(100 + i));
    RVDirectionPointsFeatureBuffer pointRow(points);
    RVDirectionLineFeatureBuffer lineRow(lines);

    // Writes a row into a fresh recording buffer and translates the recorded positions back into
    // value numbers. Since positions are unique within a schema, each one matches exactly one
    // value.
    auto recorded = [](RVDirectionFeatureBuffer& row, std::int32_t failAt = -1)
    {
        auto buffer = host::MakeObject<RecordingBuffer>();
        buffer->failAt = failAt;
        const HRESULT hr = row.Write(buffer.Get());
        // The shape is set once per write, including the write that is made to fail at a value
        // below.
        EXPECT_EQ(buffer->shapes, 1);
        std::vector<std::int32_t> values;
        for (const std::int32_t p : buffer->positions)
            for (std::size_t v = 0; v < row.ValueCount(); ++v)
                if (row.FieldOf(v).Index() == p)
                    values.push_back(static_cast<std::int32_t>(v));
        return std::pair{hr, values};
    };
    // Nothing was set in this row, yet all 20 values are put, so unset values are written too. The
    // order is not numeric: value 2 comes between 8 and 9.
    EXPECT_EQ(recorded(pointRow).second,
              (std::vector<std::int32_t>{0,  1,  3,  4,  5,  6,  7,  8,  2,  9,
                                         10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(recorded(lineRow).second, (std::vector<std::int32_t>{2, 0, 1, 3, 4, 5, 6}));

    // A failure ends the write: the values after it keep their contents.
    for (std::size_t v = 0; v < lineRow.ValueCount(); ++v)
        lineRow.SetInteger(v, 1);
    const auto [hr, written] =
        recorded(lineRow, lines.Field(RVDirectionLinesClass::kRouteID).Index());
    EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
    // RouteID is value 1 and third in the order, so the write stops after 2, 0 and 1. The last of
    // them is the refused one, which the buffer notes before it fails.
    EXPECT_EQ(written, (std::vector<std::int32_t>{2, 0, 1}));
    EXPECT_EQ(lineRow.Value(RVDirectionLineFeatureBuffer::kMeters).vt, VT_I4);
}

// Tests the rule for a single value at its boundary: -1 is a field that is not bound, 0 is the
// object id, and writing starts at 1.
TEST_F(FeatureBuffers, OnlyValuesOfFieldsAboveTheObjectIdAreWritten)
{
    RVDirectionClassField field(host::kFieldInteger, u"RouteID", u"Route ID");
    auto buffer = host::MakeObject<RecordingBuffer>();
    struct Case
    {
        std::int32_t index;
        bool written;
    } const cases[] = {{-1, false}, {0, false}, {1, true}, {5, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        field.SetIndex(c.index);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = 42;
        // One buffer serves all cases, so its list is emptied to count only the current write.
        buffer->positions.clear();
        // Skipping a value is not an error; the call returns S_OK whether or not the field can be
        // written.
        EXPECT_EQ(S_OK, WriteFieldValue(buffer.Get(), field, value));
        // The value is emptied only if it was really put. A skipped one keeps its type, and so its
        // 42 is still there for the caller.
        EXPECT_EQ(value.vt, c.written ? VT_NULL : VT_I4);
        EXPECT_EQ(buffer->positions.size(), c.written ? 1u : 0u);
    }
}

TEST_F(FeatureBuffers, EndClassLoadKeepsTheErrorInformationOfTheFailedWrite)
{
    RVDirectionLinesClass schema(u"Direction Lines");
    ASSERT_EQ(S_OK, Create(schema, false));
    ComPtr<host::IClassLoad> load;
    ASSERT_EQ(S_OK, BeginClassLoad(load, schema.BoundClass()));
    VARIANT_BOOL on = VARIANT_FALSE;
    load->get_LoadOnlyMode(&on);
    // The interface is handed out with load-only mode already on, so a writer has nothing more to
    // switch.
    EXPECT_EQ(on, VARIANT_TRUE);

    // A write that fails: a text that is no number into "Meters".
    RVDirectionLineFeatureBuffer row(schema);
    row.SetShape(Line(0, 0, 1, 1).Get());
    // The row accepts a value of any type for any field. The mismatch comes up only when the row
    // is written to the buffer.
    row.SetText(RVDirectionLineFeatureBuffer::kMeters, u"far");
    ComPtr<host::IFeatureBuffer> buffer;
    schema.BoundClass()->CreateFeatureBuffer(buffer.Put());
    const HRESULT failed = row.Write(buffer.Get());
    EXPECT_EQ(failed, DISP_E_TYPEMISMATCH);

    // EndClassLoad clears the pointer it receives, so a second reference is needed to ask for the
    // mode afterwards.
    auto loadFace = load;
    EXPECT_EQ(S_OK, EndClassLoad(load));
    EXPECT_FALSE(load);
    loadFace->get_LoadOnlyMode(&on);
    EXPECT_EQ(on, VARIANT_FALSE);
    // The text is read only after the switch back, which itself succeeded. A caller can therefore
    // end the load first and still report which field made the write fail.
    const std::string text = ErrorText();
    EXPECT_NE(text.find("Meters"), std::string::npos) << text;
}

TEST_F(FeatureBuffers, AClassWithoutTheLoadFaceIsWrittenWithoutTheSwitch)
{
    RVDirectionLinesClass schema(u"Direction Lines");
    ASSERT_EQ(S_OK, Create(schema, false));
    // Makes the class deny the load interface, to stand for a class that does not offer it.
    ASSERT_EQ(S_OK, host::RefuseInterface<host::IClassLoad>(schema.BoundClass()));
    ComPtr<host::IClassLoad> load;
    // A missing interface counts as success with an empty pointer, and EndClassLoad accepts that
    // empty pointer. Writers can thus call both without asking whether the class supports the
    // mode.
    EXPECT_EQ(S_OK, BeginClassLoad(load, schema.BoundClass()));
    EXPECT_FALSE(load);
    EXPECT_EQ(S_OK, EndClassLoad(load));
}
} // namespace
} // namespace rovadel::engine::test
