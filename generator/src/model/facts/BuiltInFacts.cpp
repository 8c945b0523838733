// The built-in facts: NameChanged over the road names, Intersection over the valencies of the
// junctions between the network elements that the mapped path browser gives for the route.

#include "config/CNamesSetupI.h"
#include "core/CMyUnkWrap.h"
#include "generator/CFactsAccessIm.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CMappedPathBrowser.h"
#include "route/CPathI.h"

namespace
{
// A change of the name (compared unit by unit, case-sensitively) from the previous element.
class CNameChangeFactEvaluator : public CFactEvaluatorI
{
  public:
    CNameChangeFactEvaluator(CMyUnkPtr<CDirectionsNetworkI> network, std::uint32_t attribute)
        : m_network(std::move(network)), m_attribute(attribute)
    {
    }

    bool Evaluate(const CMyUnkPtr<CPathI>&, std::uint32_t element) override
    {
        if (element == 0)
            return false;
        // Copied at once: the text is valid until the next request. A null text reads as empty.
        const CMyString current(Text(element));
        const CMyString previous(Text(element - 1));
        return !(current == previous);
    }

  private:
    const char16_t* Text(std::uint32_t element)
    {
        const char16_t* text = m_network->GetStringValue(element, m_attribute);
        return text != nullptr ? text : u"";
    }

    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_attribute;
};

CMyUnkPtr<CFactGeneratorI> CreateNameChanged(const SFactsContext& context, CMyString& why)
{
    if (!context.network || context.names == nullptr)
    {
        why = u"no road-name attribute";
        return {};
    }
    // The families' name fields in order, primary first; the first one found is compared.
    for (std::uint32_t family = 0; family < context.names->GetCount(); ++family)
    {
        const CMyString& field = context.names->GetFieldName(family, eNamesFieldName);
        std::uint32_t attribute = 0;
        if (!field.IsEmpty() && context.network->FindAttribute(field.GetText(), attribute))
            return MakeMyUnk<CSimpleFactGenerator>(
                CMyString(u"NameChanged"),
                MakeMyUnk<CNameChangeFactEvaluator>(context.network, attribute));
    }
    why = u"no road-name attribute";
    return {};
}

// The junctions with a valency above 1 between consecutive entries of the browser.
class CValencyFactGenerator : public CFactGeneratorI
{
  public:
    explicit CValencyFactGenerator(const SFactsContext& context)
        : m_name(u"Intersection"), m_dataCache(context.dataCache), m_network(context.network),
          m_browser(context.browser)
    {
        m_hasToStatic = m_network->FindAttribute(u"TOSTATICVALENCY", m_toStatic);
        m_hasFromStatic = m_network->FindAttribute(u"FROMSTATICVALENCY", m_fromStatic);
        m_hasTo = m_network->FindAttribute(u"TOVALENCY", m_to);
        m_hasFrom = m_network->FindAttribute(u"FROMVALENCY", m_from);
    }

    bool IsUsable() const { return (m_hasToStatic && m_hasFromStatic) || (m_hasTo && m_hasFrom); }

    const CMyString& GetName() override { return m_name; }
    void Start(const CMyUnkPtr<CPathI>&) override
    {
        m_count = m_browser->GetPairCount();
        m_cursor = 0;
    }
    void Reset() override { m_cursor = 0; }

    bool Next(SFactOccurrence& occurrence) override
    {
        for (std::uint32_t k = m_cursor + 1; k < m_count; ++k)
        {
            m_cursor = k;
            const SMappedPair& p = m_browser->GetPair(k - 1);
            const SMappedPair& c = m_browser->GetPair(k);
            const bool pExpanded = p.mappedElement != p.pathElement;
            const bool cExpanded = c.mappedElement != c.pathElement;
            if (static_cast<std::uint32_t>(Valency(p, pExpanded, c, cExpanded)) <= 1u)
                continue;
            occurrence.position = PositionOf(k, c, cExpanded);
            std::uint32_t index = 0;
            CMyUnkPtr<CFactDataStorage> data = m_dataCache->Add(index);
            occurrence.value = index;
            if (pExpanded && cExpanded)
            {
                SNetworkElement record;
                m_network->GetRouteElement(c.mappedElement, record);
                data->Set(kFactKeyElement, c.mappedElement);
                data->Set(kFactKeyPreviousElement, p.mappedElement);
                data->Set(kFactKeySource, record.reserved);
            }
            else if (pExpanded)
                data->Set(kFactKeyPreviousElement, p.mappedElement);
            return true;
        }
        m_cursor = m_count;
        return false;
    }

