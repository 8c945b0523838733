/*
 * Turns facts about the item or stop being written into token results. Generate and GetText start
 * from the output record in the generation context, take the current item or stop from it, and
 * then ask the network or the facts store for what the item itself does not hold. Missing optional
 * data gives an empty result or false, whereas a missing record or unreadable item throws in the
 * tokens that need one. The tokens keep no state between calls beyond what their constructors
 * bind.
 */
#include "tokens/CStopItemTokens.h"

#include "core/CMyString.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CRDataType.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "generator/CDirStopI.h"
#include "generator/CFactsAccessI.h"
#include "generator/CRouteItemI.h"
#include "generator/PathPositionOrder.h"
#include "generator/SDirOutputRecord.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CNetworkAttributeI.h"
#include "tokens/OutputRecordAccess.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace
{

// Null both when the context carries no record and when the record has no current stop, so callers
// handle the two alike. Unlike GetOutputRecord it does not ask for an items view.
CDirStopI* CurrentStop(const CLngGenerationContext* context) noexcept
{
    const SDirOutputRecord* record = FindOutputRecord(context);
    return record != nullptr ? record->currentStop : nullptr;
}

} // namespace

void CItemNumberToken::Generate(const CLngGenerationContext* context,
                                CMyUnkPtr<CLngTokenResultI>& result)
{
    const SDirOutputRecord& record = GetOutputRecord(context);
    CMyString text;
    // The index counts from zero and the text from one: the item at index 0 is written as "1".
    text.Format(u"%lu", static_cast<std::uint32_t>(record.items->GetCurrentIndex() + 1u));
    MakeTextTokenResult(text.GetText(), result);
}

