#include "geometry/OgrBridge.h"

#include "GeometryTestSupport.h"
#include "geometry/Projection.h"
#include "host/geometry/SpatialReferenceFactory.h"

#include <gtest/gtest.h>

namespace rovadel::host::test
{
namespace
{
TEST(OgrBridge, GeometryBothWays)
{
    OGRMultiLineString ogr;
    OGRLineString a, b;
    a.addPoint(0, 0, 1);
    a.addPoint(1, 1, 2);
    b.addPoint(5, 5, 3);
    b.addPoint(6, 6, 4);
    ogr.addGeometry(&a);
    ogr.addGeometry(&b);
    ComPtr<IGeometry> host;
    ASSERT_EQ(GeometryFromOgr(ogr, nullptr, host.Put()), S_OK);
    EXPECT_EQ(PartCountOf(host.Get()), 2);
    ExpectVertices(VerticesOf(host.Get()), {{0, 0, 1}, {1, 1, 2}, {5, 5, 3}, {6, 6, 4}}, true);
    std::unique_ptr<OGRGeometry> back = GeometryToOgr(host.Get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Equals(&ogr));

    OGRGeometryCollection collection;
    EXPECT_EQ(GeometryFromOgr(collection, nullptr, host.Put()), E_INVALIDARG);
}

TEST(OgrBridge, SpatialReferenceBothWays)
{
    OGRSpatialReference srs;
    ASSERT_EQ(srs.importFromEPSG(4326), OGRERR_NONE);
    ComPtr<ISpatialReference> host;
    ASSERT_EQ(SpatialReferenceFromOgr(srs, host.Put()), S_OK);
    const OGRSpatialReference* inside = OgrSpatialReference(host.Get());
    ASSERT_NE(inside, nullptr);
    const char* const options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", nullptr};
    EXPECT_TRUE(inside->IsSame(&srs, options));
    EXPECT_EQ(inside->GetAxisMappingStrategy(), OAMS_TRADITIONAL_GIS_ORDER);
}
TEST(ProjectionCache, OneTransformationPerPairOfSystems)
{
    ComPtr<ISpatialReference> from, to, toAgain;
    ASSERT_EQ(CreateSpatialReferenceFromEpsg(4258, from.Put()), S_OK);
    ASSERT_EQ(CreateSpatialReferenceFromEpsg(25832, to.Put()), S_OK);
    ASSERT_EQ(CreateSpatialReferenceFromEpsg(25832, toAgain.Put()), S_OK);
    const std::size_t before = detail::CachedTransformationCount();
    for (ISpatialReference* target : {to.Get(), toAgain.Get(), to.Get()})
    {
        ComPtr<IPoint> p = NewPoint(9, 50);
        p->putref_SpatialReference(from.Get());
        ASSERT_EQ(p->Project(target), S_OK);
    }
    EXPECT_EQ(detail::CachedTransformationCount(), before + 1);
}
} // namespace
} // namespace rovadel::host::test
