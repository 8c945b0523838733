// The JSON feature sets of hand-made result trees over a host solve of two routes on an ASCII map,
// written through the host's JSON writers and parsed with nlohmann's parser (not ours, whose
// reader shares the writer's assumptions): the set headers under the options, the numbering
// across routes, stop members, arrival times, levels, lines and their points, and failures.

#include "engine/DirectionsJson.h"

#include "HandMadeResultTree.h"
#include "OutputRows.h"
#include "RouteGeometryFixture.h"
#include "engine/DirectionFeatures.h"
#include "generator/CRouteItemI.h"
#include "generator/DirStringTags.h"
#include "host/SerializationIds.h"
#include "host/XmlSerialization.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/win/Crt.h"
#include "support/route/PathContents.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using Json = nlohmann::ordered_json;
using com::BstrOwner;

template <class I> ComPtr<I> CreateHostObject(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(S_OK, com::CreateRunningObject(clsid, object));
    return object;
}

std::u16string TextOf(IJSONWriter* writer)
{
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, writer->get_Text(&text));
    return TakeText(text);
}

std::vector<std::string> MemberNames(const Json& object)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : object.items())
        names.push_back(name);
    return names;
}

// Names of the members of each feature's attributes, in order.
std::vector<std::string> AttributeNames(const Json& feature)
{
    return MemberNames(feature.at("attributes"));
}

class DirectionsJsonTest : public RouteGeometryFixture
{
  protected:
    void SetUp() override
    {
        SolveTwoRoutes();
        Prepare();
        ASSERT_EQ(S_OK, ReadAll());
        ASSERT_EQ(2u, m_route->GetPathCount());
        StartGeometry();
        ComPtr<IGeometry> shape;
        ASSERT_EQ(S_OK, ReadTraversalShape(m_geometry, kTraversalJunctions, 1, shape));
        ComPtr<ISpatialReference> reference;
        ASSERT_EQ(S_OK, shape->get_SpatialReference(reference.Put()));
        m_json.routeSpatialReference = reference;
        m_json.outputSpatialReference = reference;
        m_json.geometry = &m_geometry;
        m_facilities = m_run.secondClassId;
        m_incidents = m_run.firstClassId;
        for (std::uint32_t i = 0; i < 2; ++i)
            SetItems(i, {});
    }

    void SetItems(std::uint32_t path, const std::vector<ItemSpec>& items, std::uint32_t levels = 0)
    {
        CMyUnkPtr<CDirectionsImpl> directions = MakeMyUnk<CDirectionsImpl>();
        directions->SetHasLevels(levels);
        for (const ItemSpec& spec : items)
            directions->AddItem(MakeItem(spec));
        PathOf(path)->SetDirections(directions);
    }

    void SetOption(const char16_t* name, const VARIANT& value)
    {
        if (!m_json.options)
            m_json.options = CreateHostObject<IPropertySet>(ids::CLSID_PropertySet);
        ASSERT_EQ(S_OK, m_json.options->SetProperty(BstrOwner(name), value));
    }

    HRESULT Write()
    {
        m_pointsWriter = CreateHostObject<IJSONWriter>(ids::CLSID_JsonWriter);
        m_linesWriter = CreateHostObject<IJSONWriter>(ids::CLSID_JsonWriter);
        const HRESULT hr =
            WriteDirectionsJson(m_json, m_facilities, m_incidents, m_pointsWriter.Get(),
                                m_linesWriter.Get(), m_route.Get());
        m_pointsText = TextOf(m_pointsWriter.Get());
        m_linesText = TextOf(m_linesWriter.Get());
        return hr;
    }

    // Both sets written and parsed.
    void WriteAndParse()
    {
        ASSERT_EQ(S_OK, Write());
        ASSERT_NO_THROW(m_points = Json::parse(crt::Utf16ToUtf8(m_pointsText)));
        ASSERT_NO_THROW(m_lines = Json::parse(crt::Utf16ToUtf8(m_linesText)));
    }

    const Json& PointFeatures() const { return m_points.at("features"); }
    const Json& LineFeatures() const { return m_lines.at("features"); }

    DirectionsJsonContext m_json;
    std::uint32_t m_facilities = 0;
    std::uint32_t m_incidents = 0;
    ComPtr<IJSONWriter> m_pointsWriter;
    ComPtr<IJSONWriter> m_linesWriter;
    std::u16string m_pointsText;
    std::u16string m_linesText;
    Json m_points;
    Json m_lines;
};