  private:
    std::int32_t AdjacencyCount(std::uint32_t element, std::uint32_t atToEnd)
    {
        std::int32_t count = 0;
        CMyUnkPtr<CAdjBrowserI> adjacent;
        if (m_network->GetAdjacencies(element, atToEnd, 0, adjacent) && adjacent)
        {
            std::uint32_t edge = 0;
            std::uint32_t junction = 0;
            while (adjacent->Next(edge, junction))
                ++count;
        }
        return count < 1 ? 1 : count;
    }

    std::int32_t Valency(const SMappedPair& p, bool pExpanded, const SMappedPair& c, bool cExpanded)
    {
        if (!pExpanded && cExpanded)
        {
            if (m_hasFromStatic)
                return m_network->GetIntValue(c.mappedElement, m_fromStatic);
            return AdjacencyCount(c.mappedElement, 0);
        }
        if (m_hasToStatic)
            return m_network->GetIntValue(p.mappedElement, m_toStatic);
        if (pExpanded)
            return AdjacencyCount(p.mappedElement, 1);
        const std::int32_t v = m_network->GetIntValue(p.mappedElement, m_to);
        return v < 1 ? 1 : v;
    }

    SPathPosition PositionOf(std::uint32_t k, const SMappedPair& pair, bool expanded)
    {
        if (!expanded)
            return SPathPosition{pair.pathElement, 0.0};
        return SPathPosition{pair.pathElement, m_browser->GetRelativePosition(k)};
    }

    CMyString m_name;
    CMyUnkPtr<CFactDataCache> m_dataCache;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CMappedPathBrowser> m_browser;
    std::uint32_t m_toStatic = 0, m_fromStatic = 0, m_to = 0, m_from = 0;
    bool m_hasToStatic = false, m_hasFromStatic = false, m_hasTo = false, m_hasFrom = false;
    std::uint32_t m_count = 0;
    std::uint32_t m_cursor = 0;
};

CMyUnkPtr<CFactGeneratorI> CreateIntersection(const SFactsContext& context, CMyString& why)
{
    if (!context.browser || !context.network)
    {
        why = u"no mapped path browser (the network has no ROADGROUP)";
        return {};
    }
    CMyUnkPtr<CValencyFactGenerator> generator = MakeMyUnk<CValencyFactGenerator>(context);
    if (!generator->IsUsable())
    {
        why = u"no valency attributes";
        return {};
    }
    return generator;
}

CMyUnkPtr<CFactGeneratorI> CreateSideFact(const SFactsContext& context, CMyString& why)
{
    // The side facts need the side valency and street side calculators, which are built only
    // with a fact "SideChanged" and not available in this build.
    why = context.browser ? u"no side valency or street side calculator"
                          : u"no mapped path browser (the network has no ROADGROUP)";
    return {};
}

struct SCreator
{
    const char16_t* name;
    CMyUnkPtr<CFactGeneratorI> (*create)(const SFactsContext&, CMyString&);
};

constexpr SCreator kCreators[] = {
    {u"NameChanged", &CreateNameChanged},   {u"Intersection", &CreateIntersection},
    {u"SideChanged", &CreateSideFact},      {u"RightStreetSide", &CreateSideFact},
    {u"LeftStreetSide", &CreateSideFact},   {u"RightIntersection", &CreateSideFact},
    {u"LeftIntersection", &CreateSideFact},
};
} // namespace

CMyUnkPtr<CFactGeneratorI>
CreateBuiltInFact(const CMyString& id, const SFactsContext& context, CMyString& why)
{
    for (const SCreator& creator : kCreators)
        if (id == creator.name)
            return creator.create(context, why);
    why = u"an empty rule and no built-in fact of that name";
    return {};
}
