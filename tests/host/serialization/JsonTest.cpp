// The JSON writer, reader and converter.

#include "host/Json.h"

#include "host/ComObject.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace rovadel::host::test
{
namespace
{
using com::BstrOwner;

// RegisterJsonType in SetUp leads from a type name to one of these class ids, and the fixture's
// ScopedClassRegistration leads from the id to the factory function. The same constant has to
// stand in both places, or a typed read by name finds no class to create.
constexpr CLSID kStopClass = com::ParseGuid("E1F2A3B4-C5D6-4E7F-8091-A2B3C4D5E6F7");
constexpr CLSID kStopListClass = com::ParseGuid("E1F2A3B4-C5D6-4E7F-8091-A2B3C4D5E6F8");

// A failed creation is recorded with a non-fatal EXPECT and yields a null pointer, for which
// OleRun is skipped. A caller that cannot go on without the object has to assert on the pointer
// itself, as SetUp does.
template <class I> ComPtr<I> Create(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(S_OK, QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid()));
    if (object)
    {
        EXPECT_EQ(S_OK, OleRun(object.Get()));
    }
    return object;
}

// The result is a copy with memory of its own, because the BSTR is freed when the function ends
// and a bare view of it would then dangle.
std::u16string TextOf(IJSONWriter* writer)
{
    BstrOwner text;
    EXPECT_EQ(S_OK, writer->get_Text(text.Put()));
    return std::u16string(text.View());
}

// A stop that writes itself as a JSON object.
class Stop final : public ComObject<IJSONObject>
{
  public:
    // Writes the members alone: WriteObject puts the member name and the braces around them. The
    // first failure ends the writing and is returned.
    HRESULT ToJSON(IJSONWriter* writer) override
    {
        HRESULT hr = writer->WriteString(BstrOwner(u"Name"), BstrOwner(name));
        // WriteInteger belongs to IJSONWriter2, while the method is handed the base interface, so
        // the same writer is asked for the wider one. A writer without it makes the call fail
        // after Name has already been written.
        ComPtr<IJSONWriter2> extended;
        if (SUCCEEDED(hr))
            hr = writer->QueryInterface(IidOf<IJSONWriter2>(), extended.PutVoid());
        return SUCCEEDED(hr) ? extended->WriteInteger(BstrOwner(u"StopID"), id) : hr;
    }
    // StopID may be missing: a FindMember result other than S_OK leaves id as it was and does not
    // fail the read, so {"Name":"A"} gives the name A and the id 0. For Name, a failure code from
    // FindMember or GetString becomes the result, and StopID is then not looked for.
    HRESULT FromJSON(IJSONReader* reader) override
    {
        std::int32_t index = -1;
        BstrOwner text;
        HRESULT hr = reader->FindMember(BstrOwner(u"Name"), &index);
        if (hr == S_OK)
            hr = reader->GetString(index, text.Put());
        name = text.View();
        if (SUCCEEDED(hr) && reader->FindMember(BstrOwner(u"StopID"), &index) == S_OK)
            hr = reader->GetInteger(index, &id);
        return hr;
    }
    std::u16string name;
    std::int32_t id = 0;
};

// A list of stops read from a JSON array, as the result arrays read their elements.
class StopList final : public ComObject<IJSONArraySerialize>
{
  public:
    HRESULT WriteArray(IJSONWriter*) override { return E_NOTIMPL; }
    // Each element goes through the typed read under the name Stop, so that name must be
    // registered while the array is read. The first failing element ends the loop and gives the
    // result; the names read before it stay in the list.
    HRESULT ReadArray(IJSONReader* reader) override
    {
        std::int32_t count = 0;
        HRESULT hr = reader->get_Count(&count);
        for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
        {
            std::int32_t kind = -1;
            ComPtr<IUnknown> stop;
            hr = reader->ReadObject(i, BstrOwner(u"Stop"), &kind, stop.Put());
            // The cast holds because the class registered for Stop is made by CreateStop, which
            // creates nothing but Stop objects. The name is copied, since the stop's pointer is
            // released at the end of each turn.
            if (SUCCEEDED(hr))
                names.push_back(static_cast<Stop*>(stop.As<IJSONObject>().Get())->name);
        }
        return hr;
    }
    std::vector<std::u16string> names;
};

// The reference MakeObject returns goes at the end of the statement. The one QueryInterface hands
// out through ppv then keeps the object alive; if riid is refused, the object is freed here.
HRESULT CreateStopList(IUnknown*, REFIID riid, void** ppv)
{
    return MakeObject<StopList>()->QueryInterface(riid, ppv);
}

HRESULT CreateStop(IUnknown*, REFIID riid, void** ppv)
{
    return MakeObject<Stop>()->QueryInterface(riid, ppv);
}

// A writer of another kind: every call handed on to the host's writer it holds.
class RelayWriter final : public ComObject<IJSONWriter2>
{
  public:
    // The methods call through m_to without testing it, so the writer handed in must not be null.
    explicit RelayWriter(ComPtr<IJSONWriter2> to) : m_to(std::move(to)) {}
    HRESULT StartObject(BSTR name) override { return m_to->StartObject(name); }
    HRESULT EndObject() override { return m_to->EndObject(); }
    HRESULT StartArray(BSTR name) override { return m_to->StartArray(name); }
    HRESULT EndArray() override { return m_to->EndArray(); }
    HRESULT WriteString(BSTR name, BSTR value) override { return m_to->WriteString(name, value); }
    HRESULT WriteBoolean(BSTR name, VARIANT_BOOL value) override
    {
        return m_to->WriteBoolean(name, value);
    }
    HRESULT WriteToText() override { return m_to->WriteToText(); }
    HRESULT WriteToStream(IUnknown* stream) override { return m_to->WriteToStream(stream); }
    HRESULT get_Text(BSTR* text) override { return m_to->get_Text(text); }
    HRESULT get_Content(IUnknown** content) override { return m_to->get_Content(content); }
    HRESULT WriteInteger(BSTR name, std::int32_t value) override
    {
        return m_to->WriteInteger(name, value);
    }
    HRESULT WriteDouble(BSTR name, double value) override { return m_to->WriteDouble(name, value); }
    HRESULT WriteDate(BSTR name, DATE value, std::int32_t flags) override
    {
        return m_to->WriteDate(name, value, flags);
    }
    HRESULT WriteDoubleEx(BSTR name, double value, std::int32_t decimals) override
    {
        return m_to->WriteDoubleEx(name, value, decimals);
    }
    HRESULT WriteNull(BSTR name) override { return m_to->WriteNull(name); }
    HRESULT WriteObject(BSTR name, IUnknown* object) override
    {
        return m_to->WriteObject(name, object);
    }
    HRESULT WriteArray(BSTR name, IUnknown* array) override { return m_to->WriteArray(name, array); }

  protected:
    void* FindInterface(REFIID iid) noexcept override
    {
        // The base lookup comes first, and the id of IJSONWriter, a base of IJSONWriter2, is added
        // so that the relay can be asked for the narrower interface too. Other requests are not
        // passed on to m_to, which keeps the held writer hidden behind the relay.
        if (void* p = ComObject::FindInterface(iid))
            return p;
        return iid == IidOf<IJSONWriter>() ? static_cast<IJSONWriter*>(this) : nullptr;
    }

  private:
    ComPtr<IJSONWriter2> m_to;
};

// googletest builds a new fixture for each test, so each one starts with an empty writer. The two
// class registrations are members: they stand before SetUp registers the type names that refer to
// them, and go only after TearDown has taken the names away.
class JsonTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        writer = Create<IJSONWriter>(ids::CLSID_JsonWriter);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
        // writer, extended, converter and reference without checking them again.
        ASSERT_TRUE(writer);
        // This is the same writer under its wider interface: calls through either pointer go into
        // one text and share the nesting of open objects and arrays.
        extended = writer.As<IJSONWriter2>();
        ASSERT_TRUE(extended);
        converter = Create<IJSONConverterGeometry>(ids::CLSID_JsonConverter);
        ASSERT_TRUE(converter);
        ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(3857, reference.Put()));
        ASSERT_EQ(S_OK, RegisterJsonType(u"Stop", kStopClass));
        ASSERT_EQ(S_OK, RegisterJsonType(u"Stops", kStopListClass));
    }
    // The type names are held outside the fixture. Left in place, they would point to classes that
    // are no longer registered once the fixture's members are destroyed.
    void TearDown() override
    {
        UnregisterJsonType(u"Stop");
        UnregisterJsonType(u"Stops");
    }

    // A points set with one feature, every writer operation of the feature sets in it.
    void WritePointSet()
    {
        // The ASSERT macros return from this helper alone. After a failure in it the calling test
        // still goes on, and compares a text that stops short.
        ComPtr<IPoint> point = NewPoint(1000.5, -20.25);
        // The point gets a reference although the expected geometry shows none: it is there to
        // prove that WriteGeometry leaves it out when its last argument is VARIANT_TRUE.
        point->putref_SpatialReference(reference.Get());
        ComPtr<Stop> stop = MakeObject<Stop>();
        stop->name = u"Depot \"North\"";
        stop->id = 7;
        ASSERT_EQ(S_OK, writer->StartObject(nullptr));
        ASSERT_EQ(S_OK,
                  writer->WriteString(BstrOwner(u"geometryType"), BstrOwner(u"tovuGeometryPoint")));
        ASSERT_EQ(S_OK, writer->StartObject(BstrOwner(u"fieldAliases")));
        ASSERT_EQ(S_OK, writer->WriteString(BstrOwner(u"ObjectID"), BstrOwner(u"ObjectID")));
        ASSERT_EQ(S_OK, writer->EndObject());
        ASSERT_EQ(S_OK, writer->WriteBoolean(BstrOwner(u"hasM"), VARIANT_TRUE));
        ASSERT_EQ(S_OK, converter->WriteSpatialReference(
                            writer.Get(), BstrOwner(u"spatialReference"), reference.Get()));
        ASSERT_EQ(S_OK, writer->StartArray(BstrOwner(u"features")));
        ASSERT_EQ(S_OK, extended->StartObject(nullptr));
        ASSERT_EQ(S_OK, extended->StartObject(BstrOwner(u"attributes")));
        ASSERT_EQ(S_OK, extended->WriteInteger(BstrOwner(u"ObjectID"), 1));
        // A DATE counts days from 30 December 1899, and day 25569 is 1 January 1970. The half day
        // left over is noon, written as milliseconds since 1970: 0.5 * 86400000 = 43200000.
        ASSERT_EQ(S_OK, extended->WriteDate(BstrOwner(u"ArrivalTime"), 25569.5, 0));
        ASSERT_EQ(S_OK, extended->WriteDouble(BstrOwner(u"ArrivalUTCOffset"), -360.0));
        // The last argument is the number of decimals, so 123.456789 is rounded to 123.46 in the
        // text.
        ASSERT_EQ(S_OK, extended->WriteDoubleEx(BstrOwner(u"Azimuth"), 123.456789, 2));
        ASSERT_EQ(S_OK, extended->WriteString(BstrOwner(u"DisplayText"),
                                              BstrOwner(u"Turn left\non \u00c5gatan")));
        ASSERT_EQ(S_OK,
                  extended->WriteObject(BstrOwner(u"Stop"), static_cast<IJSONObject*>(stop.Get())));
        ASSERT_EQ(S_OK, extended->EndObject());
        ASSERT_EQ(S_OK, converter->WriteGeometry(extended.Get(), BstrOwner(u"geometry"),
                                                 point.Get(), VARIANT_TRUE));
        ASSERT_EQ(S_OK, extended->EndObject());
        ASSERT_EQ(S_OK, writer->EndArray());
        ASSERT_EQ(S_OK, writer->EndObject());
    }

    ComPtr<IJSONWriter> writer;
    ComPtr<IJSONWriter2> extended;
    ComPtr<IJSONConverterGeometry> converter;
    ComPtr<ISpatialReference> reference;
    const com::ScopedClassRegistration m_stop{kStopClass, u"Test.Stop", CreateStop};
    const com::ScopedClassRegistration m_stops{kStopListClass, u"Test.Stops", CreateStopList};
};

