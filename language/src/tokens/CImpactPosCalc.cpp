#include "tokens/CImpactPosCalc.h"

#include "core/Ensure.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRouteItemI.h"
#include "generator/RouteItems.h"
#include "generator/SDirOutputRecord.h"
#include "language/CLngGenerationContext.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathI.h"

#include <stdexcept>
#include <utility>

namespace
{

const SDirOutputRecord& OutputRecord(const CLngGenerationContext* context)
{
    const auto* record = static_cast<const SDirOutputRecord*>(context->callerData);
    if (record == nullptr || record->items == nullptr)
        ThrowNotImplemented();
    return *record;
}

// The route being written: the caller record's path, not the one the factory was built with.
CPathI& RoutePath(const CLngGenerationContext* context)
{
    const SDirOutputRecord& record = OutputRecord(context);
    if (record.path == nullptr)
        ThrowNotImplemented();
    return *record.path;
}

} // namespace

void GetCurrentItem(const CLngGenerationContext* context, CMyUnkPtr<CRouteItemI>& item)
{
    CCurItemsCollectionI& items = *OutputRecord(context).items;
    if (!items.GetItem(items.GetCurrentIndex(), item) || !item)
        ThrowNotImplemented();
}

CImpactPosCalc::CImpactPosCalc(const SOriginSetting& setting,
                               CMyUnkPtr<CDirectionsNetworkI> network) noexcept
    : m_setting(setting), m_network(std::move(network))
{
}

bool CImpactPosCalc::Calc(const CLngGenerationContext* context, std::uint32_t& element)
{
    element = 0xFFFFFFFFu;
    m_setting = context->originSetting;
    CMyUnkPtr<CRouteItemI> item;
    GetCurrentItem(context, item);
    CMyUnkPtr<CRecognitionDataI> data;

    if (m_setting.systemKeySet != 0)
    {
        std::uint32_t value = 0;
        if (!item->GetResultData(data) || !data || !data->GetInt(m_setting.systemKey, value))
            return false;
        element = value;
        return true;
    }

    CPathI& path = RoutePath(context);
    const std::uint32_t count = path.GetElementCount();
    SPathPosition position;
    switch (m_setting.originKind)
    {
    case eOTBegin:
        item->GetPosition(position);
        break;
    case eOTEnd:
    {
        CCurItemsCollectionI& items = *OutputRecord(context).items;
        if (!FindNextItemPosition(count, items, items.GetCurrentIndex(), position))
            ThrowNotImplemented();
        break;
    }
    case eCustom:
    {
        std::uint32_t value = 0;
        if (!item->GetResultData(data) || !data || !data->GetIntOf(m_setting.customPart, 4, value))
            return false;
        position = SPathPosition(value, 0.0);
        break;
    }
    default:
        ThrowNotImplemented();
    }

    // Before the first element or past the last there is no element to hand the network.
    if (m_setting.position == ePTPrevious)
    {
        if (position.element == 0)
            return false;
        --position.element;
    }
    if (position.element >= count)
        return false;

    if (m_setting.elementType != eOETJunction)
    {
        element = position.element;
        return true;
    }
    if (!IsAtJunction(context, position))
    {
        if (position.fraction == 0.0 && position.element > 0)
            position = SPathPosition(position.element - 1, 1.0);
        else if (position.fraction == 1.0 && position.element + 1 < count)
            position = SPathPosition(position.element + 1, 0.0);
        else
            return false;
        if (!IsAtJunction(context, position))
            return false;
    }
    std::uint32_t from = 0xFFFFFFFFu;
    std::uint32_t to = 0xFFFFFFFFu;
    m_network->GetEdgeJunctions(position.element, from, to);
    element = position.fraction == 0.0 ? from : to;
    return true;
}

bool CImpactPosCalc::IsAtJunction(const CLngGenerationContext* context,
                                  const SPathPosition& position)
{
    if (position.fraction != 0.0 && position.fraction != 1.0)
        return false;
    CMyUnkPtr<CPathElementI> pathElement;
    if (!RoutePath(context).GetElement(position.element, pathElement) || !pathElement)
        ThrowNotImplemented();
    return (position.fraction == 0.0 && pathElement->GetFromPosition() == 0.0) ||
           (position.fraction == 1.0 && pathElement->GetToPosition() == 100.0);
}
