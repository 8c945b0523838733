/*
 * Finds the landmark text of the current route item. Each GetText reads the item and its code
 * through ReadItem and picks a source by that code: codes 33 and 32 go to ReadNetworkText, which
 * uses the two attribute ids found by the constructor, and the others are answered from the
 * caller's string cache or by a fixed word. An unreadable item or a missing recognition attribute
 * throws, while a missing text returns false, which the base's Generate turns into the empty
 * result.
 */
#include "tokens/CLandmarkTokens.h"

#include "core/CStringCache.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRouteItemI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/SDirOutputRecord.h"
#include "language/CLngGenerationContext.h"
#include "route/CDirectionsNetworkI.h"
#include "tokens/TokenItemAccess.h"

#include <utility>

using detail::ETokenFailure;

namespace
{

// Item codes of landmark items.
constexpr std::uint32_t kGuidanceLandmark = 33;
constexpr std::uint32_t kPassageLandmark = 32;
constexpr std::uint32_t kNearLandmark = 31;
constexpr std::uint32_t kByLandmark = 30;

} // namespace

CLandmarkTokenBase::CLandmarkTokenBase(CMyUnkPtr<CLngTokenResultCache> cache,
                                       CMyUnkPtr<CDirectionsNetworkI> network,
                                       const char16_t* guidanceAttribute,
                                       const char16_t* passageAttribute)
    : CLngTextTokenBase(std::move(cache)), m_network(std::move(network))
{
    // Both ids must be found here, because ReadNetworkText passes them to the network without
    // testing them again.
    if (!m_network || !m_network->FindAttribute(guidanceAttribute, m_guidance) ||
        !m_network->FindAttribute(passageAttribute, m_passage))
        detail::ThrowTokenFailure(ETokenFailure::UserError);
}

CLandmarkTokenBase::~CLandmarkTokenBase() = default;

CMyUnkPtr<CRouteItemI> CLandmarkTokenBase::ReadItem(const CLngGenerationContext* context,
                                                    std::uint32_t& code)
{
    const SDirOutputRecord& record = detail::OutputRecordOf(context, ETokenFailure::UserError);
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t k = 0;
    detail::ReadCurrentItem(record, ETokenFailure::UserError, item, k);
    code = item->GetCode();
    return item;
}

std::uint32_t CLandmarkTokenBase::RequireAttribute(CRouteItemI& item, std::uint32_t id)
{
    CMyUnkPtr<CRecognitionDataI> data;
    std::uint32_t value = 0;
    // Absence is told by the failing calls and not by the value, so an attribute of 0 is accepted
    // like any other.
    if (!item.GetResultData(data) || !data || !data->GetInt(id, value))
        detail::ThrowTokenFailure(ETokenFailure::UserError);
    return value;
}

bool CLandmarkTokenBase::ReadNetworkText(CRouteItemI& item,
                                         std::uint32_t code,
                                         const char16_t*& text)
{
    const std::uint32_t element = RequireAttribute(item, kRecAttrLandmarkElement);
    if (code == kGuidanceLandmark)
    {
        text = m_network->GetStringValue(element, m_guidance);
        return true;
    }
    // Read only after the guidance case has returned, so a guidance item without a passage index
    // does not throw.
    const std::uint32_t i = RequireAttribute(item, kRecAttrLandmarkPassage);
    const CMyVector<CMyString>* list = m_network->GetStringListValue(element, m_passage);
    // The index comes from the item and the list from the network, so they may disagree: with 2
    // entries, i = 2 returns false. Comparing unsigned first also keeps the signed subscript below
    // in range.
    if (list == nullptr || i >= static_cast<std::uint32_t>(list->GetSize()))
        return false;
    text = (*list)[static_cast<std::int32_t>(i)].GetText();
    return true;
}

CLandmarkNameToken::CLandmarkNameToken(CMyUnkPtr<CLngTokenResultCache> cache,
                                       CMyUnkPtr<CDirectionsNetworkI> network)
    : CLandmarkTokenBase(
          std::move(cache), std::move(network), u"LANDMARK_GUIDANCE_NAME", u"LANDMARK_PASSAGE_NAME")
{
}

bool CLandmarkNameToken::GetText(const CLngGenerationContext* context, const char16_t*& text)
{
    std::uint32_t code = 0;
    const CMyUnkPtr<CRouteItemI> item = ReadItem(context, code);
    if (code == kGuidanceLandmark || code == kPassageLandmark)
        return ReadNetworkText(*item, code, text);
    const std::uint32_t i = RequireAttribute(*item, kRecAttrLandmarkName);
    // ReadItem has already taken the record from this same context, so the context is not tested
    // again.
    const CStringCache* cache =
        static_cast<const SDirOutputRecord*>(context->callerData)->stringCache;
    text = cache != nullptr ? cache->GetAt(i) : nullptr;
    return text != nullptr;
}

CLandmarkPrepositionToken::CLandmarkPrepositionToken(CMyUnkPtr<CLngTokenResultCache> cache,
                                                     CMyUnkPtr<CDirectionsNetworkI> network)
    : CLandmarkTokenBase(std::move(cache),
                         std::move(network),
                         u"LANDMARK_GUIDANCE_PREPOSITION",
                         u"LANDMARK_PASSAGE_PREPOSITION")
{
}

bool CLandmarkPrepositionToken::GetText(const CLngGenerationContext* context, const char16_t*& text)
{
    std::uint32_t code = 0;
    const CMyUnkPtr<CRouteItemI> item = ReadItem(context, code);
    switch (code)
    {
    case kGuidanceLandmark:
    case kPassageLandmark:
        if (!ReadNetworkText(*item, code, text))
            return false;
        // A null text and an empty one both count as no preposition. A passage index beyond the
        // list has already returned false above and does not get "BY".
        if (text == nullptr || text[0] == 0)
            text = code == kGuidanceLandmark ? u"NEAR" : u"BY";
        return true;
    case kNearLandmark:
        text = u"NEAR";
        return true;
    case kByLandmark:
        text = u"BY";
        return true;
    default:
        return false;
    }
}