// Comparing the whole text fixes the order of members, the escapes and the number forms at once.
// The way back takes one reader per level, from the features to the feature to its attributes, and
// FindMember gives the index that the getters of that same reader expect.
TEST_F(JsonTest, AFeatureSetIsWrittenWithEveryOperationAndReadBack)
{
    WritePointSet();
    EXPECT_EQ(u"{\"geometryType\":\"tovuGeometryPoint\",\"fieldAliases\":{\"ObjectID\":"
              u"\"ObjectID\"},\"hasM\":true,\"spatialReference\":{\"wkid\":3857},\"features\":"
              u"[{\"attributes\":{\"ObjectID\":1,\"ArrivalTime\":43200000,\"ArrivalUTCOffset\":"
              u"-360,\"Azimuth\":123.46,\"DisplayText\":\"Turn left\\non \u00c5gatan\",\"Stop\":"
              u"{\"Name\":\"Depot \\\"North\\\"\",\"StopID\":7}},\"geometry\":{\"x\":1000.5,"
              u"\"y\":-20.25}}]}",
              TextOf(writer.Get()));

    ComPtr<IJSONReader> reader = Create<IJSONReader>(ids::CLSID_JsonReader);
    BstrOwner text(TextOf(writer.Get()));
    ASSERT_EQ(S_OK, reader->ReadFromText(text));
    std::int32_t index = -1;
    ASSERT_EQ(S_OK, reader->FindMember(BstrOwner(u"features"), &index));
    ComPtr<IJSONReader> features;
    ASSERT_EQ(S_OK, reader->GetReader(index, features.Put()));
    std::int32_t count = 0;
    features->get_Count(&count);
    ASSERT_EQ(1, count);
    ComPtr<IJSONReader> feature;
    ASSERT_EQ(S_OK, features->GetReader(0, feature.Put()));
    ComPtr<IJSONReader> attributes;
    ASSERT_EQ(S_OK, feature->FindMember(BstrOwner(u"attributes"), &index));
    ASSERT_EQ(S_OK, feature->GetReader(index, attributes.Put()));

    std::int32_t id = 0;
    ASSERT_EQ(S_OK, attributes->FindMember(BstrOwner(u"ObjectID"), &index));
    EXPECT_EQ(S_OK, attributes->GetInteger(index, &id));
    EXPECT_EQ(1, id);
    DATE arrival = 0;
    ASSERT_EQ(S_OK, attributes->FindMember(BstrOwner(u"ArrivalTime"), &index));
    EXPECT_EQ(S_OK, attributes->GetDate(index, &arrival));
    // The milliseconds are turned back into days, 43200000 / 86400000 = 0.5, and added to day
    // 25569. Both numbers are exact in binary, so the test can ask for equality.
    EXPECT_EQ(25569.5, arrival);
    double azimuth = 0;
    ASSERT_EQ(S_OK, attributes->FindMember(BstrOwner(u"Azimuth"), &index));
    EXPECT_EQ(S_OK, attributes->GetDouble(index, &azimuth));
    EXPECT_EQ(123.46, azimuth);
    BstrOwner display;
    ASSERT_EQ(S_OK, attributes->FindMember(BstrOwner(u"DisplayText"), &index));
    EXPECT_EQ(S_OK, attributes->GetString(index, display.Put()));
    EXPECT_EQ(u"Turn left\non \u00c5gatan", display.View());
    // The index still points to DisplayText, and a string is not converted to a number.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, attributes->GetInteger(index, &id));

    // The typed-object read, and the value read with the typed read from the value.
    ASSERT_EQ(S_OK, attributes->FindMember(BstrOwner(u"Stop"), &index));
    std::int32_t kind = -1;
    ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, attributes->ReadObject(index, BstrOwner(u"Stop"), &kind, object.Put()));
    EXPECT_EQ(kJsonObject, kind);
    // The pointer is a bare one, kept valid by the reference in object, so the stop is examined
    // before object is filled again by the next read.
    auto* stop = static_cast<Stop*>(object.As<IJSONObject>().Get());
    EXPECT_EQ(u"Depot \"North\"", stop->name);
    EXPECT_EQ(7, stop->id);
    ComPtr<IUnknown> value;
    ASSERT_EQ(S_OK, attributes->ReadValue(index, value.Put()));
    ASSERT_EQ(S_OK, attributes->ReadObjectFromValue(value.Get(), BstrOwner(u"Stop"), object.Put()));
    EXPECT_TRUE(object);
    // A type name that was not registered gives the class error, and the kind may be left out by
    // passing null.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              attributes->ReadObject(index, BstrOwner(u"Nobody"), nullptr, object.Put()));

    ComPtr<IJSONReader> geometry;
    ASSERT_EQ(S_OK, feature->FindMember(BstrOwner(u"geometry"), &index));
    ASSERT_EQ(S_OK, feature->GetReader(index, geometry.Put()));
    ComPtr<IGeometry> shape;
    // The geometry was written without its reference, so the caller supplies one here; the
    // polyline test passes null instead.
    ASSERT_EQ(S_OK, converter->ReadGeometry(geometry.Get(), reference.Get(), shape.Put()));
    ComPtr<IPoint> point = shape.As<IPoint>();
    ASSERT_TRUE(point);
    double x = 0, y = 0;
    point->QueryCoords(&x, &y);
    EXPECT_EQ(1000.5, x);
    EXPECT_EQ(-20.25, y);
    ComPtr<IJSONReader> sr;
    ASSERT_EQ(S_OK, reader->FindMember(BstrOwner(u"spatialReference"), &index));
    ASSERT_EQ(S_OK, reader->GetReader(index, sr.Put()));
    ComPtr<ISpatialReference> referenceBack;
    ASSERT_EQ(S_OK, converter->ReadSpatialReference(sr.Get(), referenceBack.Put()));
    std::int32_t code = 0;
    referenceBack->get_FactoryCode(&code);
    EXPECT_EQ(3857, code);
}

