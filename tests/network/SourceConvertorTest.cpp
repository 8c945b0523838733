/*
 * Tests two things on small networks drawn as text: resolving an element index to its source
 * feature, and reading the miles-per-unit factor of a network's reference. In the convertor tests
 * a record goes into the shared m_index, FindOrAdd answers its index, and m_convertor resolves
 * that index through m_storage. The scale tests do without the fixture: ScaleOf builds a one-way
 * network with the given reference and hands its dataset to ReadMapScale.
 */
#include "core/CMyUnkWrap.h"
#include "host/ComObject.h"
#include "host/geometry/SpatialReference.h"
#include "network/CNetworkElementsStorage.h"
#include "network/CNetworkIDConvertor.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/MapScale.h"
#include "support/network/NetworkBuilder.h"
#include "support/route/FakeDirectionsNetwork.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::JunctionRecord;
using rovadel::test::NetworkBuilder;
using rovadel::test::NetworkLookup;

constexpr double kPi = 3.141592653589793;

// a-b is one way of two edges (a-m, m-b) digitized from a; b-c another.
class SourceConvertor : public testing::Test
{
  protected:
    // The lookup and the query interface both come from the built dataset, so Build has to run
    // first. A failed ASSERT ends SetUp and gtest then skips the test body, which is why the tests
    // use m_lookup unchecked.
    void SetUp() override
    {
        m_net.Map(R"(
            a---m---b
                    |
                    c
        )",
                  10.0);
        m_net.Way("amb");
        m_net.Way("bc");
        m_dataset = m_net.Build();
        ASSERT_TRUE(m_dataset);
        m_lookup.emplace(m_dataset.Get(), m_net);
        ComPtr<rovadel::host::INetworkQuery> query;
        ASSERT_TRUE(SUCCEEDED(m_dataset.As(query)));
        // The storage gets the same m_index that the tests fill later, so indices handed out after
        // Init still resolve.
        ASSERT_TRUE(m_storage->Init(query.Get(), m_index));
        m_convertor = CreateNetworkSourceConvertor(m_storage);
    }

    NetworkBuilder m_net;
    ComPtr<rovadel::host::INetworkDataset> m_dataset;
    std::optional<NetworkLookup> m_lookup;
    CMyUnkPtr<CNetworkIDConvertor> m_index = MakeMyUnk<CNetworkIDConvertor>();
    CMyUnkPtr<CNetworkElementsStorage> m_storage = MakeMyUnk<CNetworkElementsStorage>();
    CMyUnkPtr<CNetworkSourceConvertorI> m_convertor;
};

// Both edges of the way are drawn equally long, so m lies halfway and m-b covers 0.5 to 1.0 of the
// feature. Against the digitized direction the ends come back swapped, 1.0 to 0.5.
TEST_F(SourceConvertor, EdgeAnswersItsFeatureSpanAndDirection)
{
    const auto eid = static_cast<std::uint32_t>(m_lookup->Edge('m', 'b'));
    const std::int32_t oid = m_net.WayOid('m', 'b');
    struct Case
    {
        std::uint32_t along;
        double from;
        double to;
    };
    for (const Case& c : {Case{1, 0.5, 1.0}, Case{0, 1.0, 0.5}})
    {
        SCOPED_TRACE(c.along);
        const std::uint32_t i = m_index->FindOrAdd(EdgeRecord(eid, c.along));
        // 7 is neither direction and -1.0 is no position on a feature, so an output left unwritten
        // fails the checks.
        std::uint32_t source = 0, object = 0, along = 7;
        double from = -1.0, to = -1.0;
        ASSERT_TRUE(m_convertor->GetSourcePositions(i, source, object, from, to, along));
        EXPECT_EQ(source, 1u); // "Streets"
        EXPECT_EQ(object, static_cast<std::uint32_t>(oid));
        EXPECT_EQ(along, c.along);
        EXPECT_NEAR(from, c.from, 1e-9);
        EXPECT_NEAR(to, c.to, 1e-9);
    }
}

// A false answer from GetSourcePositions does not mean that nothing was written: for a junction it
// fills source, object and along, and leaves from and to as the caller set them.
TEST_F(SourceConvertor, JunctionIsAlongAndHasNoPositionsButItsIdsAreWritten)
{
    const std::uint32_t i =
        m_index->FindOrAdd(JunctionRecord(static_cast<std::uint32_t>(m_lookup->Junction('b'))));
    std::uint32_t source = 0, object = 0, along = 7;
    ASSERT_TRUE(m_convertor->GetSource(i, source, object, along));
    EXPECT_EQ(along, 1u);
    EXPECT_EQ(source, 2u); // "Junctions", after the one edge source
    const std::uint32_t junctionSource = source;
    const std::uint32_t junctionObject = object;

    // Cleared so that the comparison below proves the failing call writes the ids itself.
    source = object = 0;
    along = 7;
    double from = -1.0, to = -1.0;
    EXPECT_FALSE(m_convertor->GetSourcePositions(i, source, object, from, to, along));
    EXPECT_EQ(source, junctionSource);
    EXPECT_EQ(object, junctionObject);
    EXPECT_EQ(along, 1u);
    EXPECT_EQ(from, -1.0);
    EXPECT_EQ(to, -1.0);
}

