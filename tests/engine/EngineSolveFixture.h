#pragma once

// A solve on an ASCII map read as the directions engine reads it: the run's state over the
// fixture's context, the result wrap and the caches (minutes and metres registered), the stop
// classes and the route class, and the engine through which the reading reports failures.

#include "com/Unknown.h"
#include "core/CMyUnkWrap.h"
#include "engine/EngineSolveReading.h"
#include "host/solver/SolverTestSupport.h"
#include "network/CRVResultWrap.h"
#include "platform/com/ErrorInfo.h"
#include "route/CPathElementI.h"
#include "route/CRouteIm.h"

#include <string>

namespace rovadel::host::solvertest
{
inline constexpr IID kEngineIid = com::ParseGuid("BA49A3DA-F253-405C-92E4-FABAF3FCB3F9");

// The engine as the reading reports through it.
class ReportingEngine final : public com::UnknownErrorBase
{
  public:
    const char16_t* GetErrorSource() override { return u"\"tovuRovadel.RVDirectionsEngine\""; }
};

struct ErrorReport
{
    bool present = false;
    std::u16string description;
    std::u16string source;
    GUID guid = GUID_NULL;
};

inline ErrorReport TakeErrorInfo()
{
    ErrorReport report;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) != S_OK || !info)
        return report;
    report.present = true;
    BSTR text = nullptr;
    info->GetDescription(&text);
    report.description = TakeText(text);
    info->GetSource(&text);
    report.source = TakeText(text);
    info->GetGUID(&report.guid);
    return report;
}

class EngineSolveFixture : public SolverFixture
{
  protected:
    // One route on the street map from a-b to c-d, solved.
    void SolveOneRoute()
    {
        DrawMainStreetWithSideStreet();
        Open();
        Add(u"Stops", Between('a', 'b', 0.5));
        Add(u"Stops", Between('c', 'd', 0.5));
        ASSERT_EQ(S_OK, Solve());
    }

    // Two routes on the street map, "One" (a-b to c-d) and "Two" (b-e to a-b), solved.
    void SolveTwoRoutes()
    {
        DrawMainStreetWithSideStreet();
        Open();
        Add(u"Stops", Between('a', 'b', 0.5), {{u"RouteName", u"One"}});
        Add(u"Stops", Between('c', 'd', 0.5), {{u"RouteName", u"One"}});
        Add(u"Stops", Between('b', 'e', 0.5), {{u"RouteName", u"Two"}});
        Add(u"Stops", Between('a', 'b', 0.2), {{u"RouteName", u"Two"}});
        ASSERT_EQ(S_OK, Solve());
    }

    // Two routes on the street map, "One" (a-b to c-d) and "Two", whose two stops coincide
    // halfway along b-e, solved and read.
    void SolveTwoRoutesTheSecondWithCoincidingStops()
    {
        DrawMainStreetWithSideStreet();
        Open();
        Add(u"Stops", Between('a', 'b', 0.5), {{u"RouteName", u"One"}});
        Add(u"Stops", Between('c', 'd', 0.5), {{u"RouteName", u"One"}});
        Add(u"Stops", Between('b', 'e', 0.5), {{u"RouteName", u"Two"}});
        Add(u"Stops", Between('b', 'e', 0.5), {{u"RouteName", u"Two"}});
        ASSERT_EQ(S_OK, Solve());
        Prepare();
        ASSERT_EQ(S_OK, ReadAll());
        ASSERT_EQ(2u, m_route->GetPathCount());
    }

    // The steps of a run up to the routes: the solver's settings, the solve result, the caches
    // over the wrap (minutes and metres registered), the stop class ids and the route class with
    // its two fields. context: the parameters' context (the fixture's by default).
    void Prepare(ISolverContext* context = nullptr)
    {
        StartEngineRunState(m_run, &m_engine, kEngineIid);
        m_run.context = context != nullptr ? context : m_context.Get();
        m_run.reading.TimeAttributeName = u"Minutes";
        m_run.reading.LengthAttributeName = u"Length";
        ASSERT_EQ(S_OK, ReadEngineSolverSettings(m_run));
        ASSERT_EQ(S_OK, GetEngineSolveResult(m_run, nullptr));
        m_run.network = m_dataset;
        ASSERT_EQ(S_OK, LoadRestrictionAttributeList(m_run.restrictions, m_run.context.Get()));
        m_wrap = MakeMyUnk<CRVResultWrap>();
        ASSERT_EQ(S_OK, m_wrap->Init(m_run.traversal.Get(), m_run.restrictions));
        m_run.pathCache = MakeMyUnk<CRVPathCache>(m_wrap);
        m_run.junctionsCache = MakeMyUnk<CRVJunctionsCache>(m_wrap);
        m_run.turnsCache = MakeMyUnk<CRVTurnsCache>();
        m_run.turnsCache->SetResultWrap(m_wrap);
        for (const auto& [name, units] : {std::pair{u"Minutes", &m_run.timeAttributeUnits},
                                          std::pair{u"Length", &m_run.lengthAttributeUnits}})
            *units =
                RegisterCacheAttribute(m_dataset.Get(), *m_wrap, CMyString(name), false,
                                       *m_run.pathCache, *m_run.junctionsCache, *m_run.turnsCache);
        ASSERT_EQ(S_OK, FindEngineStopClassIds(m_run));
        ASSERT_EQ(S_OK, FindEngineRouteClass(m_run.context.Get(), m_routes.Put()));
        m_routes->FindField(Text(u"ObjectID"), &m_idField);
        m_routes->FindField(Text(u"Name"), &m_nameField);
        ASSERT_GE(m_idField, 0);
        ASSERT_GE(m_nameField, 0);
        m_route = MakeMyUnk<CRouteIm>();
    }

    HRESULT ReadAll()
    {
        return ReadAllEngineRoutes(m_routes.Get(), m_idField, m_nameField, m_run, *m_wrap,
                                   *m_route);
    }

    CMyUnkPtr<CPathI> PathOf(std::uint32_t i) const
    {
        CMyUnkPtr<CPathI> path;
        EXPECT_TRUE(m_route->GetPath(i, path));
        return path;
    }

    // The element the path cache keeps under the route id; null when none.
    CMyUnkPtr<CPathElementI> StoredElement(std::uint32_t routeId) const
    {
        const CMyArray<SRVPathObject>& objects = m_run.pathCache->GetObjects();
        for (std::int32_t i = 0; i < objects.GetSize(); ++i)
            if (objects[i].id == routeId)
                return objects[i].object;
        return {};
    }

    ComPtr<IRow> RouteRow(std::int32_t oid)
    {
        ComPtr<IFeature> feature;
        EXPECT_EQ(S_OK, m_routes->GetFeature(oid, feature.Put()));
        return feature.As<IRow>();
    }

    ReportingEngine m_engine;
    EngineRunState m_run;
    CMyUnkPtr<CRVResultWrap> m_wrap;
    ComPtr<IFeatureClass> m_routes;
    std::int32_t m_idField = -1;
    std::int32_t m_nameField = -1;
    CMyUnkPtr<CRouteIm> m_route;
};
} // namespace rovadel::host::solvertest