// Covers three choices of the converter: z values only once returnZ is set, the spatial reference
// only with VARIANT_FALSE, and a null reference written as the JSON value null.
TEST_F(JsonTest, TheConverterWritesPolylinesWithMeasuresAndZOnlyWhenAsked)
{
    ComPtr<IGeometry> line;
    // Each vertex is x, y, z, m. The second one, {3, 4, 6, 5}, therefore appears as [3,4,5]
    // without z and as [3,4,6,5] with it.
    ASSERT_EQ(S_OK,
              BuildGeometry(kGeometryPolyline,
                            {{{0, 0, 5, 0}, {3, 4, 6, 5}}, {{10, 10, 7, 20}, {11, 10, 8, 21}}},
                            true, true, reference.Get(), line.Put()));
    ASSERT_EQ(S_OK, writer->StartObject(nullptr));
    ASSERT_EQ(S_OK, converter->WriteGeometry(writer.Get(), BstrOwner(u"geometry"), line.Get(),
                                             VARIANT_FALSE));
    ComPtr<IPropertySet> options = Create<IPropertySet>(ids::CLSID_PropertySet);
    // A VT_BOOL variant owns no memory, so it needs no VariantClear.
    VARIANT yes;
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    ASSERT_EQ(S_OK, options->SetProperty(BstrOwner(u"returnZ"), yes));
    // The order matters: the geometry written before this call has no z, and the one written after
    // it to the same writer does.
    ASSERT_EQ(S_OK, converter.As<IJSONConverterOptions>()->SetOptions(writer.Get(), options.Get()));
    ASSERT_EQ(S_OK, converter->WriteGeometry(writer.Get(), BstrOwner(u"withZ"), line.Get(),
                                             VARIANT_TRUE));
    ComPtr<IEnvelope> envelope = NewEnvelope();
    envelope->PutCoords(1, 2, 3, 4);
    ASSERT_EQ(S_OK, converter->WriteGeometry(writer.Get(), BstrOwner(u"extent"), envelope.Get(),
                                             VARIANT_TRUE));
    ASSERT_EQ(S_OK, converter->WriteSpatialReference(writer.Get(), BstrOwner(u"none"), nullptr));
    ASSERT_EQ(S_OK, writer->EndObject());
    EXPECT_EQ(u"{\"geometry\":{\"hasM\":true,\"paths\":[[[0,0,0],[3,4,5]],[[10,10,20],[11,10,21]]],"
              u"\"spatialReference\":{\"wkid\":3857}},\"withZ\":{\"hasZ\":true,\"hasM\":true,"
              u"\"paths\":[[[0,0,5,0],[3,4,6,5]],[[10,10,7,20],[11,10,8,21]]]},\"extent\":"
              u"{\"xmin\":1,\"ymin\":2,\"xmax\":3,\"ymax\":4},\"none\":null}",
              TextOf(writer.Get()));

    ComPtr<IJSONReader> reader = Create<IJSONReader>(ids::CLSID_JsonReader);
    ASSERT_EQ(S_OK, reader->ReadFromText(BstrOwner(TextOf(writer.Get()))));
    ComPtr<IJSONReader> member;
    // Members can be reached by position, in the order they were written: 0 is geometry, 1 is
    // withZ, 2 is extent and 3 is none.
    ASSERT_EQ(S_OK, reader->GetReader(1, member.Put()));
    ComPtr<IGeometry> back;
    ASSERT_EQ(S_OK, converter->ReadGeometry(member.Get(), nullptr, back.Put()));
    ComPtr<IPointCollection> points = back.As<IPointCollection>();
    ASSERT_TRUE(points);
    std::int32_t count = 0;
    points->get_PointCount(&count);
    EXPECT_EQ(4, count);
    ComPtr<IPoint> third = NewPoint();
    // Points are numbered through all paths. The first path holds 0 and 1, so 2 is the start of
    // the second path, {10, 10, 7, 20}. QueryPoint fills a point the caller has already made.
    points->QueryPoint(2, third.Get());
    double z = 0, m = 0;
    third->get_Z(&z);
    third->get_M(&m);
    EXPECT_EQ(7, z);
    EXPECT_EQ(20, m);
    ASSERT_EQ(S_OK, reader->GetReader(2, member.Put()));
    ASSERT_EQ(S_OK, converter->ReadGeometry(member.Get(), nullptr, back.Put()));
    // The same read call decides the geometry type from the members it finds: xmin to ymax give an
    // envelope, paths gave a polyline.
    EXPECT_TRUE(back.As<IEnvelope>());
}

