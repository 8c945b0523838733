// Road names along a route solved on the West Oakland sample: NAME follows the streets, the
// edges a street is split into keep its name, with and without the FixUnnamed plug-in.

#include "NamesNetwork.h"
#include "core/CMyUnkWrap.h"
#include "host/geometry/Curve.h"
#include "host/import/OsmImport.h"
#include "names/CConcreetNameAttrEvaluator.h"
#include "names/CDataNameGen.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkAttributeIm.h"
#include "network/CNetworkElementsStorage.h"
#include "network/CNetworkIDConvertor.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CRVDirTables.h"
#include "network/CRoutingPluginI.h"
#include "solver/SolverTestSupport.h"
#include "support/config/ListedNamesSetup.h"
#include "support/route/PathBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
namespace osm = rovadel::host::osm;
using rovadel::test::ListedNamesSetup;

// One international mile in meters; a shape's length divided by it gives the miles that the LENGTH
// attribute answers.
constexpr double kMetersPerMile = 1609.344;

// The length in miles of each element of a path: its share of its feature's length.
class ElementLength : public CAttributeEvalBase
{
  public:
    // Indexed by element number, so the list needs one entry per element in path order; at()
    // throws std::out_of_range for an element past its end.
    std::vector<double> miles;
    double GetDouble(std::uint32_t i) override { return miles.at(i); }
};

