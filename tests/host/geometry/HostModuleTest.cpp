// The host library registers its creatable classes when it is loaded.

#include "host/GeodatabaseIds.h"
#include "host/GeometryIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/GeometryFactory.h"
#include "platform/com/ClassFactory.h"

#include <gtest/gtest.h>

namespace rovadel::host::test
{
namespace
{
struct StartupCreation
{
    HRESULT point = E_FAIL;
    std::int32_t pointType = -1;
    HRESULT queryFilter = E_FAIL;
};

StartupCreation CreateAtStartup()
{
    StartupCreation made;
    ComPtr<IGeometry> point;
    made.point = CoCreateInstance(ids::CLSID_Point, nullptr, CLSCTX_INPROC_SERVER,
                                  IidOf<IGeometry>(), point.PutVoid());
    if (point)
        point->get_GeometryType(&made.pointType);
    ComPtr<IQueryFilter> filter;
    made.queryFilter = CoCreateInstance(ids::CLSID_QueryFilter, nullptr, CLSCTX_INPROC_SERVER,
                                        IidOf<IQueryFilter>(), filter.PutVoid());
    return made;
}

// Made while the program starts, before main and so before any test could register anything:
// only the host library's load hook can have put the classes there.
const StartupCreation kAtStartup = CreateAtStartup();

TEST(HostModule, LoadingTheLibraryRegistersItsClassesWithoutAnExplicitCall)
{
    EXPECT_EQ(kAtStartup.point, S_OK);
    EXPECT_EQ(kAtStartup.pointType, kGeometryPoint);
    EXPECT_EQ(kAtStartup.queryFilter, S_OK);
}

TEST(HostModule, ExplicitRegistrationRestoresClassesTakenOutAndRepeatsHarmlessly)
{
    UnregisterGeometryClasses();
    UnregisterGeodatabaseClasses();
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(ids::CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER,
                               IidOf<IUnknown>(), object.PutVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(rovadel::com::IsClassRegistered(ids::CLSID_SpatialFilter));

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(RegisterGeometryClasses(), S_OK);
        ASSERT_EQ(RegisterGeodatabaseClasses(), S_OK);
        ComPtr<IUnknown> envelope;
        EXPECT_EQ(CoCreateInstance(ids::CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER,
                                   IidOf<IUnknown>(), envelope.PutVoid()),
                  S_OK);
        ComPtr<IUnknown> filter;
        EXPECT_EQ(CoCreateInstance(ids::CLSID_SpatialFilter, nullptr, CLSCTX_INPROC_SERVER,
                                   IidOf<ISpatialFilter>(), filter.PutVoid()),
                  S_OK);
    }
}

// A class someone registered in place of ours (a test's stand-in) is left alone.
TEST(HostModule, ExplicitRegistrationKeepsAReplacementInPlace)
{
    int made = 0;
    ASSERT_EQ(rovadel::com::RegisterClassCreator(ids::CLSID_Multipoint, u"",
                                                 [&made](IUnknown*, REFIID, void** ppv)
                                                 {
                                                     ++made;
                                                     *ppv = nullptr;
                                                     return E_ABORT;
                                                 }),
              S_OK);
    EXPECT_EQ(RegisterGeometryClasses(), S_OK);
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(ids::CLSID_Multipoint, nullptr, CLSCTX_INPROC_SERVER,
                               IidOf<IUnknown>(), object.PutVoid()),
              E_ABORT);
    EXPECT_EQ(made, 1);
    rovadel::com::UnregisterClass(ids::CLSID_Multipoint);
    ASSERT_EQ(RegisterGeometryClasses(), S_OK);
    EXPECT_EQ(CoCreateInstance(ids::CLSID_Multipoint, nullptr, CLSCTX_INPROC_SERVER,
                               IidOf<IUnknown>(), object.PutVoid()),
              S_OK);
}
} // namespace
} // namespace rovadel::host::test
