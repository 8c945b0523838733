/*
 * Turns one value of the item being written into the text of the style's case for it. The base
 * class compiles the string of each case into a token at construction and keeps it under the
 * case's value. Generate then asks the derived class's GetValue for the value, hands the chosen
 * case's maneuver type back to the item and expands the token found. The derived classes differ in
 * where the value comes from: a stored item value, the recognition data, or a decision or lookup
 * on the route network. Where the context holds a custom origin, some of them read the part it
 * names before the item's own values, because a merged item keeps values per part.
 */
#include "tokens/CSelectTokens.h"

#include "config/CDirConfigTokenI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CForkRecognize.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRouteItemI.h"
#include "generator/RecognitionAttributes.h"
#include "language/CLngGenerationContext.h"
#include "language/CLngTokenFactoryI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/TurnGeometry.h"
#include "tokens/CImpactPosCalc.h"
#include "tokens/CLngTokenResultCache.h"

#include <cmath>
#include <utility>

using detail::ETokenFailure;

namespace
{
// A level change's value (up or down): in a custom origin's context the value the origin's part
// holds where it holds one (the second of two flights said as one item, whose merge keeps the
// second's values there), else the item's own.
bool LevelValueOf(CRecognitionDataI& data,
                  const CLngGenerationContext* context,
                  std::uint32_t attribute,
                  std::uint32_t& value)
{
    // A part that lacks the attribute is no failure: the call falls through to the item's own
    // value, so merged and simple items end on the same path.
    const SOriginSetting& origin = context->originSetting;
    if (origin.originSet == 1 && origin.originKind == eCustom &&
        data.GetIntOf(origin.customPart, attribute, value))
        return true;
    return data.GetInt(attribute, value);
}
} // namespace

// A derived constructor body runs after this one, so a definition without cases throws "Not
// implemented" before its feed type is looked at.
CSelectTokenBase::CSelectTokenBase(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                   CLngTokenFactoryI& factory,
                                   CMyUnkPtr<CLngTokenResultCache> cache)
    : m_cache(std::move(cache))
{
    // The order of the tests matters: the definition is checked before it is asked, and m_switch
    // after GetSwitch has filled it. LoadCases uses m_switch unchecked and relies on this line.
    EnsureImplemented(definition && definition->GetSwitch(m_switch) != 0 && m_switch);
    LoadCases(factory);
}

CSelectTokenBase::~CSelectTokenBase() = default;

void CSelectTokenBase::CheckFeedType(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                     std::uint32_t feed)
{
    if (definition->GetFeedType() != feed)
        detail::ThrowTokenFailure(ETokenFailure::UserError);
}

void CSelectTokenBase::LoadCases(CLngTokenFactoryI& factory)
{
    const std::uint32_t count = m_switch->GetCount();
    // Makes room for the cases up front, dividing by the same 0.9 that m_cases is constructed
    // with: 9 cases ask for 10 slots, 18 for 20.
    m_cases.Rehash(static_cast<std::uint32_t>(std::lround(count / 0.9)));
    CMyUnkPtr<CDirConfigCaseI> item;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        m_switch->GetItem(static_cast<std::int32_t>(i), item);
        EnsureImplemented(static_cast<bool>(item));
        const char16_t* id = item->GetResource();
        CMyUnkPtr<CLngTokenI> token;
        // The tests run left to right, so the factory is not asked about a null id, nor for a
        // token it does not know. One bad case fails the whole definition here instead of when its
        // value first turns up.
        EnsureImplemented(id != nullptr && factory.HasToken(id) && factory.GetToken(id, token));
        // A later case of the same value takes the entry over.
        m_cases.Insert(item->GetValue()).node->value = std::move(token);
    }
}

void CSelectTokenBase::Generate(const CLngGenerationContext* context,
                                CMyUnkPtr<CLngTokenResultI>& result)
{
    // The result of GetValue is not tested; what it leaves in value decides. An item without a
    // value therefore looks up 0xFFFFFFFF, and a case defined with that number supplies its text.
    std::uint32_t value = 0xFFFFFFFFu;
    GetValue(context, value);

    CMyUnkPtr<CDirConfigCaseI> chosen;
    std::uint32_t type = 0;
    // A case without a maneuver type leaves the item's type as it is. The type is set before the
    // token below is expanded, so whatever reads the item during the expansion finds the new one.
    if (m_switch->FindCase(value, chosen) != 0 && chosen && chosen->GetManeuverType(type) != 0)
    {
        const SDirOutputRecord& record = detail::OutputRecordOf(context, ETokenFailure::UserError);
        CMyUnkPtr<CRouteItemI> item;
        std::uint32_t k = 0;
        detail::ReadCurrentItem(record, ETokenFailure::UserError, item, k);
        detail::SetGeneratedManeuverType(*item, type);
    }

    // The definition's switch gave the maneuver type; the text comes from the tokens compiled in
    // LoadCases, looked up by the same value.
    const CMyUnkPtr<CLngTokenI>* token = m_cases.Find(value);
    if (token == nullptr)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    detail::GenerateSubToken(*token, context, *m_cache, result);
}