TEST_F(JsonTest, TheConverterWritesTheSameTextThroughAWriterOfAnotherKind)
{
    // The host's writer takes a vertex in one call; any other writer gets a call per coordinate.
    ComPtr<IGeometry> line;
    // The vertices bring in values that are hard to write: a small negative, a very large one, and
    // a NaN and an infinity that JSON cannot express and that become null. The NaN is a z, so it
    // shows only in the text with z; the infinity is an m and shows in both.
    ASSERT_EQ(S_OK, BuildGeometry(kGeometryPolyline,
                                  {{{0.5, -1e-7, 5, 0}, {3, 4, std::nan(""), 5}},
                                   {{1e300, 10, 7, HUGE_VAL}, {11, 10, 8, 21}}},
                                  true, true, reference.Get(), line.Put()));
    ComPtr<IGeometry> points;
    ASSERT_EQ(S_OK, BuildGeometry(kGeometryMultipoint, {{{1, 2, 3, 4}, {5, 6, 7, 8}}}, true, true,
                                  reference.Get(), points.Put()));
    ComPtr<IPropertySet> options = Create<IPropertySet>(ids::CLSID_PropertySet);
    VARIANT yes;
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    ASSERT_EQ(S_OK, options->SetProperty(BstrOwner(u"returnZ"), yes));
    std::u16string texts[2];
    for (const bool relayed : {false, true})
    {
        SCOPED_TRACE(relayed ? "relayed" : "host writer");
        // Each pass takes a new writer and a new converter, so that the first line is again
        // written before the options are set and both passes make the same calls.
        ComPtr<IJSONWriter2> own = Create<IJSONWriter2>(ids::CLSID_JsonWriter);
        ComPtr<IJSONWriter2> out =
            relayed ? ComPtr<IJSONWriter2>(MakeObject<RelayWriter>(own).Get()) : own;
        ComPtr<IJSONConverterGeometry> c = Create<IJSONConverterGeometry>(ids::CLSID_JsonConverter);
        ASSERT_EQ(S_OK, out->StartArray(nullptr));
        ASSERT_EQ(S_OK, c->WriteGeometry(out.Get(), nullptr, line.Get(), VARIANT_TRUE));
        ASSERT_EQ(S_OK, c.As<IJSONConverterOptions>()->SetOptions(out.Get(), options.Get()));
        ASSERT_EQ(S_OK, c->WriteGeometry(out.Get(), nullptr, line.Get(), VARIANT_FALSE));
        ASSERT_EQ(S_OK, c->WriteGeometry(out.Get(), nullptr, points.Get(), VARIANT_TRUE));
        ASSERT_EQ(S_OK, out->EndArray());
        // The relay hands get_Text on as well, so the text read here is the one its held writer
        // built.
        texts[relayed ? 1 : 0] = TextOf(out.Get());
    }
    EXPECT_EQ(u"[{\"hasM\":true,\"paths\":[[[0.5,-1e-07,0],[3,4,5]],[[1e+300,10,null],[11,10,21]]]},"
              u"{\"hasZ\":true,\"hasM\":true,\"paths\":[[[0.5,-1e-07,5,0],[3,4,null,5]],"
              u"[[1e+300,10,7,null],[11,10,8,21]]],\"spatialReference\":{\"wkid\":3857}},"
              u"{\"hasZ\":true,\"hasM\":true,\"points\":[[1,2,3,4],[5,6,7,8]]}]",
              texts[0]);
    EXPECT_EQ(texts[0], texts[1]);
}

