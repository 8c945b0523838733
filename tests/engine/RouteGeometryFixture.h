#pragma once

// The route geometry over a solve of the engine's fixture: the traversal result's element
// classes and the run's path cache, and the main-street route the geometry tests read.

#include "EngineSolveFixture.h"
#include "engine/RouteGeometry.h"
#include "route/CPathI.h"

namespace rovadel::host::solvertest
{
class RouteGeometryFixture : public EngineSolveFixture
{
  protected:
    // Main street a-b-c-d from halfway along a-b to halfway along c-d: elements a-b (from the
    // stop), b-c and c-d (to the stop).
    void ReadMainStreetRoute()
    {
        SolveOneRoute();
        Prepare();
        ASSERT_EQ(S_OK, ReadAll());
        ASSERT_EQ(1u, m_route->GetPathCount());
        m_routePath = PathOf(0);
        ASSERT_EQ(3u, m_routePath->GetElementCount());
        StartGeometry();
    }

    void StartGeometry()
    {
        m_geometry.elementClasses = m_run.traversal.As<ITraversalResultElementTables>();
        m_geometry.pathCache = m_run.pathCache;
        ASSERT_TRUE(m_geometry.elementClasses);
    }

    void TearDown() override { ReleaseRouteGeometryContext(m_geometry); }

    CMyUnkPtr<CPathI> m_routePath;
    RouteGeometryContext m_geometry;
};
} // namespace rovadel::host::solvertest