CForkActionToken::CForkActionToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                   CLngTokenFactoryI& factory,
                                   CMyUnkPtr<CLngTokenResultCache> cache,
                                   const CMyUnkPtr<CDirectionsNetworkI>& network,
                                   const CMyUnkPtr<CNamesSetupI>& namesSetup)
    : CSelectTokenBase(definition, factory, std::move(cache)), m_network(network),
      m_namesSetup(namesSetup)
{
    CheckFeedType(definition, eTFTForkSide);
    // Without a network or TURNANGLE the token still serves items that store their side:
    // m_forksFound stays 0, and both GetValue and GetPartValue then skip the decision on the
    // network.
    if (!m_network || !m_network->FindAttribute(u"TURNANGLE", m_turnAngle))
    {
        m_turnAngle = 0xFFFFFFFFu;
        return;
    }
    // The token's decision: the reference group of the next element, no group filter, no merge
    // test.
    m_forks = MakeMyUnk<CForkRecognize>(m_network, namesSetup, MakeMyUnk<CRoadGroupHlp>(m_network),
                                        0u, 0u, 0u);
    m_forksFound = 1;
}

CForkActionToken::~CForkActionToken() = default;

bool CForkActionToken::GetValue(const CLngGenerationContext* context, std::uint32_t& value)
{
    const SDirOutputRecord& record =
        detail::OutputRecordOf(context, ETokenFailure::GenericException);
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t k = 0;
    detail::ReadCurrentItem(record, ETokenFailure::GenericException, item, k);
    const SOriginSetting& origin = context->originSetting;
    // A custom origin speaks of one part, so the item's own FORK_SIDE is not consulted here, not
    // even when the part yields no side.
    if (origin.originSet == 1 && origin.originKind == eCustom)
        return GetPartValue(*item, origin.customPart, value);
    if (detail::GetItemUInt32(*item, u"FORK_SIDE", value))
        return true;
    // With no stored side, the decision is made between the element before the item and the item's
    // own: an item at element 5 is decided from 4 to 5.
    SPathPosition position;
    item->GetPosition(position);
    // An item on the route's first element has no junction behind it to decide at.
    if (m_forksFound == 0 || position.element == 0)
        return false;
    // The decision writes the side whenever it runs, as the case lookup reads it.
    return m_forks->GetForkSide(position.element - 1, position.element, value);
}

bool CForkActionToken::GetPartValue(CRouteItemI& item,
                                    std::uint32_t part,
                                    std::uint32_t& value)
{
    // Tries the side stored for the part first and works it out again only when there is none.
    // Missing recognition data means no value, not an error.
    CMyUnkPtr<CRecognitionDataI> data;
    if (!item.GetResultData(data) || !data)
        return false;
    if (data->GetIntOf(part, kRecAttrForkSide, value))
        return true;
    // The merge keeps a fork's side only in the primary's own values; the part has where the fork
    // began, and the recognizer's decision there is the side it had.
    std::uint32_t element = 0;
    // Element 0 has to be turned away before the subtraction below, where the unsigned 0 - 1 would
    // become 0xFFFFFFFF. m_forksFound stands for a network with TURNANGLE, which this second
    // decision object is held to as well.
    if (m_forksFound == 0 || !data->GetIntOf(part, kRecAttrOriginBegin, element) || element == 0)
        return false;
    // Kept for later calls once made. Its three options are 1 where those of m_forks are 0, so the
    // two objects are not interchangeable.
    if (!m_recognizerForks)
        m_recognizerForks = MakeMyUnk<CForkRecognize>(
            m_network, m_namesSetup, MakeMyUnk<CRoadGroupHlp>(m_network), 1u, 1u, 1u);
    return m_recognizerForks->GetForkSide(element - 1, element, value);
}

CRoadClassToken::CRoadClassToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                 CLngTokenFactoryI& factory,
                                 CMyUnkPtr<CLngTokenResultCache> cache,
                                 const CMyUnkPtr<CDirectionsNetworkI>& network)
    : CSelectTokenBase(definition, factory, std::move(cache))
{
    CheckFeedType(definition, eTFTClassValue);
    // The network is stored only together with a found ROADGROUP, so m_roadGroupFound also vouches
    // for m_network in GetValue.
    if (network && network->FindAttribute(u"ROADGROUP", m_roadGroup))
    {
        m_roadGroupFound = 1;
        m_network = network;
    }
    else
        m_roadGroup = 0xFFFFFFFFu;
}

CRoadClassToken::~CRoadClassToken() = default;