TEST_F(JsonTest, AMemberNameChangedInTheSameBstrIsWrittenAsItNowStands)
{
    // The writer keeps each name quoted under its address: the same address with another text
    // must give the new text, of whatever length.
    BSTR name = SysAllocString(u"abc");
    ASSERT_NE(nullptr, name);
    ASSERT_EQ(S_OK, extended->StartObject(nullptr));
    ASSERT_EQ(S_OK, extended->WriteInteger(name, 1));
    name[0] = u'x';
    ASSERT_EQ(S_OK, extended->WriteInteger(name, 2));
    name[1] = u'\0';
    ASSERT_EQ(S_OK, extended->WriteInteger(name, 3));
    ASSERT_EQ(S_OK, extended->WriteInteger(BstrOwner(u"xa"), 4));
    name[1] = u'"';
    ASSERT_EQ(S_OK, extended->WriteInteger(name, 5));
    ASSERT_EQ(S_OK, extended->EndObject());
    // The name is freed before the text is fetched, so the writer must hold its own copy of what
    // it wrote.
    SysFreeString(name);
    EXPECT_EQ(u"{\"abc\":1,\"xbc\":2,\"x\\u0000c\":3,\"xa\":4,\"x\\\"c\":5}",
              TextOf(writer.Get()));
}