VARIANT BooleanValue(bool value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

TEST_F(DirectionsJsonTest, TheSetHeadersFollowTheOptions)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char16_t*, bool>> options;
        std::vector<std::string> points;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no options",
         {},
         {"geometryType", "fieldAliases", "spatialReference", "features"},
         {"geometryType", "fieldAliases", "hasM", "spatialReference", "features"}},
        {"SkipFieldAliases",
         {{u"SkipFieldAliases", true}},
         {"geometryType", "spatialReference", "features"},
         {"geometryType", "hasM", "spatialReference", "features"}},
        {"returnZ",
         {{u"returnZ", true}},
         {"geometryType", "fieldAliases", "spatialReference", "features"},
         {"geometryType", "fieldAliases", "hasM", "hasZ", "spatialReference", "features"}},
        {"both false",
         {{u"returnZ", false}, {u"SkipFieldAliases", false}},
         {"geometryType", "fieldAliases", "spatialReference", "features"},
         {"geometryType", "fieldAliases", "hasM", "spatialReference", "features"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_json.options.Reset();
        for (const auto& [name, value] : c.options)
            SetOption(name, BooleanValue(value));
        WriteAndParse();
        EXPECT_EQ(c.points, MemberNames(m_points));
        EXPECT_EQ(c.lines, MemberNames(m_lines));
        EXPECT_EQ("tovuGeometryPoint", m_points.at("geometryType"));
        EXPECT_EQ("tovuGeometryPolyline", m_lines.at("geometryType"));
        EXPECT_EQ(false, m_lines.at("hasM"));
        if (m_lines.contains("hasZ"))
        {
            EXPECT_EQ(true, m_lines.at("hasZ"));
        }
        // No routes with items: empty feature arrays.
        EXPECT_EQ(Json::array(), PointFeatures());
        EXPECT_EQ(Json::array(), LineFeatures());
    }
}

TEST_F(DirectionsJsonTest, TheFieldAliasesAreTheFixedLists)
{
    const std::vector<std::string> before = {"ObjectID", "RouteID", "Sequence"};
    const std::vector<std::string> after = {"DirectionPointType",
                                            "DisplayText",
                                            "ShortVoiceInstruction",
                                            "Azimuth",
                                            "ArrivalTime",
                                            "ArrivalUTCOffset",
                                            "Name",
                                            "ExitName",
                                            "AlternateName",
                                            "BranchName",
                                            "TowardName",
                                            "Level"};
    for (const bool closestFacility : {false, true})
    {
        SCOPED_TRACE(closestFacility);
        m_json.closestFacility = closestFacility;
        WriteAndParse();
        std::vector<std::string> expected = before;
        if (closestFacility)
            expected.insert(expected.end(), {"FacilityID", "IncidentID"});
        else
            expected.push_back("StopID");
        expected.insert(expected.end(), after.begin(), after.end());
        const Json& aliases = m_points.at("fieldAliases");
        EXPECT_EQ(expected, MemberNames(aliases));
        EXPECT_EQ("Arrival Time: Offset from UTC in Minutes", aliases.at("ArrivalUTCOffset"));
        EXPECT_EQ("Signpost Toward Name", aliases.at("TowardName"));
        EXPECT_EQ(closestFacility ? "Facility ID" : "Stop ID",
                  aliases.at(closestFacility ? "FacilityID" : "StopID"));
    }
    const Json& lines = m_lines.at("fieldAliases");
    EXPECT_EQ(
        (std::vector<std::string>{"ObjectID", "RouteID", "DirectionPointID", "DirectionLineType",
                                  "FromLevel", "ToLevel", "Shape_Length"}),
        MemberNames(lines));
    EXPECT_EQ("Direction Point ID", lines.at("DirectionPointID"));
}

TEST_F(DirectionsJsonTest, AnOptionWithoutBooleanValueIsRefusedBeforeAnythingIsWritten)
{
    for (const char16_t* name : {u"returnZ", u"SkipFieldAliases"})
    {
        SCOPED_TRACE(crt::Utf16ToUtf8(name));
        m_json.options.Reset();
        Variant maybe;
        maybe.Get()->vt = VT_BSTR;
        maybe.Get()->bstrVal = SysAllocString(u"maybe");
        SetOption(name, *maybe);
        EXPECT_EQ(DISP_E_TYPEMISMATCH, Write());
        EXPECT_EQ(u"", m_pointsText);
        EXPECT_EQ(u"", m_linesText);
    }
    // A text that converts is taken.
    m_json.options.Reset();
    Variant yes;
    yes.Get()->vt = VT_BSTR;
    yes.Get()->bstrVal = SysAllocString(u"true");
    SetOption(u"SkipFieldAliases", *yes);
    WriteAndParse();
    EXPECT_FALSE(m_points.contains("fieldAliases"));
}

