/*
 * Checks how geometry objects answer requests for their interfaces, and how they are created by
 * class id. Refusals come in two scopes: one object can be told to deny an interface until it
 * accepts it again, and a whole class can deny it while a guard object is alive. The remaining
 * tests fix the COM identity rule, which faces the different kinds expose, and what a newly
 * created object of a registered class reports.
 */
#include "host/ComObject.h"

#include "host/geometry/Curve.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "platform/com/ClassFactory.h"

#include <gtest/gtest.h>

namespace rovadel::host::test
{
namespace
{
TEST(InterfaceRefusal, AnObjectRefusesAnInterfaceOnRequest)
{
    ComPtr<IGeometry> line = NewPolyline();
    ASSERT_TRUE(line.As<IZAware>());
    // The line answered IZAware just before this call, so the failure below can only come from the
    // refusal. The refusal is kept by the object, not by the pointer used to request it.
    ASSERT_EQ(RefuseInterface<IZAware>(line.Get()), S_OK);
    ComPtr<IZAware> z;
    EXPECT_EQ(line.As(z), E_NOINTERFACE);
    EXPECT_FALSE(z);
    // Other faces still answer, and asking again through another face is refused too.
    ComPtr<ICurve> curve = line.As<ICurve>();
    ASSERT_TRUE(curve);
    EXPECT_FALSE(curve.As<IZAware>());
    // Accepting restores it.
    ASSERT_EQ(line.As<IInterfaceRefusal>()->AcceptInterface(IidOf<IZAware>()), S_OK);
    EXPECT_TRUE(line.As<IZAware>());
}

TEST(InterfaceRefusal, RefusingABaseFaceLeavesTheDerivedOne)
{
    ComPtr<IPoint> point = NewPoint(1, 2);
    // A refusal matches the exact interface id. IPoint derives from IGeometry, yet denying
    // IGeometry leaves IPoint reachable.
    ASSERT_EQ(RefuseInterface<IGeometry>(point.Get()), S_OK);
    EXPECT_FALSE(point.As<IGeometry>());
    EXPECT_TRUE(point.As<IPoint>());
}

TEST(InterfaceRefusal, IUnknownAndTheControlFaceCannotBeRefused)
{
    ComPtr<IPoint> point = NewPoint();
    // COM identity rests on IUnknown, and IInterfaceRefusal is the way to undo a refusal, so
    // denying either is an argument error.
    EXPECT_EQ(RefuseInterface<IUnknown>(point.Get()), E_INVALIDARG);
    EXPECT_EQ(RefuseInterface<IInterfaceRefusal>(point.Get()), E_INVALIDARG);
    EXPECT_EQ(RefuseInterface<IPoint>(nullptr), E_POINTER);
}

TEST(InterfaceRefusal, AClassRefusesWhileTheGuardLives)
{
    ComPtr<IPoint> before = NewPoint();
    {
        // The guard acts on the class, so it also reaches the point created before it. Its scope
        // ends before the last check, which is what restores the interface.
        ScopedClassRefusal guard(ids::CLSID_Point, IidOf<IMAware>());
        EXPECT_FALSE(before.As<IMAware>());
        EXPECT_FALSE(NewPoint().As<IMAware>());
        // Other classes are not affected.
        EXPECT_TRUE(NewPolyline().As<IMAware>());
    }
    EXPECT_TRUE(before.As<IMAware>());
}

TEST(ComObject, OneIdentityThroughEveryFace)
{
    ComPtr<IGeometry> line = NewPolyline();
    ComPtr<IUnknown> a = line.As<IUnknown>();
    ComPtr<IUnknown> b = line.As<IVertexAccess>().As<IUnknown>();
    ComPtr<IUnknown> c = line.As<IGeometryCollection>().As<IUnknown>();
    // COM compares objects by their IUnknown pointer, so the route taken to it must not matter.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get(), c.Get());
}

TEST(ComObject, KindsAnswerOnlyTheirFaces)
{
    EXPECT_FALSE(NewMultipoint().As<ICurve>());
    EXPECT_FALSE(NewMultipoint().As<IPartCollection>());
    EXPECT_TRUE(NewMultipoint().As<IGeometryCollection>());
    EXPECT_FALSE(NewPolygon().As<ICurve>());
    EXPECT_TRUE(NewPolygon().As<IPartCollection>());
    EXPECT_FALSE(NewPoint().As<IPointCollection>());
    EXPECT_TRUE(NewEnvelope().As<IEnvelopeZM>());
    EXPECT_FALSE(NewEnvelope().As<IPoint>());
}

TEST(GeometryClasses, AreCreatedThroughTheClassRegistry)
{
    ASSERT_EQ(RegisterGeometryClasses(), S_OK);
    // Registering a second time must succeed as well.
    ASSERT_EQ(RegisterGeometryClasses(), S_OK);
    struct Case
    {
        const CLSID* clsid;
        std::int32_t type;
    };
    const Case cases[] = {{&ids::CLSID_Point, kGeometryPoint},
                          {&ids::CLSID_Multipoint, kGeometryMultipoint},
                          {&ids::CLSID_Polyline, kGeometryPolyline},
                          {&ids::CLSID_Envelope, kGeometryEnvelope},
                          {&ids::CLSID_Polygon, kGeometryPolygon}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        ComPtr<IUnknown> object;
        ASSERT_EQ(
            QmCreateInstance(*c.clsid, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), object.PutVoid()),
            S_OK);
        EXPECT_EQ(OleRun(object.Get()), S_OK);
        ComPtr<IGeometry> geometry = object.As<IGeometry>();
        ASSERT_TRUE(geometry);
        std::int32_t type = -1;
        geometry->get_GeometryType(&type);
        EXPECT_EQ(type, c.type);
        // Starts at the opposite of the expected answer, so a getter that writes nothing fails the
        // check.
        VARIANT_BOOL empty = VARIANT_FALSE;
        geometry->get_IsEmpty(&empty);
        EXPECT_EQ(empty, VARIANT_TRUE);
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(CreateGeometryObject(ids::CLSID_SpatialReference, IidOf<IUnknown>(), none.PutVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
}
} // namespace
} // namespace rovadel::host::test
