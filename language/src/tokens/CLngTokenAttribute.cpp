/*
 * Resolves an attribute name to its network index once, at construction, and later turns that
 * attribute's value at one road element into text. GetText picks the element, from the context's
 * origin if one is set and otherwise from the current item, and ReadValueText formats the value
 * found there. A name that was not found ends GetText before it uses the network, which may then
 * be empty.
 */
#include "tokens/CLngTokenAttribute.h"

#include "core/Utf16Text.h"
#include "generator/CRouteItemI.h"
#include "language/CLngGenerationContext.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CNetworkAttributeI.h"
#include "tokens/CImpactPosCalc.h"
#include "tokens/TokenItemAccess.h"

#include <stdexcept>
#include <utility>

std::uint32_t WideStrCopyChars(char16_t* destination,
                               std::uint32_t destinationUnits,
                               const char16_t* source,
                               std::uint32_t n) noexcept
{
    if (n == 0 || destinationUnits == 0)
        return 0;
    std::uint32_t units = 0;
    // chars counts characters against n while units indexes both buffers; a null source gives an
    // empty copy.
    for (std::uint32_t chars = 0; chars + 1 < n && source != nullptr && source[units] != 0; ++chars)
    {
        const std::uint32_t step = Utf16CharUnits(source + units);
        // The extra unit is kept for the terminator. With 4 units, two letters and then a pair
        // need 2 + 2 + 1 = 5, so the pair is dropped whole.
        if (units + step + 1 > destinationUnits)
            break;
        for (std::uint32_t i = 0; i < step; ++i)
            destination[units + i] = source[units + i];
        units += step;
    }
    destination[units] = 0;
    return units;
}

CLngTokenAttribute::CLngTokenAttribute(const char16_t* name,
                                       std::uint32_t length,
                                       CMyUnkPtr<CDirectionsNetworkI> network,
                                       CMyUnkPtr<CLngTokenResultCache> cache)
    : CLngTextTokenBase(std::move(cache)), m_network(std::move(network))
{
    // length characters may take two units each.
    const std::uint32_t units = 2 * length + 1;
    char16_t* buffer = m_name.GetBuffer(static_cast<int>(units));
    // The limit counts the terminator: length 3 passes 4 and copies at most 3 characters into 7
    // units.
    const std::uint32_t copied = WideStrCopyChars(buffer, units, name, length + 1);
    m_name.ReleaseBuffer(static_cast<int>(copied));
    // m_attribute is meaningful only once m_found is 1.
    if (m_network && m_network->FindAttribute(m_name.GetText(), m_attribute))
        m_found = 1;
}

CLngTokenAttribute::~CLngTokenAttribute() = default;

bool CLngTokenAttribute::GetText(const CLngGenerationContext* context, const char16_t*& text)
{
    if (m_found == 0)
        return false;
    std::uint32_t element = 0xFFFFFFFFu;
    if (!context->originSetting.IsDefault())
    {
        CImpactPosCalc calc(context->originSetting, m_network);
        if (!calc.Calc(context, element))
            return false;
    }
    else
    {
        CMyUnkPtr<CRouteItemI> item;
        GetCurrentItem(context, item);
        element = detail::ItemRoadElement(*item);
    }
    text = ReadValueText(element);
    return true;
}

const char16_t* CLngTokenAttribute::ReadValueText(std::uint32_t element)
{
    CMyUnkPtr<CNetworkAttributeI> attribute;
    if (!m_network->GetAttribute(m_attribute, attribute) || !attribute)
        throw std::runtime_error("Generic exception");
    switch (attribute->GetValueType())
    {
    case kAttributeValueDouble:
    case kAttributeValueInteger:
        // Doubles are read as integers too, so no fraction is shown. The text lives in m_number,
        // and the next numeric read overwrites it.
        m_number.Format(u"%d", m_network->GetIntValue(element, m_attribute));
        return m_number.GetText();
    case kAttributeValueText:
        return m_network->GetStringValue(element, m_attribute);
    default:
        // GetText passes this null on and still answers true.
        return nullptr;
    }
}