TEST_F(DirectionsJsonTest, ObjectIdsRunAcrossRoutesAndSequencesRestartPerRoute)
{
    ItemSpec depart;
    depart.kind = kRouteItemDeparture;
    depart.maneuverCode = Code(tovuDMTDepart);
    depart.network = Place(0, 0.0, 0, 100.0, 0);
    depart.events = {EventAt(0, 0.5)};
    ItemSpec silent;
    silent.maneuver = false;
    silent.network = Place(0, 0.0, 0, 100.0, 0);
    ItemSpec eventsWithoutPlace;
    eventsWithoutPlace.events = {EventAt(0, 0.5), EventAt(0, 0.75)};
    ItemSpec arrive;
    arrive.kind = kRouteItemArrival;
    arrive.maneuverCode = Code(tovuDMTStop);
    arrive.network = Place(0, 50.0, 0, 100.0, 0);
    SetItems(0, {depart, silent, eventsWithoutPlace, arrive});
    SetItems(1, {depart, arrive});
    WriteAndParse();
    const Json& points = PointFeatures();
    ASSERT_EQ(7u, points.size());
    struct Expected
    {
        std::uint32_t path;
        std::int32_t sequence;
        std::int32_t type;
    };
    const Expected expected[] = {
        {0, 1, tovuDPTDepart}, {0, 2, tovuDPTGeneralEvent}, {0, 3, tovuDPTStraight},
        {0, 4, tovuDPTArrive}, {1, 1, tovuDPTDepart},       {1, 2, tovuDPTGeneralEvent},
        {1, 3, tovuDPTArrive},
    };
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Json& a = points[i].at("attributes");
        EXPECT_EQ(i + 1, a.at("ObjectID"));
        EXPECT_EQ(PathOf(expected[i].path)->GetID(), a.at("RouteID"));
        EXPECT_EQ(expected[i].sequence, a.at("Sequence"));
        EXPECT_EQ(expected[i].type, a.at("DirectionPointType"));
        EXPECT_FALSE(points[i].contains("hasM"));
        EXPECT_TRUE(points[i].at("geometry").contains("x"));
    }
    EXPECT_EQ((std::vector<std::string>{"ObjectID", "RouteID", "Sequence", "Name", "StopID",
                                        "DirectionPointType", "Azimuth"}),
              AttributeNames(points[0]));
    EXPECT_EQ((std::vector<std::string>{"attributes", "geometry"}), MemberNames(points[0]));
    // Lines: the depart item and the arrival of each route, naming their points; the silent item
    // and the item without place give none.
    const Json& lines = LineFeatures();
    ASSERT_EQ(4u, lines.size());
    const std::int32_t pointIds[] = {1, 4, 5, 7};
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Json& a = lines[i].at("attributes");
        EXPECT_EQ(i + 1, a.at("ObjectID"));
        EXPECT_EQ(pointIds[i], a.at("DirectionPointID"));
        EXPECT_EQ(tovuDLTSegment, a.at("DirectionLineType"));
        EXPECT_EQ(11.0, a.at("Meters"));
        EXPECT_EQ(1.5, a.at("Minutes"));
        EXPECT_TRUE(lines[i].at("geometry").contains("paths"));
    }
    EXPECT_EQ((std::vector<std::string>{"ObjectID", "RouteID", "DirectionPointID",
                                        "DirectionLineType", "Meters", "Minutes"}),
              AttributeNames(lines[0]));
}

// Restores the host's JSON classes after a test took one out or replaced it.
class RestoredJsonClasses
{
  public:
    ~RestoredJsonClasses()
    {
        com::UnregisterClass(ids::CLSID_JsonConverter);
        EXPECT_EQ(S_OK, RegisterSerializationClasses());
    }
};

TEST_F(DirectionsJsonTest, AConverterThatCannotBeCreatedIsAnsweredWithBothWritersEmpty)
{
    ItemSpec depart;
    depart.network = Place(0, 0.0, 0, 100.0, 0);
    SetItems(0, {depart});
    RestoredJsonClasses restore;
    ASSERT_EQ(S_OK, com::UnregisterClass(ids::CLSID_JsonConverter));
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, Write());
    EXPECT_EQ(u"", m_pointsText);
    EXPECT_EQ(u"", m_linesText);
    // A converter without its geometry face.
    ASSERT_EQ(S_OK, com::RegisterClassCreator(ids::CLSID_JsonConverter, u"",
                                              [](IUnknown*, REFIID riid, void** ppv) {
                                                  return CreateHostObject<IPropertySet>(
                                                             ids::CLSID_PropertySet)
                                                      ->QueryInterface(riid, ppv);
                                              }));
    EXPECT_EQ(E_NOINTERFACE, Write());
    EXPECT_EQ(u"", m_pointsText);
    EXPECT_EQ(u"", m_linesText);
}
} // namespace
} // namespace rovadel::host::solvertest
