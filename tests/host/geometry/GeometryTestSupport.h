#pragma once

// Small builders for geometry tests.

#include "host/geometry/Curve.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "platform/com/ComPtr.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace rovadel::host::test
{
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline ComPtr<IGeometry> MakeLine(const std::vector<std::vector<Vertex>>& parts,
                                  bool zAware = false,
                                  bool mAware = false,
                                  ISpatialReference* reference = nullptr)
{
    ComPtr<IGeometry> g;
    EXPECT_EQ(BuildGeometry(kGeometryPolyline, parts, zAware, mAware, reference, g.Put()), S_OK);
    return g;
}

inline std::vector<Vertex> VerticesOf(IUnknown* geometry)
{
    ComPtr<IPointCollection> points;
    EXPECT_EQ(QueryInterfaceAs(geometry, points.Put()), S_OK);
    std::vector<Vertex> out;
    std::int32_t n = 0;
    points->get_PointCount(&n);
    ComPtr<IPoint> p = NewPoint();
    for (std::int32_t i = 0; i < n; ++i)
    {
        Vertex v{};
        EXPECT_EQ(points->QueryPoint(i, p.Get()), S_OK);
        p->QueryCoords(&v.x, &v.y);
        p->get_Z(&v.z);
        p->get_M(&v.m);
        out.push_back(v);
    }
    return out;
}

inline std::int32_t PartCountOf(IUnknown* geometry)
{
    ComPtr<IPartCollection> parts;
    EXPECT_EQ(QueryInterfaceAs(geometry, parts.Put()), S_OK);
    std::int32_t n = -1;
    parts->get_PartCount(&n);
    return n;
}

inline void ExpectVertices(const std::vector<Vertex>& actual,
                           const std::vector<Vertex>& expected,
                           bool checkZ = false,
                           bool checkM = false)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9);
        if (checkZ)
        {
            EXPECT_NEAR(actual[i].z, expected[i].z, 1e-9);
        }
        if (checkM && std::isnan(expected[i].m))
        {
            EXPECT_TRUE(std::isnan(actual[i].m));
        }
        else if (checkM)
        {
            EXPECT_NEAR(actual[i].m, expected[i].m, 1e-9);
        }
    }
}
} // namespace rovadel::host::test
