// Distances and bearings on a network in longitude and latitude against the same network in UTM:
// the West Oakland sample imported twice, read through the source tables and measured with their
// distance calculator and the route measures.

#include "core/CMyUnkWrap.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkStore.h"
#include "network/CRVDirTables.h"
#include "platform/com/ComPtr.h"
#include "route/RouteMeasures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace rovadel::host;

const std::string kWestOakland = ROVADEL_WEST_OAKLAND;

// The tables of the sample imported in the given reference (empty: the default UTM zone).
CMyUnkPtr<CRVDirTables> Import(const std::string& reference)
{
    const std::string path = "/vsimem/geographic-measures-test/west-oakland-" +
                             (reference.empty() ? std::string("utm") : std::string("4326")) +
                             ".gpkg";
    osm::ImportOptions options;
    options.spatialReference = reference;
    osm::ImportOsmNetwork(kWestOakland, path, options);
    ComPtr<INetworkDataset> dataset;
    EXPECT_EQ(S_OK, OpenNetworkDatasetFile(path, dataset.Put())) << LastNetworkError();
    CMyUnkPtr<CRVDirTables> tables = MakeMyUnk<CRVDirTables>();
    tables->CreateSourceTables(dataset.Get());
    return tables;
}

// The vertices of feature oid of the street source; empty when there is none.
std::vector<SPointF64> Vertices(CRVDirTables& tables, std::uint32_t oid)
{
    CMyUnkPtr<CTableI> streets;
    CMyUnkPtr<CRecordI> record;
    CMyUnkPtr<CDirShapeI> shape;
    std::vector<SPointF64> points;
    if (!tables.GetTable(osm::kStreetsSourceId, streets) || !streets->GetRecord(oid, record) ||
        !record->GetShape(shape))
        return points;
    points.resize(shape->GetPointCount());
    std::uint32_t copied = 0;
    if (points.empty() ||
        !shape->QueryPoints(0, points.data(), static_cast<std::uint32_t>(points.size()), copied))
        points.clear();
    return points;
}

struct SMeasures
{
    std::vector<double> distances; // miles, from the first vertex to each later one
    std::vector<double> bearings;  // of every segment
    std::vector<double> angles;    // at every inner vertex
};

SMeasures Measure(CRVDirTables& tables, const std::vector<SPointF64>& p)
{
    SMeasures m;
    for (std::size_t i = 1; i < p.size(); ++i)
    {
        double miles = 0.0;
        EXPECT_TRUE(tables.GetDistance(p[0], p[i], miles));
        m.distances.push_back(miles);
        double bearing = -1.0;
        GetAzimuth(p[i - 1], p[i], bearing, &tables);
        m.bearings.push_back(bearing);
        double angle = -1.0;
        if (i + 1 < p.size())
        {
            GetVertexAngle(p[i - 1], p[i], p[i + 1], angle, &tables);
            m.angles.push_back(angle);
        }
    }
    return m;
}

double AngleDifference(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

TEST(GeographicMeasures, WestOaklandInDegreesMeasuresAsInUtm)
{
    ASSERT_TRUE(std::filesystem::exists(kWestOakland))
        << kWestOakland << " is missing: scripts/setup installs python-osmnx-doc";
    CMyUnkPtr<CRVDirTables> utm = Import("");
    CMyUnkPtr<CRVDirTables> degrees = Import("EPSG:4326");
    ASSERT_FALSE(utm->GetMapScale().IsGeographic());
    ASSERT_TRUE(degrees->GetMapScale().IsGeographic());

    // The system's mile per degree is 110 km, the ground's at 38 degrees north about 111 km: the
    // two imports differ by one scale, within 1.5 percent of 1, and every distance keeps it within
    // 0.5 percent.
    std::vector<double> ratios;
    std::uint32_t compared = 0;
    std::uint32_t eastWest = 0;
    for (std::uint32_t oid = 1; compared < 400 && oid < 5000; ++oid)
    {
        const std::vector<SPointF64> a = Vertices(*utm, oid);
        const std::vector<SPointF64> b = Vertices(*degrees, oid);
        if (a.size() < 2)
            continue;
        ASSERT_EQ(a.size(), b.size()) << oid;
        const SMeasures ma = Measure(*utm, a);
        const SMeasures mb = Measure(*degrees, b);
        for (std::size_t i = 0; i < ma.distances.size(); ++i)
        {
            // Vertices a few metres apart carry the coordinates' rounding.
            if (ma.distances[i] < 0.02)
                continue;
            ratios.push_back(mb.distances[i] / ma.distances[i]);
            ++compared;
        }
        for (std::size_t i = 0; i < ma.bearings.size(); ++i)
        {
            const double dx = a[i + 1].x - a[i].x;
            const double dy = a[i + 1].y - a[i].y;
            if (std::hypot(dx, dy) < 20.0)
                continue;
            SCOPED_TRACE("feature " + std::to_string(oid) + " segment " + std::to_string(i));
            // Grid convergence at 0.7 degrees east of the zone's meridian is about 0.4 degrees.
            EXPECT_LT(AngleDifference(ma.bearings[i], mb.bearings[i]), 1.0);
            if (std::fabs(dx) > std::fabs(dy))
                ++eastWest;
        }
        for (std::size_t i = 0; i < ma.angles.size(); ++i)
        {
            if (std::hypot(a[i + 1].x - a[i].x, a[i + 1].y - a[i].y) < 20.0 ||
                std::hypot(a[i + 2].x - a[i + 1].x, a[i + 2].y - a[i + 1].y) < 20.0)
                continue;
            EXPECT_LT(AngleDifference(ma.angles[i], mb.angles[i]), 1.0);
        }
    }
    EXPECT_GE(compared, 100u);
    ASSERT_FALSE(ratios.empty());
    std::sort(ratios.begin(), ratios.end());
    const double scale = ratios[ratios.size() / 2];
    EXPECT_NEAR(scale, 1.0, 0.015);
    EXPECT_NEAR(ratios.front(), scale, 0.005 * scale);
    EXPECT_NEAR(ratios.back(), scale, 0.005 * scale);
    EXPECT_GE(eastWest, 20u); // the check sees east-west streets, where degrees mislead most
}
} // namespace
