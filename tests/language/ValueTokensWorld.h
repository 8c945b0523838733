#pragma once

// The world of the tests of the tokens that read the route: a factory with a distance format over
// a Formatting section of miles, facts, data sources and a route of edges with items, stops and
// the caller record's length cache.

#include "FactoryTestSupport.h"
#include "config/CDirConfigTokenI.h"
#include "generator/CDirStopIm.h"
#include "language/CMeasureFormaterFactory.h"
#include "network/CDataSourceCollection.h"
#include "support/generator/FakeFactsAccess.h"
#include "support/language/FakeFormattingConfig.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace value_tokens_test
{

using factory_test::Compile;
using factory_test::FactoryWorld;
using factory_test::ItemsWorld;
using rovadel::test::EdgeRecord;
using rovadel::test::FakeFormatting;
using rovadel::test::FakeTokenDefinition;
using rovadel::test::FakeUnit;

// The text of the std::runtime_error that action throws; "" when it throws none.
inline std::string FailureOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

struct ValueTokensWorld : FactoryWorld
{
    ValueTokensWorld()
    {
        language->SetString(u"mi.one", u"{mile}")
            .SetString(u"mi.many", u"{miles}")
            .SetString(u"mi.neutral", u"{miles}")
            .SetString(u"s.one", u"{second}")
            .SetString(u"s.many", u"{seconds}");
        formatting->lengths[0] = MakeMyUnk<FakeUnit>(
            1u, 0u, 1.0, std::vector<std::u16string>{u"mi.one", u"mi.many", u"mi.neutral"});
        formatting->times[0] =
            MakeMyUnk<FakeUnit>(0u, 0u, 1.0, std::vector<std::u16string>{u"s.one", u"s.many"});
        CreateMeasureFormaterFactory(formatting, 0, formats);
    }

    // A definition of name whose Standard format text is text ("#Distance(2) { mi}" by default).
    FakeTokenDefinition& DefineMeasure(const std::u16string& name,
                                       const std::u16string& text = u"#Distance(2) { mi}")
    {
        language->SetString(name + u".Standard", text);
        return style->AddToken(name, eTTSystem, 0)
            .SetResource(kMeasureResourceStandard, name + u".Standard");
    }

    CMyUnkPtr<CLngTokenFactoryIm> Factory(const SLngTokenTables& tables = GetLngTokenTables())
    {
        CLngTokenFactoryContext context = Context();
        context.measureFormats = formats;
        context.facts = facts;
        context.dataSources = dataSources;
        return MakeMyUnk<CLngTokenFactoryIm>(context, tables);
    }

    CMyUnkPtr<FakeFormatting> formatting = MakeMyUnk<FakeFormatting>();
    CMyUnkPtr<CMeasureFormaterFactory> formats;
    CMyUnkPtr<FakeFactsAccess> facts = MakeMyUnk<FakeFactsAccess>();
    CMyUnkPtr<CDataSourceCollection> dataSources;
};

// A route of n whole edges, the network bound to it, with stops and the length cache in the
// caller record.
struct RouteWorld : ItemsWorld
{
    RouteWorld(ValueTokensWorld& world, std::uint32_t n) : ItemsWorld(Edges(n))
    {
        world.network->SetRoute(path);
        record.stops = stops.Get();
        record.lengthCache = &lengths;
    }

    // A stop of the route, with its name, curb approach and extra length.
    CDirStopIm& AddStop(const char16_t* name, std::uint32_t curb = 0, double extra = 0.0)
    {
        CMyUnkPtr<CDirStopIm> stop = MakeMyUnk<CDirStopIm>();
        stop->SetName(name);
        stop->SetCurbApproach(curb);
        stop->SetExtraLength(&extra);
        stops->Add(stop);
        return *stop;
    }

    static std::vector<SNetworkElement> Edges(std::uint32_t n)
    {
        std::vector<SNetworkElement> edges;
        for (std::uint32_t e = 0; e < n; ++e)
            edges.push_back(EdgeRecord(100 + e));
        return edges;
    }

    CMyUnkPtr<CDirStopsCollIm> stops = MakeMyUnk<CDirStopsCollIm>();
    SItemValueCache lengths;
};

} // namespace value_tokens_test