TEST_F(JsonTest, OutputGoesIntoAMemoryBlobStream)
{
    ComPtr<IMemoryBlobStream> blob = Create<IMemoryBlobStream>(ids::CLSID_MemoryBlobStream);
    // The target is set before the first write, so the whole text goes into the blob.
    ASSERT_EQ(S_OK, writer->WriteToStream(blob.Get()));
    ASSERT_EQ(S_OK, writer->StartArray(nullptr));
    ASSERT_EQ(S_OK, extended->StartObject(nullptr));
    ASSERT_EQ(S_OK, extended->WriteString(BstrOwner(u"Name"), BstrOwner(u"Stra\u00dfe")));
    ASSERT_EQ(S_OK, extended->EndObject());
    ASSERT_EQ(S_OK, writer->EndArray());
    std::uint32_t size = 0;
    blob->get_Size(&size);
    // The string needs its full size before the export, which writes straight into its memory.
    std::string bytes(size, '\0');
    std::uint32_t copied = 0;
    blob->ExportToMemory(reinterpret_cast<std::uint8_t*>(bytes.data()), size, &copied);
    EXPECT_EQ("[{\"Name\":\"Stra\xc3\x9f"
              "e\"}]",
              bytes);
    ComPtr<IUnknown> content;
    ASSERT_EQ(S_OK, writer->get_Content(content.Put()));
    // Both sides are compared as IUnknown, the one interface whose pointer COM guarantees to be
    // the same for the same object.
    EXPECT_EQ(blob.As<IUnknown>(), content);

    ComPtr<IJSONReader> reader = Create<IJSONReader>(ids::CLSID_JsonReader);
    // The blob is read from its start although it was just written to and the test does not move
    // its position.
    ASSERT_EQ(S_OK, reader->ReadFromStream(blob.Get()));
    std::int32_t count = 0;
    reader->get_Count(&count);
    EXPECT_EQ(1, count);
}