bool CRoadClassToken::GetValue(const CLngGenerationContext* context, std::uint32_t& value)
{
    if (m_roadGroupFound == 0)
        return false;
    const SDirOutputRecord& record =
        detail::OutputRecordOf(context, ETokenFailure::GenericException);
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t k = 0;
    detail::ReadCurrentItem(record, ETokenFailure::GenericException, item, k);
    CMyUnkPtr<CRecognitionDataI> data;
    // An item without recognition data is still served, from the network, so the outcome is
    // remembered here instead of ending the call.
    const bool hasData = item->GetResultData(data) && data;
    const SOriginSetting& origin = context->originSetting;
    if (origin.originSet == 1 && origin.originKind == eCustom)
    {
        // At a custom origin (a later turn of an item of several): the class the origin's part
        // records (a second flight of steps), else that of the road there, not the class the
        // item records for its own steps.
        if (hasData && data->GetIntOf(origin.customPart, kRecAttrLevelRoadClass, value))
            return true;
        std::uint32_t element = 0;
        // When no position can be worked out for the origin, control leaves this block and the
        // item's own class is used after all.
        if (CImpactPosCalc(origin, m_network).Calc(context, element))
        {
            // The cast keeps the bits: a -1 from the network becomes 0xFFFFFFFF, the same key that
            // an item without a value looks up.
            value = static_cast<std::uint32_t>(m_network->GetIntValue(element, m_roadGroup));
            return true;
        }
    }
    if (hasData && data->GetInt(kRecAttrLevelRoadClass, value))
        return true;
    // Only a level change records a class; every other item says the class of the road it
    // speaks of, as the network gives it.
    value = static_cast<std::uint32_t>(
        m_network->GetIntValue(detail::ItemRoadElement(*item), m_roadGroup));
    return true;
}

CRecognitionSelectToken::CRecognitionSelectToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                                 CLngTokenFactoryI& factory,
                                                 CMyUnkPtr<CLngTokenResultCache> cache,
                                                 std::uint32_t attribute,
                                                 ETokenFailure unreadable,
                                                 bool dataRequired,
                                                 bool ofOrigin)
    : CSelectTokenBase(definition, factory, std::move(cache)), m_attribute(attribute),
      m_unreadable(unreadable), m_dataRequired(dataRequired), m_ofOrigin(ofOrigin)
{
}

CRecognitionSelectToken::~CRecognitionSelectToken() = default;

bool CRecognitionSelectToken::GetValue(const CLngGenerationContext* context, std::uint32_t& value)
{
    // An item that cannot be read is reported as m_unreadable, so each derived token chooses its
    // own kind of failure through the constructor.
    const SDirOutputRecord& record = detail::OutputRecordOf(context, m_unreadable);
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t k = 0;
    detail::ReadCurrentItem(record, m_unreadable, item, k);
    CMyUnkPtr<CRecognitionDataI> data;
    if (!item->GetResultData(data) || !data)
    {
        // Where data is not required, as for doors and level changes, its absence counts as no
        // value and Generate goes on with 0xFFFFFFFF.
        if (m_dataRequired)
            detail::ThrowTokenFailure(m_unreadable);
        return false;
    }
    // Data that is present but lacks the attribute gives false for the derived tokens alike;
    // m_dataRequired does not cover that case.
    return m_ofOrigin ? LevelValueOf(*data, context, m_attribute, value)
                      : data->GetInt(m_attribute, value);
}

CDoorTransitionToken::CDoorTransitionToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                           CLngTokenFactoryI& factory,
                                           CMyUnkPtr<CLngTokenResultCache> cache)
    : CRecognitionSelectToken(definition,
                              factory,
                              std::move(cache),
                              kRecAttrDoorAction,
                              ETokenFailure::NotImplemented,
                              false)
{
    CheckFeedType(definition, eTFTDoorTransition);
}

// The last argument, true, turns on reading from the origin's part, so the second of two merged
// flights can say "down" while the item itself holds "up".
CElevationCourseToken::CElevationCourseToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                             CLngTokenFactoryI& factory,
                                             CMyUnkPtr<CLngTokenResultCache> cache)
    : CRecognitionSelectToken(definition,
                              factory,
                              std::move(cache),
                              kRecAttrElevationCourse,
                              ETokenFailure::NotImplemented,
                              false,
                              true)
{
    CheckFeedType(definition, eTFTElevationCourse);
}

// Unlike the two tokens above, this one requires recognition data: an item without it throws "User
// erro." instead of counting as having no value.
CLandmarkPositionToken::CLandmarkPositionToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                               CLngTokenFactoryI& factory,
                                               CMyUnkPtr<CLngTokenResultCache> cache)
    : CRecognitionSelectToken(definition,
                              factory,
                              std::move(cache),
                              kRecAttrLandmarkPosition,
                              ETokenFailure::UserError,
                              true)
{
}
