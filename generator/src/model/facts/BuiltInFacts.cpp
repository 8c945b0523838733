// The built-in facts: NameChanged over the road names; Intersection, the street sides and the
// side valencies over the network elements that the mapped path browser gives for the route.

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
        // Element 0 has no predecessor; without this return, element - 1 would wrap to 0xFFFFFFFF
        // in the request below.
        if (element == 0)
            return false;
        // Copied at once: the text is valid until the next request, which the previous element's
        // is, compared where it is. A null text reads as empty.
        const CMyString current(Text(element));
        // Names A, A, B give false, false, true for elements 0, 1 and 2. A null name next to an
        // empty one is no change, since both read as empty.
        return !(current == Text(element - 1));
    }

  private:
    // The result points into text that the network owns, so a caller must copy it before asking
    // for another element's text.
    const char16_t* Text(std::uint32_t element)
    {
        const char16_t* text = m_network->GetStringValue(element, m_attribute);
        return text != nullptr ? text : u"";
    }

    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_attribute;
};

// Returns null and fills why when no name field can be compared. On success why is left untouched.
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
        // A family without a name field, or whose field the network lacks, is passed over. Once a
        // field is found, later families are not looked at, so a change in their names alone gives
        // no occurrence.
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
    // Dereferences the network at once, so the caller must have checked it. Whether each attribute
    // exists is kept in a flag of its own, because the index starts as 0 and cannot tell a missing
    // attribute from one at index 0.
    explicit CValencyFactGenerator(const SFactsContext& context)
        : m_name(u"Intersection"), m_dataCache(context.dataCache), m_network(context.network),
          m_browser(context.browser)
    {
        m_hasToStatic = m_network->FindAttribute(u"TOSTATICVALENCY", m_toStatic);
        m_hasFromStatic = m_network->FindAttribute(u"FROMSTATICVALENCY", m_fromStatic);
        m_hasTo = m_network->FindAttribute(u"TOVALENCY", m_to);
        m_hasFrom = m_network->FindAttribute(u"FROMVALENCY", m_from);
    }

    // A complete pair is needed, static or plain. TOSTATICVALENCY with FROMVALENCY alone is not
    // enough. Valency() relies on this: without the static TO attribute, the plain one is sure to
    // exist.
    bool IsUsable() const { return (m_hasToStatic && m_hasFromStatic) || (m_hasTo && m_hasFrom); }

    const CMyString& GetName() override { return m_name; }
    void Start(const CMyUnkPtr<CPathI>&) override
    {
        // The count is read here and kept, so the browser must already be built for the new path.
        // CFactsAccessIm::Reset builds it before it starts the generators.
        m_count = m_browser->GetPairCount();
        m_cursor = 0;
    }
    void Reset() override { m_cursor = 0; }

    bool Next(SFactOccurrence& occurrence) override
    {
        // Junction k lies between entries k - 1 and k, so the walk begins at 1: four entries have
        // junctions 1, 2 and 3, while none or one entry has no junction. The cursor keeps the last
        // junction examined, and the next call goes on behind it.
        for (std::uint32_t k = m_cursor + 1; k < m_count; ++k)
        {
            m_cursor = k;
            const SMappedPair& p = m_browser->GetPair(k - 1);
            const SMappedPair& c = m_browser->GetPair(k);
            // An entry is expanded when its mapped element is not the path element itself. This
            // decides which valency is read, where the junction lies and which keys are stored.
            const bool pExpanded = p.mappedElement != p.pathElement;
            const bool cExpanded = c.mappedElement != c.pathElement;
            // The comparison is unsigned: 0 and 1 are skipped, while a negative value such as -1
            // reads as 4294967295 and is reported.
            if (static_cast<std::uint32_t>(Valency(p, pExpanded, c, cExpanded)) <= 1u)
                continue;
            occurrence.position = PositionOf(k, c, cExpanded);
            std::uint32_t index = 0;
            // Storage is added after the valency test, so skipped junctions do not grow the cache.
            // The index becomes the occurrence's value, with which the data is looked up later.
            CMyUnkPtr<CFactDataStorage> data = m_dataCache->Add(index);
            occurrence.value = index;
            // The keys depend on which neighbours are expanded: both give the element, the
            // previous element and the source, while the previous one alone gives just that
            // element. In the other cases the storage stays empty, but the occurrence still has a
            // valid index.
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
        // Leaves the cursor at the end, so that further calls return false until Start or Reset.
        m_cursor = m_count;
        return false;
    }

  private:
    // Counts the edges met at one end of an element; atToEnd is 1 for its TO end and 0 for its
    // FROM end. The result is at least 1, so a failed request yields 1, which Next() does not
    // report.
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

    // Reads the valency from one of the two elements that meet at the junction. On entering an
    // expanded stretch this is the FROM end of the current element; in the other three cases it is
    // the TO end of the previous one. Static attributes take precedence over counting adjacencies
    // or the plain attribute.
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
        // Reached when neither entry is expanded and there is no static TO attribute; IsUsable()
        // then guarantees that m_to was found. Values below 1 become 1, so they are not reported.
        const std::int32_t v = m_network->GetIntValue(p.mappedElement, m_to);
        return v < 1 ? 1 : v;
    }

    // An unexpanded entry starts at the beginning of its own path element. An expanded one lies
    // somewhere along the path element it replaces, so the browser supplies the fraction.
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
    // Each index has meaning only while the matching flag below is true.
    std::uint32_t m_toStatic = 0, m_fromStatic = 0, m_to = 0, m_from = 0;
    bool m_hasToStatic = false, m_hasFromStatic = false, m_hasTo = false, m_hasFrom = false;
    std::uint32_t m_count = 0;
    // The last junction examined; 0 means none yet, as there is no junction before the first
    // entry.
    std::uint32_t m_cursor = 0;
};