CLngTokenStopName::CLngTokenStopName(CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : CLngTextTokenBase(std::move(cache))
{
}

bool CLngTokenStopName::GetText(const CLngGenerationContext* context, const char16_t*& text)
{
    CDirStopI* stop = CurrentStop(context);
    if (stop == nullptr)
        return false;
    text = stop->GetName();
    return true;
}

CStopSideToken::CStopSideToken(CMyUnkPtr<CLngTokenI> left,
                               CMyUnkPtr<CLngTokenI> right,
                               CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_left(std::move(left)), m_right(std::move(right)), m_cache(std::move(cache))
{
}

CStopSideToken::~CStopSideToken() = default;

void CStopSideToken::Generate(const CLngGenerationContext* context,
                              CMyUnkPtr<CLngTokenResultI>& result)
{
    CDirStopI* stop = CurrentStop(context);
    const std::uint32_t curb = stop != nullptr ? stop->GetCurbApproach() : 0u;
    // A side whose token is null ends up like an unknown curb approach: both leave side null and
    // give the empty result below.
    CLngTokenI* side = curb == 1 ? m_right.Get() : curb == 2 ? m_left.Get() : nullptr;
    if (side == nullptr)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    CMyUnkPtr<CLngTokenResultI> text;
    side->Generate(context, text);
    m_cache->MakeVariableResult(text, result);
}

CConnectionToken::CConnectionToken(CMyUnkPtr<CDirectionsNetworkI> network,
                                   const char16_t* names,
                                   CMyUnkPtr<CLngTokenResultCache> cache)
    : CLngTextTokenBase(std::move(cache)), m_network(std::move(network))
{
    ThreadLocaleRecord* state = nullptr;
    // Returning here leaves the attribute list empty, so GetText later finds no text instead of
    // failing on a missing network.
    if (names == nullptr || !m_network || !GetThreadLocaleRecordOnly(&state) || state == nullptr)
        return;
    // The whole parameter is split, however long: the working copy is as long as the text.
    std::vector<char16_t> copy(names, names + std::char_traits<char16_t>::length(names) + 1);
    // The first call passes the copy and later calls pass null, because the place reached is kept
    // in the thread's state record. For "A, B" the loop sees "A" and then "B"; the order in which
    // they are added is the order of preference in GetText.
    for (char16_t* name = SplitNextToken(copy.data(), state); name != nullptr;
         name = SplitNextToken(nullptr, state))
    {
        std::uint32_t index = 0;
        if (m_network->FindAttribute(name, index))
            m_attributes.Add(index);
    }
}

CConnectionToken::~CConnectionToken() = default;

bool CConnectionToken::GetText(const CLngGenerationContext* context, const char16_t*& text)
{
    const SDirOutputRecord& record = GetOutputRecord(context);
    SPathPosition next;
    // The end is looked up before the attributes are read, so a missing end throws even when no
    // attribute was bound.
    if (!FindItemEnd(record, record.items->GetCurrentIndex(), next))
        throw std::runtime_error("User erro.");
    for (const std::uint32_t attribute : m_attributes)
    {
        // An attribute without text at this element only passes the turn to the next one: with
        // values null, "" and "X" the result is "X".
        const char16_t* value = m_network->GetStringValue(next.element, attribute);
        if (value != nullptr && value[0] != 0)
        {
            text = value;
            return true;
        }
    }
    return false;
}

CRestrictionToken::CRestrictionToken(CMyUnkPtr<CDirectionsNetworkI> network,
                                     CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_network(std::move(network)), m_cache(std::move(cache))
{
}

CRestrictionToken::~CRestrictionToken() = default;

void CRestrictionToken::Generate(const CLngGenerationContext* context,
                                 CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t index = 0;
    ReadCurrentItem(context, item, index);
    // A restriction the item does not name is missing route data: the text says nothing.
    std::uint32_t attribute = 0;
    CMyUnkPtr<CNetworkAttributeI> description;
    // The order of the tests matters: the attribute index is read from the item before the network
    // is asked for it, and the description is used only once it is known to be there.
    if (!ReadItemUInt32Value(*item, u"VIOLATED_RESTRICITON", attribute) ||
        !m_network->GetAttribute(attribute, description) || !description)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    const char16_t* name = description->GetName();
    if (name == nullptr || name[0] == 0)
        m_cache->GetEmptyResult(result);
    else
        MakeTextTokenResult(name, result);
}

// Walks the occurrences of one fact forward from a starting element until one lies at p or the
// walk has passed it. It relies on the occurrences coming in path order; occurrence is written
// only on success, so a caller's value survives a failed search.
bool FindFactAtPosition(CFactsAccessI& facts,
                        std::uint32_t fact,
                        const SPathPosition& p,
                        SFactPosition& occurrence)
{
    // An occurrence at the end of the element before p's is at p too.
    const std::uint32_t first = p.fraction == 0.0 && p.element != 0 ? p.element - 1 : p.element;
    SFactPosition current;
    if (!facts.FindFactPosition(first, fact, current))
        return false;
    for (;;)
    {
        if (IsSamePosition(current.position, p))
        {
            occurrence = current;
            return true;
        }
        // Equality was tested first, so this sees only occurrences at other places; once one lies
        // beyond p, no later one can match.
        if (IsPositionAfter(current.position, p))
            return false;
        SFactPosition next;
        // Getting the same occurrence back also counts as the end; without that test the loop
        // could repeat on it forever.
        if (!facts.FindNextFactPosition(current, next) || next.occurrence == current.occurrence)
            return false;
        current = next;
    }
}

CStreetSideToken::CStreetSideToken(CMyUnkPtr<CFactsAccessI> facts,
                                   std::uint32_t leftFact,
                                   std::uint32_t rightFact,
                                   CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_facts(std::move(facts)), m_left(leftFact), m_right(rightFact), m_cache(std::move(cache))
{
}

CStreetSideToken::~CStreetSideToken() = default;

void CStreetSideToken::Generate(const CLngGenerationContext* context,
                                CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t index = 0;
    ReadCurrentItem(context, item, index);
    SPathPosition p;
    item->GetPosition(p);
    // Filled by whichever search succeeds. The right fact is searched only when the left one is
    // not found, so a left occurrence without a side value gives the empty result and the right
    // one is not tried.
    SFactPosition occurrence;
    std::uint32_t side = 0;
    // Street-side data without a side is missing route data: the text says nothing.
    if ((!FindFactAtPosition(*m_facts, m_left, p, occurrence) &&
         !FindFactAtPosition(*m_facts, m_right, p, occurrence)) ||
        !m_facts->GetFactValue(occurrence.value, kFactKeyStreetSide, side))
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    CMyString text;
    text.Format(u"%i", static_cast<std::int32_t>(side));
    MakeTextTokenResult(text.GetText(), result);
}