// Answers are kept per index for the record the index stood for: an index given to another
// record answers for that record.
TEST_F(SourceConvertor, IndexGivenToAnotherElementAnswersForThatElement)
{
    struct Way
    {
        char from;
        char to;
        std::uint32_t along;
        double fromPosition;
    };
    // Neighbouring cases differ in something a stale answer would get wrong. When round two goes
    // from a-m back to m-b, feature and direction are equal and only the position tells them
    // apart, 0.0 against 0.5.
    const Way ways[] = {
        {'m', 'b', 1, 0.5}, {'b', 'c', 0, 1.0}, {'m', 'b', 0, 1.0}, {'a', 'm', 1, 0.0}};
    for (int round = 0; round < 2; ++round)
        for (const Way& w : ways)
        {
            SCOPED_TRACE(std::string(1, w.from) + w.to + " along " + std::to_string(w.along));
            // After Clear, FindOrAdd starts at 0 again, so every case reuses index 0. The
            // convertor is not told about it.
            m_index->Clear();
            const auto eid = static_cast<std::uint32_t>(m_lookup->Edge(w.from, w.to));
            const std::uint32_t i = m_index->FindOrAdd(EdgeRecord(eid, w.along));
            ASSERT_EQ(i, 0u);
            std::uint32_t source = 0, object = 0, along = 7;
            double from = -1.0, to = -1.0;
            ASSERT_TRUE(m_convertor->GetSourcePositions(i, source, object, from, to, along));
            EXPECT_EQ(object, static_cast<std::uint32_t>(m_net.WayOid(w.from, w.to)));
            EXPECT_EQ(along, w.along);
            EXPECT_NEAR(from, w.fromPosition, 1e-9);
            ASSERT_TRUE(m_convertor->GetSource(i, source, object, along));
            EXPECT_EQ(object, static_cast<std::uint32_t>(m_net.WayOid(w.from, w.to)));
            EXPECT_EQ(along, w.along);
        }
}

// FindOrAdd accepts a record for an element the network does not have; the failure shows only when
// the index is resolved.
TEST_F(SourceConvertor, UnknownElementAnswersFalse)
{
    const std::uint32_t i = m_index->FindOrAdd(EdgeRecord(9999));
    std::uint32_t source = 0, object = 0, along = 0;
    EXPECT_FALSE(m_convertor->GetSource(i, source, object, along));
}

// The factor of a network's spatial reference, read from the network dataset.
SMapScale ScaleOf(const std::string& reference, bool refuseReference = false)
{
    NetworkBuilder net;
    net.Map("a-b", 10.0);
    net.Way("ab");
    net.SpatialReference(reference);
    ComPtr<rovadel::host::INetworkDataset> dataset = net.Build();
    EXPECT_TRUE(dataset);
    if (refuseReference)
        rovadel::host::RefuseInterface<rovadel::host::IGeoDataset>(dataset.Get());
    return ReadMapScale(dataset.Get());
}

TEST(MapScale, MilesPerUnitOfTheNetworksReference)
{
    struct Case
    {
        const char* reference;
        double milesPerUnit;
        bool geographic;
    };
    const Case cases[] = {
        {"EPSG:32610", 1.0 / 1609.33, false},
        {"EPSG:2222", 0.3048 / 1609.33, false}, // Arizona East, international feet
        {"EPSG:4326", 68.35142574860346, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        const SMapScale scale = ScaleOf(c.reference);
        // The bound is relative because the factors range from about 1.9e-4 for feet to 68 for
        // degrees.
        EXPECT_NEAR(scale.milesPerUnit, c.milesPerUnit, c.milesPerUnit * 1e-12);
        EXPECT_EQ(scale.IsGeographic(), c.geographic);
    }
    // A dataset without a spatial reference keeps the factor 1.
    EXPECT_EQ(ScaleOf("EPSG:32610", true).milesPerUnit, 1.0);
}

TEST(MapScale, OneMileEastOnDegreesMeasuresOneMileNotOneOverCosineOfLatitude)
{
    const SMapScale scale = ScaleOf("EPSG:4326");
    ASSERT_TRUE(scale.IsGeographic());
    const double lat = 38.0;
    // The cosine of 38 degrees is about 0.788, so a mile east is about 0.01857 degrees, not
    // 0.01463. Multiplying that offset by the factor alone would give 1.27 miles, far outside the
    // 0.005 allowed.
    const double mileEast = 1.0 / (68.35142574860346 * std::cos(lat * kPi / 180.0));
    const double miles = scale.Miles({-122.28, lat}, {-122.28 + mileEast, lat});
    EXPECT_NEAR(miles, 1.0, 0.005);
    // North-south offsets stay as they are.
    EXPECT_NEAR(scale.Miles({-122.28, lat}, {-122.28, lat + 1.0 / 68.35142574860346}), 1.0, 1e-12);
    // A projected scale takes the offsets as they stand.
    const SMapScale metres = ScaleOf("EPSG:32610");
    EXPECT_NEAR(metres.Miles({0, 0}, {1609.33, 0}), 1.0, 1e-12);
}
} // namespace