CMyUnkPtr<CFactGeneratorI> CreateIntersection(const SFactsContext& context, CMyString& why)
{
    // Both are checked before construction, because the generator's constructor already asks the
    // network for attributes.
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

// What the side facts share: the browser's entries, their positions and their data.
class CEntryFactGenerator : public CFactGeneratorI
{
  public:
    CEntryFactGenerator(const char16_t* name, const SFactsContext& context)
        : m_name(name), m_context(context)
    {
    }
    const CMyString& GetName() override { return m_name; }
    void Start(const CMyUnkPtr<CPathI>&) override
    {
        // Like the valency generator, this needs the browser to be built before Start, as the
        // count is not read again until the next path.
        m_count = m_context.browser->GetPairCount();
        m_cursor = 0;
    }
    void Reset() override { m_cursor = 0; }

  protected:
    bool IsExpanded(std::uint32_t k) const
    {
        const SMappedPair& pair = m_context.browser->GetPair(k);
        return pair.mappedElement != pair.pathElement;
    }
    std::uint32_t ElementOf(std::uint32_t k) const
    {
        return m_context.browser->GetPair(k).mappedElement;
    }
    // The occurrence at entry k with a new data storage; keys 0 and 1 when k is expanded.
    CMyUnkPtr<CFactDataStorage> Occur(std::uint32_t k, SFactOccurrence& occurrence)
    {
        const SMappedPair& pair = m_context.browser->GetPair(k);
        const bool expanded = IsExpanded(k);
        // The position is that of the entry after the junction, so a change between entries 2 and
        // 3 is placed where entry 3 begins.
        occurrence.position = SPathPosition{
            pair.pathElement, expanded ? m_context.browser->GetRelativePosition(k) : 0.0};
        std::uint32_t index = 0;
        CMyUnkPtr<CFactDataStorage> data = m_context.dataCache->Add(index);
        occurrence.value = index;
        // An unexpanded entry gets no element keys, since its position already names the element.
        // The callers add their own key to the returned storage afterwards.
        if (expanded)
        {
            data->Set(kFactKeyElement, pair.mappedElement);
            // Entry 0 can occur here, because the street side facts also examine the first entry;
            // k - 1 would wrap for it.
            if (k > 0)
                data->Set(kFactKeyPreviousElement, ElementOf(k - 1));
        }
        return data;
    }

    CMyString m_name;
    // The context is held by value, so a later Init that replaces the access's own context does
    // not alter this generator's.
    SFactsContext m_context;
    std::uint32_t m_count = 0;
    std::uint32_t m_cursor = 0;
};

// Each junction where the street side changes.
class CSideChangedFactGenerator : public CEntryFactGenerator
{
  public:
    explicit CSideChangedFactGenerator(const SFactsContext& context)
        : CEntryFactGenerator(u"SideChanged", context)
    {
    }
    bool Next(SFactOccurrence& occurrence) override
    {
        for (std::uint32_t k = m_cursor + 1; k < m_count; ++k)
        {
            m_cursor = k;
            std::uint32_t before = 0;
            std::uint32_t after = 0;
            // An unknown side on either hand counts as no change. Sides 1, unknown, 2 therefore
            // report nothing, because both pairs contain the unknown entry, whereas 1, 2 reports
            // entry 1 with side 2.
            if (!m_context.streetSide->GetSide(ElementOf(k - 1), before) ||
                !m_context.streetSide->GetSide(ElementOf(k), after) || before == after)
                continue;
            Occur(k, occurrence)->Set(kFactKeyStreetSide, after);
            return true;
        }
        m_cursor = m_count;
        return false;
    }
};

// Each network element on one street side.
class CStreetSideFactGenerator : public CEntryFactGenerator
{
  public:
    // The side is matched against what GetSide returns; the creators below pass 1 for the right
    // and 2 for the left.
    CStreetSideFactGenerator(const char16_t* name, const SFactsContext& context, std::uint32_t side)
        : CEntryFactGenerator(name, context), m_side(side)
    {
    }
    bool Next(SFactOccurrence& occurrence) override
    {
        while (m_cursor < m_count)
        {
            // Here the cursor is the next entry to examine, not the last one examined as in the
            // junction facts, so entry 0 is included. It moves on before the test, so both a skip
            // and a match continue at the following entry.
            const std::uint32_t k = m_cursor++;
            std::uint32_t side = 0;
            if (!m_context.streetSide->GetSide(ElementOf(k), side) || side != m_side)
                continue;
            Occur(k, occurrence)->Set(kFactKeyStreetSide, side);
            return true;
        }
        // The cursor has reached m_count by itself, so further calls also return false.
        return false;
    }

  private:
    std::uint32_t m_side;
};

// Each junction with at least one road to one side.
class CSideValencyFactGenerator : public CEntryFactGenerator
{
  public:
    CSideValencyFactGenerator(const char16_t* name,
                              const SFactsContext& context,
                              std::uint32_t toAzimuth,
                              std::uint32_t fromAzimuth,
                              bool left)
        : CEntryFactGenerator(name, context), m_toAzimuth(toAzimuth), m_fromAzimuth(fromAzimuth),
          m_left(left)
    {
    }
    bool Next(SFactOccurrence& occurrence) override
    {
        for (std::uint32_t k = m_cursor + 1; k < m_count; ++k)
        {
            m_cursor = k;
            const std::uint32_t a = ElementOf(k - 1);
            const std::uint32_t b = ElementOf(k);
            std::uint32_t left = 0;
            std::uint32_t right = 0;
            // The turn is measured from the azimuth at the end of the element being left to the
            // azimuth at the start of the one being entered. Both sides are computed in one call,
            // and the flag picks one.
            m_context.sideValency->Calc(a, b, m_context.network->GetIntValue(a, m_toAzimuth),
                                        m_context.network->GetIntValue(b, m_fromAzimuth), left,
                                        right);
            const std::uint32_t count = m_left ? left : right;
            // With 2 roads to the left and 0 to the right, LeftIntersection reports the junction
            // with the value 2 and RightIntersection skips it.
            if (count == 0)
                continue;
            Occur(k, occurrence)->Set(m_left ? kFactKeyLeftRoads : kFactKeyRightRoads, count);
            return true;
        }
        m_cursor = m_count;
        return false;
    }

  private:
    std::uint32_t m_toAzimuth;
    std::uint32_t m_fromAzimuth;
    bool m_left;
};

// Tests the browser first, because the street side calculator is created only when there is one;
// the reason given is then the underlying one. why is written only on failure.
bool HasStreetSide(const SFactsContext& context, CMyString& why)
{
    if (!context.browser)
        why = u"no mapped path browser (the network has no ROADGROUP)";
    else if (!context.streetSide)
        why = u"no street side calculator (it needs a fact \"SideChanged\", FROMAZIMUTH, "
              u"TOAZIMUTH, TURNANGLE, SHAPE and the network's tables)";
    else
        return true;
    return false;
}

CMyUnkPtr<CFactGeneratorI> CreateSideChanged(const SFactsContext& context, CMyString& why)
{
    if (!HasStreetSide(context, why))
        return {};
    return MakeMyUnk<CSideChangedFactGenerator>(context);
}

CMyUnkPtr<CFactGeneratorI> CreateRightStreetSide(const SFactsContext& context, CMyString& why)
{
    if (!HasStreetSide(context, why))
        return {};
    return MakeMyUnk<CStreetSideFactGenerator>(u"RightStreetSide", context, 1u);
}

CMyUnkPtr<CFactGeneratorI> CreateLeftStreetSide(const SFactsContext& context, CMyString& why)
{
    if (!HasStreetSide(context, why))
        return {};
    return MakeMyUnk<CStreetSideFactGenerator>(u"LeftStreetSide", context, 2u);
}

// The order of the tests matters: the network is dereferenced without a check of its own, which
// relies on Init creating a browser only when there is a network.
CMyUnkPtr<CFactGeneratorI>
CreateSideValency(const SFactsContext& context, CMyString& why, bool left)
{
    std::uint32_t to = 0;
    std::uint32_t from = 0;
    if (!context.browser)
        why = u"no mapped path browser (the network has no ROADGROUP)";
    else if (!context.sideValency)
        why = u"no side valency calculator (it needs a fact \"SideChanged\", FROMAZIMUTH, SHAPE "
              u"and the network's tables)";
    else if (!context.network->FindAttribute(u"TOAZIMUTH", to) ||
             !context.network->FindAttribute(u"FROMAZIMUTH", from))
        why = u"no TOAZIMUTH or FROMAZIMUTH attribute";
    else
        return MakeMyUnk<CSideValencyFactGenerator>(
            left ? u"LeftIntersection" : u"RightIntersection", context, to, from, left);
    return {};
}

CMyUnkPtr<CFactGeneratorI> CreateRightIntersection(const SFactsContext& context, CMyString& why)
{
    return CreateSideValency(context, why, false);
}

CMyUnkPtr<CFactGeneratorI> CreateLeftIntersection(const SFactsContext& context, CMyString& why)
{
    return CreateSideValency(context, why, true);
}

struct SCreator
{
    const char16_t* name;
    // Returns null and sets the reason in its second argument when the context lacks something
    // that the fact needs.
    CMyUnkPtr<CFactGeneratorI> (*create)(const SFactsContext&, CMyString&);
};

// Both functions below search this table, so a name counts as built in exactly when it has a
// creator. Each name must equal the one its generator reports, since the set indexes facts by the
// generator's name.
constexpr SCreator kCreators[] = {
    {u"NameChanged", &CreateNameChanged},
    {u"Intersection", &CreateIntersection},
    {u"SideChanged", &CreateSideChanged},
    {u"RightStreetSide", &CreateRightStreetSide},
    {u"LeftStreetSide", &CreateLeftStreetSide},
    {u"RightIntersection", &CreateRightIntersection},
    {u"LeftIntersection", &CreateLeftIntersection},
};
} // namespace

// Knows the name only, not whether the network supports the fact. The caller uses this to tell a
// network that lacks data from a configuration with an unknown name.
bool IsBuiltInFact(const CMyString& id) noexcept
{
    for (const SCreator& creator : kCreators)
        if (id == creator.name)
            return true;
    return false;
}

// A null result always comes with a reason in why, either from the creator or, for an unknown
// name, from the end of this function.
CMyUnkPtr<CFactGeneratorI>
CreateBuiltInFact(const CMyString& id, const SFactsContext& context, CMyString& why)
{
    for (const SCreator& creator : kCreators)
        if (id == creator.name)
            return creator.create(context, why);
    why = u"an empty rule and no built-in fact of that name";
    return {};
}