class WestOaklandNames : public SolverFixture
{
  protected:
    // The import runs once per test process: the function-local static is set up on the first
    // call, and later tests get the same path back, each opening its own dataset on it. The path
    // lies under /vsimem/, GDAL's in-memory file system.
    static const std::string& Network()
    {
        static const std::string path = []
        {
            const std::string p = "/vsimem/route-names-test/west-oakland.gpkg";
            osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, p, {});
            return p;
        }();
        return path;
    }

    // The steps build on each other: the solve gives the route, the route its path, the path the
    // source convertor, and the convertor serves both the element lengths and the names source. A
    // failed ASSERT leaves SetUp at once and GoogleTest then skips the test body, so the tests can
    // rely on the members set here.
    void SetUp() override
    {
        ASSERT_EQ(OpenNetworkDatasetFile(Network(), m_dataset.Put()), S_OK) << LastNetworkError();
        ASSERT_EQ(S_OK, CreateRouteSolverContext(m_dataset.Get(), m_context.Put()));
        ComPtr<IUnknown> solver;
        ASSERT_EQ(S_OK, m_context->get_Solver(solver.Put()));
        m_solver = solver.As<ISolver>();
        ASSERT_TRUE(m_solver);
        // Wood Street at 7th Street, 9th Street, and 8th Street east of Campbell Street.
        Add(u"Stops", {561442.8, 4184686.5});
        Add(u"Stops", {561617.6, 4184854.3});
        Add(u"Stops", {561751.3, 4184633.4});
        ASSERT_EQ(S_OK, Solve());
        m_route = rovadel::test::BuildRouteFromSolve(Result().Get(), {1});
        ASSERT_TRUE(m_route);
        ASSERT_TRUE(m_route->GetPath(0, m_path));
        m_count = m_path->GetElementCount();
        ASSERT_GT(m_count, 4u);

        ComPtr<INetworkQuery> query;
        ASSERT_TRUE(SUCCEEDED(m_dataset.As(query)));
        m_index->SetRoute(m_path);
        ASSERT_TRUE(m_storage->Init(query.Get(), m_index));
        m_convertor = CreateNetworkSourceConvertor(m_storage);

        m_setup = names_test::CopySetupOf(m_dataset.Get(), m_data);
        ASSERT_TRUE(m_setup);
        // The network's own source tables, bound to the route as the directions network binds
        // them.
        m_tables = MakeMyUnk<CRVDirTables>();
        m_tables->CreateSourceTables(m_dataset.Get());
        ASSERT_GT(m_tables->GetCount(), 0u);
        for (std::uint32_t k = 0; k < m_tables->GetCount(); ++k)
        {
            std::uint32_t id = 0, type = 0;
            ASSERT_TRUE(m_tables->GetSourceInfo(k, id, type));
            CMyUnkPtr<CRVDirTableI> table;
            ASSERT_TRUE(m_tables->GetDirTable(id, table));
            if (table)
                table->SetRoute(m_route);
        }
        m_names = MakeMyUnk<ListedNamesSetup>(std::vector<std::u16string>{u"NAME", u"ALT_NAME"});
        m_source = MakeMyUnk<CDataNameGen>();
        m_source->Init(*m_names, *m_setup, m_tables, m_convertor);

        m_attributes = MakeMyUnk<CNetworkAttributeColl>();
        m_length = MakeMyUnk<ElementLength>();
        // ElementMiles asks m_convertor, so this loop cannot move above its creation; pushing in
        // element order makes miles[i] the length of element i.
        for (std::uint32_t i = 0; i < m_count; ++i)
            m_length->miles.push_back(ElementMiles(i));
        m_attributes->Add(
            MakeMyUnk<CNetworkAttributeIm>(u"LENGTH", kAttributeUsageOther, kAttributeValueDouble),
            m_length);
        // One text attribute per name attribute of the source. The evaluators share m_source and
        // differ in the index j they ask for; each gets the path before anything reads it.
        for (std::uint32_t j = 0; j < m_source->GetAttributeCount(); ++j)
        {
            CMyUnkPtr<CAttributeEvalI> evaluator =
                MakeMyUnk<CConcreetNameAttrEvaluator>(m_source, j);
            evaluator->SetPath(m_path);
            m_attributes->Add(
                MakeMyUnk<CNetworkAttributeIm>(m_source->GetAttributeName(j).GetText(),
                                               kAttributeUsageOther, kAttributeValueText),
                evaluator);
        }
    }

    // The feature of element i and its "Name" field.
    std::u16string FeatureName(std::uint32_t i)
    {
        // The expected name is read straight from the street feature, past the names source and
        // its tables, so a mistake in those cannot cancel itself out in the comparison.
        std::uint32_t source = 0, oid = 0, along = 0;
        EXPECT_TRUE(m_convertor->GetSource(i, source, oid, along));
        ComPtr<IFeatureClass> streets = Streets();
        std::int32_t field = -1;
        EXPECT_EQ(S_OK, streets->FindField(Text(osm::kNameField), &field));
        ComPtr<IFeature> feature;
        EXPECT_EQ(S_OK, streets->GetFeature(static_cast<std::int32_t>(oid), feature.Put()));
        Variant value;
        EXPECT_EQ(S_OK, feature->get_Value(field, value.Put()));
        const VARIANT& v = *value;
        // A field that is not a VT_BSTR, such as a null one, counts as an empty name, and so does
        // a null BSTR.
        return v.vt == VT_BSTR && v.bstrVal != nullptr
                   ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal))
                   : std::u16string();
    }

    // from and to are shares of the feature's length, and from is the larger one when the element
    // runs against the feature's direction, hence the absolute value. A feature of 800 m driven
    // from 0.75 to 0.25 gives 800 * 0.5 / 1609.344, about 0.249 miles. The length is taken as
    // meters, so the shapes must have metric coordinates. An element without source positions
    // counts as 0.
    double ElementMiles(std::uint32_t i)
    {
        std::uint32_t source = 0, oid = 0, along = 0;
        double from = 0.0, to = 0.0;
        if (!m_convertor->GetSourcePositions(i, source, oid, from, to, along))
            return 0.0;
        ComPtr<IFeature> feature;
        EXPECT_EQ(S_OK, Streets()->GetFeature(static_cast<std::int32_t>(oid), feature.Put()));
        ComPtr<IGeometry> shape;
        EXPECT_EQ(S_OK, feature->get_Shape(shape.Put()));
        double meters = 0.0;
        EXPECT_EQ(S_OK, shape.As<ICurve>()->get_Length(&meters));
        return meters * std::abs(to - from) / kMetersPerMile;
    }

    // Object ids from the convertor are looked up in this one class whatever their source id, so
    // the fixture suits routes whose elements come from the streets class.
    ComPtr<IFeatureClass> Streets()
    {
        auto container = m_dataset.As<IFeatureClassContainer>();
        ComPtr<IFeatureClass> streets;
        EXPECT_EQ(S_OK, container->get_ClassByName(Text(osm::kStreetsClass), streets.Put()));
        return streets;
    }

    // Reads through the attribute collection, the same object the FixUnnamed test hands to its
    // plug-in, so a change the plug-in makes there shows up here.
    std::u16string Name(std::uint32_t i)
    {
        std::uint32_t index = 0;
        EXPECT_TRUE(m_attributes->FindByName(u"NAME", index));
        return m_attributes->GetEvaluator(index).GetString(i);
    }

    // NAME of every element is its feature's name, and it changes only where that does.
    void ExpectNamesFollowTheStreets()
    {
        // Holds one entry per run of equal names, so a street met again later counts twice. Names
        // A, A, B, A on objects 1, 2, 3, 1 give streets A, B, A with 2 changes and 1 split.
        std::vector<std::u16string> streets;
        std::uint32_t changes = 0;
        std::uint32_t splits = 0;
        std::uint32_t previousOid = 0;
        for (std::uint32_t i = 0; i < m_count; ++i)
        {
            SCOPED_TRACE(testing::Message() << "element " << i);
            const std::u16string name = Name(i);
            EXPECT_EQ(name, FeatureName(i));
            std::uint32_t source = 0, oid = 0, along = 0;
            m_convertor->GetSource(i, source, oid, along);
            if (i > 0 && name != Name(i - 1))
                ++changes;
            if (i > 0 && name == Name(i - 1) && oid != previousOid)
                ++splits;
            if (streets.empty() || streets.back() != name)
                streets.push_back(name);
            previousOid = oid;
        }
        // The route drives several streets, and at least one of them over several features.
        EXPECT_GE(streets.size(), 3u);
        // The first element opens a run without a change before it, hence the one more.
        EXPECT_EQ(changes + 1, streets.size());
        EXPECT_GT(splits, 0u);
    }

    CMyUnkPtr<CRouteIm> m_route;
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_count = 0;
    CMyUnkPtr<CNetworkIDConvertor> m_index = MakeMyUnk<CNetworkIDConvertor>();
    CMyUnkPtr<CNetworkElementsStorage> m_storage = MakeMyUnk<CNetworkElementsStorage>();
    CMyUnkPtr<CNetworkSourceConvertorI> m_convertor;
    ComPtr<IDirectionsEngineInitializedData> m_data;
    CMyUnkPtr<CDirSetupI> m_setup;
    CMyUnkPtr<CRVDirTables> m_tables;
    CMyUnkPtr<ListedNamesSetup> m_names;
    CMyUnkPtr<CDataNameGen> m_source;
    CMyUnkPtr<CNetworkAttributeColl> m_attributes;
    CMyUnkPtr<ElementLength> m_length;
};

TEST_F(WestOaklandNames, NameChangesExactlyWhereTheStreetChanges) { ExpectNamesFollowTheStreets(); }

// The names are compared with the features' own fields, so an element renamed by the plug-in would
// fail the check.
TEST_F(WestOaklandNames, FixUnnamedLeavesTheStreetsOfANamedRouteAsTheyAre)
{
    CMyUnkPtr<CRoutingPluginI> plugin;
    ASSERT_TRUE(CreateRoutingPlugin(u"FixUnnamed", 0.5, *m_attributes, *m_names, plugin));
    CMyUnkPtr<CPluginCollection> plugins = MakeMyUnk<CPluginCollection>();
    plugins->Add(plugin);
    plugins->Start(m_count);
    for (std::uint32_t i = 0; i < m_count; ++i)
        plugins->ProcessElement(i);
    ExpectNamesFollowTheStreets();
    // Reset comes after the check, so the names are read while the plug-in run is still open.
    plugins->Reset();
}
} // namespace
} // namespace rovadel::host::solvertest