TEST_F(JsonTest, StringsAreEscapedWhereJsonNeedsItAndCopiedAsTheyStandElsewhere)
{
    struct Case
    {
        std::u16string text;
        std::u16string written;
    };
    const Case cases[] = {
        {u"", u"\"\""},
        {u"8th Street \u00c5", u"\"8th Street \u00c5\""},
        {u"\"", u"\"\\\"\""},
        {u"a\"b\\c\td", u"\"a\\\"b\\\\c\\td\""},
        {u"x\u0001", u"\"x\\u0001\""},
        // A pair of surrogates as it stands, an unpaired one escaped.
        {u"\U0001F600 \xD800!", u"\"\U0001F600 \\ud800!\""},
        {u"end\xDC00", u"\"end\\udc00\""},
    };
    for (const Case& c : cases)
    {
        // A writer takes a single top-level value, so each case needs a new one. A bare string
        // without a name is such a value.
        ComPtr<IJSONWriter> w = Create<IJSONWriter>(ids::CLSID_JsonWriter);
        ASSERT_EQ(S_OK, w->WriteString(nullptr, BstrOwner(c.text)));
        EXPECT_EQ(c.written, TextOf(w.Get()));
    }
}

TEST_F(JsonTest, NumbersAreWrittenInTheShortestFormThatReadsBackWholeNumbersAsTheirDigits)
{
    struct Case
    {
        double value;
        std::u16string written;
    };
    // Whole numbers keep their digits up to 999999999999999, while 1e15 and above take an
    // exponent. At the small end 1e-5 is still written out and 4e-6 is not. Minus zero keeps its
    // sign, and 0.1 + 0.2 needs 17 digits to read back as the same double.
    const Case cases[] = {
        {100.0, u"100"},
        {-13609547.0, u"-13609547"},
        {999999999999999.0, u"999999999999999"},
        {1e15, u"1e+15"},
        {4503599627370497.0, u"4.503599627370497e+15"},
        {0.0, u"0"},
        {-0.0, u"-0"},
        {0.5, u"0.5"},
        {-2.25, u"-2.25"},
        {123456.7890625, u"123456.7890625"},
        {0.1 + 0.2, u"0.30000000000000004"},
        {1e-5, u"0.00001"},
        {4e-6, u"4e-06"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ComPtr<IJSONWriter> w = Create<IJSONWriter>(ids::CLSID_JsonWriter);
        ASSERT_EQ(S_OK, w.As<IJSONWriter2>()->WriteDouble(nullptr, c.value));
        EXPECT_EQ(c.written, TextOf(w.Get()));
    }
}

// The refused calls are mixed with accepted ones on one writer, and the final text shows that a
// refused call leaves nothing behind and does not disturb the nesting. Names are required inside
// an object and refused in an array or at the top.
TEST_F(JsonTest, TheWriterRefusesMisplacedNamesAndUnbalancedEnds)
{
    EXPECT_EQ(E_UNEXPECTED, writer->EndObject());
    EXPECT_EQ(E_INVALIDARG, writer->StartObject(BstrOwner(u"top")));
    ASSERT_EQ(S_OK, writer->StartObject(nullptr));
    EXPECT_EQ(E_INVALIDARG, writer->WriteString(nullptr, BstrOwner(u"x")));
    EXPECT_EQ(E_UNEXPECTED, writer->EndArray());
    ASSERT_EQ(S_OK, writer->StartArray(BstrOwner(u"a")));
    EXPECT_EQ(E_INVALIDARG, writer->WriteBoolean(BstrOwner(u"named"), VARIANT_TRUE));
    ASSERT_EQ(S_OK, extended->WriteDouble(nullptr, std::nan("")));
    ASSERT_EQ(S_OK, extended->WriteString(nullptr, BstrOwner(u"\x01\xD800")));
    ASSERT_EQ(S_OK, writer->EndArray());
    ASSERT_EQ(S_OK, writer->EndObject());
    // The top-level object is closed, so the text is complete and a second value is refused.
    EXPECT_EQ(E_UNEXPECTED, writer->StartObject(nullptr));
    EXPECT_EQ(u"{\"a\":[null,\"\\u0001\\ud800\"]}", TextOf(writer.Get()));
}

TEST_F(JsonTest, TheReaderRefusesWhatIsNoJson)
{
    // Each text breaks one rule, among them a trailing comma, a leading zero, a raw line break in
    // a string, an unknown escape, a second top-level value and a number too large for a double.
    const char16_t* texts[] = {
        u"",        u"{",   u"[1,]",    u"{\"a\" 1}", u"01",         u"1.",    u"\"a\nb\"",
        u"\"\\x\"", u"tru", u"[1] [2]", u"NaN",       u"{\"a\":1,}", u"1e999", u"\"\\u12G4\"",
    };
    ComPtr<IJSONReader> reader = Create<IJSONReader>(ids::CLSID_JsonReader);
    for (const char16_t* text : texts)
    {
        SCOPED_TRACE(std::string(text, text + std::u16string_view(text).size()));
        EXPECT_EQ(E_INVALIDARG, reader->ReadFromText(BstrOwner(text)));
    }
    // The brackets are balanced, so this text is refused for its depth alone: the reader limits
    // nesting to fewer than 600 levels.
    std::u16string deep(600, u'[');
    deep += std::u16string(600, u']');
    EXPECT_EQ(E_INVALIDARG, reader->ReadFromText(BstrOwner(deep)));
    // The reader that refused all the texts above is used again, so a failed read must leave it
    // fit for the next one. Blanks around the value are accepted.
    ASSERT_EQ(S_OK,
              reader->ReadFromText(BstrOwner(u" [3000000000, 1.5, -2, \"\\ud83d\\ude97\"] ")));
    std::int32_t value = 0;
    // 3000000000 is a whole number above the 32-bit limit of 2147483647, hence an overflow, while
    // 1.5 is no whole number and counts as a wrong type.
    EXPECT_EQ(DISP_E_OVERFLOW, reader->GetInteger(0, &value));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, reader->GetInteger(1, &value));
    EXPECT_EQ(S_OK, reader->GetInteger(2, &value));
    EXPECT_EQ(-2, value);
    BstrOwner text;
    EXPECT_EQ(S_OK, reader->GetString(3, text.Put()));
    // The two escapes form one surrogate pair: 0x10000 + 0x3d * 0x400 + 0x297 = 0x1f697.
    EXPECT_EQ(u"\U0001F697", text.View());
    // Four elements have the indexes 0 to 3, so 4 is out of range.
    EXPECT_EQ(E_INVALIDARG, reader->GetString(4, text.Put()));
}
TEST_F(JsonTest, AnArrayElementIsReadThroughTheValueWhenTheTypedObjectReadRefusesIt)
{
    ComPtr<IJSONReader> reader = Create<IJSONReader>(ids::CLSID_JsonReader);
    ASSERT_EQ(S_OK, reader->ReadFromText(
                        BstrOwner(u"[[{\"Name\":\"A\"},{\"Name\":\"B\",\"StopID\":2}], null]")));
    std::int32_t kind = -1;
    ComPtr<IUnknown> object;
    // The typed read takes objects, not arrays, but it reports the kind even when it refuses. A
    // caller can see kJsonArray and go on to ReadValue and ReadObjectFromValue, which fill the
    // list through ReadArray.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, reader->ReadObject(0, BstrOwner(u"Stops"), &kind, object.Put()));
    EXPECT_EQ(kJsonArray, kind);
    ComPtr<IUnknown> value;
    ASSERT_EQ(S_OK, reader->ReadValue(0, value.Put()));
    ASSERT_EQ(S_OK, reader->ReadObjectFromValue(value.Get(), BstrOwner(u"Stops"), object.Put()));
    auto* list = static_cast<StopList*>(object.As<IJSONArraySerialize>().Get());
    ASSERT_EQ(2u, list->names.size());
    EXPECT_EQ(u"B", list->names[1]);
    ASSERT_EQ(S_OK, reader->ReadValue(1, value.Put()));
    // A JSON null is a valid value for a typed read: the call succeeds and clears object, which
    // still held the list. The list pointer must not be used after this.
    EXPECT_EQ(S_OK, reader->ReadObjectFromValue(value.Get(), BstrOwner(u"Stops"), object.Put()));
    EXPECT_FALSE(object);
}
} // namespace
} // namespace rovadel::host::test
