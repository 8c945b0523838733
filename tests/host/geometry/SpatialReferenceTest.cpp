#include "host/geometry/SpatialReference.h"

#include "GeometryTestSupport.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/ErrorInfo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace rovadel::host::test
{
namespace
{
ComPtr<ISpatialReference> Epsg(std::int32_t code)
{
    ComPtr<ISpatialReference> r;
    EXPECT_EQ(CreateSpatialReferenceFromEpsg(code, r.Put()), S_OK) << code;
    return r;
}

ComPtr<IPoint> PointIn(double x, double y, ISpatialReference* reference)
{
    ComPtr<IPoint> p = NewPoint(x, y);
    p->putref_SpatialReference(reference);
    return p;
}

void ExpectAt(IPoint* p, double x, double y, double tolerance)
{
    double px = 0, py = 0;
    p->QueryCoords(&px, &py);
    EXPECT_NEAR(px, x, tolerance);
    EXPECT_NEAR(py, y, tolerance);
}

constexpr double kRadius = 6378137.0;
constexpr double kDeg = std::numbers::pi / 180.0;
// One millimetre on the ground, in degrees of latitude (generously rounded down).
constexpr double kMillimetreInDegrees = 1e-8;

TEST(SpatialReference, ProjectedAndGeographicFaces)
{
    ComPtr<ISpatialReference> mercator = Epsg(3857);
    ComPtr<IProjectedCoordinateSystem> projected = mercator.As<IProjectedCoordinateSystem>();
    ASSERT_TRUE(projected);
    EXPECT_FALSE(mercator.As<IGeographicCoordinateSystem>());
    ComPtr<ILinearUnit> unit;
    ASSERT_EQ(projected->get_CoordinateUnit(unit.Put()), S_OK);
    double meters = 0;
    unit->get_MetersPerUnit(&meters);
    EXPECT_DOUBLE_EQ(meters, 1.0);
    std::int32_t code = 0;
    mercator->get_FactoryCode(&code);
    EXPECT_EQ(code, 3857);

    ComPtr<ISpatialReference> wgs84 = Epsg(4326);
    ComPtr<IGeographicCoordinateSystem> geographic = wgs84.As<IGeographicCoordinateSystem>();
    ASSERT_TRUE(geographic);
    EXPECT_FALSE(wgs84.As<IProjectedCoordinateSystem>());
    ComPtr<IAngularUnit> angular;
    ASSERT_EQ(geographic->get_CoordinateUnit(angular.Put()), S_OK);
    double radians = 0;
    angular->get_RadiansPerUnit(&radians);
    EXPECT_NEAR(radians, kDeg, 1e-15);
    ComPtr<IDatum> datum;
    ComPtr<IPrimeMeridian> meridian;
    EXPECT_EQ(geographic->get_Datum(datum.Put()), S_OK);
    EXPECT_EQ(geographic->get_PrimeMeridian(meridian.Put()), S_OK);
    double longitude = 1;
    meridian->get_Longitude(&longitude);
    EXPECT_EQ(longitude, 0.0);
}

TEST(SpatialReference, FeetSystemAnswersItsUnitFactor)
{
    // NAD83 / New York Long Island (ftUS).
    ComPtr<ILinearUnit> unit;
    ASSERT_EQ(Epsg(2263).As<IProjectedCoordinateSystem>()->get_CoordinateUnit(unit.Put()), S_OK);
    double meters = 0;
    unit->get_MetersPerUnit(&meters);
    EXPECT_NEAR(meters, 1200.0 / 3937.0, 1e-12);
    ComPtr<ILinearUnit> zUnit;
    ASSERT_EQ(Epsg(2263).As<ISpatialReferenceZUnit>()->get_ZCoordinateUnit(zUnit.Put()), S_OK);
    zUnit->get_MetersPerUnit(&meters);
    EXPECT_NEAR(meters, 1200.0 / 3937.0, 1e-12);
}

TEST(SpatialReference, UnknownCodesAndFileNamesAreRefused)
{
    ComPtr<ISpatialReference> r;
    EXPECT_EQ(CreateSpatialReferenceFromEpsg(999999, r.Put()), E_INVALIDARG);
    EXPECT_EQ(CreateSpatialReferenceFromEpsg(0, r.Put()), E_INVALIDARG);
    EXPECT_EQ(CreateSpatialReferenceFromText("/etc/hostname", r.Put()), E_INVALIDARG);
    EXPECT_EQ(CreateSpatialReferenceFromText("", r.Put()), E_INVALIDARG);
    ASSERT_EQ(CreateSpatialReferenceFromText("EPSG:32633", r.Put()), S_OK);
    EXPECT_TRUE(r.As<IProjectedCoordinateSystem>());
}

TEST(SpatialReference, WktRoundTrip)
{
    BSTR wkt = nullptr;
    ASSERT_EQ(Epsg(32633)->ExportToWkt(&wkt), S_OK);
    std::string narrow;
    for (std::uint32_t i = 0; i < SysStringLen(wkt); ++i)
        narrow.push_back(static_cast<char>(wkt[i]));
    SysFreeString(wkt);
    ComPtr<ISpatialReference> back;
    ASSERT_EQ(CreateSpatialReferenceFromText(narrow, back.Put()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    back.As<IClone>()->IsEqual(Epsg(32633).As<IClone>().Get(), &equal);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST(SpatialReference, ResolutionsAndMDomain)
{
    ComPtr<ISpatialReference> r = Epsg(2263);
    ComPtr<ISpatialReferenceResolution> resolution = r.As<ISpatialReferenceResolution>();
    ASSERT_TRUE(resolution);
    double xy = 0, xyMeters = 0, z = 0;
    resolution->get_XYResolution(VARIANT_FALSE, &xy);
    resolution->get_XYResolution(VARIANT_TRUE, &xyMeters);
    resolution->get_ZResolution(VARIANT_TRUE, &z);
    EXPECT_NEAR(xyMeters, 0.0001, 1e-15);
    EXPECT_NEAR(xy, 0.0001 / (1200.0 / 3937.0), 1e-15);
    EXPECT_NEAR(z, 0.0001, 1e-15);
    EXPECT_EQ(resolution->put_ZResolution(VARIANT_FALSE, 0.0), E_INVALIDARG);
    ASSERT_EQ(resolution->put_ZResolution(VARIANT_FALSE, 0.5), S_OK);
    resolution->get_ZResolution(VARIANT_FALSE, &z);
    EXPECT_EQ(z, 0.5);

    double mmin = 0, mmax = 0;
    EXPECT_EQ(r->SetMDomain(5, 5), E_INVALIDARG);
    EXPECT_EQ(r->SetMDomain(0, INFINITY), E_INVALIDARG);
    ASSERT_EQ(r->SetMDomain(0, 2147483645.0), S_OK);
    r->GetMDomain(&mmin, &mmax);
    EXPECT_EQ(mmin, 0.0);
    EXPECT_EQ(mmax, 2147483645.0);
    ComPtr<ISpatialReferenceMResolution> m = r.As<ISpatialReferenceMResolution>();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->SetMResolutionToDomain(), S_OK);
    double mres = 0;
    m->get_MResolution(&mres);
    EXPECT_DOUBLE_EQ(mres, 1.0);
    // A coarser resolution stays.
    m->put_MResolution(4.0);
    m->SetMResolutionToDomain();
    m->get_MResolution(&mres);
    EXPECT_EQ(mres, 4.0);
}

TEST(SpatialReference, CloneIsIndependentAndEqual)
{
    ComPtr<ISpatialReference> r = Epsg(3857);
    ComPtr<IClone> copy;
    ASSERT_EQ(r.As<IClone>()->Clone(copy.Put()), S_OK);
    ComPtr<ISpatialReference> c = copy.As<ISpatialReference>();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c.As<IProjectedCoordinateSystem>());
    c->SetMDomain(0, 10);
    double mmin = 0, mmax = 0;
    r->GetMDomain(&mmin, &mmax);
    EXPECT_NE(mmax, 10.0);
    VARIANT_BOOL equal = VARIANT_FALSE, identical = VARIANT_TRUE;
    r.As<IClone>()->IsEqual(copy.Get(), &equal);
    r.As<IClone>()->IsIdentical(copy.Get(), &identical);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(identical, VARIANT_FALSE);
    r.As<IClone>()->IsEqual(Epsg(4326).As<IClone>().Get(), &equal);
    EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST(Projection, WebMercatorRoundTripWithinAMillimetre)
{
    ComPtr<ISpatialReference> wgs84 = Epsg(4326);
    ComPtr<ISpatialReference> mercator = Epsg(3857);
    const double lon = 15.5, lat = 52.3;
    ComPtr<IPoint> p = PointIn(lon, lat, wgs84.Get());
    ASSERT_EQ(p->Project(mercator.Get()), S_OK);
    ExpectAt(p.Get(), kRadius * lon * kDeg,
             kRadius * std::log(std::tan(std::numbers::pi / 4 + lat * kDeg / 2)), 1e-3);
    ComPtr<ISpatialReference> now;
    p->get_SpatialReference(now.Put());
    EXPECT_EQ(now.Get(), mercator.Get());
    ASSERT_EQ(p->Project(wgs84.Get()), S_OK);
    ExpectAt(p.Get(), lon, lat, kMillimetreInDegrees);
}

TEST(Projection, UtmRoundTripWithinAMillimetreInTraditionalAxisOrder)
{
    ComPtr<ISpatialReference> wgs84 = Epsg(4326);
    ComPtr<ISpatialReference> utm33 = Epsg(32633);
    // On the zone's central meridian the easting is the false easting: x is the longitude.
    ComPtr<IPoint> p = PointIn(15.0, 52.0, wgs84.Get());
    ASSERT_EQ(p->Project(utm33.Get()), S_OK);
    double x = 0, y = 0;
    p->QueryCoords(&x, &y);
    EXPECT_NEAR(x, 500000.0, 1e-3);
    EXPECT_GT(y, 5700000.0);
    ASSERT_EQ(p->Project(wgs84.Get()), S_OK);
    ExpectAt(p.Get(), 15.0, 52.0, kMillimetreInDegrees);

    // Metres to metres, both ways.
    ComPtr<IPoint> q = PointIn(1700000.0, 6800000.0, Epsg(3857).Get());
    ASSERT_EQ(q->Project(utm33.Get()), S_OK);
    ASSERT_EQ(q->Project(Epsg(3857).Get()), S_OK);
    ExpectAt(q.Get(), 1700000.0, 6800000.0, 1e-3);
}

TEST(Projection, PolylineKeepsZAndMAndRoundTrips)
{
    ComPtr<ISpatialReference> wgs84 = Epsg(4326);
    ComPtr<IGeometry> line =
        MakeLine({{{10, 50, 100, 1}, {11, 51, 200, 2}}, {{12, 52, 300, 3}, {12.5, 52.5, 400, 4}}},
                 true, true, wgs84.Get());
    ASSERT_EQ(line->Project(Epsg(32632).Get()), S_OK);
    const auto projected = VerticesOf(line.Get());
    EXPECT_GT(projected[0].x, 1000.0);
    EXPECT_EQ(projected[2].z, 300.0);
    EXPECT_EQ(projected[3].m, 4.0);
    ASSERT_EQ(line->Project(wgs84.Get()), S_OK);
    ExpectVertices(VerticesOf(line.Get()),
                   {{10, 50, 100, 1}, {11, 51, 200, 2}, {12, 52, 300, 3}, {12.5, 52.5, 400, 4}},
                   true, true);
    EXPECT_EQ(PartCountOf(line.Get()), 2);
}

TEST(Projection, MultipointsAndPolygonsRoundTrip)
{
    ComPtr<ISpatialReference> wgs84 = Epsg(4326);
    const std::vector<std::vector<Vertex>> parts = {{{10, 50}, {11, 50}, {11, 51}, {10, 50}},
                                                    {{10.2, 50.2}, {10.4, 50.2}, {10.2, 50.2}}};
    for (std::int32_t type : {kGeometryMultipoint, kGeometryPolygon})
    {
        SCOPED_TRACE(type);
        ComPtr<IGeometry> g;
        ASSERT_EQ(BuildGeometry(type, parts, false, false, wgs84.Get(), g.Put()), S_OK);
        ASSERT_EQ(g->Project(Epsg(3857).Get()), S_OK);
        EXPECT_GT(VerticesOf(g.Get())[0].x, 1000000.0);
        ASSERT_EQ(g->Project(wgs84.Get()), S_OK);
        std::vector<Vertex> all = parts[0];
        all.insert(all.end(), parts[1].begin(), parts[1].end());
        const auto back = VerticesOf(g.Get());
        ASSERT_EQ(back.size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i)
        {
            EXPECT_NEAR(back[i].x, all[i].x, kMillimetreInDegrees);
            EXPECT_NEAR(back[i].y, all[i].y, kMillimetreInDegrees);
        }
    }
}

TEST(Projection, EnvelopeHoldsTheWholeProjectedArea)
{
    ComPtr<ISpatialReference> wgs84 = Epsg(4326);
    ComPtr<ISpatialReference> utm33 = Epsg(32633);
    ComPtr<IEnvelope> e = NewEnvelope();
    e->PutCoords(10, 50, 20, 55);
    e->putref_SpatialReference(wgs84.Get());
    ASSERT_EQ(e->Project(utm33.Get()), S_OK);
    double xmin, ymin, xmax, ymax;
    e->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    // Every point of the outline, projected alone, lies inside.
    for (const auto& [lon, lat] : std::vector<std::pair<double, double>>{
             {10, 50}, {20, 50}, {10, 55}, {20, 55}, {15, 55}, {15, 50}, {10, 52.5}})
    {
        ComPtr<IPoint> p = PointIn(lon, lat, wgs84.Get());
        ASSERT_EQ(p->Project(utm33.Get()), S_OK);
        double x = 0, y = 0;
        p->QueryCoords(&x, &y);
        EXPECT_GE(x, xmin - 1e-6);
        EXPECT_LE(x, xmax + 1e-6);
        EXPECT_GE(y, ymin - 1e-6);
        EXPECT_LE(y, ymax + 1e-6);
    }
    // Parallels bend in the projection: the lowest point is the middle of the bottom edge, which
    // projecting the corners alone would miss.
    ComPtr<IPoint> bottomMiddle = PointIn(15, 50, wgs84.Get());
    bottomMiddle->Project(utm33.Get());
    double x = 0, y = 0;
    bottomMiddle->QueryCoords(&x, &y);
    EXPECT_NEAR(ymin, y, 1.0);
}

TEST(Projection, WithoutSourceReferenceOnlyAssigns)
{
    ComPtr<IPoint> p = NewPoint(3, 4);
    ASSERT_EQ(p->Project(Epsg(3857).Get()), S_OK);
    ExpectAt(p.Get(), 3, 4, 0);
    ComPtr<ISpatialReference> r;
    p->get_SpatialReference(r.Put());
    EXPECT_TRUE(r);
    EXPECT_EQ(p->Project(nullptr), E_POINTER);
}

TEST(Projection, AFailedTransformationLeavesTheGeometryUnchanged)
{
    ComPtr<ISpatialReference> wgs84 = Epsg(4326);
    ComPtr<IGeometry> line = MakeLine({{{0, 0}, {0, 95}}}, false, false, wgs84.Get());
    EXPECT_EQ(line->Project(Epsg(3857).Get()), E_FAIL);
    // The failure carries its cause as error information.
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    BSTR description = nullptr;
    info->GetDescription(&description);
    const std::u16string text(description, SysStringLen(description));
    SysFreeString(description);
    EXPECT_EQ(text.rfind(u"the geometry cannot be projected", 0), 0u);
    ExpectVertices(VerticesOf(line.Get()), {{0, 0}, {0, 95}});
    ComPtr<ISpatialReference> r;
    line->get_SpatialReference(r.Put());
    EXPECT_EQ(r.Get(), wgs84.Get());
}

TEST(Projection, GeometriesWithEqualReferencesAreEqual)
{
    ComPtr<IPoint> a = PointIn(1, 2, Epsg(3857).Get());
    ComPtr<IPoint> b = PointIn(1, 2, Epsg(3857).Get());
    ComPtr<IPoint> c = PointIn(1, 2, Epsg(4326).Get());
    VARIANT_BOOL equal = VARIANT_FALSE;
    a.As<IClone>()->IsEqual(b.As<IClone>().Get(), &equal);
    EXPECT_EQ(equal, VARIANT_TRUE);
    a.As<IClone>()->IsEqual(c.As<IClone>().Get(), &equal);
    EXPECT_EQ(equal, VARIANT_FALSE);
}
} // namespace
} // namespace rovadel::host::test
